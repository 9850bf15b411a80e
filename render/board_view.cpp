// The view's arithmetic: the fitted layout, zoom steps, scroll offsets and the cells a point or the client
// covers, all in device pixels.
#include "render/board_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/board.h"

namespace {

// Without integer scaling the steps grow by about a fifth each, in whole pixels so that tile edges stay
// on pixel edges; with it they are the whole multiples of the bitmap.
constexpr int kFreeSteps[] = {4,  5,  6,  7,  8,  10, 12, 14, 16,  20, 24,
                              28, 32, 40, 48, 56, 64, 80, 96, 112, 128};
constexpr int kWholeSteps[] = {32, 64, 96, 128};
static_assert(kFreeSteps[std::size(kFreeSteps) - 1] == kMaxZoomTilePx &&
              kWholeSteps[std::size(kWholeSteps) - 1] == kMaxZoomTilePx);

bool isExactScale(int drawWidth, int drawHeight, int bw, int bh) {
    return bw != 0 && bh != 0 && drawWidth >= bw && drawWidth % bw == 0 && drawHeight % bh == 0 &&
           drawWidth / bw == drawHeight / bh;
}

// The first pixel of cell i, the inverse of the hit test's floor(tiles * offset / size).
int cellEdge(int i, int size, int tiles) {
    return static_cast<int>((static_cast<std::int64_t>(i) * size + tiles - 1) / tiles);
}

// The scroll offset on one axis after a zoom to newPx about client coordinate p: the point under p's
// pixel centre stays there to the nearest pixel, and never so far off that p leaves the tile it was on.
int anchoredScroll(int p, int oldDraw, int oldExtent, int tiles, int newPx) {
    const double at = (p + 0.5 - oldDraw) * tiles / static_cast<double>(oldExtent);
    int draw = static_cast<int>(std::floor(p + 0.5 - at * newPx + 0.5));
    const std::int64_t offset = static_cast<std::int64_t>(p) - oldDraw;
    if (offset >= 0 && offset < oldExtent) {
        const int cell = static_cast<int>(tiles * offset / oldExtent);
        draw = std::clamp(draw, p - (cell + 1) * newPx + 1, p - cell * newPx);
    }
    return -draw;
}

// The cells whose pixels meet [from, to) on one axis, as [first, end).
void cellsCovering(int from, int to, int size, int tiles, int& first, int& end) {
    first = static_cast<int>(static_cast<std::int64_t>(tiles) * from / size);
    end = static_cast<int>(static_cast<std::int64_t>(tiles) * (to - 1) / size) + 1;
}

}  // namespace

bool fitBoardLayout(int clientWidth, int clientHeight, int tilesWide, int tilesHigh, bool integerScaling,
                    bool mayShrink, BoardLayout& out) {
    const int bw = tilesWide * kTilePx;
    const int bh = tilesHigh * kTilePx;
    if (clientWidth <= 0 || clientHeight <= 0 || bw <= 0 || bh <= 0) return false;
    const int k = integerScaling ? std::min(clientWidth / bw, clientHeight / bh) : 0;
    if (k >= 1) {
        out.drawWidth = tilesWide * kTilePx * k;
        out.drawHeight = tilesHigh * kTilePx * k;
    } else {
        double s = std::min(static_cast<double>(clientWidth) / bw, static_cast<double>(clientHeight) / bh);
        // Never below one bitmap pixel per screen pixel unless asked, so a small client shows the board
        // cut off.
        if (s < 1.0 && !mayShrink) s = 1.0;
        out.drawWidth = static_cast<int>(s * bw);
        out.drawHeight = static_cast<int>(bh * s);
    }
    out.exactScale = isExactScale(out.drawWidth, out.drawHeight, bw, bh);
    out.drawX = std::max((clientWidth - out.drawWidth) / 2, 0);
    out.drawY = std::max((clientHeight - out.drawHeight) / 2, 0);
    return true;
}

