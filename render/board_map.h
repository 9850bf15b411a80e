// The overview map: where it sits in the client, and how it maps to the view and back.
#pragma once

#include <cstdint>

#include "render/board_view.h"
#include "render/frame_plan.h"

// Corners in the order the map tries them.
enum class MapCorner : std::uint8_t { BottomRight, BottomLeft, TopRight, TopLeft };

// The gap between the map and the client's edges, its border, and the largest block a tile gets.
constexpr int kMapMarginPx = 8;
constexpr int kMapBorderPx = 2;
constexpr int kMapMaxBlockPx = 4;

struct MapPlacement {
    bool shown = false;
    MapCorner corner = MapCorner::BottomRight;
    // The edge of one tile's block.
    int blockPx = 0;
    // The map with its border, and inside it the board, one block per tile, in client pixels.
    PixelRect frame;
    PixelRect blocks;
};

// The map in the corner it is in while that leaves `keepClear` (the keyboard cursor's tile on screen;
// empty when there is none) uncovered, else in the first corner that does. Its blocks are as large as fit
// a quarter of the client each way, within 1..kMapMaxBlockPx. Hidden while the whole board is in view,
// where the client cannot hold it, and where no corner keeps the tile clear.
MapPlacement placeMap(const BoardView& view, MapCorner current, const PixelRect& keepClear);

// A point on the map (border included), where a press moves the view instead of turning a tile.
bool mapContains(const MapPlacement& map, int x, int y);
// Centres the view on the board point under (x, y), taken inside the blocks first, so that a drag past the
// map's edge holds the view at the board's edge.
bool centreViewOnMap(BoardView& view, const MapPlacement& map, int x, int y);
// The part of the board the client shows, in map pixels, edges rounded outwards: drawn over the blocks.
PixelRect mapViewRect(const BoardView& view, const MapPlacement& map);
// The map pixels of these cells, for redrawing only the blocks of tiles that changed.
PixelRect mapCellsRect(const MapPlacement& map, const CellBlock& cells);
