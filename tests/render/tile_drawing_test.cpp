// Which sheet cell each board cell is copied from, and the flush that keeps the board image in step.
#include "render/tile_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/history.h"
#include "core/power.h"
#include "render/game_steps.h"
#include "tests/core/board_checks.h"
#include "tests/support/recording_store.h"

namespace {

// A 20 x 10 board with a source at (4, 3) and distinct values in tiles and scratch.
class Flush : public testing::Test {
  protected:
    // Tiles hold 0 to 15 and scratch 16 to 31, so the two differ in every cell and a commit from
    // scratch to tiles always shows. Index 3, for example, holds 3 in tiles and 16 + 21 % 16 = 21
    // in scratch.
    void SetUp() override {
        board.tilesWide = 20;
        board.tilesHigh = 10;
        resetBoard();
        board.sourceX = 4;
        board.sourceY = 3;
        for (int i = 0; i < kGridCells; ++i) {
            board.tiles[i] = static_cast<std::uint8_t>(i % 16);
            board.scratch[i] = static_cast<std::uint8_t>(16 + (i * 7) % 16);
        }
        // resetBoard leaves the cells flagged, which FlushWithoutPuzzle relies on. Clearing the
        // flags and the recorded copies lets each test count just the cells it marks itself.
        std::memset(board.dirty, 0, sizeof board.dirty);
        recordedCopies().clear();
    }
};

}  // namespace