void BoardView::relayout() {
    if (!fitBoardLayout(clientWidth_, clientHeight_, tilesWide_, tilesHigh_, integerScaling_, mayShrink_,
                        fitted_)) {
        fitted_ = layout_ = {};
        zoomPx_ = scrollX_ = scrollY_ = 0;
        return;
    }
    // A zoom the fitted board already reaches is no longer a zoom.
    if (zoomPx_ != 0 && zoomPx_ * tilesWide_ <= fitted_.drawWidth) zoomPx_ = 0;
    if (zoomPx_ == 0) {
        layout_ = fitted_;
        scrollX_ = scrollY_ = 0;
        return;
    }
    layout_.drawWidth = tilesWide_ * zoomPx_;
    layout_.drawHeight = tilesHigh_ * zoomPx_;
    layout_.exactScale =
        isExactScale(layout_.drawWidth, layout_.drawHeight, tilesWide_ * kTilePx, tilesHigh_ * kTilePx);
    scrollX_ = std::clamp(scrollX_, 0, std::max(layout_.drawWidth - clientWidth_, 0));
    scrollY_ = std::clamp(scrollY_, 0, std::max(layout_.drawHeight - clientHeight_, 0));
    // An axis the board does not fill centres it, as the fitted layout does.
    layout_.drawX = layout_.drawWidth > clientWidth_ ? -scrollX_ : (clientWidth_ - layout_.drawWidth) / 2;
    layout_.drawY = layout_.drawHeight > clientHeight_ ? -scrollY_ : (clientHeight_ - layout_.drawHeight) / 2;
}

bool BoardView::setBoard(int tilesWide, int tilesHigh) {
    const BoardLayout before = layout_;
    tilesWide_ = tilesWide;
    tilesHigh_ = tilesHigh;
    zoomPx_ = scrollX_ = scrollY_ = 0;
    zoomWheelRest_ = scrollWheelRest_[0] = scrollWheelRest_[1] = 0;
    relayout();
    return layout_ != before;
}

bool BoardView::setClient(int width, int height) {
    // A minimised window reports an empty client; the view waits for it to come back.
    if (width <= 0 || height <= 0) return false;
    const BoardLayout before = layout_;
    const int centreX = clientWidth_ / 2 - layout_.drawX;
    const int centreY = clientHeight_ / 2 - layout_.drawY;
    clientWidth_ = width;
    clientHeight_ = height;
    scrollX_ = centreX - width / 2;
    scrollY_ = centreY - height / 2;
    relayout();
    return layout_ != before;
}

bool BoardView::setIntegerScaling(bool on) {
    integerScaling_ = on;
    // Anchored against the layout still shown; the new fitted layout may then take a zoom it reaches.
    return setZoom(on ? zoomPx_ - zoomPx_ % kTilePx : zoomPx_, clientWidth_ / 2, clientHeight_ / 2);
}

bool BoardView::setMayShrink(bool on) {
    const BoardLayout before = layout_;
    mayShrink_ = on;
    relayout();
    return layout_ != before;
}

int BoardView::nextZoom(int from, bool in) const {
    const int* first = integerScaling_ ? std::begin(kWholeSteps) : std::begin(kFreeSteps);
    const int* last = integerScaling_ ? std::end(kWholeSteps) : std::end(kFreeSteps);
    // Only a step that shows the board larger than fitted is a zoom.
    auto aboveFit = [&](int px) { return px * tilesWide_ > fitted_.drawWidth; };
    if (in) {
        for (const int* p = first; p != last; ++p)
            if (aboveFit(*p) && (from == 0 || *p > from)) return *p;
        return from;
    }
    if (from == 0) return 0;
    for (const int* p = last; p != first;) {
        --p;
        if (*p < from) return aboveFit(*p) ? *p : 0;
    }
    return 0;
}

