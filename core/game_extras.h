// What a game keeps beside its position: where it came from and how it has been played.
#pragma once

#include <cstdint>

#include "core/board.h"
#include "core/player_data.h"

// Fixed-size, plain data: each of the history's two games holds one, so it comes and goes with its game.
struct GameExtras {
    // The seed srand() was given just before the game was generated: it replays the whole game.
    std::uint32_t seed;
    bool seedKnown;
    // The puzzle of the day; only a game with a known seed can be one.
    bool daily;
    // The generator's tiles before the scramble: link bits of the board's cells, 0 elsewhere.
    bool solutionKnown;
    std::uint8_t solution[kGridCells];
    // Time the game has been played.
    std::uint64_t playedMs;
    // A hint was taken.
    bool helped;
    // The game was restarted at least once.
    bool restarted;
    // What the records know of this game, so that a game brought back is not counted twice.
    GameTally tally;
};

// A game of an older save, or one made outside play: nothing known, nothing played.
inline constexpr GameExtras kUnknownExtras{};

// Clockwise quarter turns, 0 to 3, that take the links of `from` to those of `to`: the fewest such, so a
// straight or a cross already in place takes 0. -1 when no turn does: the two are different shapes.
int clockwiseTurns(std::uint8_t from, std::uint8_t to);
// The fewest quarter turns either way, 0 to 2, for two rotations of one shape.
int fewestTurns(std::uint8_t from, std::uint8_t to);
// The fewest turns that take `start` to `solution` over the board's cells: each tile by the shorter way
// round. Both are grids of stride kGridStride; every cell of `start` is a rotation of the solution's.
std::uint32_t par(const std::uint8_t* start, const std::uint8_t* solution, int wide, int high);
// The board's tiles as the solution: run between generating and scrambling.
void recordSolution(GameExtras& extras);
