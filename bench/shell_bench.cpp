// The history's costs through the shell, next to what they stand beside: an undo against a click on the same
// board, a restart after a full history against a new game of the same size, a click with the clock counting
// against one without, a click with the mistake marks against one without, and a hint against the clicks that
// make its turns.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/history.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/support/quiet_shell.h"
#include "win/torvix_app.h"

namespace {

// The one application object, with sound off: a click's sound is its own benchmark.
TorvixApp& shell() {
    static TorvixApp* app = [] {
        static TorvixApp made;
        theApp = &made;
        made.hwnd = quietshell::kWindow;
        made.soundOn = false;
        quietshell::work = {0, 0, 4400, 4400};
        return &made;
    }();
    return *app;
}

void startGame(int wide, int high, unsigned seed) {
    std::srand(seed);
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    shell().handleMessage(quietshell::kWindow, Msg::kCommand, CMD_START_GAME, 0);
}

// Cells of a 127 x 127 board in a fixed random order.
const std::vector<int>& someCells() {
    static const std::vector<int> cells = [] {
        std::mt19937 rng(3);
        std::vector<int> c(4096);
        for (int& i : c) i = static_cast<int>(rng() % kGridCells);
        return c;
    }();
    return cells;
}

void clickSome(std::size_t& next, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const int c = someCells()[next++ % someCells().size()];
        shell().clickCell(c / kGridStride, c % kGridStride);
    }
}

// Baseline of Undo: a click on the same scrambled 127 x 127 board, recorded in the history as play records
// it.
void Click(benchmark::State& state) {
    startGame(127, 127, 2);
    std::size_t next = 0;
    for (auto _ : state) {
        clickSome(next, 1);
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(Click);

// The same click while the clock counts the time played: the window active, and the quiet clock moving a
// quarter second at every look, so that every fourth click also rewrites the timer's text.
void ClickWithClockRunning(benchmark::State& state) {
    startGame(127, 127, 2);
    shell().handleMessage(quietshell::kWindow, Msg::kActivate, 1, 0);
    std::size_t next = 0;
    for (auto _ : state) {
        clickSome(next, 1);
        benchmark::DoNotOptimize(board.solved);
    }
    shell().handleMessage(quietshell::kWindow, Msg::kActivate, 0, 0);
}
BENCHMARK(ClickWithClockRunning);
// The same clicks with the mistake marks off (0) or on (1): on the scramble (late 0), or on a board the
// solution with `late` tiles turned once, as towards the end of a game, where the turned tiles' groups are
// large and the marks' floods reach far.
void ClickMarks(benchmark::State& state) {
    startGame(127, 127, 2);
    if (const int late = static_cast<int>(state.range(1)); late > 0) {
        std::memcpy(board.tiles, currentExtras().solution, kGridCells);
        std::mt19937 rng(5);
        for (int k = 0; k < late; ++k) {
            std::uint8_t& v = board.tiles[rng() % 127 * kGridStride + rng() % 127];
            v = rotateLinks(v);
        }
        markAllDirty();
        updatePower();
        flushDirtyTiles();
        startHistory(false, currentExtras());
    }
    if (state.range(0) != 0) shell().setShowMistakes(true);
    // Each cell four times in a row, so that a late board stays late.
    std::uint64_t clicks = 0;
    for (auto _ : state) {
        const int c = someCells()[clicks++ / 4 % someCells().size()];
        shell().clickCell(c / kGridStride, c % kGridStride);
        benchmark::DoNotOptimize(board.solved);
    }
    shell().setShowMistakes(false);
}
BENCHMARK(ClickMarks)->ArgNames({"marks", "late"})->ArgsProduct({{0, 1}, {0, 300}});

// A game's first hints through the Hint command (1), against the clicks that make the same turns (0):
// the hint's choice and its lock are what it costs beyond them.
struct Hinted {
    int x, y;
    std::uint8_t turns;
};
void Hints(benchmark::State& state) {
    constexpr int kHints = 1500;
    static std::vector<Hinted> hints;
    startGame(127, 127, 2);
    hints.clear();
    while (hints.size() < kHints && !board.solved) {
        shell().hint();
        const Step* step = stepToUndo();
        hints.push_back({step->x, step->y, step->turns});
    }
    int turns = 0;
    for (const Hinted& h : hints) turns += static_cast<int>(hintMoves(h.turns));
    for (auto _ : state) {
        state.PauseTiming();
        startGame(127, 127, 2);
        state.ResumeTiming();
        for (const Hinted& h : hints) {
            if (state.range(0) != 0) {
                shell().hint();
            } else if (h.turns == 3) {
                shell().clickCell(h.x, h.y, Turn::CounterClockwise);
            } else {
                for (int k = 0; k < h.turns; ++k) shell().clickCell(h.x, h.y);
            }
        }
        benchmark::DoNotOptimize(board.moveCount);
    }
    state.counters["hints"] = static_cast<double>(hints.size());
    state.counters["turns"] = turns;
}
BENCHMARK(Hints)->ArgNames({"hint"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Takes back clicks made on that board, refilled while the clock is stopped; should cost what a click does.
void Undo(benchmark::State& state) {
    startGame(127, 127, 2);
    std::size_t next = 0;
    for (auto _ : state) {
        if (!stepToUndo()) {
            state.PauseTiming();
            clickSome(next, someCells().size());
            state.ResumeTiming();
        }
        shell().undo();
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(Undo);

// Baseline of Restart: a new 127 x 127 game through the command that starts one.
void NewGame(benchmark::State& state) {
    unsigned seed = 1;
    for (auto _ : state) {
        startGame(127, 127, seed++);
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(NewGame);

// Restart of a 127 x 127 game whose history ring is full, so every restart also pushes the oldest step off.
void RestartFullHistory(benchmark::State& state) {
    startGame(127, 127, 2);
    std::size_t next = 0;
    clickSome(next, kHistorySteps);
    for (auto _ : state) {
        shell().restart();
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(RestartFullHistory);

}  // namespace

BENCHMARK_MAIN();
