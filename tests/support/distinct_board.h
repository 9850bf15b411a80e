// A board whose every byte differs from its neighbours', so that a byte saved, loaded or copied to the
// wrong place shows.
#pragma once

#include <cstdint>

#include "core/board.h"

// A played-looking board of this size with its source at (4, 2), distinct bytes in tiles, scratch and the
// cell stack, cells outside the board included, and a move count of four distinct bytes.
inline void fillDistinctBoard(int wide, int high) {
    board = Board{};
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    board.endX = static_cast<std::int8_t>(wide);
    board.endY = static_cast<std::int8_t>(high);
    board.sourceX = 4;
    board.sourceY = 2;
    board.moveCount = 0x01020304;
    for (int i = 0; i < kGridCells; ++i) {
        board.tiles[i] = static_cast<std::uint8_t>(i * 7);
        board.scratch[i] = static_cast<std::uint8_t>(i * 13 + 1);
        board.cellStack[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
    }
}
