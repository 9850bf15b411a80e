// The flood from the source on hand-built boards: what gets powered, the redraw marks and the win test.
#include "core/power.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "render/tile_drawing.h"
#include "tests/core/board_checks.h"
#include "tests/support/recording_store.h"

namespace {

// Links to every neighbour on the board: a lattice full of closed rings.
std::uint8_t latticeLinks(int x, int y) {
    return static_cast<std::uint8_t>((y > 0 ? LINK_N : 0) | (x < board.tilesWide - 1 ? LINK_E : 0) |
                                     (y < board.tilesHigh - 1 ? LINK_S : 0) | (x > 0 ? LINK_W : 0));
}

void linkCells(int x, int y, int d) {
    static constexpr int step[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    board.tiles[cellIndex(x, y)] |= static_cast<std::uint8_t>(1 << d);
    board.tiles[cellIndex(x + step[d][0], y + step[d][1])] |= static_cast<std::uint8_t>(1 << ((d + 2) % 4));
}

int poweredCount() {
    int n = 0;
    for (int x = 0; x < board.tilesWide; ++x)
        for (int y = 0; y < board.tilesHigh; ++y) n += (board.scratch[cellIndex(x, y)] & POWERED) != 0;
    return n;
}

}  // namespace

TEST(UpdatePower, PowersExactlyTheCellsJoinedByMatchingLinks) {
    struct Case {
        const char* name;
        std::vector<std::string> links;
        int sourceX, sourceY;
        std::vector<std::string> powered;
    };
    const Case cases[] = {
        // Links out of the board carry nothing; (1,1) points west at a cell without an east link, and
        // (4,1) points west at a dead end that has no link back east.
        {"dead ends, border links, one-sided links",
         {"00500", "1AF88", "00500"},
         2,
         1,
         {"..#..", ".###.", "..#.."}},
        {"closed ring", {"0000", "06C0", "0390", "0000"}, 1, 1, {"....", ".##.", ".##.", "...."}},
        {"rings around one unreachable cell",
         {"6EEC", "7FFD", "7FFD", "3BB0"},
         1,
         1,
         {"####", "####", "####", "###."}},
        {"lattice of rings, every cell",
         {"6EEC", "7FFD", "7FFD", "3BB9"},
         2,
         2,
         {"####", "####", "####", "####"}},
        {"four-way everywhere, links off every border", {"FFF", "FFF", "FFF"}, 1, 1, {"###", "###", "###"}},
        {"isolated source", {"000", "000", "000"}, 1, 1, {"...", ".#.", "..."}},
    };
    for (const Case& c : cases) {
        for (std::uint8_t solvedBefore : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", solved before " << int(solvedBefore));
            loadPicture(c.links, c.sourceX, c.sourceY);
            board.solved = solvedBefore;
            std::vector<std::uint8_t> tilesBefore(board.tiles, board.tiles + kGridCells);
            updatePower();

            bool all = true;
            for (int x = 0; x < kGridStride; ++x) {
                for (int y = 0; y < kGridStride; ++y) {
                    const int i = cellIndex(x, y);
                    const bool inside = x < board.tilesWide && y < board.tilesHigh;
                    const bool powered = inside && c.powered[y][x] == '#';
                    all = all && (!inside || powered);
                    std::uint8_t expected =
                        static_cast<std::uint8_t>(tilesBefore[i] | (powered ? POWERED : 0));
                    if (x == c.sourceX && y == c.sourceY) expected &= 0x1F;
                    ASSERT_EQ(board.scratch[i], expected) << "cell " << x << ", " << y;
                    ASSERT_EQ(board.tiles[i], tilesBefore[i]) << "tiles written at " << x << ", " << y;
                }
            }
            EXPECT_EQ(board.solved, all || solvedBefore);
        }
    }
}

// Every cell is joined to each of its neighbours, so the flood meets already-powered cells all the time;
// counting or pushing any of them twice would overrun the stack or miss the exact win count.
TEST(UpdatePower, WalksTheLargestLatticeOnceAndSolvesIt) {
    board.tilesWide = 127;
    board.tilesHigh = 127;
    resetBoard();
    for (int x = 0; x < 127; ++x)
        for (int y = 0; y < 127; ++y) board.tiles[cellIndex(x, y)] = latticeLinks(x, y);
    board.sourceX = 63;
    board.sourceY = 63;
    updatePower();
    EXPECT_EQ(poweredCount(), 127 * 127);
    EXPECT_EQ(board.solved, 1);

    // One cell cut off: the count must stop one short of a win.
    board.tiles[cellIndex(126, 126)] = 0;
    board.solved = 0;
    updatePower();
    EXPECT_EQ(poweredCount(), 127 * 127 - 1);
    EXPECT_EQ(board.solved, 0);
}

