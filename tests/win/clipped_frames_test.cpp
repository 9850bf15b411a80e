// A click draws only the pixels it changed: its pressed frame, its repaint, and which paints stay whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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
    auto before = std::make_unique<Board>(board);
    click(column, 4);
    const Strings frames = fake::events({"render", "invalidate", "invalidateRect"});
    ASSERT_EQ(frames.size(), 2u) << testing::PrintToString(frames);
    EXPECT_EQ(frames[0], clipEvent({column * 64, 256, column * 64 + 64, 320}));
    EXPECT_TRUE(frames[1].starts_with("invalidateRect "));
    // The repaint is the bounds of the cells whose picture changed, the turned tile and those whose power
    // changed, at 64 pixels a cell: no more, no less.
    Rect changed{20, 10, 0, 0};
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            if (board.tiles[cellIndex(x, y)] != before->tiles[cellIndex(x, y)])
                changed = {std::min(changed.left, x), std::min(changed.top, y),
                           std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
    const Rect asked = lastInvalidated();
    EXPECT_EQ(asked, (Rect{changed.left * 64, changed.top * 64, changed.right * 64, changed.bottom * 64}));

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

// Where the two-stage path blends each pixel with its neighbours, a click's frames reach one pixel past its
// cells, so that no stale blend is left along their edges.
TEST_F(ClippedFrames, AtAFractionalScaleTheClipTakesInTheFiltersReach) {
    fake::state().deviceExtras.linearScale = true;
    app.discardDeviceResources();
    app.integerScaling = false;
    // 50 pixels per tile at (0, 0): cell (7, 4) lies on pixels 350 to 400 and 200 to 250.
    dragTo(0, 0, 1000, 500);
    ASSERT_FALSE(app.exactScale);
    const int column = leaf.column == 7 ? 8 : 7;
    press(column * 50 + 10, 4 * 50 + 10);
    const Strings frames = fake::events({"render"});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], clipEvent({column * 50 - 1, 199, column * 50 + 51, 251}));
}

// Once the win has been shown, a repaint is drawn with the glow too, until the next game.
TEST_F(ClippedFrames, AfterTheWinEveryFrameKeepsTheGlow) {
    press(leaf.column * 64 + 10, leaf.row * 64 + 10);
    ASSERT_TRUE(board.solved);
    EXPECT_EQ(fake::events({"render"}).back(), "render glow=1");
    for (Rect exposed : {Rect{0, 0, 1280, 640},
                         Rect{leaf.column * 64, leaf.row * 64, leaf.column * 64 + 8, leaf.row * 64 + 8}}) {
        fake::state().toPaint = exposed;
        log().clear();
        send(Msg::kPaint);
        EXPECT_EQ(log(), (Strings{"beginPaint", "render glow=1", "endPaint"}));
    }
    send(Msg::kTimer, TIMER_GLOW);
    send(Msg::kTimer, TIMER_IDLE);
    log().clear();
    send(Msg::kTimer, TIMER_SPIN);
    send(Msg::kPaint);
    EXPECT_EQ(fake::events({"render"}), (Strings{"render glow=1", "render glow=1"}));

    send(Msg::kCommand, CMD_START_GAME);
    log().clear();
    send(Msg::kPaint);
    EXPECT_EQ(fake::events({"render"}), (Strings{"render glow=0"}));
}

}  // namespace
