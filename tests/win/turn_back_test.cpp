// Right clicks: the counter-clockwise turn, its pressed picture, and how it mixes with left clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "render/tile_drawing.h"
#include "tests/support/shell_events.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

// Drives right clicks through the window's message handling and checks both the global board and
// the exact log of window and drawing events that follow. Each test starts from a puzzle one
// counter-clockwise turn from won, laid out by the fixture, which empties the log last so that
// only the test's own clicks appear in it. Presses are aimed at tile centres in client pixels, so
// they depend on the 64-pixel layout. Tests that must find the board untouched or restored copy it
// first and compare afterwards.
std::uint8_t& tileAt(Point cell) { return board.tiles[cellIndex(cell.x, cell.y)]; }

// A new puzzle that a right click on `leaf` solves, shown at 64 pixels per tile from the client's corner.
class TurnBack : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        app.createDeviceResources();
        // 1280 x 640 at 64 pixels per tile is 20 x 10 tiles with no margin, which is what lets the
        // press helpers turn a cell into pixels without an offset.
        dragTo(0, 0, 1280, 640);
        std::srand(2024);
        const BoardCell cell = layOneClickFromWin(Turn::CounterClockwise);
        leaf = {cell.column, cell.row};
        // Worked out before any click, while the tile still holds its cut value; POWERED is added
        // because the winning turn joins the leaf to the network.
        solvedLeaf = static_cast<std::uint8_t>(rotateLinksBack(tileAt(leaf)) | POWERED);
        ASSERT_FALSE(board.solved);
        // As a new game leaves the counter.
        app.shownMoves = 0;
        // Cleared last, so that the events of the set-up don't show up in the whole-log
        // comparisons.
        log().clear();
    }

    // Presses the middle of the tile: cell (3, 2) gives pixel (224, 160). This holds only while
    // the board starts at the client's corner.
    LResult rightPress(Point cell) {
        return press(cell.x * 64 + 32, cell.y * 64 + 32, Msg::kRightButtonDown);
    }
    LResult leftPress(Point cell) { return press(cell.x * 64 + 32, cell.y * 64 + 32); }

    Point leaf{};
    std::uint8_t solvedLeaf = 0;
};

TEST_F(TurnBack, RightClickOneTurnFromSolvedWinsInTheLeftClicksOrderShowingThePressedOldValue) {
    const std::uint8_t cut = tileAt(leaf);
    // With a status left in the title, the click has to put the plain title back first, which is
    // the log's opening event.
    app.titleStatus = TitleStatus::Loaded;
    EXPECT_EQ(rightPress(leaf), 0);

    EXPECT_EQ(tileAt(leaf), solvedLeaf);
    EXPECT_EQ(rotateLinksBack(cut), solvedLeaf & kLinkMask);
    EXPECT_TRUE(board.solved);
    EXPECT_EQ(board.moveCount, 1u);
    // Halfway back from the cut value to the solved one is the cut value's own pressed picture.
    const std::string clip = "render clip " + std::to_string(leaf.x * 64) + " " +
                             std::to_string(leaf.y * 64) + " " + std::to_string(leaf.x * 64 + 64) + " " +
                             std::to_string(leaf.y * 64 + 64);
    // The leaf is copied three times: its old value pressed, then turned but still without
    // POWERED, then powered. The clipped frame falls after the first copy, so it shows the pressed
    // picture.
    EXPECT_EQ(log(), (Strings{"setTitle Torvix", "setMenuText 32772 Moves: 1",
                              copyEvent(leaf, SheetColumn::Pressed, cut), clip,
                              copyEvent(leaf, SheetColumn::Normal, solvedLeaf & kLinkMask),
                              copyEvent(leaf, SheetColumn::Normal, solvedLeaf),
                              "setTitle Torvix - solved in 1 move, 0:00, new best", "render glow=1",
                              "sleep 250", "startTimer 1 250"}));
}

TEST_F(TurnBack, RightClickOnTheSourceUsesTheSourcePressedPictureAndAsksForARepaint) {
    const Point source{board.sourceX, board.sourceY};
    const std::uint8_t before = tileAt(source);
    rightPress(source);
    const std::uint8_t after = rotateLinksBack(before);
    const Strings& events = log();
    // Guards the range of four events and the call to back() below; the fifth is the repaint
    // request, and whatever lies between is left unchecked.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(
        Strings(events.begin(), events.begin() + 4),
        (Strings{"setMenuText 32772 Moves: 1", copyEvent(source, SheetColumn::SourcePressed, before),
                 "render clip " + std::to_string(source.x * 64) + " " + std::to_string(source.y * 64) + " " +
                     std::to_string(source.x * 64 + 64) + " " + std::to_string(source.y * 64 + 64),
                 copyEvent(source, SheetColumn::Source, after)}));
    EXPECT_TRUE(events.back().starts_with("invalidateRect ")) << events.back();
    EXPECT_EQ(tileAt(source), after);
    EXPECT_FALSE(board.solved);
}

TEST_F(TurnBack, TurnsThatAddUpToNoneRestoreTheBoardAndCountEveryMove) {
    struct Case {
        const char* name;
        std::vector<unsigned> buttons;
    };
    const Case cases[] = {
        {"four right clicks", std::vector<unsigned>(4, Msg::kRightButtonDown)},
        {"right then left", {Msg::kRightButtonDown, Msg::kLeftButtonDown}},
    };
    const Point source{board.sourceX, board.sourceY};
    // Each case starts again from this copy, so no turn or move carries over from the case before.
    auto before = std::make_unique<Board>(board);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board = *before;
        for (unsigned button : c.buttons) press(source.x * 64 + 32, source.y * 64 + 32, button);
        // Moves count presses and not the net turn, so four rights give 4 and right then left
        // gives 2, though the tile ends where it began.
        EXPECT_EQ(board.moveCount, c.buttons.size());
        EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: " + std::to_string(c.buttons.size()));
        // The flood's work list means nothing between operations; everything else is as it was.
        std::memcpy(board.cellStack, before->cellStack, sizeof board.cellStack);
        // Already checked above, so it is set back to keep it from being the one difference
        // sameBoard finds.
        board.moveCount = before->moveCount;
        EXPECT_TRUE(sameBoard(board, *before));
    }
}

TEST_F(TurnBack, RightClicksInTheMarginOrOnASolvedBoardTurnNothing) {
    dragTo(0, 0, 1400, 640);  // the board at (60, 0), 1280 wide
    auto before = std::make_unique<Board>(board);
    // 59 is the last margin column before the board; 60 + 1280 = 1340 is the first one past it, as
    // the right edge is exclusive.
    EXPECT_EQ(press(59, 100, Msg::kRightButtonDown), fake::kDefaultAnswer);
    EXPECT_EQ(press(60 + 1280, 100, Msg::kRightButtonDown), fake::kDefaultAnswer);
    EXPECT_EQ(log(), (Strings{"defaultHandling 516", "defaultHandling 516"}));
    EXPECT_TRUE(sameBoard(board, *before));

    board.solved = 1;
    log().clear();
    // On a solved board a press is answered with 0 and logs nothing, even in the margin, where an
    // unsolved board passes it on to the default handling.
    EXPECT_EQ(press(60 + 32, 32, Msg::kRightButtonDown), 0);
    EXPECT_EQ(press(10, 10, Msg::kRightButtonDown), 0);
    EXPECT_TRUE(log().empty());
    board.solved = 0;
    EXPECT_TRUE(sameBoard(board, *before));
}

}  // namespace