// A snake through every odd row of the largest board, each cell with a dead-end branch to the north that
// the flood pushes before the next snake cell and so leaves pending until the snake ends.
TEST(UpdatePower, PowersALongSnakeWithThousandsOfPendingBranches) {
    board.tilesWide = 127;
    board.tilesHigh = 127;
    resetBoard();
    for (int y = 1; y < 127; y += 2) {
        const bool east = (y / 2) % 2 == 0;
        for (int x = 0; x < 126; ++x) linkCells(x, y, 1);
        const int end = east ? 126 : 0;
        if (y + 2 < 127) {
            linkCells(end, y, 2);
            linkCells(end, y + 1, 2);
        }
        for (int x = 0; x < 127; ++x)
            if (!(y > 1 && x == (east ? 0 : 126))) linkCells(x, y, 0);
    }
    for (int x = 0; x < 127; ++x) linkCells(x, 125, 2);
    board.sourceX = 0;
    board.sourceY = 1;
    ASSERT_TRUE(linksFormSpanningTree());

    std::memset(board.cellStack, 0xFF, sizeof board.cellStack);
    updatePower();
    EXPECT_EQ(poweredCount(), 127 * 127);
    EXPECT_EQ(board.solved, 1);
    int stackUsed = 0;
    while (stackUsed < kGridCells && board.cellStack[stackUsed].x != 0xFF) ++stackUsed;
    EXPECT_GT(stackUsed, 5000) << "the board no longer makes the flood hold many cells at once";
}

// The source's picture never changes with power: it is redrawn only on a fresh board.
TEST(UpdatePower, MarksTheSourceForRedrawOnlyBeforeTheFirstMove) {
    struct Case {
        std::uint32_t moves;
        bool allDirtyBefore;
        std::uint8_t sourceDirty;
    };
    const Case cases[] = {{0, true, 1}, {0, false, 1}, {1, true, 0}, {1, false, 0}, {0xFFFFFFFF, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moves " << c.moves << ", all dirty " << c.allDirtyBefore);
        loadPicture({"000", "062", "080"}, 1, 1);
        settle();
        board.moveCount = c.moves;
        if (c.allDirtyBefore) markAllDirty();
        updatePower();
        EXPECT_EQ(board.dirty[cellIndex(1, 1)], c.sourceDirty);
        flushDirtyTiles();
        int sourceCopies = 0;
        for (const SheetCopy& copy : recordedCopies()) sourceCopies += copy.destX == 32 && copy.destY == 32;
        EXPECT_EQ(sourceCopies, c.sourceDirty);
        recordedCopies().clear();
    }
}

TEST(UpdatePower, AClickThatChangesNoPowerLeavesNothingToRedraw) {
    struct Case {
        const char* name;
        int x, y;
    };
    // (1,1) is four-way and looks the same turned; (3,3) is cut off before and after the turn.
    const Case cases[] = {{"four-way powered cell", 1, 1}, {"unreachable cell", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadPicture({"0000", "0F80", "0100", "0001"}, 2, 1);
        settle();
        board.moveCount = 1;
        board.tiles[cellIndex(c.x, c.y)] = rotateLinks(board.tiles[cellIndex(c.x, c.y)]);
        updatePower();
        for (int x = 0; x < board.tilesWide; ++x)
            for (int y = 0; y < board.tilesHigh; ++y)
                ASSERT_EQ(board.dirty[cellIndex(x, y)], 0) << x << ", " << y;
        flushDirtyTiles();
        EXPECT_TRUE(recordedCopies().empty());
    }
}

// POWERED in tiles is the last committed power, so it alone decides what the flush must redraw.
TEST(UpdatePower, MarksExactlyTheCellsWhosePowerChanged) {
    // Source (1,1) reaches (2,1) and (3,1) now; (1,2) points north at a source without a south link.
    loadPicture({"0000", "02A8", "0100"}, 1, 1);
    std::memset(board.dirty, 0, sizeof board.dirty);
    struct Case {
        int x, y;
        bool poweredBefore;
        std::uint8_t dirtyBefore;
        bool poweredAfter;
        std::uint8_t dirtyAfter;
    };
    const Case cases[] = {
        {2, 1, true, 1, true, 0},    // powered and still powered: clean, even if marked before
        {3, 1, false, 0, true, 1},   // newly powered
        {1, 2, true, 0, false, 1},   // lost power
        {0, 0, false, 1, false, 1},  // never powered: flag kept as it was
        {0, 2, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        if (c.poweredBefore) board.tiles[cellIndex(c.x, c.y)] |= POWERED;
        board.dirty[cellIndex(c.x, c.y)] = c.dirtyBefore;
    }
    updatePower();
    for (const Case& c : cases) {
        EXPECT_EQ(bool(board.scratch[cellIndex(c.x, c.y)] & POWERED), c.poweredAfter) << c.x << ", " << c.y;
        EXPECT_EQ(board.dirty[cellIndex(c.x, c.y)], c.dirtyAfter) << c.x << ", " << c.y;
    }
}