TEST(DrawTile, PicksTheColumnBySourceAndPressAndTheRowByValue) {
    board.tilesWide = 20;
    board.tilesHigh = 10;
    resetBoard();
    board.sourceX = 4;
    board.sourceY = 3;
    struct Case {
        std::uint8_t x, y, value;
        bool pressed;
        SheetCopy copy;
    };
    // Each copy lists the board pixel, then the sheet pixel. The source (4, 3) lands at 4 * 32 =
    // 128, 3 * 32 = 96 and comes from sheet x 96, or 64 when pressed; other cells use 32 and 0.
    // (3, 4) swaps the source's coordinates and (4, 4) shares only its column, so a mixed-up or
    // half-made comparison would pick the wrong sheet column.
    const Case cases[] = {
        {4, 3, 0x13, false, {128, 96, 96, 0x13 * 32}}, {4, 3, 0x13, true, {128, 96, 64, 0x13 * 32}},
        {3, 4, 0x13, false, {96, 128, 32, 0x13 * 32}}, {3, 4, 0x13, true, {96, 128, 0, 0x13 * 32}},
        {4, 4, 0x05, false, {128, 128, 32, 5 * 32}},   {0, 0, 0x00, false, {0, 0, 32, 0}},
        {19, 9, 0x1F, true, {608, 288, 0, 31 * 32}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that entry 0 is the copy of this call.
        recordedCopies().clear();
        drawTile(c.x, c.y, c.value, c.pressed);
        ASSERT_EQ(recordedCopies().size(), 1u);
        EXPECT_EQ(recordedCopies()[0], c.copy) << int(c.x) << ", " << int(c.y) << " pressed " << c.pressed;
    }
}

// The look follows the palette on the board, the cell's lock and its warning, in every combination, and
// never the pressed state or the cell's value.
TEST(DrawTile, PicksTheLookByPaletteLockAndWarning) {
    board.tilesWide = 20;
    board.tilesHigh = 10;
    resetBoard();
    board.sourceX = 4;
    board.sourceY = 3;
    clearLocks();
    boardLooks = {};
    // With the warnings below, the four cells cover each combination: (1, 1) has neither mark, (2,
    // 2) only the lock, (7, 1) only the warning and (5, 5) both.
    toggleLock(2, 2);
    toggleLock(5, 5);
    boardLooks.warning[cellIndex(5, 5)] = 1;
    boardLooks.warning[cellIndex(7, 1)] = 1;
    struct Case {
        std::uint8_t x, y;
        BodyLook body;
    };
    const Case cases[] = {{1, 1, BodyLook::Plain},
                          {2, 2, BodyLook::Locked},
                          {7, 1, BodyLook::Warning},
                          {5, 5, BodyLook::WarningLocked}};
    for (LinkPalette palette : {LinkPalette::Standard, LinkPalette::ColourBlind}) {
        boardLooks.palette = palette;
        for (const Case& c : cases) {
            for (bool pressed : {false, true}) {
                recordedCopies().clear();
                drawTile(c.x, c.y, 0x13, pressed);
                ASSERT_EQ(recordedCopies().size(), 1u);
                EXPECT_EQ(recordedCopies()[0].look, (TileLook{palette, c.body}))
                    << int(c.x) << ", " << int(c.y) << " palette " << int(palette) << " pressed " << pressed;
            }
        }
    }
    // Locks and looks are global and outlive the test, so they go back to their defaults for the
    // tests that run after it.
    clearLocks();
    boardLooks = {};
}

// Only a damaged save holds such values; the sheet has 32 rows and nothing past them may be read.
TEST(DrawTile, DrawsValuesOf32AndMoreFromTheirLowFiveBits) {
    // The low five bits choose the row: 45 is 32 + 13 and draws from 13 * 32 = 416, while 255
    // draws from row 31 at 992.
    for (int v = 0; v < 256; ++v) {
        recordedCopies().clear();
        drawTile(1, 1, static_cast<std::uint8_t>(v), false);
        ASSERT_EQ(recordedCopies().size(), 1u);
        EXPECT_EQ(recordedCopies()[0].sheetY, 32 * (v & 0x1F)) << "value " << v;
    }
}

TEST_F(Flush, RedrawsTheWholeBoardFromScratchAfterMarkAllDirty) {
    markAllDirty();
    flushDirtyTiles();
    const std::vector<SheetCopy>& copies = recordedCopies();
    ASSERT_EQ(copies.size(), 200u);
    // Counts through the copies in the order the flush makes them, down one board column after the
    // other, so the loops below must keep x outside and y inside.
    std::size_t n = 0;
    for (int x = 0; x < kGridStride; ++x) {
        for (int y = 0; y < kGridStride; ++y) {
            const int i = cellIndex(x, y);
            // markAllDirty flags the whole grid, not just the 20 x 10 board. The flush must leave
            // what lies outside alone: the flag stays set and the tile keeps the value from SetUp.
            if (x >= 20 || y >= 10) {
                EXPECT_EQ(board.dirty[i], 1) << "outside flag cleared at " << x << ", " << y;
                EXPECT_EQ(board.tiles[i], i % 16) << "outside cell committed at " << x << ", " << y;
                continue;
            }
            // Column 3 is the released source and column 1 any other released tile; a flush draws
            // nothing pressed.
            const int column = x == 4 && y == 3 ? 3 : 1;
            EXPECT_EQ(copies[n++], (SheetCopy{32 * x, 32 * y, 32 * column, 32 * board.scratch[i]}));
            EXPECT_EQ(board.tiles[i], board.scratch[i]);
            EXPECT_EQ(board.dirty[i], 0);
        }
    }
}

TEST_F(Flush, DrawsAndCommitsOnlyDirtyCells) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> before(board.tiles, board.tiles + kGridCells);
    // Flags about a third of the grid, cells outside the board included; those must add no copy to
    // the count at the end.
    for (int i = 0; i < kGridCells; ++i) board.dirty[i] = rng() % 3 == 0;
    // The flush clears the flags of the board's cells, so the check needs its own record of which
    // were set.
    std::vector<std::uint8_t> dirtyBefore(board.dirty, board.dirty + kGridCells);
    flushDirtyTiles();

    std::size_t n = 0;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 10; ++y) {
            const int i = cellIndex(x, y);
            if (dirtyBefore[i]) {
                ASSERT_LT(n, recordedCopies().size());
                EXPECT_EQ(recordedCopies()[n].destX, 32 * x);
                EXPECT_EQ(recordedCopies()[n].destY, 32 * y);
                ++n;
                EXPECT_EQ(board.tiles[i], board.scratch[i]);
            } else {
                // Scratch differs from tiles in every cell, so a flush that committed a clean cell
                // would be caught here.
                EXPECT_EQ(board.tiles[i], before[i]) << x << ", " << y;
            }
            EXPECT_EQ(board.dirty[i], 0);
        }
    }
    // Rules out copies beyond those of the flagged cells on the board.
    EXPECT_EQ(n, recordedCopies().size());
}

