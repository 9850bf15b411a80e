// New puzzles: empty the board, grow a random spanning tree from the source, turn every tile.
#pragma once

#include <cstdint>

#include "core/game_extras.h"

// All three need tilesWide and tilesHigh in 3..127.
void resetBoard();
void generatePuzzle();
void scrambleBoard();

// A 32-bit seed from rand()'s stream, whatever range the C runtime's rand() has.
std::uint32_t drawSeed();
// srand(seed), then generatePuzzle, the solution into `extras` and scrambleBoard: the same seed and size
// give the same game. rand()'s stream then goes on as it would have without the seed, so a given seed
// decides that one game only. Sets the seed and the solution of `extras`, nothing else.
void generateFromSeed(std::uint32_t seed, GameExtras& extras);
