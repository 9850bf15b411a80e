// The overview map's placement and its two mappings, board to map and map to view.
#include "render/board_map.h"

#include <algorithm>
#include <cstdint>

namespace {

// The rectangles are half-open, so ones that merely share an edge do not overlap, and an empty
// `keepClear` never rules out a corner.
bool overlaps(const PixelRect& a, const PixelRect& b) {
    return !a.empty() && !b.empty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

PixelRect frameIn(MapCorner corner, int width, int height, int clientWidth, int clientHeight) {
    const bool left = corner == MapCorner::BottomLeft || corner == MapCorner::TopLeft;
    const bool top = corner == MapCorner::TopRight || corner == MapCorner::TopLeft;
    const int x = left ? kMapMarginPx : clientWidth - kMapMarginPx - width;
    const int y = top ? kMapMarginPx : clientHeight - kMapMarginPx - height;
    return {x, y, x + width, y + height};
}

// floor or ceil of a * b / c for non-negative a and positive b, c.
int scaled(int a, int b, int c, bool up) {
    const std::int64_t p = std::int64_t{a} * b;
    // Division truncates, which is the floor for these operands; rounding up adds one only when
    // there is a remainder, so exact results stay put.
    return static_cast<int>(p / c + (up && p % c != 0 ? 1 : 0));
}

}  // namespace

MapPlacement placeMap(const BoardView& view, MapCorner current, const PixelRect& keepClear) {
    MapPlacement map;
    const int cw = view.clientWidth(), ch = view.clientHeight();
    const int tw = view.tilesWide(), th = view.tilesHigh();
    if (tw <= 0 || th <= 0 || view.wholeBoardInView()) return map;
    // For 100x50 tiles in an 800x600 client this is min(800/4/100, 600/4/50) = min(2, 3) = 2. The
    // clamp lifts 0 to 1, so a big board's map can exceed a quarter of the client.
    const int block = std::clamp(std::min(cw / 4 / tw, ch / 4 / th), 1, kMapMaxBlockPx);
    const int width = tw * block + 2 * kMapBorderPx, height = th * block + 2 * kMapBorderPx;
    if (width + 2 * kMapMarginPx > cw || height + 2 * kMapMarginPx > ch) return map;
    // The current corner goes first so the map stays put while it can; meeting it again later in
    // the list just fails the same test.
    const MapCorner order[] = {current, MapCorner::BottomRight, MapCorner::BottomLeft, MapCorner::TopRight,
                               MapCorner::TopLeft};
    for (MapCorner corner : order) {
        const PixelRect frame = frameIn(corner, width, height, cw, ch);
        if (overlaps(frame, keepClear)) continue;
        // Fields are filled only here, so a hidden map keeps its defaults, including BottomRight
        // rather than `current`.
        map.shown = true;
        map.corner = corner;
        map.blockPx = block;
        map.frame = frame;
        map.blocks = {frame.left + kMapBorderPx, frame.top + kMapBorderPx, frame.right - kMapBorderPx,
                      frame.bottom - kMapBorderPx};
        return map;
    }
    return map;
}

bool mapContains(const MapPlacement& map, int x, int y) {
    return map.shown && map.frame.left <= x && x < map.frame.right && map.frame.top <= y &&
           y < map.frame.bottom;
}

bool centreViewOnMap(BoardView& view, const MapPlacement& map, int x, int y) {
    if (!map.shown) return false;
    // The right and bottom edges are exclusive, hence the -1.
    x = std::clamp(x, map.blocks.left, map.blocks.right - 1);
    y = std::clamp(y, map.blocks.top, map.blocks.bottom - 1);
    // Half a pixel is added to aim at the pixel's centre: with 4-pixel blocks, offset 6 gives 6.5
    // / 4 = 1.625 tiles.
    return view.centreOn((x - map.blocks.left + 0.5) / map.blockPx, (y - map.blocks.top + 0.5) / map.blockPx);
}

PixelRect mapViewRect(const BoardView& view, const MapPlacement& map) {
    const BoardLayout& l = view.layout();
    const PixelRect shown = view.visibleBoardPixels();
    // A visible part that is not empty means a positive draw size, so the divisions below are
    // defined.
    if (!map.shown || shown.empty()) return {};
    // The same fraction of the blocks as of the board.
    const int mw = map.blocks.right - map.blocks.left, mh = map.blocks.bottom - map.blocks.top;
    // With 200 map pixels for a board 3200 wide, showing 810 to 1610 gives 50.625 and 100.625, so
    // 50 to 101.
    return {map.blocks.left + scaled(shown.left, mw, l.drawWidth, false),
            map.blocks.top + scaled(shown.top, mh, l.drawHeight, false),
            map.blocks.left + scaled(shown.right, mw, l.drawWidth, true),
            map.blocks.top + scaled(shown.bottom, mh, l.drawHeight, true)};
}

PixelRect mapCellsRect(const MapPlacement& map, const CellBlock& cells) {
    if (!map.shown || cells.empty()) return {};
    // `right` and `bottom` are exclusive, so one cell gives one block; nothing is clamped, so
    // cells must lie on the board.
    return {map.blocks.left + cells.left * map.blockPx, map.blocks.top + cells.top * map.blockPx,
            map.blocks.left + cells.right * map.blockPx, map.blocks.top + cells.bottom * map.blockPx};
}
