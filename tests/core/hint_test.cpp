// The hint's choice of tile and turns, on a hand-made solution and on generated games.
#include "core/hint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/generator.h"
#include "core/history.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/core/board_checks.h"
#include "tests/support/recording_store.h"

namespace {

// A solved tree with every shape: dead ends, bends (6 at (2,0)), straights (A at (1,2)), a tee (B at
// (1,1)) and a four-way source at (2,1).
const std::vector<std::string> kSolved = {"446AC", "3BF85", "2A929"};

// The game keeps its solution here; the hint reads it as the game will.
GameExtras extras;
std::uint8_t* const solution = extras.solution;

// The solved picture with the given cells turned clockwise, powered and drawn.
struct Turned {
    int x, y, turns;
};
void loadTurned(const std::vector<Turned>& turned) {
    loadPicture(kSolved, 2, 1);
    recordSolution(extras);
    for (const Turned& t : turned)
        for (int k = 0; k < t.turns; ++k)
            board.tiles[cellIndex(t.x, t.y)] = rotateLinks(board.tiles[cellIndex(t.x, t.y)]);
    board.moveCount = 1;
    clearLocks();
    settle();
}

void applyHint(const Hint& hint) {
    std::uint8_t& v = board.tiles[cellIndex(hint.x, hint.y)];
    for (int k = 0; k < hint.turns.count; ++k)
        v = hint.turns.rotation == Rotation::Clockwise ? rotateLinks(v) : rotateLinksBack(v);
    if (!isLocked(hint.x, hint.y)) toggleLock(hint.x, hint.y);
    updatePower();
    flushDirtyTiles();
    recordedCopies().clear();
}

}  // namespace

TEST(TurnsToward, TakeTheShortWayAndTurnClockwiseOnATie) {
    struct Case {
        std::uint8_t from, to;
        Rotation rotation;
        int count;
    };
    const Case cases[] = {
        {0x1, 0x1, Rotation::None, 0},
        {0x1, 0x2, Rotation::Clockwise, 1},
        {0x1, 0x4, Rotation::Clockwise, 2},
        {0x1, 0x8, Rotation::CounterClockwise, 1},
        {0x3, 0x9, Rotation::CounterClockwise, 1},
        {0xB, 0xE, Rotation::Clockwise, 2},
        // A straight a quarter off goes clockwise; half a turn off it already looks right.
        {0x5, 0xA, Rotation::Clockwise, 1},
        {0x5, 0x5, Rotation::None, 0},
        {0xF, 0xF, Rotation::None, 0},
        {0x15, 0x0A, Rotation::Clockwise, 1},
        {0x1, 0x3, Rotation::Impossible, 0},
        {0x5, 0x6, Rotation::Impossible, 0},
    };
    for (const Case& c : cases) {
        const TileTurns t = turnsToward(c.from, c.to);
        EXPECT_EQ(t.rotation, c.rotation) << int(c.from) << " to " << int(c.to);
        EXPECT_EQ(t.count, c.count) << int(c.from) << " to " << int(c.to);
        if (c.rotation != Rotation::Impossible) {
            EXPECT_EQ(t.count, fewestTurns(c.from, c.to)) << "the hint turns other than par counts";
        }
    }
}

// One tile of each shape turned from the solution, beside a dead end at (4,2) turned once, which comes last
// in grid order: the shape wins unless it looks the same as its solution.
TEST(FindHint, TurnsEachShapeBackByTheFewestTurns) {
    struct Case {
        const char* shape;
        int x, y, turns;
        bool looksRight;
        Rotation rotation;
        int count;
    };
    const Case cases[] = {
        {"dead end", 0, 0, 1, false, Rotation::CounterClockwise, 1},
        {"dead end", 0, 0, 2, false, Rotation::Clockwise, 2},
        {"dead end", 0, 0, 3, false, Rotation::Clockwise, 1},
        {"bend", 2, 0, 1, false, Rotation::CounterClockwise, 1},
        {"bend", 2, 0, 3, false, Rotation::Clockwise, 1},
        {"tee", 1, 1, 2, false, Rotation::Clockwise, 2},
        {"straight", 1, 2, 1, false, Rotation::Clockwise, 1},
        {"straight", 1, 2, 3, false, Rotation::Clockwise, 1},
        {"straight", 1, 2, 2, true, Rotation::None, 0},
        {"four-way", 2, 1, 1, true, Rotation::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " turned " << c.turns);
        loadTurned({{c.x, c.y, c.turns}, {4, 2, 1}});
        Hint hint{};
        ASSERT_TRUE(findHint(solution, hint));
        if (c.looksRight) {
            EXPECT_EQ(hint.x, 4);
            EXPECT_EQ(hint.y, 2);
            continue;
        }
        EXPECT_EQ(hint.x, c.x);
        EXPECT_EQ(hint.y, c.y);
        EXPECT_EQ(hint.turns.rotation, c.rotation);
        EXPECT_EQ(hint.turns.count, c.count);
        applyHint(hint);
        EXPECT_EQ(board.tiles[cellIndex(c.x, c.y)] & kLinkMask, solution[cellIndex(c.x, c.y)]);
    }
}

