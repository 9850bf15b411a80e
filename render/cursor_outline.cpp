// The cursor outline's rectangle and stroke: the cell's edges and two of the tile's own pixels inside them.
#include "render/cursor_outline.h"

#include <cstdint>

#include "core/board.h"
#include "render/frame_plan.h"

bool planCursorOutline(const CursorOutlineInput& in, CursorOutline& out) {
    if (in.drawWidth <= 0 || in.drawHeight <= 0 || in.tilesWide <= 0 || in.tilesHigh <= 0) return false;
    if (in.column < 0 || in.row < 0 || in.column >= in.tilesWide || in.row >= in.tilesHigh) return false;
    out.left = in.drawX + cellFirstPixel(in.column, in.drawWidth, in.tilesWide);
    out.right = in.drawX + cellFirstPixel(in.column + 1, in.drawWidth, in.tilesWide);
    out.top = in.drawY + cellFirstPixel(in.row, in.drawHeight, in.tilesHigh);
    out.bottom = in.drawY + cellFirstPixel(in.row + 1, in.drawHeight, in.tilesHigh);
    // The tile sheet leaves a black border of two of its pixels round every body; the stroke covers that
    // border at the board's scale, so it shows on every look without hiding what the tile shows. A tile
    // too small for two pixels of stroke keeps a quarter of itself clear.
    const int tilePx = in.drawWidth / in.tilesWide;
    int stroke = tilePx * 2 / kTilePx;
    if (stroke < 2) stroke = 2;
    if (stroke * 4 > tilePx) stroke = tilePx / 4 > 0 ? tilePx / 4 : 1;
    out.strokeWidth = stroke;
    return true;
}
