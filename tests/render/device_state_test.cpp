// The device's rules as sequences of events: which frames are whole or clipped, when the kept frame is lost,
// how long the glow lasts, and how a device that fails part-way is made again.
#include "render/device_state.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80004005u);
constexpr char kPartLetters[] = "TSCEB";

// Runs the steps, separated by spaces, against one device; the outcome of each step, separated by spaces:
//   make       the parts made, in order, by their letters (Target, Sheets, Context, Effects, Bitmap); a part
//              that fails as "x" and its letter, then "D" when the device was discarded
//   fail:P     the next make fails at part P (a letter)
//   whole, clip, empty, glow   a frame asked for whole, clipped to some pixels, clipped to none, or whole
//              with the glow: "W" or "C" for what is drawn, "-" for nothing, "g" after it when glowing,
//              then "D" when the device was lost and discarded
//   occluded   a clipped frame of a window the system reports hidden
//   endfail, lost   the next frame's EndDraw fails, or reports a lost device
//   layout, won, unsolved, celebrated, newsize   a new layout; the board solved or not; the celebration
//              over; the board bitmap dropped for a board of another size
std::string run(const std::string& steps) {
    DeviceState device;
    std::istringstream in(steps);
    std::ostringstream out;
    char failAt = 0;
    std::int32_t nextEnd = 0;
    bool solved = false;
    const PixelRect some{10, 10, 20, 20}, none{};
    for (std::string step; in >> step;) {
        const std::size_t before = out.tellp();
        if (step == "make") {
            makeDevice(
                device, true,
                [&](DevicePart part) {
                    const char letter = kPartLetters[static_cast<int>(part)];
                    if (letter == failAt) {
                        failAt = 0;
                        out << 'x' << letter;
                        return kFailure;
                    }
                    out << letter;
                    return 0;
                },
                [&] {
                    device.discarded();
                    out << " D";
                });
        } else if (step.starts_with("fail:")) {
            failAt = step[5];
        } else if (step == "endfail" || step == "lost") {
            nextEnd = step == "lost" ? kDeviceLost : kFailure;
        } else if (step == "layout") {
            device.layoutChanged();
        } else if (step == "won" || step == "unsolved") {
            solved = step == "won";
        } else if (step == "celebrated") {
            device.endGlow();
        } else if (step == "newsize") {
            device.dropBoardBitmap();
        } else {
            FrameAsk ask{step == "glow", solved, step == "occluded", nullptr};
            if (step == "clip" || step == "occluded") ask.clip = &some;
            if (step == "empty") ask.clip = &none;
            const FrameDecision frame = device.decide(ask);
            out << (frame.kind == FrameKind::Whole ? "W" : frame.kind == FrameKind::Clipped ? "C" : "-");
            if (frame.glow) out << 'g';
            if (frame.kind != FrameKind::None) {
                if (device.ended(frame, nextEnd)) {
                    device.discarded();
                    out << " D";
                }
                nextEnd = 0;
            }
        }
        if (static_cast<std::size_t>(out.tellp()) != before) out << ' ';
    }
    std::string result = out.str();
    if (!result.empty()) result.pop_back();
    return result;
}

TEST(DeviceState, FramesFollowWhatTheTargetKeepsAndWhatTheDeviceHolds) {
    struct Case {
        const char* name;
        const char* steps;
        const char* outcome;
    };
    const Case cases[] = {
        {"a clip over a kept whole frame", "make whole clip clip", "TSCEB W C C"},
        {"a clip before any whole frame", "make clip clip", "TSCEB W C"},
        {"no pixels over a kept frame", "make whole empty", "TSCEB W -"},
        {"no pixels but nothing kept", "make empty", "TSCEB W"},
        {"occlusion draws nothing and loses the kept frame", "make whole occluded clip", "TSCEB W - W"},
        {"a new layout loses it", "make whole layout clip clip", "TSCEB W W C"},
        {"a failed clipped EndDraw loses it", "make whole endfail clip clip clip", "TSCEB W C W C"},
        {"a failed whole EndDraw keeps nothing", "make endfail whole clip", "TSCEB W W"},
        {"a lost device is discarded, and the next one's target holds nothing",
         "make whole lost clip make clip", "TSCEB W C D TSCEB W"},
        // The glow spreads over the whole board, and a sharp part would not match a glowing frame.
        {"a glow frame is whole", "make whole won glow", "TSCEB W Wg"},
        {"a glowing frame is no base for a sharp clip", "make won glow unsolved clip clip", "TSCEB Wg W C"},
        // Once the win is shown, every frame of the won board keeps the glow: repaints and the cursor's
        // cells.
        {"frames after the win keep the glow", "make won glow whole clip empty", "TSCEB Wg Wg Wg Wg"},
        {"a solved board shown without a win stays sharp", "make won whole clip", "TSCEB W C"},
        {"the glow ends with the celebration", "make won glow celebrated whole", "TSCEB Wg W"},
        {"the glow ends with the solved board", "make won glow unsolved whole won whole", "TSCEB Wg W W"},
        // A device that fails part-way is dropped whole; the next make starts again from the target.
        {"the target fails: nothing to discard", "fail:T make make", "xT TSCEB"},
        {"the tile sheets fail", "fail:S make make", "TxS D TSCEB"},
        {"the device context fails", "fail:C make make", "TSxC D TSCEB"},
        {"the board bitmap fails", "fail:B make make", "TSCExB D TSCEB"},
        {"a whole device makes nothing", "make make", "TSCEB"},
        {"a board of another size makes its bitmap alone", "make whole newsize make clip clip",
         "TSCEB W B W C"},
        {"a new bitmap that fails drops the whole device", "make newsize fail:B make make",
         "TSCEB xB D TSCEB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.steps), c.outcome) << c.steps;
    }
}

TEST(DeviceState, HalfAMadeDeviceIsNeitherWholeNorReportedMade) {
    DeviceState device;
    const std::int32_t status = makeDevice(
        device, true, [](DevicePart part) { return part == DevicePart::Effects ? kFailure : 0; },
        [&] { device.discarded(); });
    EXPECT_EQ(status, kFailure);
    EXPECT_FALSE(device.whole(true));
    EXPECT_FALSE(device.has(DevicePart::Target));
    // A board without a size needs no bitmap to be whole.
    EXPECT_EQ(makeDevice(
                  device, false, [](DevicePart) { return 0; }, [] {}),
              0);
    EXPECT_TRUE(device.whole(false));
    EXPECT_FALSE(device.whole(true));
}

TEST(DeviceState, TheGlowCopyHasTheWholeBoardBeneathItUnlessItIsWhole) {
    struct Case {
        FramePath path;
        bool drawCopy, copyWhole;
        BoardBeneathGlow beneath;
    };
    const Case cases[] = {
        {FramePath::Direct, true, true, BoardBeneathGlow::EdgeBand},
        // A copy that missed a block, or has no sheet yet, shows the board through it.
        {FramePath::Direct, true, false, BoardBeneathGlow::WholeBoard},
        {FramePath::Direct, false, true, BoardBeneathGlow::WholeBoard},
        {FramePath::TwoStage, true, true, BoardBeneathGlow::WholeBoard},
    };
    for (const Case& c : cases) {
        FramePlan plan{};
        plan.path = c.path;
        plan.drawGlowCopy = c.drawCopy;
        EXPECT_EQ(boardBeneathGlowCopy(plan, c.copyWhole), c.beneath)
            << static_cast<int>(c.path) << " " << c.drawCopy << " " << c.copyWhole;
    }
}

}  // namespace