TEST(FindHint, FixesAWrongLockFirstThenTilesBesideTheLight) {
    struct Case {
        const char* name;
        std::vector<Turned> turned;
        std::vector<std::pair<int, int>> locked;
        bool cutOff;
        int x, y;
        HintReason reason;
    };
    // With a consistent solution some wrong tile always borders the light. `cutOff` gives the straight at
    // (3,0) a solution of another shape, so that no turn makes it right, and turns it: (4,0) and (4,2)
    // then lie away from the light, (4,1) beside the lit dead end (3,1).
    const Case cases[] = {
        {"a wrong lock beats the earlier tiles by the light",
         {{0, 0, 1}, {4, 2, 1}},
         {{4, 2}},
         false,
         4,
         2,
         HintReason::WrongLock},
        {"the first of two wrong locks",
         {{4, 2, 1}, {2, 0, 2}},
         {{4, 2}, {2, 0}},
         false,
         2,
         0,
         HintReason::WrongLock},
        {"a lock on a right tile is passed over", {{4, 2, 1}}, {{0, 0}}, false, 4, 2, HintReason::NearLit},
        {"beside the light, though later in grid order",
         {{4, 0, 1}, {4, 1, 1}},
         {},
         true,
         4,
         1,
         HintReason::NearLit},
        {"no wrong tile by the light: the first wrong one",
         {{4, 2, 1}, {4, 0, 1}},
         {},
         true,
         4,
         0,
         HintReason::AnyWrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Turned> turned = c.turned;
        if (c.cutOff) turned.push_back({3, 0, 1});
        loadTurned(turned);
        if (c.cutOff) solution[cellIndex(3, 0)] = LINK_N | LINK_E;
        for (auto [x, y] : c.locked) toggleLock(x, y);
        Hint hint{};
        ASSERT_TRUE(findHint(solution, hint));
        EXPECT_EQ(hint.x, c.x);
        EXPECT_EQ(hint.y, c.y);
        EXPECT_EQ(hint.reason, c.reason);
    }
}

TEST(FindHint, OffersNothingWithoutASolutionOrOnceSolved) {
    loadTurned({{0, 0, 1}});
    Hint hint{7, 7, {Rotation::None, 0}, HintReason::AnyWrong};
    EXPECT_FALSE(findHint(nullptr, hint));
    // One turn from solved: the hint's turn wins the game, and no hint is left.
    ASSERT_TRUE(findHint(solution, hint));
    applyHint(hint);
    EXPECT_EQ(board.solved, 1);
    EXPECT_FALSE(findHint(solution, hint));
}

// A generated game with the generator's tree as its solution: hint after hint wins it, each hint fixing
// one tile for good, since a right locked tile is never picked again.
TEST(FindHint, RepeatedHintsWinAGeneratedGame) {
    const unsigned seed = propertySeed();
    std::mt19937 rng(seed);
    for (auto [wide, high] : {std::pair{20, 10}, std::pair{61, 37}, std::pair{9, 127}, std::pair{3, 3}}) {
        const unsigned gameSeed = rng();
        SCOPED_TRACE(testing::Message() << wide << "x" << high << " srand(" << gameSeed << ")");
        std::srand(gameSeed);
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        resetBoard();
        generatePuzzle();
        recordSolution(extras);
        scrambleBoard();
        clearLocks();
        settle();
        int hints = 0;
        Hint hint{};
        while (findHint(solution, hint)) {
            ASSERT_LT(hints++, wide * high) << "a hint repeated itself";
            ASSERT_NE(hint.turns.count, 0);
            if (hint.reason == HintReason::NearLit) {
                bool near = false;
                for (int d = 0; d < 4; ++d) {
                    const int nx = hint.x + kDirections[d].dx, ny = hint.y + kDirections[d].dy;
                    near = near || (nx >= 0 && nx < wide && ny >= 0 && ny < high &&
                                    (board.tiles[cellIndex(nx, ny)] & POWERED));
                }
                ASSERT_TRUE(near || (board.tiles[cellIndex(hint.x, hint.y)] & POWERED))
                    << "(" << int(hint.x) << ", " << int(hint.y) << ") is not by the light";
            }
            applyHint(hint);
        }
        EXPECT_EQ(board.solved, 1);
    }
}
