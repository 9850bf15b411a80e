// The CPU glow: every tile picture blurred once, and the copy made by adding up the cells' blurs.
#include "render/glow_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/board.h"
#include "render/tile_drawing.h"

namespace {

constexpr int kTaps = 2 * kGlowMargin + 1;

// The blur the player sees is a Gaussian of deviation 5 board-image pixels. Reducing 2 x 2 adds a variance
// of 1/4 and scaling the copy back up linearly 3/4, so the reduced blur carries the other 24, which is
// (2 sqrt 6)^2 board pixels or deviation sqrt 6 of its own pixels.
struct Kernel {
    float weight[kTaps];
    Kernel() {
        constexpr double kVariance = 6.0;
        double total = 0;
        for (int t = 0; t < kTaps; ++t) {
            const double a = t - kTaps / 2;
            total += std::exp(-a * a / (2 * kVariance));
        }
        for (int t = 0; t < kTaps; ++t) {
            const double a = t - kTaps / 2;
            weight[t] = static_cast<float>(std::exp(-a * a / (2 * kVariance)) / total);
        }
    }
};
const Kernel kernel;

// Which picture at rest a board cell shows; only drawTile's choice of column and row decides it.
std::uint8_t pictureOf(std::uint8_t x, std::uint8_t y) {
    const SheetCell cell = sheetCellFor(x, y, board.tiles[cellIndex(x, y)], false);
    const bool source = cell.column == SheetColumn::Source || cell.column == SheetColumn::SourcePressed;
    return static_cast<std::uint8_t>((isLockedBody(cell.look.body) ? 2 * kSheetRows : 0) +
                                     (source ? kSheetRows : 0) + cell.row);
}

}  // namespace

void GlowBlur::takeSheetRows(BodyLook body, int firstRow, int rows, const std::uint8_t* bgrx, int pitch) {
    if (isWarningBody(body)) return;
    const int sheet = isLockedBody(body) ? 1 : 0;
    for (int r = 0; r + 1 < rows; r += 2) {
        const int y = (firstRow + r) / kGlowReduction;
        if (y < 0 || y >= kSheetHeightPx / kGlowReduction) continue;
        const std::uint8_t* upper = bgrx + static_cast<std::ptrdiff_t>(r) * pitch;
        const std::uint8_t* lower = upper + pitch;
        std::uint8_t* into = strip[y % kGlowCellPx];
        for (int x = 0; x < kSheetWidthPx / kGlowReduction; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int total =
                    upper[8 * x + c] + upper[8 * x + 4 + c] + lower[8 * x + c] + lower[8 * x + 4 + c];
                into[4 * x + c] = static_cast<std::uint8_t>((total + 2) / 4);
            }
            // The board image ignores alpha: inside the board everything is opaque.
            into[4 * x + 3] = 255;
        }
        if (y % kGlowCellPx == kGlowCellPx - 1) blurPictures(sheet, y / kGlowCellPx);
    }
}

// Blurs the two pictures at rest of one sheet row, each alone on a transparent background.
void GlowBlur::blurPictures(int sheet, int sheetRow) {
    rowsBlurred[sheet] |= 1u << sheetRow;
    const int columns[2] = {static_cast<int>(SheetColumn::Normal), static_cast<int>(SheetColumn::Source)};
    for (int k = 0; k < 2; ++k) {
        float across[kGlowCellPx][kReachPx * 4] = {};
        for (int v = 0; v < kGlowCellPx; ++v) {
            const std::uint8_t* row = &strip[v][4 * columns[k] * kGlowCellPx];
            for (int u = 0; u < kGlowCellPx; ++u)
                for (int t = 0; t < kTaps; ++t)
                    for (int c = 0; c < 4; ++c)
                        across[v][4 * (u + t) + c] += kernel.weight[t] * row[4 * u + c];
        }
        std::uint16_t(&picture)[kReachPx][kReachPx * 4] =
            pictures[sheet * kPicturesPerSheet + k * kSheetRows + sheetRow];
        for (int j = 0; j < kReachPx; ++j) {
            for (int n = 0; n < kReachPx * 4; ++n) {
                float total = 0;
                for (int v = std::max(0, j - 2 * kRadius); v <= std::min(kGlowCellPx - 1, j); ++v)
                    total += kernel.weight[j - v] * across[v][n];
                picture[j][n] = static_cast<std::uint16_t>(std::min(total * 256.0f + 0.5f, 65535.0f));
            }
        }
    }
}

