// Mistake marks on boards drawn by hand, and turn by turn against marks found the slow way.
#include "core/mistakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/core/board_checks.h"
#include "tests/support/recording_store.h"

namespace {

// Checks the marks in mistakes.cell against two independent answers: pictures written by hand and
// a slow search that applies each definition directly. Both give one byte per cell of the full
// grid, which marksAre compares with the shared state. The pictures also test the slow search,
// which then judges random play, where there is no picture. Directions d run 0 to 3 as north,
// east, south, west, so 1 << d is a tile's link bit and (d + 2) % 4 is the direction back.
constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool onBoard(int x, int y) { return 0 <= x && x < board.tilesWide && 0 <= y && y < board.tilesHigh; }

// Both tiles must hold their half of the link: 6 (east, south) beside C (south, west) joins, while
// 6 beside 4 does not. The onBoard test stands before the second tile is read, so a link over the
// edge never turns into a cell index.
bool joined(int x, int y, int d) {
    const int nx = x + kStep[d][0], ny = y + kStep[d][1];
    return (board.tiles[cellIndex(x, y)] & (1 << d)) && onBoard(nx, ny) &&
           (board.tiles[cellIndex(nx, ny)] & (1 << ((d + 2) % 4)));
}

// Whether (tx, ty) can be reached from (x, y) through joined tiles without the link (x, y) -> d.
bool reachableWithout(int x, int y, int d, int tx, int ty) {
    std::vector<bool> seen(kGridCells, false);
    std::vector<std::pair<int, int>> todo{{x, y}};
    seen[cellIndex(x, y)] = true;
    while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        if (cx == tx && cy == ty) return true;
        for (int e = 0; e < 4; ++e) {
            // Leaves out the link under test at its near end. Without this the search would step
            // straight over it, and every joining link would seem to lie on a loop.
            if (cx == x && cy == y && e == d) continue;
            if (cx == tx && cy == ty && e == (d + 2) % 4) continue;
            if (!joined(cx, cy, e)) continue;
            const int nx = cx + kStep[e][0], ny = cy + kStep[e][1];
            // Cells are marked when pushed, not when popped, so each one enters the list once and
            // the search ends even on a board full of loops.
            if (!seen[cellIndex(nx, ny)]) {
                seen[cellIndex(nx, ny)] = true;
                todo.emplace_back(nx, ny);
            }
        }
    }
    return false;
}

// The marks by their definitions: a joining link lies on a loop when its tiles stay joined without it; a
// group is closed when no link points at a board tile that does not link back, and unlit when it does not
// hold the source.
std::vector<std::uint8_t> marksByDefinition() {
    std::vector<std::uint8_t> marks(kGridCells, 0);
    // A solved board carries no marks, even where its links form a loop.
    if (board.solved) return marks;
    const std::vector<bool> lit = reachableFromSource();
    // Holds the cell index of the first tile found in the group, or -1 while the tile belongs to
    // none.
    std::vector<int> group(kGridCells, -1);
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            for (int d = 0; d < 4; ++d) {
                const int nx = x + kStep[d][0], ny = y + kStep[d][1];
                if (!(board.tiles[cellIndex(x, y)] & (1 << d))) continue;
                if (!onBoard(nx, ny)) marks[cellIndex(x, y)] |= MARK_OFF_BOARD;
                // East and south are enough: a link to the north or west is met from the tile at
                // its other end. Both ends are marked here for that reason.
                if (d < 2 && joined(x, y, d) && reachableWithout(x, y, d, nx, ny)) {
                    marks[cellIndex(x, y)] |= MARK_LOOP;
                    marks[cellIndex(nx, ny)] |= MARK_LOOP;
                }
            }
            // The tile was reached from an earlier one, so its whole group has been judged
            // already. The link marks above still have to be found for it, which is why this test
            // comes after them.
            if (group[cellIndex(x, y)] >= 0) continue;
            std::vector<std::pair<int, int>> members{{x, y}};
            group[cellIndex(x, y)] = cellIndex(x, y);
            bool open = false;
            // The list grows while it is walked, so it is indexed and each pair is copied out; a
            // reference or iterator could dangle after emplace_back.
            for (std::size_t k = 0; k < members.size(); ++k) {
                auto [cx, cy] = members[k];
                for (int d = 0; d < 4; ++d) {
                    const int nx = cx + kStep[d][0], ny = cy + kStep[d][1];
                    // A link off the board is passed over without opening the group. In the
                    // picture with AA95 as its third row, the path's west end is therefore both
                    // island and off the board: 2 + 4 = 6.
                    if (!(board.tiles[cellIndex(cx, cy)] & (1 << d)) || !onBoard(nx, ny)) continue;
                    if (!joined(cx, cy, d)) {
                        open = true;
                    } else if (group[cellIndex(nx, ny)] < 0) {
                        group[cellIndex(nx, ny)] = cellIndex(x, y);
                        members.emplace_back(nx, ny);
                    }
                }
            }
            // One tile's light answers for the whole group, since light crosses the same two-sided
            // links that joined its members.
            if (!open && !lit[cellIndex(x, y)])
                for (auto [mx, my] : members) marks[cellIndex(mx, my)] |= MARK_ISLAND;
        }
    }
    return marks;
}

