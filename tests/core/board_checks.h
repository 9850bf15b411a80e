// Independent checks of the board's rules and the game sequences the tests drive, shared by the test
// programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/property_seed.h"
#include "tests/support/recording_store.h"

// A board drawn as one hex digit of links per cell, rows top to bottom; the source carries SOURCE_MARK as
// after a new game.
void loadPicture(const std::vector<std::string>& rows, int sourceX, int sourceY);

// Draws the board and forgets the copies, as a finished new game leaves it.
void settle();

// The game's deal of a new puzzle, at this size.
void playNewGame(int wide, int high);

// Cells joined to the source through matching links, found by a breadth-first walk that shares no code
// with the flood under test. Indexed like the grids.
std::vector<bool> reachableFromSource();

// The links of the board cells form a tree over all of them, every link is matched, none leaves the board,
// and every cell outside the board is 0. This is what generatePuzzle must leave behind.
testing::AssertionResult linksFormSpanningTree();

// The state after a new game (moves == 0) or after each accepted move.
testing::AssertionResult isSettledPlayState(std::uint32_t moves);

// The board image as the recorded sheet copies left it: which sheet cell was last copied into each cell.
class BoardImage {
  public:
    BoardImage();
    // Applies every copy in `copies`, in order, and empties it.
    void absorbCopies(std::vector<SheetCopy>& copies);
    // Every board cell shows the rest picture of its value in `grid` (tiles or scratch).
    testing::AssertionResult shows(const std::uint8_t* grid) const;

  private:
    struct Shown {
        int column;
        int row;
    };
    std::vector<Shown> cells_;
};
