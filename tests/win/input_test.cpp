// Presses on the board: the hit test, the click sequence, the win and the celebration timers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/support/shell_events.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

// The board shown at 64 pixels per tile from the client's top-left corner.
class Input : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        app.createDeviceResources();
        dragTo(0, 0, 1280, 640);
    }

    // A solved tree: the plus-shaped source at (1, 1) on a spine down column 1, and every row one straight
    // line from column 0 to column 19 across it. A quarter turn of a line cell cuts its row there.
    void layComb(std::initializer_list<Point> turned) {
        resetBoard();
        board.sourceX = 1;
        board.sourceY = 1;
        for (int x = 0; x < 20; ++x) {
            for (int y = 0; y < 10; ++y) {
                std::uint8_t v = 0;
                if (x > 0) v |= LINK_W;
                if (x < 19) v |= LINK_E;
                if (x == 1 && y > 0) v |= LINK_N;
                if (x == 1 && y < 9) v |= LINK_S;
                board.tiles[cellIndex(x, y)] = v;
            }
        }
        for (Point p : turned)
            board.tiles[cellIndex(p.x, p.y)] = rotateLinks(board.tiles[cellIndex(p.x, p.y)]);
        updatePower();
        flushDirtyTiles();
        // As a new game leaves the counter.
        app.shownMoves = 0;
        log().clear();
    }

    LResult pressCell(int column, int row) { return press(column * 64 + 32, row * 64 + 32); }

    // Cells whose links differ from `before`.
    static std::vector<Point> turnedSince(const Board& before) {
        std::vector<Point> cells;
        for (int x = 0; x < kGridStride; ++x)
            for (int y = 0; y < kGridStride; ++y)
                if ((board.tiles[cellIndex(x, y)] ^ before.tiles[cellIndex(x, y)]) & kLinkMask)
                    cells.push_back({x, y});
        return cells;
    }
};

TEST_F(Input, CellAtPointSplitsTheDrawnBoardEvenly) {
    app.drawX = 3;
    app.drawY = 2;
    app.drawWidth = 650;
    app.drawHeight = 325;
    struct Case {
        int offset;
        int cell;
    };
    const Case columns[] = {{0, 0},  {32, 0}, {33, 1},   {64, 1},   {65, 2},
                            {97, 2}, {98, 3}, {617, 18}, {618, 19}, {649, 19}};
    for (Case c : columns) {
        BoardCell cell{-1, -1};
        ASSERT_TRUE(app.cellAtPoint(3 + c.offset, 2, cell)) << c.offset;
        EXPECT_EQ(cell.column, c.cell) << c.offset;
        EXPECT_EQ(cell.row, 0);
    }
    const Case rows[] = {{0, 0}, {32, 0}, {33, 1}, {324, 9}};
    for (Case c : rows) {
        BoardCell cell{-1, -1};
        ASSERT_TRUE(app.cellAtPoint(3, 2 + c.offset, cell)) << c.offset;
        EXPECT_EQ(cell.row, c.cell) << c.offset;
    }
    BoardCell cell{};
    for (Point miss : {Point{3 + 650, 2}, Point{3, 2 + 325}, Point{2, 2}, Point{3, 1}})
        EXPECT_FALSE(app.cellAtPoint(miss.x, miss.y, cell)) << miss.x << ", " << miss.y;
}

