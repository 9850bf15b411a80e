// The fake window system's log lines that several shell tests expect, built in one place.
#pragma once

#include <cstdint>
#include <string>

#include "core/board.h"
#include "render/tile_drawing.h"
#include "win/window_types.h"

// A sheet copy, in board-image and sheet pixels.
inline std::string copyEvent(int destX, int destY, int sheetX, int sheetY, bool locked = false) {
    return "copy dest=(" + std::to_string(destX) + "," + std::to_string(destY) + ") sheet=(" +
           std::to_string(sheetX) + "," + std::to_string(sheetY) + ")" + (locked ? " locked" : "");
}

// The copy that draws `value` into a board cell from this sheet column.
inline std::string copyEvent(Point cell, SheetColumn column, std::uint8_t value, bool locked = false) {
    return copyEvent(cell.x * kTilePx, cell.y * kTilePx, static_cast<int>(column) * kTilePx, value * kTilePx,
                     locked);
}
