// A click draws only the pixels it changed: its pressed frame, its repaint, and which paints stay whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

Rect rectOf(const std::string& event) {
    std::istringstream in(event.substr(event.find(' ') + 1));
    Rect r{};
    in >> r.left >> r.top >> r.right >> r.bottom;
    return r;
}

std::string clipEvent(const Rect& r) {
    return "render clip " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right) + " " + std::to_string(r.bottom);
}

// A game one click from solved on a 1280 x 640 client, at 64 pixels per tile, its first frame drawn whole.
class ClippedFrames : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::srand(99);
        app.createDeviceResources();
        dragTo(0, 0, 1280, 640);
        leaf = layOneClickFromWin();
        app.shownMoves = 0;
        log().clear();
    }

    // A cell other than the winning leaf, so that no click here ends the game.
    void click(int column, int row) {
        ASSERT_FALSE(column == leaf.column && row == leaf.row);
        press(column * 64 + 10, row * 64 + 10);
        ASSERT_FALSE(board.solved);
    }

    Rect lastInvalidated() {
        Strings asked = fake::events({"invalidateRect"});
        return asked.empty() ? Rect{} : rectOf(asked.back());
    }

    BoardCell leaf{};
};

TEST_F(ClippedFrames, PressedFrameDrawsTheTurnedTileAndTheRepaintTheCellsThatChanged) {
    const int column = leaf.column == 7 ? 8 : 7;
    click(column, 4);
    const Strings frames = fake::events({"render", "invalidate", "invalidateRect"});
    ASSERT_EQ(frames.size(), 2u) << testing::PrintToString(frames);
    EXPECT_EQ(frames[0], clipEvent({column * 64, 256, column * 64 + 64, 320}));
    const Rect asked = lastInvalidated();
    EXPECT_TRUE(frames[1].starts_with("invalidateRect "));
    // The repaint holds the turned tile, and lies within the board.
    EXPECT_LE(asked.left, column * 64);
    EXPECT_GE(asked.right, column * 64 + 64);
    EXPECT_GE(asked.left, 0);
    EXPECT_LE(asked.right, 1280);
    EXPECT_LE(asked.bottom, 640);

    log().clear();
    send(Msg::kPaint);
    EXPECT_EQ(log(), (Strings{"beginPaint", clipEvent(asked), "endPaint"}));
}

TEST_F(ClippedFrames, APaintReachingBeyondWhatClicksChangedIsDrawnWhole) {
    const int column = leaf.column < 10 ? 12 : 3;
    const int x = column * 64;
    struct Case {
        const char* name;
        int clicks;
        // What else the system wants painted by the time the paint comes, beside the clicks' repaints.
        Rect alsoExposed;
        bool clipped;
    };
    const Case cases[] = {
        {"two clicks: their repaints together", 2, {}, true},
        {"an uncovered part inside the clicked cell", 1, {x + 5, 133, x + 20, 140}, true},
        {"the whole client uncovered", 1, {0, 0, 1280, 640}, false},
        {"a corner of the board away from the click", 1, {1270, 630, 1280, 640}, false},
        {"no click: the system's own paint", 0, {x + 5, 133, x + 20, 140}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(Msg::kPaint);
        if (c.clicks >= 1) click(column, 2);
        if (c.clicks >= 2) click(column + 1, leaf.row == 7 ? 8 : 7);
        Rect& toPaint = fake::state().toPaint;
        const Rect& e = c.alsoExposed;
        if (toPaint.width() <= 0)
            toPaint = e;
        else if (e.width() > 0)
            toPaint = {std::min(toPaint.left, e.left), std::min(toPaint.top, e.top),
                       std::max(toPaint.right, e.right), std::max(toPaint.bottom, e.bottom)};
        const Rect asked = toPaint;
        if (c.clicks == 2) {
            // Both repaints, the second click's pressed frame drawn over the first one's unpainted change.
            const Strings asks = fake::events({"invalidateRect"});
            ASSERT_EQ(asks.size(), 2u);
            const Rect a = rectOf(asks[0]), b = rectOf(asks[1]);
            EXPECT_EQ(asked, (Rect{std::min(a.left, b.left), std::min(a.top, b.top),
                                   std::max(a.right, b.right), std::max(a.bottom, b.bottom)}));
        }
        log().clear();
        send(Msg::kPaint);
        EXPECT_EQ(log(), (Strings{"beginPaint", c.clipped ? clipEvent(asked) : "render glow=0", "endPaint"}));
    }
}

TEST_F(ClippedFrames, AfterANewLayoutTheNextFrameIsWhole) {
    // A layout not drawn yet: the target holds the old one, so nothing of it can be kept.
    app.computeLayout(1000, 500);
    const int column = leaf.column == 7 ? 8 : 7;
    app.clickCell(column, 4);
    EXPECT_EQ(fake::events({"render"}), (Strings{"render glow=0"}));

    log().clear();
    app.clickCell(column, 4);
    const Strings frames = fake::events({"render"});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].starts_with("render clip ")) << frames[0];
}

}  // namespace
