// Tile drawing through the image store; the grids stay consistent whether or not a copy happens.
#include "render/tile_drawing.h"

#include "core/board.h"
#include "core/history.h"
#include "render/image_store.h"

SheetCell sheetCellFor(std::uint8_t x, std::uint8_t y, std::uint8_t value, bool pressed) {
    bool isSource = x == board.sourceX && y == board.sourceY;
    SheetColumn column = isSource ? (pressed ? SheetColumn::SourcePressed : SheetColumn::Source)
                                  : (pressed ? SheetColumn::Pressed : SheetColumn::Normal);
    // Only a damaged save holds values of 32 or more; the links and power bits still say
    // what the flood sees, so those are what get drawn, and no row past the sheet is addressed.
    return {column,
            static_cast<std::uint8_t>(value & (kSheetRows - 1)),
            {boardLooks.palette, bodyLook(hasWarning(x, y), isLocked(x, y))}};
}

void drawTile(std::uint8_t x, std::uint8_t y, std::uint8_t value, bool pressed) {
    SheetCell cell = sheetCellFor(x, y, value, pressed);
    copySheetCell(x * kTilePx, y * kTilePx, static_cast<int>(cell.column) * kTilePx, cell.row * kTilePx,
                  cell.look);
}

CellBlock flushDirtyTiles() {
    CellBlock drawn;
    for (int x = board.originX; x < board.endX; ++x) {
        for (int y = board.originY; y < board.endY; ++y) {
            int i = cellIndex(x, y);
            if (!board.dirty[i]) continue;
            drawTile(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), board.scratch[i], false);
            board.tiles[i] = board.scratch[i];
            board.dirty[i] = 0;
            drawn.add(x, y);
        }
    }
    return drawn;
}

void redrawAllTiles() {
    for (int x = board.originX; x < board.endX; ++x)
        for (int y = board.originY; y < board.endY; ++y)
            drawTile(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), board.tiles[cellIndex(x, y)],
                     false);
}
