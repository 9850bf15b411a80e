// Costs of a new game and of a click, next to the floor: one grid copy plus one pass over it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/game_steps.h"
#include "render/tile_drawing.h"

namespace {

void newGame(int wide, int high) {
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    static GameExtras extras;
    dealPuzzle(drawSeed(), extras);
}

// The game's turn and flood of a click, without the move counter and the frame around them.
void click(int x, int y) {
    ++board.moveCount;
    turnTileAndFlood(x, y);
}

// Compared with Floor: a new game clears, fills, turns, floods and draws every cell, so it should cost a
// small multiple of the floor per grid it touches, never anything that grows faster than the cell count.
void NewGame(benchmark::State& state) {
    const int wide = static_cast<int>(state.range(0)), high = static_cast<int>(state.range(1));
    std::srand(1);
    for (auto _ : state) {
        newGame(wide, high);
        benchmark::DoNotOptimize(board.solved);
    }
    state.SetItemsProcessed(state.iterations() * wide * high);
}
BENCHMARK(NewGame)->Args({20, 10})->Args({127, 127});

// Compared with Floor: a click copies the grid and passes over the board once, then floods the cells the
// source reaches; on a scrambled board that flood is small, so a click should cost little above the floor.
void Click(benchmark::State& state) {
    std::srand(2);
    newGame(127, 127);
    std::mt19937 rng(3);
    std::vector<int> cells(4096);
    for (int& c : cells) c = static_cast<int>(rng() % (127 * 127));
    std::size_t next = 0;
    for (auto _ : state) {
        const int c = cells[next++ % cells.size()];
        click(c / 127, c % 127);
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(Click);

// Compared with Floor: the worst click, on a board where every cell is joined to all its neighbours, so the
// flood pushes and pops all 16129 cells and meets each one from up to four sides.
void ClickFullFlood(benchmark::State& state) {
    std::srand(2);
    newGame(127, 127);
    std::memset(board.tiles, LINK_N | LINK_E | LINK_S | LINK_W, sizeof board.tiles);
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    for (auto _ : state) {
        click(63, 63);
        benchmark::DoNotOptimize(board.solved);
    }
}
BENCHMARK(ClickFullFlood);

// The floor itself: the least any click's work could cost, one copy of a 16129-byte grid and one pass
// over the copy.
void Floor(benchmark::State& state) {
    static std::uint8_t from[kGridCells], to[kGridCells];
    std::mt19937 rng(4);
    for (std::uint8_t& b : from) b = static_cast<std::uint8_t>(rng());
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, sizeof to);
        unsigned powered = 0;
        for (std::uint8_t b : to) powered += (b & POWERED) != 0;
        benchmark::DoNotOptimize(powered);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Floor);

}  // namespace

BENCHMARK_MAIN();