TEST_F(Flush, ReturnsTheBlockOfTheCellsItDrew) {
    std::memset(board.dirty, 0, sizeof board.dirty);
    board.dirty[cellIndex(3, 7)] = 1;
    board.dirty[cellIndex(12, 2)] = 1;
    // Outside the board: neither drawn nor counted.
    board.dirty[cellIndex(25, 0)] = 1;
    // Right and bottom lie one past the last cell: columns 3 to 12 and rows 2 to 7 give 3, 2, 13,
    // 8. Had (25, 0) counted, top would be 0 and right 26.
    const CellBlock drawn = flushDirtyTiles();
    EXPECT_EQ((std::vector<int>{drawn.left, drawn.top, drawn.right, drawn.bottom}),
              (std::vector<int>{3, 2, 13, 8}));
    // The first flush cleared both flags on the board. The one at (25, 0) is still set, yet the
    // block must be empty.
    EXPECT_TRUE(flushDirtyTiles().empty());
}

// A new look redraws the picture the board shows, a spun tile's too, and changes no grid.
TEST_F(Flush, RedrawingEveryTileDrawsTilesInTheCurrentLookAndLeavesTheGrids) {
    std::memset(board.dirty, 0, sizeof board.dirty);
    board.dirty[cellIndex(30, 0)] = 1;
    const std::vector<std::uint8_t> tiles(board.tiles, board.tiles + kGridCells);
    const std::vector<std::uint8_t> scratch(board.scratch, board.scratch + kGridCells);
    boardLooks.palette = LinkPalette::ColourBlind;
    redrawAllTiles();
    // Put back before the first assertion that can leave the test, so a failure does not pass the
    // palette on to later tests.
    boardLooks.palette = LinkPalette::Standard;
    ASSERT_EQ(recordedCopies().size(), 200u);
    std::size_t n = 0;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 10; ++y) {
            const int column = x == 4 && y == 3 ? 3 : 1;
            // The row comes from tiles, 0 to 15 here, and not from scratch, 16 to 31, so a redraw
            // that read the wrong grid would fail.
            EXPECT_EQ(recordedCopies()[n++], (SheetCopy{32 * x,
                                                        32 * y,
                                                        32 * column,
                                                        32 * (board.tiles[cellIndex(x, y)] & 0x1F),
                                                        {LinkPalette::ColourBlind, BodyLook::Plain}}));
        }
    }
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.end(), board.tiles));
    EXPECT_TRUE(std::equal(scratch.begin(), scratch.end(), board.scratch));
    EXPECT_EQ(board.dirty[cellIndex(30, 0)], 1);
}

// Before the first puzzle there is no source (255) and every cell is empty: all drawn black, none as a
// source.
TEST(FlushWithoutPuzzle, DrawsEveryCellEmptyFromTheNormalColumn) {
    // At 127 x 127 the board covers the whole grid, so the number of copies must equal kGridCells.
    board.tilesWide = 127;
    board.tilesHigh = 127;
    resetBoard();
    std::memset(board.scratch, 0, sizeof board.scratch);
    recordedCopies().clear();
    // No markAllDirty comes first: the reset alone must leave every cell due for drawing.
    flushDirtyTiles();
    ASSERT_EQ(recordedCopies().size(), static_cast<std::size_t>(kGridCells));
    for (const SheetCopy& c : recordedCopies()) {
        ASSERT_EQ(c.sheetX, 32);
        ASSERT_EQ(c.sheetY, 0);
    }
}

// The victory spin turns tiles only; a full redraw then brings back the orientation the puzzle was solved in.
TEST(VictorySpin, FullRedrawRestoresEveryTileFromScratch) {
    std::srand(propertySeed());
    board.tilesWide = 20;
    board.tilesHigh = 10;
    resetBoard();
    generatePuzzle();
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    // No tile has been turned since the puzzle was generated, so the board must already count as
    // solved.
    ASSERT_EQ(board.solved, 1);
    recordedCopies().clear();
    const std::vector<std::uint8_t> solvedScratch(board.scratch, board.scratch + kGridCells);

    for (int spin = 0; spin < 500; ++spin) spinRandomTileOnBoard();
    // Rows 16 and up hold the powered tiles, so a powered tile is never copied from above sheet y
    // 512.
    for (const SheetCopy& c : recordedCopies()) ASSERT_GE(c.sheetY, 32 * 16) << "a spun tile lost its power";

    BoardImage image;
    markAllDirty();
    flushDirtyTiles();
    // The spins' copies are still in the list, ahead of the redraw's. Replayed in order, they
    // leave a turned tile in the image wherever the redraw misses a cell.
    image.absorbCopies(recordedCopies());
    EXPECT_TRUE(image.shows(solvedScratch.data()));
    // The flush must also bring the tiles grid back, not just the picture.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y) ASSERT_EQ(board.tiles[cellIndex(x, y)], solvedScratch[cellIndex(x, y)]);
}
