// A puzzle one click from solved, for the tests that need the win: the solved tree with one leaf turned back.
#pragma once

#include <bit>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "win/torvix_app.h"

// A new puzzle of the board's size, drawn and powered as a new game leaves it; a click on the returned cell
// solves it.
inline BoardCell layOneClickFromWin() {
    resetBoard();
    generatePuzzle();
    BoardCell leaf = {-1, -1};
    for (int x = 0; x < board.tilesWide && leaf.column < 0; ++x)
        for (int y = 0; y < board.tilesHigh && leaf.column < 0; ++y)
            if (std::popcount(static_cast<unsigned>(board.tiles[cellIndex(x, y)] & kLinkMask)) == 1 &&
                (x != board.sourceX || y != board.sourceY))
                leaf = {x, y};
    std::uint8_t& v = board.tiles[cellIndex(leaf.column, leaf.row)];
    for (int i = 0; i < 3; ++i) v = rotateLinks(v);
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    return leaf;
}
