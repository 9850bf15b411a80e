// Frame arithmetic, kept apart from Direct2D so every path can be checked without a device.
#include "render/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/board.h"

FramePlan planFrame(const FrameInput& in) {
    FramePlan plan{};
    if (!in.haveBoardBitmap || in.drawWidth <= 0 || in.drawHeight <= 0 || in.bitmapWidth <= 0 ||
        in.bitmapHeight <= 0) {
        plan.path = FramePath::Skip;
        return plan;
    }
    // The sums are formed in integers first, so a far edge is exact before it becomes a float.
    plan.destLeft = static_cast<float>(in.drawX);
    plan.destTop = static_cast<float>(in.drawY);
    plan.destRight = static_cast<float>(in.drawX + in.drawWidth);
    plan.destBottom = static_cast<float>(in.drawY + in.drawHeight);

    if (!in.exactScale && in.haveLinearScale) {
        plan.path = FramePath::TwoStage;
        double s = static_cast<double>(in.drawWidth) / in.bitmapWidth;
        plan.k = static_cast<int>(std::ceil(s));
        // k follows the width alone, so the height factor carries the layout's truncation.
        plan.linearScaleX = static_cast<float>(static_cast<double>(in.drawWidth) /
                                               static_cast<double>(in.bitmapWidth * plan.k));
        plan.linearScaleY = static_cast<float>(static_cast<double>(in.drawHeight) /
                                               static_cast<double>(in.bitmapHeight * plan.k));
    } else {
        plan.path = FramePath::Direct;
    }

    // Without the blur effect the CPU's copy stands in; without either a won board is shown sharp.
    plan.drawGlow = in.glow && in.haveGlowEffect;
    plan.drawGlowCopy = in.glow && !in.haveGlowEffect && in.haveGlowCopy;
    if (plan.drawGlow || plan.drawGlowCopy) {
        plan.glowScaleX = static_cast<float>(in.drawWidth) / static_cast<float>(in.bitmapWidth);
        plan.glowScaleY = static_cast<float>(in.drawHeight) / static_cast<float>(in.bitmapHeight);
    }
    return plan;
}

int cellUnder(std::int64_t offset, int extent, int tiles) {
    return static_cast<int>(tiles * offset / extent);
}

int cellFirstPixel(int cell, int extent, int tiles) {
    return static_cast<int>((static_cast<std::int64_t>(cell) * extent + tiles - 1) / tiles);
}

void CellBlock::add(int column, int row) {
    if (empty()) {
        *this = {column, row, column + 1, row + 1};
        return;
    }
    left = std::min(left, column);
    top = std::min(top, row);
    right = std::max(right, column + 1);
    bottom = std::max(bottom, row + 1);
}

void CellBlock::add(const CellBlock& other) {
    if (other.empty()) return;
    add(other.left, other.top);
    add(other.right - 1, other.bottom - 1);
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
    if (inner.empty()) return true;
    return !outer.empty() && outer.left <= inner.left && outer.top <= inner.top &&
           inner.right <= outer.right && inner.bottom <= outer.bottom;
}

namespace {

// Where bitmap coordinate `at` lands on screen, origin + at x drawn / bitmap, rounded down or up, in exact
// integers so that an edge lying on a pixel boundary is not rounded past it.
std::int32_t screenEdge(std::int32_t origin, std::int64_t at, std::int32_t drawn, std::int32_t bitmap,
                        bool up) {
    const std::int64_t scaled = at * drawn;
    const std::int64_t whole = scaled / bitmap + (up && scaled % bitmap != 0 ? 1 : 0);
    return static_cast<std::int32_t>(origin + whole);
}

}  // namespace

PixelRect screenRectOfCells(const FrameInput& in, const CellBlock& cells) {
    const FramePlan plan = planFrame(in);
    if (plan.path == FramePath::Skip || cells.empty()) return {};
    // Nearest-neighbour sampling shows a screen pixel as the one cell under its centre, inside the rounded
    // edges. The linear stage blends each pixel with its neighbours in the enlarged image, less than one
    // screen pixel away since that stage never enlarges by two or more, so a cell's colour reaches one
    // pixel past its edges.
    const std::int32_t reach = plan.path == FramePath::TwoStage ? 1 : 0;
    PixelRect r{
        screenEdge(in.drawX, std::int64_t{cells.left} * kTilePx, in.drawWidth, in.bitmapWidth, false) - reach,
        screenEdge(in.drawY, std::int64_t{cells.top} * kTilePx, in.drawHeight, in.bitmapHeight, false) -
            reach,
        screenEdge(in.drawX, std::int64_t{cells.right} * kTilePx, in.drawWidth, in.bitmapWidth, true) + reach,
        screenEdge(in.drawY, std::int64_t{cells.bottom} * kTilePx, in.drawHeight, in.bitmapHeight, true) +
            reach};
    // Outside the board there is only the black background, which no cell changes.
    r.left = std::max(r.left, in.drawX);
    r.top = std::max(r.top, in.drawY);
    r.right = std::min(r.right, in.drawX + in.drawWidth);
    r.bottom = std::min(r.bottom, in.drawY + in.drawHeight);
    return r;
}
