// Picks the tile-sheet cell for a board cell and keeps the board image in step with the grids.
#pragma once

#include <cstdint>

#include "render/frame_plan.h"
#include "render/tile_looks.h"

enum class SheetColumn : std::uint8_t { Pressed = 0, Normal = 1, SourcePressed = 2, Source = 3 };

constexpr int kSheetColumns = 4;
constexpr int kSheetRows = 32;

// The sheet cell drawTile copies from, in cells.
struct SheetCell {
    SheetColumn column;
    std::uint8_t row;
    // The links' palette the player chose, and the body the cell's lock and warning give it.
    TileLook look;
};
SheetCell sheetCellFor(std::uint8_t x, std::uint8_t y, std::uint8_t value, bool pressed);

void drawTile(std::uint8_t x, std::uint8_t y, std::uint8_t value, bool pressed);

// Draws every dirty board cell from scratch, commits it to tiles and clears its flag; returns the block of
// cells it drew, so that a frame can be limited to them.
CellBlock flushDirtyTiles();

// Draws every board cell again from tiles, as the board image shows them, after a change of look; the grids
// stay as they are.
void redrawAllTiles();
