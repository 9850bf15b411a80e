// The undo history's ring, its snapshots and the replay that puts a position back on the board.
#include "core/history.h"

#include <cassert>
#include <cstring>

History history;
TileLocks locks;

namespace {

// The grids and counter a step changes: the board's, or a history's base.
struct Position {
    std::uint8_t* tiles;
    std::uint8_t* locked;
    std::uint32_t* moves;
};

void apply(const GameHistory& game, const Step& step, const Position& at) {
    const int i = cellIndex(step.x, step.y);
    switch (step.kind) {
        case StepKind::Turn:
            at.tiles[i] = rotateLinks(at.tiles[i]);
            ++*at.moves;
            break;
        case StepKind::TurnBack:
            at.tiles[i] = rotateLinksBack(at.tiles[i]);
            ++*at.moves;
            break;
        case StepKind::Restart:
            std::memcpy(at.tiles, game.startTiles, kGridCells);
            std::memset(at.locked, 0, kGridCells);
            *at.moves = game.startMoves;
            break;
        case StepKind::Lock:
            at.locked[i] ^= 1;
            break;
        case StepKind::UnlockAll:
            std::memset(at.locked, 0, kGridCells);
            break;
        case StepKind::TookOver:
        case StepKind::GaveWay:
            break;
    }
}

// Only a step in effect can fall off: its change moves into the base.
void dropOldest(GameHistory& game) {
    assert(game.position > 0 && "the oldest step is in effect when it falls off");
    apply(game, keptStep(game, 0), {game.baseTiles, game.baseLocks, &game.baseMoves});
    game.oldest = (game.oldest + 1) % kHistorySteps;
    --game.kept;
    --game.position;
}

}  // namespace

void startHistory(bool replacing, const GameExtras& extras) {
    if (replacing) {
        GameHistory& old = currentGame();
        // The new game overwrites the other slot, so a way back from the old game into it goes too.
        if (old.kept > 0 && keptStep(old, 0).kind == StepKind::TookOver) dropOldest(old);
        recordStep({StepKind::GaveWay, 0, 0, 0});
        history.current ^= 1;
    }
    GameHistory& game = currentGame();
    game.tilesWide = board.tilesWide;
    game.tilesHigh = board.tilesHigh;
    game.sourceX = board.sourceX;
    game.sourceY = board.sourceY;
    game.startMoves = game.baseMoves = board.moveCount;
    std::memcpy(game.startTiles, board.tiles, kGridCells);
    std::memcpy(game.baseTiles, board.tiles, kGridCells);
    std::memset(game.baseLocks, 0, kGridCells);
    game.oldest = game.kept = game.position = 0;
    game.extras = extras;
    clearLocks();
    if (replacing) recordStep({StepKind::TookOver, 0, 0, 0});
}

void forgetSteps() {
    GameHistory& game = currentGame();
    std::memcpy(game.baseTiles, game.startTiles, kGridCells);
    std::memset(game.baseLocks, 0, kGridCells);
    game.baseMoves = game.startMoves;
    game.oldest = game.kept = game.position = 0;
}

void recordStep(Step step) {
    GameHistory& game = currentGame();
    game.kept = game.position;
    if (game.kept == kHistorySteps) dropOldest(game);
    game.steps[(game.oldest + game.kept) % kHistorySteps] = step;
    ++game.kept;
    ++game.position;
}

const Step* stepToUndo() {
    const GameHistory& game = currentGame();
    return game.position > 0 ? &keptStep(game, game.position - 1) : nullptr;
}

const Step* stepToRedo() {
    const GameHistory& game = currentGame();
    return game.position < game.kept ? &keptStep(game, game.position) : nullptr;
}

void stepBack() {
    GameHistory& game = currentGame();
    if (game.position > 0) --game.position;
}

void stepForward() {
    GameHistory& game = currentGame();
    if (game.position < game.kept) ++game.position;
}

void crossToOtherGame(bool forward) {
    if (forward) {
        stepForward();
        history.current ^= 1;
        stepForward();
    } else {
        stepBack();
        history.current ^= 1;
        stepBack();
    }
}

void replayPosition(const GameHistory& game, std::uint8_t* tiles, std::uint8_t* locked,
                    std::uint32_t& moves) {
    // A Restart in effect makes everything before it irrelevant; replaying from the latest one keeps an undo
    // next to a restart cheap however long the history.
    std::uint32_t from = game.position;
    while (from > 0 && keptStep(game, from - 1).kind != StepKind::Restart) --from;
    if (from > 0) {
        std::memcpy(tiles, game.startTiles, kGridCells);
        std::memset(locked, 0, kGridCells);
        moves = game.startMoves;
    } else {
        std::memcpy(tiles, game.baseTiles, kGridCells);
        std::memcpy(locked, game.baseLocks, kGridCells);
        moves = game.baseMoves;
    }
    const Position at = {tiles, locked, &moves};
    for (std::uint32_t i = from; i < game.position; ++i) apply(game, keptStep(game, i), at);
}

void rebuildPosition() {
    const GameHistory& game = currentGame();
    board.tilesWide = game.tilesWide;
    board.tilesHigh = game.tilesHigh;
    board.originX = board.originY = 0;
    board.endX = static_cast<std::int8_t>(game.tilesWide);
    board.endY = static_cast<std::int8_t>(game.tilesHigh);
    board.sourceX = game.sourceX;
    board.sourceY = game.sourceY;
    replayPosition(game, board.tiles, locks.cell, board.moveCount);
    locks.count = 0;
    for (std::uint8_t locked : locks.cell) locks.count += locked;
}

void startSavedHistory(const GameHistory& saved, const TileLocks& savedLocks, bool replacing) {
    startHistory(replacing, saved.extras);
    GameHistory& game = currentGame();
    game.startMoves = saved.startMoves;
    game.baseMoves = saved.baseMoves;
    std::memcpy(game.startTiles, saved.startTiles, kGridCells);
    std::memcpy(game.baseTiles, saved.baseTiles, kGridCells);
    std::memcpy(game.baseLocks, saved.baseLocks, kGridCells);
    // The way back to the replaced game stays the oldest step, before the saved ones, as long as the ring
    // has room for both; a full saved ring pushes it off, as play would.
    if (game.kept + saved.kept > kHistorySteps) game.kept = game.position = 0;
    const std::uint32_t lead = game.kept;
    for (std::uint32_t i = 0; i < saved.kept; ++i)
        game.steps[(game.oldest + lead + i) % kHistorySteps] = keptStep(saved, i);
    game.kept = lead + saved.kept;
    game.position = lead + saved.position;
    locks = savedLocks;
}

void clearLocks() {
    std::memset(locks.cell, 0, sizeof locks.cell);
    locks.count = 0;
}

void toggleLock(int x, int y) {
    std::uint8_t& locked = locks.cell[cellIndex(x, y)];
    locked ^= 1;
    if (locked) {
        ++locks.count;
    } else {
        --locks.count;
    }
}
