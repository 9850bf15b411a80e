// The keyboard's cursor on the board: where it is, whether it is shown, and how the keys move it.
#pragma once

#include <cstdint>

struct Board;

struct BoardCursor {
    bool shown = false;
    int column = 0;
    int row = 0;
};

enum class CursorMove : std::uint8_t { Left, Up, Right, Down, Home };

// One step of a key: a hidden cursor appears on the source and goes no further; a shown one moves a tile,
// stopping at the edges, or goes back to the source on Home. True when the cursor shown changed.
bool moveCursor(BoardCursor& cursor, CursorMove move, const Board& on);
