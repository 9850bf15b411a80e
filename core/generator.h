// New puzzles: empty the board, grow a random spanning tree from the source, turn every tile.
#pragma once

// All three need tilesWide and tilesHigh in 3..127.
void resetBoard();
void generatePuzzle();
void scrambleBoard();
