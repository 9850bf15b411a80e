// The turns between two rotations of a tile, par, and a seed that replays a whole game.
#include "core/game_extras.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"

namespace {

std::uint8_t turned(std::uint8_t links, int turns) {
    for (int i = 0; i < turns; ++i) links = rotateLinks(links);
    return links;
}

}  // namespace

// Every shape at every turn count: a straight needs at most one turn, a cross none, the rest the shorter
// way round.
TEST(Par, EachTileTakesTheShorterWayRoundToItsSolution) {
    struct Shape {
        const char* name;
        std::uint8_t links[4];
        int count;
        int fewest[4];  // from the solution turned clockwise 0, 1, 2 and 3 times
    };
    const Shape shapes[] = {
        {"end", {LINK_N, LINK_E, LINK_S, LINK_W}, 4, {0, 1, 2, 1}},
        {"corner", {LINK_N | LINK_E, LINK_E | LINK_S, LINK_S | LINK_W, LINK_W | LINK_N}, 4, {0, 1, 2, 1}},
        {"tee", {0x7, 0xE, 0xD, 0xB}, 4, {0, 1, 2, 1}},
        {"straight", {LINK_N | LINK_S, LINK_E | LINK_W}, 2, {0, 1, 0, 1}},
        {"cross", {0xF}, 1, {0, 0, 0, 0}},
    };
    for (const Shape& shape : shapes) {
        for (int s = 0; s < shape.count; ++s) {
            const std::uint8_t solution = shape.links[s];
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << shape.name << " " << int{solution} << " turned " << k);
                // The powered bit of a tile on the board says nothing about its shape.
                const std::uint8_t start = static_cast<std::uint8_t>(turned(solution, k) | POWERED);
                EXPECT_EQ(fewestTurns(start, solution), shape.fewest[k]);
                const int clockwise = clockwiseTurns(start, solution);
                ASSERT_GE(clockwise, 0);
                EXPECT_LE(clockwise, (4 - k) % 4);
                EXPECT_EQ(turned(start & kLinkMask, clockwise), solution) << "the turns arrive";
            }
        }
    }
    EXPECT_EQ(clockwiseTurns(LINK_N, LINK_N | LINK_E), -1) << "an end never turns into a corner";
    EXPECT_EQ(clockwiseTurns(LINK_N | LINK_S, LINK_N | LINK_E), -1) << "nor a straight";

    // Over a board, only its cells count.
    static std::uint8_t start[kGridCells];
    static std::uint8_t solution[kGridCells];
    solution[cellIndex(0, 0)] = LINK_E;
    start[cellIndex(0, 0)] = LINK_W;                           // 2
    solution[cellIndex(1, 0)] = start[cellIndex(1, 0)] = 0xF;  // 0
    solution[cellIndex(0, 1)] = LINK_N | LINK_S;
    start[cellIndex(0, 1)] = LINK_E | LINK_W;  // 1
    solution[cellIndex(1, 1)] = LINK_N | LINK_E;
    start[cellIndex(1, 1)] = LINK_W | LINK_N;  // 1
    solution[cellIndex(2, 0)] = LINK_N;
    start[cellIndex(2, 0)] = LINK_S;  // off a 2 x 2 board
    EXPECT_EQ(par(start, solution, 2, 2), 4u);
}

TEST(GenerateFromSeed, ASeedReplaysTheWholeGameAndKeepsItsSolution) {
    auto first = std::make_unique<Board>();
    static GameExtras extras;
    static GameExtras again;
    int afterFirstGame = 0;
    for (std::uint32_t seed : {0u, 1u, 0x7F3A21C9u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        board.tilesWide = 20;
        board.tilesHigh = 10;
        std::srand(3);
        resetBoard();
        extras = kUnknownExtras;
        generateFromSeed(seed, extras);
        // rand() goes on after the game as it would have without the seed.
        const int afterGame = std::rand();
        if (seed == 0) afterFirstGame = afterGame;
        EXPECT_EQ(afterGame, afterFirstGame);
        *first = board;
        EXPECT_TRUE(extras.seedKnown && extras.solutionKnown);
        EXPECT_EQ(extras.seed, seed);

        // Another stream before it changes nothing of the game.
        std::srand(4);
        resetBoard();
        again = kUnknownExtras;
        generateFromSeed(seed, again);
        EXPECT_EQ(std::memcmp(board.tiles, first->tiles, sizeof board.tiles), 0);
        EXPECT_EQ(std::memcmp(again.solution, extras.solution, sizeof extras.solution), 0);

        // The draws are the generator's own, in its order, from srand(seed).
        std::srand(seed);
        resetBoard();
        generatePuzzle();
        scrambleBoard();
        EXPECT_EQ(std::memcmp(board.tiles, first->tiles, sizeof board.tiles), 0);

        // The solution is the tree before the scramble: every tile turned to it powers the whole board.
        std::memcpy(board.tiles, extras.solution, sizeof board.tiles);
        board.tiles[cellIndex(board.sourceX, board.sourceY)] |= SOURCE_MARK;
        updatePower();
        EXPECT_EQ(board.solved, 1);
        for (int i = 0; i < kGridCells; ++i) {
            const bool onBoard = i / kGridStride < 20 && i % kGridStride < 10;
            ASSERT_EQ(extras.solution[i] != 0, onBoard) << "cell " << i;
            ASSERT_EQ(extras.solution[i] & ~kLinkMask, 0) << "cell " << i;
        }
    }
}
