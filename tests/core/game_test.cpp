// Whole games as the window drives them: new games of many sizes and long runs of random clicks.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/core/board_checks.h"
#include "tests/support/recording_store.h"

TEST(NewGame, LeavesEveryBoardRuleSatisfied) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    struct Size {
        int wide, high;
    };
    // The largest board comes before smaller ones so that leftovers outside a shrunk board would show.
    std::vector<Size> sizes = {{127, 127}, {3, 3}, {3, 20}, {20, 10}, {127, 3}, {3, 127}};
    std::uniform_int_distribution<int> side(3, 127);
    for (int i = 0; i < 16; ++i) sizes.push_back({side(rng), side(rng)});

    for (Size s : sizes) {
        const unsigned gameSeed = rng();
        SCOPED_TRACE(testing::Message() << s.wide << "x" << s.high << " srand(" << gameSeed << ")");
        std::srand(gameSeed);
        board.tilesWide = static_cast<std::uint8_t>(s.wide);
        board.tilesHigh = static_cast<std::uint8_t>(s.high);
        resetBoard();
        generatePuzzle();
        ASSERT_TRUE(linksFormSpanningTree());

        std::vector<std::uint8_t> tree(board.tiles, board.tiles + kGridCells);
        scrambleBoard();
        for (int i = 0; i < kGridCells; ++i) {
            // A turn keeps the number of links and the upper bits, so the tree can be turned back.
            ASSERT_EQ(std::popcount(board.tiles[i] & 0x0Fu), std::popcount(tree[i] & 0x0Fu)) << i;
            ASSERT_EQ(board.tiles[i] & 0xF0, tree[i] & 0xF0) << i;
        }

        recordedCopies().clear();
        BoardImage image;
        markAllDirty();
        updatePower();
        flushDirtyTiles();
        ASSERT_EQ(recordedCopies().size(), static_cast<std::size_t>(s.wide * s.high));
        image.absorbCopies();
        ASSERT_TRUE(isSettledPlayState(0));
        ASSERT_TRUE(image.shows(board.tiles));
    }
}

// Each click must redraw the clicked cell (pressed, then at rest) and then exactly the cells whose power
// changed, leaving the image equal to tiles and every rule intact. Half the games steer most clicks towards
// the generated orientation, so that games also reach the solved state and stop taking clicks.
TEST(Clicks, KeepEveryRuleThroughThousandsOfRandomMoves) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> smallSide(3, 8);
    std::uniform_int_distribution<int> anySide(3, 127);
    int games = 0, solvedGames = 0, clicks = 0;

    while (clicks < 6000) {
        const bool large = games % 8 == 7;
        const bool steered = games % 2 == 0;
        const int wide = large ? anySide(rng) : smallSide(rng);
        const int high = large ? anySide(rng) : smallSide(rng);
        const unsigned gameSeed = rng();
        SCOPED_TRACE(testing::Message() << wide << "x" << high << " srand(" << gameSeed << ")");
        // The same seed generates the same tree, which is the orientation the steered clicks aim for.
        std::srand(gameSeed);
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        resetBoard();
        generatePuzzle();
        const std::vector<std::uint8_t> tree(board.tiles, board.tiles + kGridCells);
        std::srand(gameSeed);
        BoardImage image;
        playNewGame(wide, high);
        image.absorbCopies();
        ASSERT_TRUE(isSettledPlayState(0));
        ++games;

        for (std::uint32_t move = 1; move <= 300 && !board.solved; ++move, ++clicks) {
            int x = std::uniform_int_distribution<int>(0, wide - 1)(rng);
            int y = std::uniform_int_distribution<int>(0, high - 1)(rng);
            if (steered && rng() % 4 != 0) {
                std::vector<int> wrong;
                for (int cx = 0; cx < wide; ++cx)
                    for (int cy = 0; cy < high; ++cy)
                        if ((board.tiles[cellIndex(cx, cy)] ^ tree[cellIndex(cx, cy)]) & kLinkMask)
                            wrong.push_back(cellIndex(cx, cy));
                if (!wrong.empty()) {
                    const int i = wrong[rng() % wrong.size()];
                    x = i / kGridStride;
                    y = i % kGridStride;
                }
            }
            SCOPED_TRACE(testing::Message() << "move " << move << " at (" << x << ", " << y << ")");
            std::vector<std::uint8_t> before(board.tiles, board.tiles + kGridCells);
            playClick(x, y);

            const std::vector<SheetCopy>& copies = recordedCopies();
            ASSERT_GE(copies.size(), 2u);
            const bool isSource = x == board.sourceX && y == board.sourceY;
            // The click draws the turned value with the power it had, pressed and then at rest.
            const int drawnRow = rotateLinks(before[cellIndex(x, y)]);
            EXPECT_EQ(copies[0], (SheetCopy{32 * x, 32 * y, 32 * (isSource ? 2 : 0), 32 * drawnRow}));
            EXPECT_EQ(copies[1], (SheetCopy{32 * x, 32 * y, 32 * (isSource ? 3 : 1), 32 * drawnRow}));
            std::size_t next = 2;
            for (int cx = 0; cx < wide; ++cx) {
                for (int cy = 0; cy < high; ++cy) {
                    const int i = cellIndex(cx, cy);
                    if ((before[i] ^ board.tiles[i]) & POWERED) {
                        ASSERT_LT(next, copies.size())
                            << "power changed without redraw at " << cx << ", " << cy;
                        EXPECT_EQ(copies[next], (SheetCopy{32 * cx, 32 * cy, 32, 32 * board.tiles[i]}));
                        ++next;
                    }
                }
            }
            ASSERT_EQ(next, copies.size()) << "redrew cells whose power did not change";
            image.absorbCopies();
            ASSERT_TRUE(isSettledPlayState(move));
            ASSERT_TRUE(image.shows(board.tiles));
        }
        solvedGames += board.solved;
    }
    std::printf("%d clicks in %d games, %d solved\n", clicks, games, solvedGames);
    EXPECT_GT(solvedGames, 0) << "no game reached the solved state";
}
