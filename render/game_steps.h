// The steps of play on the board and its image, shared by the game, its tests and its benchmarks.
#pragma once

#include <cstdint>

#include "core/game_extras.h"
#include "render/frame_plan.h"

// A left click turns a tile clockwise, a right click counter-clockwise.
enum class Turn { Clockwise, CounterClockwise };

// The puzzle of the board's size that `seed` makes, scrambled, powered and drawn whole, with the mistake
// marks when `marks`; its seed and solution go into `extras`. Needs tilesWide and tilesHigh in 3..127.
void dealPuzzle(std::uint32_t seed, GameExtras& extras, bool marks = false);

// The power of a position that no turn reached (a new game, a Restart, a position brought back): a fully
// joined one is lit but not won. Always followed by flushDirtyTiles.
void floodWithoutWin();

// The first half of a turn: the tile turned a quarter and drawn in its pressed look, the picture a click
// shows before the flood runs.
void turnTileShowingPress(int column, int row, Turn turn);
// The second half: the turned tile at rest, the power flooded from the source and, when `marks`, the mistake
// marks brought up to date; the cells it drew, the turned one included.
CellBlock settleTurnedTile(int column, int row, bool marks = false);
// Both halves, with nothing shown between them.
CellBlock turnTileAndFlood(int column, int row, Turn turn = Turn::Clockwise, bool marks = false);

// One frame's turn of the victory spin: a random tile of the board turned clockwise and drawn at rest,
// its power kept as it was; the cell it turned.
CellBlock spinRandomTileOnBoard();