TEST_F(Input, PressesInsideTheBoardTurnTheirCellAndOthersGetDefaultHandling) {
    // A margin all round: the board is 640 x 320 at (180, 190).
    dragTo(0, 0, 1000, 700);
    struct Case {
        Point at;
        bool hits;
        Point cell;
    };
    const Case cases[] = {
        {{180 + 639, 190}, true, {19, 0}}, {{180 + 640, 190}, false, {}}, {{180, 190 + 319}, true, {0, 9}},
        {{180, 190 + 320}, false, {}},     {{179, 300}, false, {}},       {{300, 189}, false, {}},
        {{100, 300}, false, {}},           {{-1, 300}, false, {}},        {{300, -1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.at.x << ", " << c.at.y);
        layComb({{5, 6}});
        auto before = std::make_unique<Board>(board);
        if (c.hits) {
            EXPECT_EQ(press(c.at.x, c.at.y), 0);
            EXPECT_EQ(turnedSince(*before), (std::vector<Point>{c.cell}));
            EXPECT_EQ(board.moveCount, 1u);
        } else {
            EXPECT_EQ(press(c.at.x, c.at.y), fake::kDefaultAnswer);
            EXPECT_EQ(log(), (Strings{"defaultHandling 513"}));
            EXPECT_TRUE(sameBoard(board, *before));
        }
    }
}

TEST_F(Input, ClickShowsThePressedTileBeforeThePowerChangesThenAsksForARepaint) {
    layComb({{5, 3}, {5, 6}});
    app.titleStatus = TitleStatus::Saved;
    auto before = std::make_unique<Board>(board);
    EXPECT_EQ(pressCell(5, 3), 0);

    // The cut cell turns from N+S (5) to E+W (10), which brings power to the rest of row 3.
    // At 64 pixels per tile the pressed frame draws the cell's 64 x 64 pixels, the repaint row 3 from it on.
    Strings expected = {"setTitle Torvix", "setMenuText 32772 Moves: 1", copyEvent(160, 96, 0, 10 * 32),
                        "render clip 320 192 384 256", copyEvent(160, 96, 32, 10 * 32)};
    for (int x = 5; x < 19; ++x)
        expected.push_back(copyEvent(x * 32, 96, 32, (POWERED | LINK_E | LINK_W) * 32));
    expected.push_back(copyEvent(19 * 32, 96, 32, (POWERED | LINK_W) * 32));
    expected.push_back("invalidateRect 320 192 1280 256");
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(board.moveCount, 1u);
    EXPECT_EQ(turnedSince(*before), (std::vector<Point>{{5, 3}}));
    EXPECT_FALSE(board.solved);
}

TEST_F(Input, ClickThatChangesNoPowerDrawsOnlyTheClickedCell) {
    struct Case {
        Point cell;
        std::uint8_t shown;
        int pressedColumn, restColumn;
    };
    const Case cases[] = {
        // Beyond the cut in row 6: unpowered before and after.
        {{10, 6}, LINK_N | LINK_S, 0, 1},
        // The plus-shaped source looks the same after a turn.
        {{1, 1}, POWERED | kLinkMask, 2, 3},
    };
    for (const Case& c : cases) {
        layComb({{5, 6}});
        pressCell(c.cell.x, c.cell.y);
        const int x = c.cell.x * 32, y = c.cell.y * 32, row = c.shown * 32;
        const std::string area = std::to_string(2 * x) + " " + std::to_string(2 * y) + " " +
                                 std::to_string(2 * x + 64) + " " + std::to_string(2 * y + 64);
        EXPECT_EQ(log(), (Strings{"setMenuText 32772 Moves: 1", copyEvent(x, y, c.pressedColumn * 32, row),
                                  "render clip " + area, copyEvent(x, y, c.restColumn * 32, row),
                                  "invalidateRect " + area}));
    }
}

TEST_F(Input, ClickAfterALostDeviceRedrawsTheWholeBoardBeforeTheTurn) {
    layComb({{5, 6}});
    app.discardDeviceResources();
    log().clear();
    pressCell(10, 6);
    const Strings& events = log();
    ASSERT_EQ(events.size(), 1 + 200 + 5u);
    EXPECT_EQ(events[0], "createDeviceResources");
    // The redraw goes column by column and shows the cell as it was; the click then draws it turned, in a
    // whole frame, since the new target holds no picture yet.
    EXPECT_EQ(events[1 + 10 * 10 + 6], copyEvent(320, 192, 32, (LINK_E | LINK_W) * 32));
    EXPECT_EQ(Strings(events.begin() + 201, events.end()),
              (Strings{"setMenuText 32772 Moves: 1", copyEvent(320, 192, 0, (LINK_N | LINK_S) * 32),
                       "render glow=0", copyEvent(320, 192, 32, (LINK_N | LINK_S) * 32),
                       "invalidateRect 640 384 704 448"}));
    EXPECT_EQ(board.tiles[cellIndex(10, 6)], LINK_N | LINK_S);
}

TEST_F(Input, DoubleClickIsTwoTurns) {
    layComb({{5, 6}});
    pressCell(19, 6);
    pressCell(19, 6);
    // W, then N, then E.
    EXPECT_EQ(board.tiles[cellIndex(19, 6)] & kLinkMask, LINK_E);
    EXPECT_EQ(board.moveCount, 2u);
    EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: 2");
    EXPECT_EQ(fake::events({"invalidateRect"}).size(), 2u);
}

TEST_F(Input, PressesBeforeTheFirstGameAreIgnoredWithoutDefaultHandling) {
    board.solved = 1;
    EXPECT_EQ(pressCell(3, 3), 0);
    EXPECT_EQ(press(-5, 2000), 0);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(board.moveCount, 0u);
}

TEST_F(Input, WinningClickGlowsAndStartsTheCelebrationChain) {
    layComb({{5, 3}});
    pressCell(5, 3);
    EXPECT_TRUE(board.solved);
    const Strings& events = log();
    ASSERT_GE(events.size(), 5u);
    // The glow frame stays up until the next paint: no repaint is asked for. A game of unknown par says so
    // nowhere.
    EXPECT_EQ(Strings(events.end() - 5, events.end()),
              (Strings{copyEvent(19 * 32, 96, 32, (POWERED | LINK_W) * 32),
                       "setTitle Torvix - solved in 1 move, 0:00, new best", "render glow=1", "sleep 250",
                       "startTimer 1 250"}));
    EXPECT_TRUE(fake::events({"invalidate", "invalidateRect"}).empty());

    log().clear();
    EXPECT_EQ(send(Msg::kTimer, TIMER_GLOW), 0);
    EXPECT_EQ(log(), (Strings{"stopTimer 1", "startTimer 2 7000"}));
    log().clear();
    EXPECT_EQ(send(Msg::kTimer, TIMER_IDLE), 0);
    EXPECT_EQ(log(), (Strings{"stopTimer 2", "startTimer 3 10"}));
    log().clear();
    EXPECT_EQ(send(Msg::kTimer, 7), 0);
    EXPECT_TRUE(log().empty());

    // The spin draws column first, then row.
    std::srand(12345);
    const int column = std::rand() % 20;
    const int row = std::rand() % 10;
    std::srand(12345);
    auto before = std::make_unique<Board>(board);
    EXPECT_EQ(send(Msg::kTimer, TIMER_SPIN), 0);
    const std::uint8_t turned = rotateLinks(before->tiles[cellIndex(column, row)]);
    EXPECT_EQ(board.tiles[cellIndex(column, row)], turned);
    board.tiles[cellIndex(column, row)] = before->tiles[cellIndex(column, row)];
    EXPECT_TRUE(sameBoard(board, *before)) << "the spin changed more than one tile";
    const int restColumn = column == 1 && row == 1 ? 3 : 1;
    EXPECT_EQ(log(),
              (Strings{copyEvent(column * 32, row * 32, restColumn * 32, turned * 32), "render glow=1"}));
    EXPECT_EQ(fake::state().timers, (std::set<unsigned>{TIMER_SPIN}));

    log().clear();
    EXPECT_EQ(pressCell(2, 2), 0);
    EXPECT_TRUE(log().empty());
}

}  // namespace