bool BoardView::setZoom(int tilePx, int x, int y) {
    const BoardLayout before = layout_;
    if (tilePx != 0 && before.drawWidth > 0 && before.drawHeight > 0) {
        scrollX_ = anchoredScroll(x, before.drawX, before.drawWidth, tilesWide_, tilePx);
        scrollY_ = anchoredScroll(y, before.drawY, before.drawHeight, tilesHigh_, tilePx);
    }
    zoomPx_ = tilePx;
    relayout();
    return layout_ != before;
}

bool BoardView::zoomAbout(int steps, int x, int y) {
    if (fitted_.drawWidth <= 0) return false;
    int px = zoomPx_;
    for (int i = 0; i < std::abs(steps); ++i) px = nextZoom(px, steps > 0);
    if (px == zoomPx_) return false;
    return setZoom(px, x, y);
}

bool BoardView::zoomWheel(int delta, int x, int y) {
    // A turn the other way starts from a whole notch again.
    if ((delta > 0) != (zoomWheelRest_ > 0)) zoomWheelRest_ = 0;
    zoomWheelRest_ += delta;
    const int steps = zoomWheelRest_ / kWheelNotch;
    zoomWheelRest_ %= kWheelNotch;
    return steps != 0 && zoomAbout(steps, x, y);
}

bool BoardView::fit() {
    if (zoomPx_ == 0) return false;
    return setZoom(0, 0, 0);
}

bool BoardView::scrollTo(int x, int y) {
    if (zoomPx_ == 0) return false;
    const BoardLayout before = layout_;
    scrollX_ = x;
    scrollY_ = y;
    relayout();
    return layout_ != before;
}

bool BoardView::scrollBy(int dx, int dy) {
    // Computed in 64 bits so that a far jump (ToEnd) cannot wrap.
    auto sum = [](int a, int b) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, -kGridStride * kMaxZoomTilePx,
                                                         kGridStride * kMaxZoomTilePx));
    };
    return scrollTo(sum(scrollX_, dx), sum(scrollY_, dy));
}

bool BoardView::scrollBar(ViewAxis axis, ScrollAction action, int thumbPos) {
    const bool across = axis == ViewAxis::Horizontal;
    const int page = across ? clientWidth_ : clientHeight_;
    const int pos = across ? scrollX_ : scrollY_;
    int to = pos;
    switch (action) {
        case ScrollAction::LineBack:
            to = pos - zoomPx_;
            break;
        case ScrollAction::LineForward:
            to = pos + zoomPx_;
            break;
        case ScrollAction::PageBack:
            to = pos - page;
            break;
        case ScrollAction::PageForward:
            to = pos + page;
            break;
        case ScrollAction::Thumb:
            to = thumbPos;
            break;
        case ScrollAction::ToStart:
            to = 0;
            break;
        case ScrollAction::ToEnd:
            to = kGridStride * kMaxZoomTilePx;
            break;
    }
    return across ? scrollTo(to, scrollY_) : scrollTo(scrollX_, to);
}

bool BoardView::scrollWheel(ViewAxis axis, int towardsEnd, unsigned linesPerNotch) {
    int& rest = scrollWheelRest_[axis == ViewAxis::Horizontal ? 0 : 1];
    if (zoomPx_ == 0 || linesPerNotch == 0) return false;
    if ((towardsEnd > 0) != (rest > 0)) rest = 0;
    const int page = axis == ViewAxis::Horizontal ? clientWidth_ : clientHeight_;
    const std::int64_t perNotch = linesPerNotch == kWheelPageScroll
                                      ? page
                                      : std::min<std::int64_t>(std::int64_t{linesPerNotch} * zoomPx_, page);
    // The rest is kept in pixels times notches, so that parts of a notch are never lost to rounding.
    const std::int64_t units = rest + std::int64_t{towardsEnd} * perNotch;
    const int px = static_cast<int>(units / kWheelNotch);
    rest = static_cast<int>(units % kWheelNotch);
    if (px == 0) return false;
    const bool moved = axis == ViewAxis::Horizontal ? scrollBy(px, 0) : scrollBy(0, px);
    // Against an edge the turn is spent, so turning back moves at once.
    if (!moved) rest = 0;
    return moved;
}

