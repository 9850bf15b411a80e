// Board reset, the spanning tree grown from the source and the scramble, including the order of random draws.
#include "core/generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/power.h"
#include "tests/core/board_checks.h"

namespace {

struct Size {
    int wide, high;
};

// Fixed shapes that stress the border (3 wide or high) and the largest board, then random ones.
std::vector<Size> sizesToTry(std::mt19937& rng) {
    std::vector<Size> sizes = {{3, 3}, {3, 20}, {20, 3}, {20, 10}, {127, 127}, {127, 3}, {3, 127}, {4, 4}};
    std::uniform_int_distribution<int> side(3, 127);
    for (int i = 0; i < 24; ++i) sizes.push_back({side(rng), side(rng)});
    return sizes;
}

void startGenerating(int wide, int high) {
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    resetBoard();
}

}  // namespace

TEST(ResetBoard, EmptiesTheBoardForTheCurrentSize) {
    playNewGame(127, 127);
    board.moveCount = 9;
    board.solved = 1;
    startGenerating(5, 7);
    EXPECT_EQ(board.endX, 5);
    EXPECT_EQ(board.endY, 7);
    EXPECT_EQ(board.originX, 0);
    EXPECT_EQ(board.originY, 0);
    EXPECT_EQ(board.sourceX, kNoSource);
    EXPECT_EQ(board.sourceY, kNoSource);
    EXPECT_EQ(board.solved, 0);
    EXPECT_EQ(board.moveCount, 0u);
    for (int i = 0; i < kGridCells; ++i) {
        ASSERT_EQ(board.tiles[i], 0) << "cell " << i;
        ASSERT_EQ(board.dirty[i], 1) << "cell " << i;
    }
}

TEST(GeneratePuzzle, GrowsASpanningTreeFromAMarkedSourceOffTheBorder) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    for (Size s : sizesToTry(rng)) {
        const unsigned gameSeed = rng();
        SCOPED_TRACE(testing::Message() << s.wide << "x" << s.high << " srand(" << gameSeed << ")");
        startGenerating(s.wide, s.high);
        std::srand(gameSeed);
        generatePuzzle();
        ASSERT_TRUE(linksFormSpanningTree());
        ASSERT_GE(board.sourceX, 1);
        ASSERT_LE(board.sourceX, s.wide - 2);
        ASSERT_GE(board.sourceY, 1);
        ASSERT_LE(board.sourceY, s.high - 2);
        for (int x = 0; x < s.wide; ++x) {
            for (int y = 0; y < s.high; ++y) {
                const bool isSource = x == board.sourceX && y == board.sourceY;
                ASSERT_EQ(board.tiles[cellIndex(x, y)] & 0xF0, isSource ? SOURCE_MARK : 0) << x << ", " << y;
            }
        }
    }
}

// A seed must replay the same game, so the order of draws is part of the contract: the source's column and
// row, then per repetition one pick over the whole active list and, only when the picked cell has a free
// neighbour, one direction; a missed direction keeps the entry, and a removal keeps the list in order;
// then one turn count per cell, column by column. This model follows those rules with its own data layout.
TEST(GeneratePuzzle, MakesTheGameThatTheDrawOrderPrescribes) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    static constexpr int step[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (Size s : sizesToTry(rng)) {
        const unsigned gameSeed = rng();
        SCOPED_TRACE(testing::Message() << s.wide << "x" << s.high << " srand(" << gameSeed << ")");
        startGenerating(s.wide, s.high);
        std::srand(gameSeed);
        generatePuzzle();
        const std::vector<std::uint8_t> generated(board.tiles, board.tiles + kGridCells);
        scrambleBoard();

        std::srand(gameSeed);
        const int w = s.wide, h = s.high;
        std::vector<std::uint8_t> cells(w * h, 0);
        auto at = [&](int x, int y) -> std::uint8_t& { return cells[y * w + x]; };
        auto isFree = [&](int x, int y) { return 0 <= x && x < w && 0 <= y && y < h && at(x, y) == 0; };
        const int sourceX = 1 + std::rand() % (w - 2);
        const int sourceY = 1 + std::rand() % (h - 2);
        ASSERT_EQ(board.sourceX, sourceX);
        ASSERT_EQ(board.sourceY, sourceY);
        at(sourceX, sourceY) = SOURCE_MARK;
        std::vector<std::pair<int, int>> active = {{sourceX, sourceY}};
        while (!active.empty()) {
            const std::size_t k = static_cast<std::size_t>(std::rand()) % active.size();
            const auto [x, y] = active[k];
            bool anyFree = false;
            for (const auto& d : step) anyFree = anyFree || isFree(x + d[0], y + d[1]);
            if (!anyFree) {
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            const int r = std::rand() % 4;
            const int nx = x + step[r][0], ny = y + step[r][1];
            if (!isFree(nx, ny)) continue;
            at(x, y) |= static_cast<std::uint8_t>(1 << r);
            at(nx, ny) |= static_cast<std::uint8_t>(1 << ((r + 2) % 4));
            active.emplace_back(nx, ny);
        }
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) ASSERT_EQ(generated[cellIndex(x, y)], at(x, y)) << x << ", " << y;

        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                std::uint8_t links = at(x, y) & kLinkMask;
                for (int k = std::rand() % 4; k > 0; --k)
                    links = static_cast<std::uint8_t>(((links << 1) | (links >> 3)) & 0x0F);
                ASSERT_EQ(board.tiles[cellIndex(x, y)], links | (at(x, y) & 0xF0))
                    << "scrambled " << x << ", " << y;
            }
        }
    }
}

TEST(GeneratePuzzle, InGeneratedOrientationPowersEveryCell) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    for (Size s : sizesToTry(rng)) {
        SCOPED_TRACE(testing::Message() << s.wide << "x" << s.high);
        startGenerating(s.wide, s.high);
        std::srand(rng());
        generatePuzzle();
        updatePower();
        EXPECT_EQ(board.solved, 1);
    }
}

// The scramble draws once per non-empty board cell, column by column, and turns only the links.
TEST(ScrambleBoard, TurnsEachNonEmptyCellByItsOwnDraw) {
    const unsigned seed = propertySeed();
    startGenerating(20, 10);
    std::srand(seed);
    generatePuzzle();
    // Empty cells must draw nothing; cells outside the board must not be visited at all.
    board.tiles[cellIndex(0, 0)] = 0;
    board.tiles[cellIndex(7, 4)] = 0;
    board.tiles[cellIndex(19, 9)] = 0;
    board.tiles[cellIndex(20, 0)] = LINK_N;
    board.tiles[cellIndex(0, 10)] = LINK_E;
    board.tiles[cellIndex(3, 3)] |= POWERED | 0x40;
    board.solved = 1;
    std::vector<std::uint8_t> before(board.tiles, board.tiles + kGridCells);

    std::srand(seed + 1);
    scrambleBoard();

    EXPECT_EQ(board.solved, 0);
    std::srand(seed + 1);
    for (int x = 0; x < kGridStride; ++x) {
        for (int y = 0; y < kGridStride; ++y) {
            const int i = cellIndex(x, y);
            std::uint8_t expected = before[i];
            if (x < 20 && y < 10 && before[i] != 0) {
                std::uint8_t links = before[i] & kLinkMask;
                for (int k = std::rand() % 4; k > 0; --k) links = rotateLinks(links);
                expected = static_cast<std::uint8_t>(links | (before[i] & 0xF0));
            }
            ASSERT_EQ(board.tiles[i], expected) << "cell " << x << ", " << y;
        }
    }
}
