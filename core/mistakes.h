// Marks on the tiles that take part in a pattern no solution can hold, kept up to date turn by turn.
#pragma once

#include <cstdint>

#include "core/board.h"

// What a mark says; a cell can carry several. Two tiles are joined when each links towards the other.
enum MistakeMark : std::uint8_t {
    // On a closed loop of joined tiles, lit or not: a solution joins every tile in a tree.
    MARK_LOOP = 0x01,
    // In an unlit group of joined tiles none of whose links points at a tile on the board that does not
    // link back: nothing of it can ever reach the source without turning one of its tiles. Links off the
    // board do not open a group, since they lead nowhere.
    MARK_ISLAND = 0x02,
    // A link pointing off the board.
    MARK_OFF_BOARD = 0x04,
};

// One byte of MistakeMark bits per cell, laid out like Board.tiles; 0 outside the board and while the board
// is solved.
struct MistakeMarks {
    std::uint8_t cell[kGridCells];
};

extern MistakeMarks mistakes;

// Every cell whose marks change below gets its dirty flag set, so the flushDirtyTiles that follows draws it.
// Lit means POWERED in Board.scratch, the last power computation.

// Computes every mark from the board (after a new game, a load, an undo that replaced the board, or when the
// marks are switched on). Clears them while the board is solved.
void markAllMistakes();
// After the tile at (x, y) turned and updatePower ran. Only the groups the turn joined or split are visited,
// and a loop is searched again only where the turned tile closed or opened one. Needs the marks to have
// followed every turn since markAllMistakes; otherwise it computes them all.
void markMistakesAfterTurn(int x, int y);
// The marks switched off: every mark cleared, and the next update computes them all.
void clearMistakes();

inline bool hasMistake(int x, int y) { return mistakes.cell[cellIndex(x, y)] != 0; }