bool BoardView::keepCellInView(int column, int row) {
    if (zoomPx_ == 0 || column < 0 || row < 0 || column >= tilesWide_ || row >= tilesHigh_) return false;
    auto shown = [](int pos, int first, int size, int client) {
        if (first + size - pos > client) pos = first + size - client;
        return std::min(pos, first);
    };
    return scrollTo(shown(scrollX_, column * zoomPx_, zoomPx_, clientWidth_),
                    shown(scrollY_, row * zoomPx_, zoomPx_, clientHeight_));
}

bool BoardView::centreOn(double column, double row) {
    if (zoomPx_ == 0) return false;
    return scrollTo(static_cast<int>(std::lround(column * zoomPx_ - clientWidth_ / 2.0)),
                    static_cast<int>(std::lround(row * zoomPx_ - clientHeight_ / 2.0)));
}

bool BoardView::cellAt(int x, int y, int& column, int& row) const {
    const std::int64_t dx = static_cast<std::int64_t>(x) - layout_.drawX;
    const std::int64_t dy = static_cast<std::int64_t>(y) - layout_.drawY;
    if (dx < 0 || dy < 0 || dx >= layout_.drawWidth || dy >= layout_.drawHeight) return false;
    column = static_cast<int>(tilesWide_ * dx / layout_.drawWidth);
    row = static_cast<int>(tilesHigh_ * dy / layout_.drawHeight);
    return true;
}

PixelRect BoardView::cellRect(int column, int row) const {
    if (column < 0 || row < 0 || column >= tilesWide_ || row >= tilesHigh_ || layout_.drawWidth <= 0)
        return {};
    return {layout_.drawX + cellEdge(column, layout_.drawWidth, tilesWide_),
            layout_.drawY + cellEdge(row, layout_.drawHeight, tilesHigh_),
            layout_.drawX + cellEdge(column + 1, layout_.drawWidth, tilesWide_),
            layout_.drawY + cellEdge(row + 1, layout_.drawHeight, tilesHigh_)};
}

PixelRect BoardView::visibleBoardPixels() const {
    const PixelRect r{std::max(-layout_.drawX, 0), std::max(-layout_.drawY, 0),
                      std::min(clientWidth_ - layout_.drawX, layout_.drawWidth),
                      std::min(clientHeight_ - layout_.drawY, layout_.drawHeight)};
    return r.empty() ? PixelRect{} : r;
}

CellBlock BoardView::visibleCells() const {
    const PixelRect shown = visibleBoardPixels();
    if (shown.empty()) return {};
    CellBlock cells;
    cellsCovering(shown.left, shown.right, layout_.drawWidth, tilesWide_, cells.left, cells.right);
    cellsCovering(shown.top, shown.bottom, layout_.drawHeight, tilesHigh_, cells.top, cells.bottom);
    return cells;
}

bool BoardView::wholeBoardInView() const {
    return layout_.drawWidth > 0 && layout_.drawHeight > 0 && layout_.drawX >= 0 && layout_.drawY >= 0 &&
           layout_.drawX + layout_.drawWidth <= clientWidth_ &&
           layout_.drawY + layout_.drawHeight <= clientHeight_;
}

ScrollBarInfo BoardView::scrollInfo(ViewAxis axis) const {
    const bool across = axis == ViewAxis::Horizontal;
    const int extent = across ? layout_.drawWidth : layout_.drawHeight;
    const int client = across ? clientWidth_ : clientHeight_;
    if (extent <= 0) return {};
    // Fitted, the view never scrolls, even where a small client cuts the board off.
    const bool scrolls = zoomPx_ != 0 && extent > client;
    return {0, extent - 1, scrolls ? client : extent, scrolls ? (across ? scrollX_ : scrollY_) : 0};
}
