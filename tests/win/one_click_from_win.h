// A puzzle one click from solved, for the tests that need the win: the game's new puzzle, turned by the
// game's own turns into its solved tree but for one leaf.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "core/board.h"
#include "core/generator.h"
#include "render/game_steps.h"
#include "win/torvix_app.h"

// A new puzzle of the board's size, drawn and powered as the game leaves it after turns; a click on the
// returned cell that turns it `winning` solves it.
inline BoardCell layOneClickFromWin(Turn winning = Turn::Clockwise) {
    // The tree the deal below grows from the same seed, before its scramble.
    static std::uint8_t aim[kGridCells];
    const unsigned seed = static_cast<unsigned>(std::rand());
    std::srand(seed);
    resetBoard();
    generatePuzzle();
    BoardCell leaf = {-1, -1};
    for (int x = 0; x < board.tilesWide && leaf.column < 0; ++x)
        for (int y = 0; y < board.tilesHigh && leaf.column < 0; ++y)
            if (std::popcount(static_cast<unsigned>(board.tiles[cellIndex(x, y)] & kLinkMask)) == 1 &&
                (x != board.sourceX || y != board.sourceY))
                leaf = {x, y};
    for (int i = 0; i < kGridCells; ++i) aim[i] = board.tiles[i];
    std::uint8_t& last = aim[cellIndex(leaf.column, leaf.row)];
    last = winning == Turn::Clockwise ? rotateLinksBack(last) : rotateLinks(last);

    std::srand(seed);
    dealPuzzle();
    for (int x = 0; x < board.tilesWide; ++x)
        for (int y = 0; y < board.tilesHigh; ++y)
            while ((board.tiles[cellIndex(x, y)] ^ aim[cellIndex(x, y)]) & kLinkMask) turnTileAndFlood(x, y);
    return leaf;
}
