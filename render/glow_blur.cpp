// The CPU glow: the board image rebuilt from the reduced tile sheet and blurred in blocks, separably.
#include "render/glow_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/board.h"
#include "render/tile_drawing.h"

namespace {

constexpr int kTaps = 2 * 8 + 1;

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

std::uint8_t shownCell(std::uint8_t x, std::uint8_t y) {
    const SheetCell cell = sheetCellFor(x, y, board.tiles[cellIndex(x, y)], false);
    return static_cast<std::uint8_t>(static_cast<int>(cell.column) * kSheetRows + cell.row);
}

}  // namespace

void GlowBlur::takeSheetRows(int firstRow, int rows, const std::uint8_t* bgrx, int pitch) {
    for (int r = 0; r + 1 < rows; r += 2) {
        const int y = (firstRow + r) / kGlowReduction;
        if (y < 0 || y >= kSheetHeightPx / kGlowReduction) continue;
        const std::uint8_t* upper = bgrx + static_cast<std::ptrdiff_t>(r) * pitch;
        const std::uint8_t* lower = upper + pitch;
        for (int x = 0; x < kSheetWidthPx / kGlowReduction; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int total =
                    upper[8 * x + c] + upper[8 * x + 4 + c] + lower[8 * x + c] + lower[8 * x + 4 + c];
                sheet[y][4 * x + c] = static_cast<std::uint8_t>((total + 2) / 4);
            }
            // The board image ignores alpha: inside the board everything is opaque.
            sheet[y][4 * x + 3] = 255;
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
                    shownCell(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
        shownWide = wide;
        shownHigh = high;
        upToDate = true;
        blurRegion(whole, sink, context);
        return;
    }
    // A cell reaches 2 * kRadius copy pixels past its own 16, so it costs a 32 x 32 block; past half the
    // copy's area in such blocks one pass over everything is cheaper.
    const int blockArea = (kGlowCellPx + 2 * kRadius) * (kGlowCellPx + 2 * kRadius);
    const int enough = (whole.right * whole.bottom / 2) / blockArea + 1;
    int changes = 0;
    for (int x = 0; x < wide; ++x) {
        for (int y = 0; y < high; ++y) {
            const int i = cellIndex(x, y);
            const std::uint8_t now = shownCell(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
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
    // Every changed cell is in `shown` before any block is blurred, so overlapping blocks agree.
    for (int k = 0; k < changes; ++k) {
        const int x = changed[k] / kGridStride, y = changed[k] % kGridStride;
        const int left = x * kGlowCellPx + kGlowMargin - kRadius;
        const int top = y * kGlowCellPx + kGlowMargin - kRadius;
        blurRegion({left, top, left + kGlowCellPx + 2 * kRadius, top + kGlowCellPx + 2 * kRadius}, sink,
                   context);
    }
}

void GlowBlur::blurRegion(const GlowRect& region, GlowSink sink, void* context) {
    for (int top = region.top; top < region.bottom; top += kBlockRows) {
        for (int left = region.left; left < region.right; left += kBlockWidth) {
            blurBlock({left, top, std::min(left + kBlockWidth, region.right),
                       std::min(top + kBlockRows, region.bottom)},
                      sink, context);
        }
    }
}

// The board image at half size, as floats: copy pixels firstU.. of reduced-board row v, clear outside it.
void GlowBlur::sourceRow(int v, int firstU, int count, float* to) const {
    const int width = shownWide * kGlowCellPx;
    if (v < 0 || v >= shownHigh * kGlowCellPx) {
        std::fill(to, to + 4 * count, 0.0f);
        return;
    }
    const int cellY = v / kGlowCellPx, inY = v % kGlowCellPx;
    int k = 0;
    for (; k < count && firstU + k < 0; ++k) to[4 * k] = to[4 * k + 1] = to[4 * k + 2] = to[4 * k + 3] = 0.0f;
    // Whole runs of one cell's row at a time.
    while (k < count && firstU + k < width) {
        const int u = firstU + k;
        const int run = std::min(kGlowCellPx - u % kGlowCellPx, std::min(count - k, width - u));
        const std::uint8_t cell = shown[cellIndex(u / kGlowCellPx, cellY)];
        const std::uint8_t* from = &sheet[(cell % kSheetRows) * kGlowCellPx + inY]
                                         [4 * ((cell / kSheetRows) * kGlowCellPx + u % kGlowCellPx)];
        float* into = to + 4 * k;
        for (int n = 0; n < 4 * run; ++n) into[n] = from[n];
        k += run;
    }
    for (; k < count; ++k) to[4 * k] = to[4 * k + 1] = to[4 * k + 2] = to[4 * k + 3] = 0.0f;
}

void GlowBlur::blurBlock(const GlowRect& block, GlowSink sink, void* context) {
    // A turned tile's block is narrow; everything else comes in whole-width blocks.
    if (block.right - block.left <= kTurnWidth)
        blurBlockOf<kTurnWidth>(block, sink, context);
    else
        blurBlockOf<kBlockWidth>(block, sink, context);
}

// Both passes run over `Width` pixels whatever the block's real width, so that the compiler can turn them
// into vector code; the columns past the block are computed and dropped.
template <int Width>
void GlowBlur::blurBlockOf(const GlowRect& block, GlowSink sink, void* context) {
    const int width = block.right - block.left, rows = block.bottom - block.top;
    constexpr int kValues = 4 * Width;
    // Copy pixel i sits over reduced-board pixel i - kGlowMargin.
    const int firstU = block.left - kGlowMargin - kRadius;
    const int firstV = block.top - kGlowMargin - kRadius;
    for (int r = 0; r < rows + 2 * kRadius; ++r) {
        sourceRow(firstV + r, firstU, width + 2 * kRadius, line);
        for (int n = 0; n < kValues; ++n) across[r][n] = kernel.weight[kRadius] * line[n + 4 * kRadius];
        for (int t = 0; t < kRadius; ++t) {
            const float w = kernel.weight[t];
            for (int n = 0; n < kValues; ++n)
                across[r][n] += w * (line[n + 4 * t] + line[n + 4 * (2 * kRadius - t)]);
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int n = 0; n < kValues; ++n) sum[n] = kernel.weight[kRadius] * across[r + kRadius][n] + 0.5f;
        for (int t = 0; t < kRadius; ++t) {
            const float w = kernel.weight[t];
            for (int n = 0; n < kValues; ++n)
                sum[n] += w * (across[r + t][n] + across[r + 2 * kRadius - t][n]);
        }
        for (int n = 0; n < kValues; ++n) out[r][n] = static_cast<std::uint8_t>(std::min(sum[n], 255.0f));
    }
    sink(context, block, out[0], static_cast<int>(sizeof out[0]));
}
