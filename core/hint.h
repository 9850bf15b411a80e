// Which tile a hint turns, and how: the first wrong tile against the generator's solution, by priority.
#pragma once

#include <cstdint>

#include "core/turns.h"

// Why a tile was picked, in the order the candidates are tried.
enum class HintReason : std::uint8_t {
    WrongLock,  // a locked tile that is wrong, so that a wrong lock never stays in the player's way
    NearLit,    // an unlocked wrong tile that is lit or beside a lit tile
    AnyWrong,   // any other wrong tile
};

struct Hint {
    std::uint8_t x;
    std::uint8_t y;
    // Never None or Impossible.
    TileTurns turns;
    HintReason reason;
};

// `solution` holds the solved links of every cell, laid out like Board.tiles (column-major, stride 127);
// null when the game has none. A tile is wrong when turning it can make it look like its solution and it
// does not yet: a straight a half turn off is right. Within a reason, the first cell in grid order (column
// by column, top to bottom) wins. Reads the board's tiles (with their committed POWERED bits) and the locks.
// False, with `hint` untouched, while the board is solved, without a solution, or with no wrong tile.
bool findHint(const std::uint8_t* solution, Hint& hint);
