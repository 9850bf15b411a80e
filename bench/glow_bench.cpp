// Frames with and without the CPU glow, side by side, with the device's pixel work done in software.
//
// The fallback runs where Direct2D lacks its effects, which under Wine means a software rasteriser. So a
// frame here is what such a device does for it, done on the CPU as plainly as it can be done: clear the
// client, copy the board image into the board rectangle (1:1, as integer scaling draws it) and, for a glow
// frame, scale the blurred copy up linearly and blend it source-over. The glow frames add the blur itself,
// its blocks copied out as an upload copies them. Each frame also turns one tile and draws it, as a spin
// frame does, so the three kinds differ only in the glow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/glow_blur.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"

namespace {

// Black margins around the board, so the glow that fades past its edges lands on the client too.
constexpr int kMarginPx = 32;

struct Images {
    std::vector<std::uint32_t> sheet, boardImage, copy, client;
    int bw = 0, bh = 0, cw = 0, ch = 0, gw = 0, gh = 0;
};
Images images;

// A tile sheet of the six colours in blocks, the board's kind of content.
void makeSheet() {
    static const std::uint32_t kColours[6] = {0xFF000000, 0xFF808080, 0xFFFF0000,
                                              0xFF00FF00, 0xFFFFFF00, 0xFF0000FF};
    images.sheet.resize(kSheetWidthPx * kSheetHeightPx);
    for (int y = 0; y < kSheetHeightPx; ++y)
        for (int x = 0; x < kSheetWidthPx; ++x)
            images.sheet[y * kSheetWidthPx + x] = kColours[((x / 4) * 7 + (y / 4) * 13) % 6];
}

GlowBlur& glowBlur() {
    static GlowBlur blur;
    return blur;
}

void setUp(int wide, int high) {
    makeSheet();
    glowBlur().takeSheetRows(0, kSheetHeightPx, reinterpret_cast<const std::uint8_t*>(images.sheet.data()),
                             kSheetWidthPx * 4);
    images.bw = wide * kTilePx;
    images.bh = high * kTilePx;
    images.cw = images.bw + 2 * kMarginPx;
    images.ch = images.bh + 2 * kMarginPx;
    images.gw = GlowBlur::copyWidth(wide);
    images.gh = GlowBlur::copyHeight(high);
    images.boardImage.assign(static_cast<std::size_t>(images.bw) * images.bh, 0);
    images.copy.assign(static_cast<std::size_t>(images.gw) * images.gh, 0);
    images.client.assign(static_cast<std::size_t>(images.cw) * images.ch, 0);
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    std::srand(1);
    resetBoard();
    generatePuzzle();
    scrambleBoard();
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    glowBlur().forget();
}

void upload(void*, const GlowRect& block, const std::uint8_t* pixels, int pitch) {
    for (int y = block.top; y < block.bottom; ++y)
        std::memcpy(&images.copy[static_cast<std::size_t>(y) * images.gw + block.left],
                    pixels + static_cast<std::ptrdiff_t>(y - block.top) * pitch,
                    4 * static_cast<std::size_t>(block.right - block.left));
}

void spinOneTile() {
    const int x = std::rand() % board.tilesWide, y = std::rand() % board.tilesHigh;
    std::uint8_t& v = board.tiles[cellIndex(x, y)];
    v = rotateLinks(v);
    drawTile(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), v, false);
}

// The device's part of a frame: clear, the board 1:1, and the glow scaled up linearly and blended over.
void composeFrame(bool glow) {
    std::fill(images.client.begin(), images.client.end(), 0xFF000000u);
    for (int y = 0; y < images.bh; ++y)
        std::memcpy(&images.client[static_cast<std::size_t>(y + kMarginPx) * images.cw + kMarginPx],
                    &images.boardImage[static_cast<std::size_t>(y) * images.bw],
                    4 * static_cast<std::size_t>(images.bw));
    if (!glow) return;
    const int reach = kGlowMargin * kGlowReduction;
    for (int y = -reach; y < images.bh + reach; ++y) {
        // Sample positions in copy pixels, 8 bits of fraction: the pixel centre's place in the copy.
        const int gy = ((2 * y + 1) * 256) / (2 * kGlowReduction) - 128 + kGlowMargin * 256;
        const int y0 = std::clamp(gy >> 8, 0, images.gh - 1), y1 = std::min(y0 + 1, images.gh - 1);
        const unsigned fy = static_cast<unsigned>(gy & 255);
        const std::uint32_t* row0 = &images.copy[static_cast<std::size_t>(y0) * images.gw];
        const std::uint32_t* row1 = &images.copy[static_cast<std::size_t>(y1) * images.gw];
        std::uint32_t* to = &images.client[static_cast<std::size_t>(y + kMarginPx) * images.cw + kMarginPx];
        for (int x = -reach; x < images.bw + reach; ++x) {
            const int gx = ((2 * x + 1) * 256) / (2 * kGlowReduction) - 128 + kGlowMargin * 256;
            const int x0 = std::clamp(gx >> 8, 0, images.gw - 1), x1 = std::min(x0 + 1, images.gw - 1);
            const unsigned fx = static_cast<unsigned>(gx & 255);
            std::uint32_t src = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const unsigned a = (row0[x0] >> shift) & 255, b = (row0[x1] >> shift) & 255;
                const unsigned c = (row1[x0] >> shift) & 255, d = (row1[x1] >> shift) & 255;
                const unsigned top = a * (256 - fx) + b * fx, bottom = c * (256 - fx) + d * fx;
                src |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
            }
            const unsigned keep = 255 - (src >> 24);
            std::uint32_t dst = to[x], blended = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const unsigned value = ((src >> shift) & 255) + (((dst >> shift) & 255) * keep + 127) / 255;
                blended |= std::min(value, 255u) << shift;
            }
            to[x] = blended;
        }
    }
}

void NoGlowFrame(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        spinOneTile();
        composeFrame(false);
        benchmark::DoNotOptimize(images.client.data());
        benchmark::ClobberMemory();
    }
}

// The frame at the winning click: the copy is made whole, then shown.
void FirstGlowFrame(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        spinOneTile();
        glowBlur().forget();
        glowBlur().update(upload, nullptr);
        composeFrame(true);
        benchmark::DoNotOptimize(images.client.data());
        benchmark::ClobberMemory();
    }
}

// A frame of the victory spin: the turned tile's reach is blurred again, then everything is shown.
void SpinGlowFrame(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    glowBlur().update(upload, nullptr);
    for (auto _ : state) {
        spinOneTile();
        glowBlur().update(upload, nullptr);
        composeFrame(true);
        benchmark::DoNotOptimize(images.client.data());
        benchmark::ClobberMemory();
    }
}

void sizes(benchmark::internal::Benchmark* b) { b->Args({20, 10})->Args({64, 64})->Args({127, 127}); }
BENCHMARK(NoGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpinGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

void copySheetCell(int destX, int destY, int sheetX, int sheetY) {
    for (int y = 0; y < kTilePx; ++y)
        std::memcpy(&images.boardImage[static_cast<std::size_t>(destY + y) * images.bw + destX],
                    &images.sheet[static_cast<std::size_t>(sheetY + y) * kSheetWidthPx + sheetX],
                    4 * kTilePx);
}

BENCHMARK_MAIN();