testing::AssertionResult marksAre(const std::vector<std::uint8_t>& expected) {
    // Walks the full grid, so a mark outside the board's width and height fails too. Columns are
    // stored one after another: index 2 * kGridStride + 1 is cell (2, 1).
    for (int i = 0; i < kGridCells; ++i) {
        if (mistakes.cell[i] != expected[i])
            return testing::AssertionFailure()
                   << "cell (" << i / kGridStride << ", " << i % kGridStride << ") marked "
                   << int(mistakes.cell[i]) << ", expected " << int(expected[i]);
    }
    return testing::AssertionSuccess();
}

// One digit of MistakeMark bits per cell: 1 loop, 2 island, 4 off the board.
std::vector<std::uint8_t> marksPicture(const std::vector<std::string>& rows) {
    // Cells the picture does not cover stay 0, so it also states that nothing is marked beyond the
    // board. A digit can add up bits: 3 is loop and island.
    std::vector<std::uint8_t> marks(kGridCells, 0);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            marks[cellIndex(static_cast<int>(x), static_cast<int>(y))] =
                static_cast<std::uint8_t>(rows[y][x] - '0');
    return marks;
}

}  // namespace

TEST(MistakeMarks, MarkThePatternsNoSolutionCanHold) {
    struct Case {
        const char* name;
        std::vector<std::string> links;
        int sourceX, sourceY;
        std::vector<std::string> marks;
    };
    // The lit tree along the right and bottom edges is sound throughout; the top-left block changes.
    const Case cases[] = {
        {"a closed loop, and a closed path beside it",
         {"6C44", "3955", "2A95", "2AA9"},
         3,
         3,
         {"3320", "3320", "2220", "0000"}},
        {"the same loop and path, each with a link at a tile that does not link back",
         {"6C64", "3D55", "2A95", "2AA9"},
         3,
         3,
         {"1100", "1100", "0000", "0000"}},
        {"the loop lit, the tree now unlit and closed",
         {"6C44", "3955", "2A95", "2AA9"},
         0,
         0,
         {"1122", "1122", "2222", "2222"}},
        {"links off the board on lit tiles and on a closed path, which they leave closed",
         {"6C45", "3955", "AA95", "AAA9"},
         3,
         3,
         {"3324", "3320", "6220", "4000"}},
        {"two loops joined by a bridge, which is on no loop",
         {"6EAEC", "39439", "2ABA8"},
         2,
         2,
         {"33233", "33033", "00000"}},
        {"a lit loop on a solved board", {"6EC", "7FD", "3B9"}, 1, 1, {"000", "000", "000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadPicture(c.links, c.sourceX, c.sourceY);
        settle();
        markAllMistakes();
        EXPECT_TRUE(marksAre(marksPicture(c.marks)));
        // Compares the slow search with the same marks the picture has just confirmed. The random
        // test below relies on this agreement.
        EXPECT_TRUE(marksAre(marksByDefinition())) << "the slow definitions disagree with the picture";
    }
}

// Random links make many loops, closed groups and links off the board; generated boards make the few a
// player meets. Either way every turn must leave the marks the definitions give, and every cell whose mark
// changed must be drawn again.
TEST(MistakeMarks, FollowEveryTurnAsIfFoundAfresh) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    struct Kind {
        const char* name;
        bool randomLinks;
        int wide, high, turns;
    };
    const Kind kinds[] = {
        {"random links", true, 8, 6, 400},
        {"random links", true, 17, 13, 300},
        {"generated", false, 12, 9, 400},
        {"generated", false, 40, 25, 150},
    };
    for (const Kind& k : kinds) {
        for (int game = 0; game < 3; ++game) {
            // One number seeds both std::rand and the choice of tiles and turns, so the trace of a
            // failure holds what is needed to replay that game.
            const unsigned gameSeed = rng();
            SCOPED_TRACE(testing::Message()
                         << k.name << " " << k.wide << "x" << k.high << " srand(" << gameSeed << ")");
            std::srand(gameSeed);
            std::mt19937 play(gameSeed);
            playNewGame(k.wide, k.high);
            if (k.randomLinks) {
                // Values run from 1 to 15, so every tile has at least one link and none is empty.
                for (int x = 0; x < k.wide; ++x)
                    for (int y = 0; y < k.high; ++y)
                        board.tiles[cellIndex(x, y)] = static_cast<std::uint8_t>(1 + play() % 15);
                // updatePower sets solved but does not clear it, so a flag left from the generated
                // board would switch the marks off and end the turns at once.
                board.solved = 0;
                settle();
            }
            recordedCopies().clear();
            markAllMistakes();
            ASSERT_TRUE(marksAre(marksByDefinition()));
            for (int t = 0; t < k.turns && !board.solved; ++t) {
                const int x = static_cast<int>(play() % k.wide), y = static_cast<int>(play() % k.high);
                const bool back = play() % 3 == 0;
                SCOPED_TRACE(testing::Message() << "turn " << t << " of (" << x << ", " << y << ")");
                // Before turns 96, 193 and so on the marks are wiped, so the next call has to
                // bring back all of them and not just those near the turned tile. The snapshot
                // below is taken after the wipe, so every returning mark counts as a change.
                if (t % 97 == 96) clearMistakes();
                const std::vector<std::uint8_t> before(mistakes.cell, mistakes.cell + kGridCells);
                // Flags found after the turn must come from the turn itself, not from earlier
                // drawing.
                std::memset(board.dirty, 0, sizeof board.dirty);
                ++board.moveCount;
                std::uint8_t& v = board.tiles[cellIndex(x, y)];
                v = back ? rotateLinksBack(v) : rotateLinks(v);
                updatePower();
                // Runs after updatePower for two reasons: islands depend on the new light, and
                // updatePower resets the redraw flag of a cell that stays lit, which would lose
                // the flag of a changed mark.
                markMistakesAfterTurn(x, y);
                ASSERT_TRUE(marksAre(marksByDefinition()));
                for (int i = 0; i < kGridCells; ++i) {
                    // The check goes one way: a changed mark needs a redraw, but a cell may be
                    // redrawn for other reasons, such as a change of power.
                    if (mistakes.cell[i] != before[i]) {
                        ASSERT_EQ(board.dirty[i], 1) << "changed mark not redrawn at " << i;
                    }
                }
                flushDirtyTiles();
                recordedCopies().clear();
            }
        }
    }
}

// The marks are off while the board is solved, and come back whole when a turn unsolves it.
TEST(MistakeMarks, GoOffWhenSolvedAndReturnAfter) {
    loadPicture({"6C44", "3955", "2A95", "2AA9"}, 3, 3);
    settle();
    markAllMistakes();
    // The redraw check below means something only if this cell has a mark to lose; here it is 3,
    // loop and island.
    ASSERT_NE(mistakes.cell[cellIndex(0, 0)], 0);
    // Set by hand with no tile changed, so the flag alone must account for the marks going and
    // returning.
    board.solved = 1;
    std::memset(board.dirty, 0, sizeof board.dirty);
    markMistakesAfterTurn(0, 0);
    EXPECT_TRUE(marksAre(std::vector<std::uint8_t>(kGridCells, 0)));
    EXPECT_EQ(board.dirty[cellIndex(0, 0)], 1) << "a cleared mark must be drawn again";
    board.solved = 0;
    // The marks are all 0 at this point, so the call cannot build on earlier ones and must find
    // the entire picture again.
    markMistakesAfterTurn(0, 0);
    EXPECT_TRUE(marksAre(marksPicture({"3320", "3320", "2220", "0000"})));
}
