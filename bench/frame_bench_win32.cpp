// Frames of the real game timed under the system's Direct2D: without glow, the win's first glow frame and
// spin frames, in alternating rounds so that the three are measured side by side.
//
// Usage: frame_bench TILES_WIDE TILES_HIGH [ROUNDS [FRAMES]]. Prints one line per kind: the median over the
// rounds of the mean time of a frame in microseconds, then the two ratios. bench/frame_bench_wine.py runs it
// under Wine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "core/board.h"
#include "render/game_steps.h"
#include "render/glow_copy_win32.h"
#include "win/torvix_app.h"
#include "win/win32.h"

namespace {

void pumpMessages(DWORD forMs) {
    const ULONGLONG until = GetTickCount64() + forMs;
    MSG message;
    while (GetTickCount64() < until) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(1);
    }
}

double nowUs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_bench TILES_WIDE TILES_HIGH [ROUNDS [FRAMES]]\n");
        return 2;
    }
    const int wide = std::wcstol(argv[1], nullptr, 10), high = std::wcstol(argv[2], nullptr, 10);
    const int rounds = argc > 3 ? std::wcstol(argv[3], nullptr, 10) : 9;
    const int frames = argc > 4 ? std::wcstol(argv[4], nullptr, 10) : 10;
    if (FAILED(CoInitialize(nullptr))) return 1;
    int status = 0;
    {
        TorvixApp app;
        theApp = &app;
        app.soundOn = false;
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        if (FAILED(app.initialize())) {
            status = 1;
        } else {
            pumpMessages(500);
            std::printf("board %d x %d drawn %d x %d at (%d, %d); glow from %s\n", board.tilesWide,
                        board.tilesHigh, app.drawWidth, app.drawHeight, app.drawX, app.drawY,
                        app.device.extras.glowEffect ? "the blur effect"
                        : app.device.extras.glowCopy ? "the CPU copy"
                                                     : "nowhere");
            std::srand(1);
            std::vector<double> plain, first, spin;
            auto timed = [&](auto frame) {
                const double start = nowUs();
                for (int i = 0; i < frames; ++i) frame();
                return (nowUs() - start) / frames;
            };
            for (int r = 0; r < rounds; ++r) {
                plain.push_back(timed([&] {
                    spinRandomTileOnBoard();
                    app.render(false);
                }));
                first.push_back(timed([&] {
                    spinRandomTileOnBoard();
                    forgetGlowCopy();
                    app.render(true);
                }));
                spin.push_back(timed([&] { app.spinRandomTile(); }));
            }
            const double p = median(plain), f = median(first), s = median(spin);
            std::printf(
                "no glow     %10.0f us\nfirst glow  %10.0f us  %.2f x\nspin        %10.0f us  %.2f x\n", p, f,
                f / p, s, s / p);
        }
        CoUninitialize();
    }
    return status;
}
