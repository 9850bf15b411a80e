// Whole games as the window drives them: the game's own new games of many sizes and long runs of its
// clicks, pressed through the fake window system.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/history.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/core/board_checks.h"
#include "tests/support/recording_store.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"

namespace {

// A work area that takes the largest board at full size, so that no new game is cut down to fit.
class WholeGames : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        fake::state().work = {0, 0, 4400, 4400};
        app.soundOn = false;
        app.preferredTilePx = kTilePx;
        app.createDeviceResources();
    }

    // The game's new game of this size, from this seed, with the log emptied before it.
    void startGame(int wide, int high, unsigned seed) {
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        std::srand(seed);
        log().clear();
        app.newGame();
        ASSERT_EQ(board.tilesWide, wide) << "the new game was cut down to fit";
        ASSERT_EQ(board.tilesHigh, high) << "the new game was cut down to fit";
    }

    // A left press at the middle of a cell's screen pixels.
    void leftPress(int column, int row) {
        press(app.drawX + (2 * column + 1) * app.drawWidth / (2 * board.tilesWide),
              app.drawY + (2 * row + 1) * app.drawHeight / (2 * board.tilesHigh));
    }

    // The sheet copies logged since the log was last emptied, in order; the log is emptied.
    std::vector<SheetCopy> takeCopies() {
        std::vector<SheetCopy> copies;
        for (const std::string& e : fake::events({"copy"})) {
            SheetCopy c{};
            EXPECT_EQ(std::sscanf(e.c_str(), "copy dest=(%d,%d) sheet=(%d,%d)", &c.destX, &c.destY, &c.sheetX,
                                  &c.sheetY),
                      4)
                << e;
            c.look = {e.find(" colour-blind") != std::string::npos ? LinkPalette::ColourBlind
                                                                   : LinkPalette::Standard,
                      bodyLook(e.find(" warning") != std::string::npos, e.ends_with(" locked"))};
            copies.push_back(c);
        }
        log().clear();
        return copies;
    }

    // The solution the game recorded for the puzzle on the board: the tree before its scramble.
    static std::vector<std::uint8_t> solution() {
        const GameExtras& extras = currentExtras();
        EXPECT_TRUE(extras.solutionKnown);
        return {extras.solution, extras.solution + kGridCells};
    }
};

using NewGame = WholeGames;
using Clicks = WholeGames;

TEST_F(NewGame, LeavesEveryBoardRuleSatisfied) {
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
        startGame(s.wide, s.high, gameSeed);
        const std::vector<std::uint8_t> tree = solution();
        {
            // The tree on the board for a moment, for the check that reads the board.
            auto dealt = std::make_unique<Board>(board);
            std::copy(tree.begin(), tree.end(), board.tiles);
            EXPECT_TRUE(linksFormSpanningTree());
            board = *dealt;
        }
        for (int i = 0; i < kGridCells; ++i) {
            // A turn keeps the number of links, so the tree can be turned back.
            ASSERT_EQ(std::popcount(board.tiles[i] & 0x0Fu), std::popcount(tree[i] & 0x0Fu)) << i;
        }
        std::vector<SheetCopy> copies = takeCopies();
        ASSERT_EQ(copies.size(), static_cast<std::size_t>(s.wide * s.high));
        BoardImage image;
        image.absorbCopies(copies);
        ASSERT_TRUE(isSettledPlayState(0));
        ASSERT_TRUE(image.shows(board.tiles));
    }
}

// Each click must redraw the clicked cell (pressed, then at rest) and then exactly the cells whose power
// changed, leaving the image equal to tiles and every rule intact. Half the games steer most clicks towards
// the generated orientation, so that games also reach the solved state and stop taking clicks.
TEST_F(Clicks, KeepEveryRuleThroughThousandsOfRandomMoves) {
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
        startGame(wide, high, gameSeed);
        // The steered clicks aim for the orientation the puzzle was generated in.
        const std::vector<std::uint8_t> tree = solution();
        BoardImage image;
        std::vector<SheetCopy> dealt = takeCopies();
        image.absorbCopies(dealt);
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
            leftPress(x, y);

            std::vector<SheetCopy> copies = takeCopies();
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
            image.absorbCopies(copies);
            ASSERT_TRUE(isSettledPlayState(move));
            ASSERT_TRUE(image.shows(board.tiles));
        }
        solvedGames += board.solved;
    }
    std::printf("%d clicks in %d games, %d solved\n", clicks, games, solvedGames);
    EXPECT_GT(solvedGames, 0) << "no game reached the solved state";
}

}  // namespace
