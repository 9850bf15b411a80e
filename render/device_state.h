// The graphics device's decisions, apart from Direct2D: which parts exist, which frame is drawn whole and
// which only in part over the frame the target keeps, when that kept frame is lost, and how long the glow
// lasts. The Direct2D layer carries them out; the test fakes carry them out too, so each rule exists once.
#pragma once

#include <cstdint>

#include "render/frame_plan.h"

// The parts of a device, in the order they are made: each later part is made on the earlier ones.
enum class DevicePart : std::uint8_t { Target, TileSheets, Context, Effects, BoardBitmap };
constexpr int kDevicePartCount = 5;

// The code of a lost device (D2DERR_RECREATE_TARGET): absorbed by discarding the device.
constexpr std::int32_t kDeviceLost = static_cast<std::int32_t>(0x8899000Cu);

// What a device may lack and still draw with: each frame does without what is missing.
struct DeviceExtras {
    bool linearScale = false;
    // The blur effect and the device context it draws through.
    bool glowEffect = false;
    // The bitmap the CPU blur fills where the blur effect is missing.
    bool glowCopy = false;
};

enum class FrameKind : std::uint8_t {
    None,     // nothing is drawn; the window keeps its picture
    Whole,    // the whole client
    Clipped,  // only the pixels asked for, over the kept frame
};

// What a caller asks of one frame.
struct FrameAsk {
    bool glow = false;
    bool solved = false;
    // The system reports the window hidden behind others or off the screen.
    bool occluded = false;
    // Null for the whole client; else only these pixels, if the target keeps a frame to draw them over.
    const PixelRect* clip = nullptr;
};

struct FrameDecision {
    FrameKind kind = FrameKind::None;
    bool glow = false;
};

class DeviceState {
  public:
    bool has(DevicePart part) const { return parts_[static_cast<int>(part)]; }
    // Every part; the board bitmap only once the board has a size.
    bool whole(bool boardHasSize) const;
    void made(DevicePart part);
    // Before the board bitmap is made anew for a board of another size.
    void dropBoardBitmap();
    // Every part released: the next frame makes the device anew and is drawn whole.
    void discarded();

    // A new layout or a resized target: the kept frame shows another picture than the next one would.
    void layoutChanged() { kept_ = false; }
    // The celebration of a won board is over: its frames are drawn without the glow again.
    void endGlow() { glowing_ = false; }

    // What the frame asked for draws.
    FrameDecision decide(const FrameAsk& ask);
    // After EndDraw (or the frame's equivalent) reported `status`: true when the device was lost and has to
    // be discarded.
    bool ended(const FrameDecision& frame, std::int32_t status);

    DeviceExtras extras;

  private:
    bool parts_[kDevicePartCount] = {};
    // The target holds a whole frame of the current layout, drawn with the glow or without.
    bool kept_ = false;
    bool keptGlow_ = false;
    // The win was shown with its glow: every frame of the board, repaints included, keeps it while the board
    // stays solved.
    bool glowing_ = false;
};

// Makes the parts still missing, in order, with makePart(part), which returns a result code (negative for a
// failure). A device that fails part-way is not kept in part: discard() drops what was made, so that the next
// call starts again from the target, and the failure's code is returned.
template <typename MakePart, typename Discard>
std::int32_t makeDevice(DeviceState& device, bool boardHasSize, MakePart makePart, Discard discard) {
    for (int i = 0; i < kDevicePartCount; ++i) {
        const auto part = static_cast<DevicePart>(i);
        if (device.has(part) || (part == DevicePart::BoardBitmap && !boardHasSize)) continue;
        const std::int32_t status = makePart(part);
        if (status < 0) {
            bool anything = false;
            for (int j = 0; j < kDevicePartCount; ++j) anything |= device.has(static_cast<DevicePart>(j));
            if (anything) discard();
            return status;
        }
        device.made(part);
    }
    return 0;
}

// What is drawn beneath the CPU's glow copy: the whole board, or, under a copy that is whole and so opaque
// but for a band along the board's edges, only that band.
enum class BoardBeneathGlow : std::uint8_t { WholeBoard, EdgeBand };
BoardBeneathGlow boardBeneathGlowCopy(const FramePlan& plan, bool copyWhole);
