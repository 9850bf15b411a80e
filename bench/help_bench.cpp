// Costs of the help for a stuck player, side by side with the clicks they ride on: a click with the mistake
// marks on against one with them off, and a hint against the clicks it makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/generator.h"
#include "core/hint.h"
#include "core/history.h"
#include "core/mistakes.h"
#include "core/power.h"
#include "render/tile_drawing.h"

namespace {

// The game keeps its solution here; the hint reads it as the game will.
GameExtras extras;
std::uint8_t* const solution = extras.solution;

// A 127 x 127 game whose solution is kept; `lateTurns` > 0 starts from the solution with that many random
// tiles turned once, as late in a game, instead of the scramble.
void newGame(int lateTurns) {
    std::srand(2);
    board.tilesWide = 127;
    board.tilesHigh = 127;
    resetBoard();
    clearLocks();
    generatePuzzle();
    recordSolution(extras);
    if (lateTurns == 0) {
        scrambleBoard();
    } else {
        std::mt19937 rng(5);
        for (int k = 0; k < lateTurns; ++k) {
            std::uint8_t& v = board.tiles[rng() % 127 * 127 + rng() % 127];
            v = static_cast<std::uint8_t>(rotateLinks(v) | (v & SOURCE_MARK));
        }
    }
    markAllDirty();
    updatePower();
    flushDirtyTiles();
}

void click(int x, int y, bool marks, bool back = false) {
    ++board.moveCount;
    std::uint8_t& v = board.tiles[cellIndex(x, y)];
    v = back ? rotateLinksBack(v) : rotateLinks(v);
    updatePower();
    if (marks) markMistakesAfterTurn(x, y);
    flushDirtyTiles();
}

// Cells to click, each four times in a row so that a late board stays late.
std::vector<int> clickCells() {
    std::mt19937 rng(3);
    std::vector<int> cells(4096);
    for (std::size_t k = 0; k < cells.size(); k += 4)
        cells[k] = cells[k + 1] = cells[k + 2] = cells[k + 3] = static_cast<int>(rng() % kGridCells);
    return cells;
}

// Arguments: marks off (0) or on (1); the scrambled board (0) or a late one (tiles turned from solved).
void Click(benchmark::State& state) {
    const bool marks = state.range(0) != 0;
    newGame(static_cast<int>(state.range(1)));
    if (marks) markAllMistakes();
    const std::vector<int> cells = clickCells();
    std::size_t next = 0;
    for (auto _ : state) {
        const int c = cells[next++ % cells.size()];
        click(c / 127, c % 127, marks);
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(Click)->ArgNames({"marks", "late"})->ArgsProduct({{0, 1}, {0, 300}});

// The worst click for the marks: every tile four-way but the clicked tee and a corner, so each turn closes
// and opens loops through the whole board and its group is walked again; the click itself floods every cell.
void ClickLattice(benchmark::State& state) {
    const bool marks = state.range(0) != 0;
    newGame(0);
    std::memset(board.tiles, LINK_N | LINK_E | LINK_S | LINK_W, sizeof board.tiles);
    board.tiles[cellIndex(63, 63)] = LINK_N | LINK_E | LINK_S;
    // A corner pointing off the board keeps the board unsolved, so that the marks stay on.
    board.tiles[cellIndex(0, 0)] = LINK_N;
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    if (marks) markAllMistakes();
    for (auto _ : state) {
        click(63, 63, marks);
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(ClickLattice)->ArgNames({"marks"})->Arg(0)->Arg(1);

// Every mark found afresh, as after a new game, a load or switching the marks on; beside a new game.
void AllMarks(benchmark::State& state) {
    newGame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        markAllMistakes();
        benchmark::DoNotOptimize(mistakes.cell[0]);
    }
}
BENCHMARK(AllMarks)->ArgNames({"late"})->Arg(0)->Arg(300);

// The hints of one game replayed: a hint is the choice plus its turns, each a click, then the lock. The
// same turns without the choice are the clicks it is measured against; both see the same boards.
constexpr int kHints = 1500;
struct HintStep {
    std::uint8_t x, y;
    TileTurns turns;
};
std::vector<HintStep> recordHints(int lateTurns) {
    newGame(lateTurns);
    std::vector<HintStep> steps;
    Hint hint{};
    while (static_cast<int>(steps.size()) < kHints && findHint(solution, hint)) {
        steps.push_back({hint.x, hint.y, hint.turns});
        for (int k = 0; k < hint.turns.count; ++k)
            click(hint.x, hint.y, false, hint.turns.rotation == Rotation::CounterClockwise);
        toggleLock(hint.x, hint.y);
    }
    return steps;
}

// Arguments: with the choice (1) or the clicks alone (0); the scrambled board (0) or a late one.
void Hints(benchmark::State& state) {
    const bool choose = state.range(0) != 0;
    const int late = static_cast<int>(state.range(1));
    const std::vector<HintStep> steps = recordHints(late);
    int turns = 0;
    for (const HintStep& s : steps) turns += s.turns.count;
    for (auto _ : state) {
        state.PauseTiming();
        newGame(late);
        state.ResumeTiming();
        Hint hint{};
        for (const HintStep& s : steps) {
            if (choose && !findHint(solution, hint)) state.SkipWithError("the hints ran out early");
            for (int k = 0; k < s.turns.count; ++k)
                click(s.x, s.y, false, s.turns.rotation == Rotation::CounterClockwise);
            toggleLock(s.x, s.y);
        }
        benchmark::DoNotOptimize(hint);
    }
    state.counters["hints"] = static_cast<double>(steps.size());
    state.counters["turns"] = static_cast<double>(turns);
}
BENCHMARK(Hints)
    ->ArgNames({"choose", "late"})
    ->ArgsProduct({{0, 1}, {0, 300}})
    ->Unit(benchmark::kMillisecond);

// The choice alone, on the boards the replayed hints leave halfway through: what Hints adds to the clicks.
void HintChoice(benchmark::State& state) {
    const int late = static_cast<int>(state.range(0));
    const std::vector<HintStep> steps = recordHints(late);
    newGame(late);
    for (std::size_t k = 0; k < steps.size() / 2; ++k) {
        for (int t = 0; t < steps[k].turns.count; ++t)
            click(steps[k].x, steps[k].y, false, steps[k].turns.rotation == Rotation::CounterClockwise);
        toggleLock(steps[k].x, steps[k].y);
    }
    Hint hint{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(findHint(solution, hint));
        benchmark::DoNotOptimize(hint);
    }
}
BENCHMARK(HintChoice)->ArgNames({"late"})->Arg(0)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
