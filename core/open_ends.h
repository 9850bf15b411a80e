// Loose ends of the powered network, and the way the keyboard jumps from one to the next.
#pragma once

#include "core/board.h"

// A lit tile has an open end when one of its links points at a neighbour that does not link back, or off
// the board: either way the tile, or the one it points at, still has to turn.
bool hasOpenEnd(const Board& on, int column, int row);

// The next lit tile with an open end in reading order (row by row, each left to right) after (column,
// row), or before it when `backwards`, wrapping round the board; the start cell itself comes last. False,
// with the cell left as it was, when the board has none.
bool findOpenEnd(const Board& on, bool backwards, int& column, int& row);
