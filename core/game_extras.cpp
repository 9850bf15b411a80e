// Turns between two rotations of a tile, and the par they add up to.
#include "core/game_extras.h"

#include <cstring>

// Compares tiles by their link bits alone, stepping a copy through rotateLinks until it matches;
// par sums the shorter ways round, and recordSolution stores the links to aim for.
int clockwiseTurns(std::uint8_t from, std::uint8_t to) {
    std::uint8_t links = from & kLinkMask;
    for (int k = 0; k < 4; ++k, links = rotateLinks(links)) {
        if (links == (to & kLinkMask)) return k;
    }
    return -1;
}

int fewestTurns(std::uint8_t from, std::uint8_t to) {
    const int k = clockwiseTurns(from, to);
    // Three turns clockwise equal one counter-clockwise; 0, 1, 2 and -1 pass through.
    return k == 3 ? 1 : k;
}

std::uint32_t par(const std::uint8_t* start, const std::uint8_t* solution, int wide, int high) {
    std::uint32_t turns = 0;
    for (int x = 0; x < wide; ++x) {
        for (int y = 0; y < high; ++y) {
            const int i = cellIndex(x, y);
            // Shapes must match here: a -1 would wrap and take one off the sum.
            turns += static_cast<std::uint32_t>(fewestTurns(start[i], solution[i]));
        }
    }
    return turns;
}

void recordSolution(GameExtras& extras) {
    std::memset(extras.solution, 0, sizeof extras.solution);
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            const int i = cellIndex(x, y);
            // The mask drops SOURCE_MARK, which generatePuzzle leaves on the source.
            extras.solution[i] = board.tiles[i] & kLinkMask;
        }
    }
    extras.solutionKnown = true;
}
