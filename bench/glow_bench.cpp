// The CPU work of frames with and without the CPU glow, side by side, at three board sizes.
//
// Natively there is no device, so a frame's device work is stood in for by the least a software device
// must do for it: clear the client, copy the board image 1:1 into it (integer scaling) and copy the
// finished client out, as a present does. A glow frame adds what the fallback itself does on the CPU: the
// blur, its blocks copied out as an upload copies them. The glow's own draw, a linear scale blended over
// the board, is the device's work and the same draw the effect path makes; frame_bench_win32.cpp times
// the whole frame, that draw included, under the real Direct2D. Each frame also turns and draws one tile,
// as a spin frame does, so the three kinds differ only in the glow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/board.h"
#include "render/game_steps.h"
#include "render/glow_blur.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"

namespace {

// Black margins around the board, where the glow fades out.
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

GlowBlur& glowBlur() {
    static GlowBlur blur;
    return blur;
}

void setUp(int wide, int high) {
    makeSheet();
    for (BodyLook body : {BodyLook::Plain, BodyLook::Locked})
        glowBlur().takeSheetRows(body, 0, kSheetHeightPx,
                                 reinterpret_cast<const std::uint8_t*>(images.sheet.data()),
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
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    static GameExtras extras;
    dealPuzzle(1, extras);
    std::srand(1);
    glowBlur().forget();
}

void upload(void*, const GlowRect& block, const std::uint8_t* pixels, int pitch) {
    for (int y = block.top; y < block.bottom; ++y)
        std::memcpy(&images.copy[static_cast<std::size_t>(y) * images.gw + block.left],
                    pixels + static_cast<std::ptrdiff_t>(y - block.top) * pitch,
                    4 * static_cast<std::size_t>(block.right - block.left));
}

// The device's least part of a frame: clear, the board 1:1, and the client copied out.
void composeFrame() {
    std::fill(images.client.begin(), images.client.end(), 0xFF000000u);
    for (int y = 0; y < images.bh; ++y)
        std::memcpy(&images.client[static_cast<std::size_t>(y + kMarginPx) * images.cw + kMarginPx],
                    &images.boardImage[static_cast<std::size_t>(y) * images.bw],
                    4 * static_cast<std::size_t>(images.bw));
    std::memcpy(images.screen.data(), images.client.data(), 4 * images.client.size());
}

void NoGlowFrame(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        spinRandomTileOnBoard();
        composeFrame();
        benchmark::DoNotOptimize(images.client.data());
        benchmark::ClobberMemory();
    }
}

// The frame at the winning click: the copy is made whole, then shown.
void FirstGlowFrame(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        spinRandomTileOnBoard();
        glowBlur().forget();
        glowBlur().update(upload, nullptr);
        composeFrame();
        benchmark::DoNotOptimize(images.client.data());
        benchmark::ClobberMemory();
    }
}

// A frame of the victory spin: the turned tile's reach is blurred again, then everything is shown.
void SpinGlowFrame(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    glowBlur().update(upload, nullptr);
    for (auto _ : state) {
        spinRandomTileOnBoard();
        glowBlur().update(upload, nullptr);
        composeFrame();
        benchmark::DoNotOptimize(images.client.data());
        benchmark::ClobberMemory();
    }
}

void sizes(benchmark::internal::Benchmark* b) { b->Args({20, 10})->Args({64, 64})->Args({127, 127}); }
BENCHMARK(NoGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpinGlowFrame)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook) {
    for (int y = 0; y < kTilePx; ++y)
        std::memcpy(&images.boardImage[static_cast<std::size_t>(destY + y) * images.bw + destX],
                    &images.sheet[static_cast<std::size_t>(sheetY + y) * kSheetWidthPx + sheetX],
                    4 * kTilePx);
}

BENCHMARK_MAIN();
