// The arithmetic of one frame: which path draws the board, at which scales, and where the glow goes.
#pragma once

#include <cstdint>

struct FrameInput {
    std::int32_t drawX, drawY, drawWidth, drawHeight;
    bool exactScale;
    std::int32_t bitmapWidth, bitmapHeight;
    bool haveBoardBitmap;
    bool haveLinearScale;
    bool haveGlowEffect;  // the blur effect and the device context it draws through
    bool glow;
    bool haveGlowCopy = false;  // the bitmap the CPU blur fills where the blur effect is missing
};

enum class FramePath : std::uint8_t { Skip, Direct, TwoStage };

struct FramePlan {
    FramePath path;
    float destLeft, destTop, destRight, destBottom;
    // Two-stage path: nearest neighbour up to k times the bitmap, then linear down to the rectangle.
    int k;
    float linearScaleX, linearScaleY;
    // Glow pass: the blurred bitmap drawn through scale (glowScaleX, glowScaleY), then the offset.
    bool drawGlow;
    // Without the effect, the CPU's blurred copy is drawn instead, through the same scales.
    bool drawGlowCopy;
    float glowScaleX, glowScaleY;
};

FramePlan planFrame(const FrameInput& in);

// The hit test of every click: the cell under a point `offset` pixels into a board `extent` pixels long
// that holds `tiles` cells, and the first pixel of a cell, its inverse. Both in exact integers.
int cellUnder(std::int64_t offset, int extent, int tiles);
int cellFirstPixel(int cell, int extent, int tiles);

// Board cells from (left, top) up to but not including (right, bottom); empty until a cell is added.
struct CellBlock {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    void add(int column, int row);
    void add(const CellBlock& other);
};

// Client pixels from (left, top) up to but not including (right, bottom).
struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
PixelRect unite(const PixelRect& a, const PixelRect& b);
bool contains(const PixelRect& outer, const PixelRect& inner);

// The client pixels a frame can change when only these cells of the bitmap change: their edges on screen
// rounded outwards, widened by what the path's filter reaches beyond them, and kept within the board. Empty
// for a frame that draws nothing.
PixelRect screenRectOfCells(const FrameInput& in, const CellBlock& cells);