void GlowBlur::update(GlowSink sink, void* context) {
    const int wide = board.tilesWide, high = board.tilesHigh;
    if (wide < 1 || high < 1 || wide > 127 || high > 127) return;
    const GlowRect whole = {0, 0, copyWidth(wide), copyHeight(high)};
    if (!upToDate || wide != shownWide || high != shownHigh) {
        for (int x = 0; x < wide; ++x)
            for (int y = 0; y < high; ++y)
                shown[cellIndex(x, y)] =
                    pictureOf(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
        shownWide = wide;
        shownHigh = high;
        upToDate = true;
        blurRegion(whole, sink, context);
        return;
    }
    // A cell's reach is a kReachPx square; past half the copy's area in such squares one pass over
    // everything is cheaper.
    const int enough = (whole.right * whole.bottom / 2) / (kReachPx * kReachPx) + 1;
    int changes = 0;
    for (int x = 0; x < wide; ++x) {
        for (int y = 0; y < high; ++y) {
            const int i = cellIndex(x, y);
            const std::uint8_t now = pictureOf(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
            if (now == shown[i]) continue;
            shown[i] = now;
            if (changes < enough) changed[changes] = static_cast<std::uint16_t>(i);
            ++changes;
        }
    }
    if (changes >= enough) {
        blurRegion(whole, sink, context);
        return;
    }
    // Every changed cell is in `shown` before any block is made, so overlapping blocks agree.
    for (int k = 0; k < changes; ++k) {
        const int left = changed[k] / kGridStride * kGlowCellPx, top = changed[k] % kGridStride * kGlowCellPx;
        blurBlock<kReachPx>({left, top, left + kReachPx, top + kReachPx}, sink, context);
    }
}

void GlowBlur::blurRegion(const GlowRect& region, GlowSink sink, void* context) {
    for (int top = region.top; top < region.bottom; top += kBlockRows) {
        for (int left = region.left; left < region.right; left += kBlockWidth) {
            blurBlock<kBlockWidth>({left, top, std::min(left + kBlockWidth, region.right),
                                    std::min(top + kBlockRows, region.bottom)},
                                   sink, context);
        }
    }
}

// Cell (x, y)'s blur covers copy pixels from (kGlowCellPx x, kGlowCellPx y) over kReachPx on each axis. The
// loops over a row run a fixed length, so that the compiler can make vector code of them.
template <int Width>
void GlowBlur::blurBlock(const GlowRect& block, GlowSink sink, void* context) {
    const int rows = block.bottom - block.top;
    constexpr int kValues = 4 * (Width + 2 * kReachPx);
    for (int r = 0; r < rows; ++r) std::fill(sum[r], sum[r] + kValues, std::uint16_t{0});
    const int firstX = std::max(0, (block.left - kReachPx) / kGlowCellPx);
    const int lastX = std::min(shownWide - 1, (block.right - 1) / kGlowCellPx);
    const int firstY = std::max(0, (block.top - kReachPx) / kGlowCellPx);
    const int lastY = std::min(shownHigh - 1, (block.bottom - 1) / kGlowCellPx);
    for (int x = firstX; x <= lastX; ++x) {
        // Where the cell's reach starts in the sums, which begin kReachPx before the block.
        const int at = 4 * (x * kGlowCellPx - block.left + kReachPx);
        for (int y = firstY; y <= lastY; ++y) {
            const int picture = shown[cellIndex(x, y)] % kPictures;
            const int from = std::max(0, block.top - y * kGlowCellPx);
            const int to = std::min(kReachPx, block.bottom - y * kGlowCellPx);
            // Indexing the members themselves, not pointers into them, tells the compiler they never overlap.
            for (int j = from; j < to; ++j) {
                const int row = y * kGlowCellPx + j - block.top;
                for (int n = 0; n < kReachPx * 4; ++n)
                    sum[row][at + n] = static_cast<std::uint16_t>(sum[row][at + n] + pictures[picture][j][n]);
            }
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int n = 0; n < 4 * Width; ++n)
            out[r][n] = static_cast<std::uint8_t>(std::min((sum[r][4 * kReachPx + n] + 128) >> 8, 255));
    sink(context, block, out[0], static_cast<int>(sizeof out[0]));
}
