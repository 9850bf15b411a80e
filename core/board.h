// The one puzzle state of the process: sizes, source, counters and the four fixed grids.
#pragma once

#include <cstdint>

constexpr int kGridStride = 127;
constexpr int kGridCells = kGridStride * kGridStride;
constexpr int kTilePx = 32;
constexpr std::uint8_t kNoSource = 255;

// TileValue bits. The values 0..31 double as tile-sheet rows.
enum TileValue : std::uint8_t {
    LINK_N = 0x01,
    LINK_E = 0x02,
    LINK_S = 0x04,
    LINK_W = 0x08,
    POWERED = 0x10,
    SOURCE_MARK = 0x20,
};
constexpr std::uint8_t kLinkMask = 0x0F;

struct Direction {
    std::int8_t dx;
    std::int8_t dy;
    std::uint8_t link;
};

// Every direction loop runs N, E, S, W; the opposite of d is (d + 2) % 4.
constexpr Direction kDirections[4] = {
    {0, -1, LINK_N},
    {1, 0, LINK_E},
    {0, 1, LINK_S},
    {-1, 0, LINK_W},
};

struct CellPos {
    std::uint8_t x;
    std::uint8_t y;
};
static_assert(sizeof(CellPos) == 2, "cellStack is saved byte for byte as (x, y) pairs");

// Column-major grids of stride 127; this layout is also the save-file layout.
struct Board {
    std::uint8_t tilesWide;
    std::uint8_t tilesHigh;
    std::uint8_t originX;
    std::uint8_t originY;
    std::int8_t endX;
    std::int8_t endY;
    std::uint8_t sourceX;
    std::uint8_t sourceY;
    std::uint8_t solved;
    std::uint32_t moveCount;
    std::uint8_t tiles[kGridCells];
    std::uint8_t scratch[kGridCells];
    std::uint8_t dirty[kGridCells];
    CellPos cellStack[kGridCells];
};

// Static storage, all zero at process start.
extern Board board;

constexpr int cellIndex(int x, int y) { return x * kGridStride + y; }

// One quarter turn clockwise: N->E->S->W->N. POWERED is carried, bits 5-7 are dropped.
constexpr std::uint8_t rotateLinks(std::uint8_t v) {
    unsigned links = (v & kLinkMask) * 2u;
    if (links >= 16u) links -= 15u;
    return static_cast<std::uint8_t>(links | (v & POWERED));
}

// One quarter turn counter-clockwise: N->W->S->E->N, the inverse of rotateLinks on links and power.
constexpr std::uint8_t rotateLinksBack(std::uint8_t v) {
    unsigned links = v & kLinkMask;
    if (links & LINK_N) links += 16u;
    return static_cast<std::uint8_t>((links >> 1) | (v & POWERED));
}

// Neighbour coordinates are signed bytes, so column -1 and column 127 both fall outside.
inline bool insideBoard(std::int8_t x, std::int8_t y) {
    return static_cast<std::int8_t>(board.originX) <= x && x < board.endX &&
           static_cast<std::int8_t>(board.originY) <= y && y < board.endY;
}

inline std::int8_t neighbourX(std::uint8_t x, int d) {
    return static_cast<std::int8_t>(static_cast<std::int8_t>(x) + kDirections[d].dx);
}
inline std::int8_t neighbourY(std::uint8_t y, int d) {
    return static_cast<std::int8_t>(static_cast<std::int8_t>(y) + kDirections[d].dy);
}

void markAllDirty();
