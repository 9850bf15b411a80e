// The history's ring: steps that fall off a full ring move into its base, so every position left stays exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/history.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/core/board_checks.h"

namespace {

struct Position {
    std::vector<std::uint8_t> tiles;
    std::vector<std::uint8_t> locked;
    std::uint32_t moves;
    bool operator==(const Position&) const = default;
};

Position now() {
    return {std::vector<std::uint8_t>(board.tiles, board.tiles + kGridCells),
            std::vector<std::uint8_t>(locks.cell, locks.cell + kGridCells), board.moveCount};
}

// A step as play makes it: the board changes, then the step is recorded.
void play(Step step) {
    std::uint8_t& v = board.tiles[cellIndex(step.x, step.y)];
    switch (step.kind) {
        case StepKind::Turn:
            v = rotateLinks(v);
            ++board.moveCount;
            break;
        case StepKind::TurnBack:
            v = rotateLinksBack(v);
            ++board.moveCount;
            break;
        case StepKind::Restart:
            std::memcpy(board.tiles, currentGame().startTiles, kGridCells);
            board.moveCount = currentGame().startMoves;
            clearLocks();
            break;
        case StepKind::Lock:
            toggleLock(step.x, step.y);
            break;
        case StepKind::Hint:
            for (int k = 0; k < step.turns; ++k) v = rotateLinks(v);
            board.moveCount += step.turns == 2 ? 2 : 1;
            if (!isLocked(step.x, step.y)) toggleLock(step.x, step.y);
            break;
        default:
            clearLocks();
            break;
    }
    recordStep(step);
}

TEST(HistoryRing, AnOverflowingRingKeepsTheLastStepsAndFoldsTheOlderOnesIntoItsBase) {
    std::srand(3);
    std::memset(&history, 0, sizeof history);
    board.tilesWide = 20;
    board.tilesHigh = 10;
    resetBoard();
    generatePuzzle();
    scrambleBoard();
    updatePower();
    flushDirtyTiles();
    board.moveCount = 7;
    startHistory(false);

    // The first steps fall off: a lock, a restart, a lock again and turns, so the base takes each kind.
    const Step first[] = {{StepKind::Turn, 1, 1, 0},     {StepKind::Lock, 2, 2, 0},
                          {StepKind::Restart, 0, 0, 0},  {StepKind::Lock, 3, 3, 0},
                          {StepKind::TurnBack, 4, 4, 0}, {StepKind::UnlockAll, 0, 0, 0},
                          {StepKind::Lock, 5, 5, 0}};
    constexpr std::uint32_t kFallOff = std::size(first);
    for (const Step& step : first) play(step);
    const Position oldestLeft = now();
    EXPECT_EQ(oldestLeft.moves, 8u) << "the start's 7 and one turn back after the restart";
    for (std::uint32_t i = 0; i < kHistorySteps; ++i) {
        play({i % 3 ? StepKind::Turn : StepKind::TurnBack, static_cast<std::uint8_t>(i % 20),
              static_cast<std::uint8_t>(i / 20 % 10), 0});
    }
    const Position last = now();
    EXPECT_EQ(currentGame().kept, kHistorySteps);

    while (stepToUndo()) stepBack();
    rebuildPosition();
    EXPECT_TRUE(now() == oldestLeft);
    EXPECT_EQ(locks.count, 1u);
    while (stepToRedo()) stepForward();
    rebuildPosition();
    EXPECT_TRUE(now() == last);
    EXPECT_EQ(board.moveCount, 8 + kHistorySteps);
    EXPECT_EQ(currentGame().oldest, kFallOff);
    // The other tests of this program draw boards and expect no locks.
    clearLocks();
}

// A hint is one step: its turns, its moves and its lock come back together at every position, and the lock
// each hint found is known from the steps before it.
TEST(HistoryHint, EveryPositionWithHintsReplaysAndKnowsTheLockEachHintFound) {
    std::srand(4);
    std::memset(&history, 0, sizeof history);
    playNewGame(9, 6);
    startHistory(false);
    const Step steps[] = {
        {StepKind::Hint, 1, 1, 1}, {StepKind::Lock, 2, 2, 0}, {StepKind::Hint, 2, 2, 2},
        {StepKind::Hint, 3, 0, 3}, {StepKind::Turn, 4, 4, 0}, {StepKind::UnlockAll, 0, 0, 0},
        {StepKind::Hint, 2, 2, 3}, {StepKind::Lock, 1, 1, 0}, {StepKind::Restart, 0, 0, 0},
        {StepKind::Hint, 1, 1, 2}, {StepKind::Lock, 1, 1, 0}, {StepKind::Hint, 1, 1, 1},
    };
    std::vector<Position> line = {now()};
    for (const Step& step : steps) {
        play(step);
        line.push_back(now());
    }
    const GameHistory& game = currentGame();
    for (std::uint32_t at = 0; at < std::size(steps); ++at) {
        SCOPED_TRACE(testing::Message() << "position " << at);
        const Step& step = steps[at];
        if (step.kind == StepKind::Hint) {
            EXPECT_EQ(lockedAtPosition(game, at, step.x, step.y),
                      line[at].locked[cellIndex(step.x, step.y)] != 0);
        }
        while (currentGame().position > at) stepBack();
        rebuildPosition();
        EXPECT_TRUE(now() == line[at]);
        while (stepToRedo()) stepForward();
    }
    rebuildPosition();
    EXPECT_TRUE(now() == line.back());
}

// The ring's size is the save format's: its largest block holds 131,072 steps, past the 100,000 promised.
TEST(HistoryRing, FoldsARestartAndItsLocksIntoItsBaseAndAWonGameStartsOverFromItsStart) {
    constexpr std::uint32_t kRing = 131072;
    constexpr std::uint32_t kTurnsFallingOff = 5;
    std::srand(5);
    std::memset(&history, 0, sizeof history);
    playNewGame(20, 10);
    board.moveCount = 3;
    startHistory(false);
    const Position start = now();

    // A lock before a restart and one after it, then turns; the first steps all fall off the full ring.
    play({StepKind::Lock, 1, 1, 0});
    play({StepKind::Restart, 0, 0, 0});
    play({StepKind::Lock, 2, 2, 0});
    for (std::uint32_t i = 0; i < kRing + kTurnsFallingOff; ++i)
        play({StepKind::Turn, static_cast<std::uint8_t>(i % 20), static_cast<std::uint8_t>(i / 20 % 10), 0});
    EXPECT_EQ(currentGame().kept, kRing);

    while (stepToUndo()) stepBack();
    rebuildPosition();
    EXPECT_EQ(board.moveCount, 3 + kTurnsFallingOff);
    EXPECT_EQ(locks.count, 1u);
    EXPECT_TRUE(isLocked(2, 2)) << "the lock after the restart";
    EXPECT_FALSE(isLocked(1, 1)) << "the restart cleared the lock before it";

    // A won game starts over as it started, not from the steps folded into the base.
    while (stepToRedo()) stepForward();
    forgetSteps();
    rebuildPosition();
    EXPECT_TRUE(now() == start);
    EXPECT_EQ(stepToUndo(), nullptr);
    clearLocks();
}

}  // namespace
