// The history's costs through the shell, next to what they stand beside: an undo against a click on the same
// board, and a restart after a full history against a new game of the same size; and a click with the clock
// counting against one without.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/history.h"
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
