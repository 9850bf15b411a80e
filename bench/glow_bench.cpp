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
    std::vector<std::uint32_t> sheet, boardImage, copy, client, screen;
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

// Where each client column samples the copy: the two copy columns and the second one's weight in 1/256.
struct Tap {
    int first, second;
    unsigned weight;
};
std::vector<Tap> columnTaps;
std::vector<std::uint16_t> blendedRow;

Tap tapFor(int boardPx, int copyPixels) {
    // The pixel centre's place in the copy, in 1/256 of a copy pixel.
    const int at = ((2 * boardPx + 1) * 256) / (2 * kGlowReduction) - 128 + kGlowMargin * 256;
    const int first = std::clamp(at >> 8, 0, copyPixels - 1);
    return {first, std::min(first + 1, copyPixels - 1), static_cast<unsigned>(at & 255)};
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
    images.screen.assign(images.client.size(), 0);
    columnTaps.clear();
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

// The device's part of a frame: clear, the board 1:1, the glow scaled up linearly and blended over, and the
// finished client copied out as a present copies it.
void composeFrame(bool glow) {
    std::fill(images.client.begin(), images.client.end(), 0xFF000000u);
    for (int y = 0; y < images.bh; ++y)
        std::memcpy(&images.client[static_cast<std::size_t>(y + kMarginPx) * images.cw + kMarginPx],
                    &images.boardImage[static_cast<std::size_t>(y) * images.bw],
                    4 * static_cast<std::size_t>(images.bw));
    if (glow) {
        const int reach = kGlowMargin * kGlowReduction;
        if (columnTaps.empty()) {
            for (int x = -reach; x < images.bw + reach; ++x) columnTaps.push_back(tapFor(x, images.gw));
            blendedRow.resize(static_cast<std::size_t>(images.gw) * 4);
        }
        for (int y = -reach; y < images.bh + reach; ++y) {
            // Down first, once per copy pixel of the row, then across per client pixel.
            const Tap down = tapFor(y, images.gh);
            const auto* upper = reinterpret_cast<const std::uint8_t*>(
                &images.copy[static_cast<std::size_t>(down.first) * images.gw]);
            const auto* lower = reinterpret_cast<const std::uint8_t*>(
                &images.copy[static_cast<std::size_t>(down.second) * images.gw]);
            for (int n = 0; n < 4 * images.gw; ++n)
                blendedRow[n] =
                    static_cast<std::uint16_t>(upper[n] * (256 - down.weight) + lower[n] * down.weight);
            auto* to = reinterpret_cast<std::uint8_t*>(
                &images.client[static_cast<std::size_t>(y + kMarginPx) * images.cw + kMarginPx - reach]);
            for (const Tap& across : columnTaps) {
                const std::uint16_t* a = &blendedRow[4 * across.first];
                const std::uint16_t* b = &blendedRow[4 * across.second];
                unsigned source[4];
                for (int c = 0; c < 4; ++c)
                    source[c] = (a[c] * (256 - across.weight) + b[c] * across.weight + 32768) >> 16;
                const unsigned keep = 255 - source[3];
                for (int c = 0; c < 4; ++c)
                    to[c] = static_cast<std::uint8_t>(std::min(source[c] + (to[c] * keep + 127) / 255, 255u));
                to += 4;
            }
        }
    }
    std::memcpy(images.screen.data(), images.client.data(), 4 * images.client.size());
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

// The blur's own work in those two frames, without the drawing that every glow shares with the effect path.
void FirstGlowBlurOnly(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        spinOneTile();
        glowBlur().forget();
        glowBlur().update(upload, nullptr);
        benchmark::DoNotOptimize(images.copy.data());
        benchmark::ClobberMemory();
    }
}

void SpinGlowBlurOnly(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    glowBlur().update(upload, nullptr);
    for (auto _ : state) {
        spinOneTile();
        glowBlur().update(upload, nullptr);
        benchmark::DoNotOptimize(images.copy.data());
        benchmark::ClobberMemory();
    }
}

void sizes(benchmark::internal::Benchmark* b) { b->Args({20, 10})->Args({64, 64})->Args({127, 127}); }
BENCHMARK(NoGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpinGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstGlowBlurOnly)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpinGlowBlurOnly)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

void copySheetCell(int destX, int destY, int sheetX, int sheetY) {
    for (int y = 0; y < kTilePx; ++y)
        std::memcpy(&images.boardImage[static_cast<std::size_t>(destY + y) * images.bw + destX],
                    &images.sheet[static_cast<std::size_t>(sheetY + y) * kSheetWidthPx + sheetX],
                    4 * kTilePx);
}

BENCHMARK_MAIN();
