// The undo history: a fixed ring of steps for each of the two games it can hold, and the snapshots under it.
#pragma once

#include <cstdint>

#include "core/board.h"
#include "core/game_extras.h"

// At least 100,000 steps are kept; a power of two keeps the ring's index arithmetic plain.
constexpr std::uint32_t kHistorySteps = 131072;

enum class StepKind : std::uint8_t {
    Turn,       // a quarter turn clockwise of (x, y), one move
    TurnBack,   // a quarter turn counter-clockwise of (x, y), one move
    Restart,    // the game back at its start, nothing locked
    Lock,       // the lock of (x, y) toggled
    UnlockAll,  // every lock cleared
    TookOver,   // first step of a game that replaced the other slot's game: undoing it brings that back
    GaveWay,    // last step of a game that the other slot's game replaced: redoing it goes there
};

struct Step {
    StepKind kind;
    std::uint8_t x;
    std::uint8_t y;
    std::uint8_t unused;
};
static_assert(sizeof(Step) == 4, "steps are plain bytes, four each");

// One game's history, plain fixed-size data. Its position is `base` with the first `position` kept steps
// applied; kept steps past `position` are what Redo can replay.
struct GameHistory {
    std::uint8_t tilesWide;
    std::uint8_t tilesHigh;
    std::uint8_t sourceX;
    std::uint8_t sourceY;
    // Where Restart goes: the game as it started.
    std::uint32_t startMoves;
    // The position before the oldest kept step; steps that fall off the ring are folded into it.
    std::uint32_t baseMoves;
    // Ring index of the oldest kept step.
    std::uint32_t oldest;
    std::uint32_t kept;
    std::uint32_t position;
    std::uint8_t startTiles[kGridCells];
    std::uint8_t baseTiles[kGridCells];
    std::uint8_t baseLocks[kGridCells];
    Step steps[kHistorySteps];
    // Seed, solution, time and marks: they stay with this game whichever slot is on the board.
    GameExtras extras;
};

// Locked tiles of the board on screen: 1 = locked. `count` says how many are, for "Unlock all".
struct TileLocks {
    std::uint8_t cell[kGridCells];
    std::uint32_t count;
};

// The game on the board lives in games[current]; the other slot holds the game that New or Load
// replaced, or the one whose replacing was taken back, as long as a step still leads there.
struct History {
    GameHistory games[2];
    std::uint8_t current;
};

// Static storage, made with the process: nothing of the history is allocated during play.
extern History history;
extern TileLocks locks;

inline GameHistory& currentGame() { return history.games[history.current]; }
inline GameExtras& currentExtras() { return currentGame().extras; }
inline const Step& keptStep(const GameHistory& game, std::uint32_t i) {
    return game.steps[(game.oldest + i) % kHistorySteps];
}

// The board as it is becomes the start of a game with an empty history and nothing locked. With
// `replacing`, the game that was current stays reachable: its last step leads here, this game's first
// step leads back there. The game keeps `extras`.
void startHistory(bool replacing, const GameExtras& extras = kUnknownExtras);
// The game back at its start with an empty history; no way leads to the other slot's game any more.
void forgetSteps();
// Appends a step at the position, dropping what could have been redone; the oldest step falls off a
// full ring.
void recordStep(Step step);
// The step Undo would take back, or Redo replay; null when there is none.
const Step* stepToUndo();
const Step* stepToRedo();
// Moves the position over one step without applying it; the caller shows what it changes.
void stepBack();
void stepForward();
// Switches to the other slot's game for a TookOver undone or a GaveWay redone, moving over the step
// that pairs with it there.
void crossToOtherGame(bool forward);
// Puts the current game's position on the board: size, source, tiles, locks and moves. Power, dirty
// flags and drawing are the caller's.
void rebuildPosition();
// The position of `game` (tiles, locks, moves) replayed into the given grids.
void replayPosition(const GameHistory& game, std::uint8_t* tiles, std::uint8_t* locked, std::uint32_t& moves);
// The board as just loaded becomes the current game with `saved` as its history (start, base, kept steps
// and position) and `savedLocks` as its locks, keeping `saved.extras`. With `replacing`, undoing past the
// oldest saved step brings back the game that was on the board.
void startSavedHistory(const GameHistory& saved, const TileLocks& savedLocks, bool replacing);

void clearLocks();
void toggleLock(int x, int y);
inline bool isLocked(int x, int y) { return locks.cell[cellIndex(x, y)] != 0; }
