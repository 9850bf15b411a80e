// A puzzle one click from solved, for the tests that need the win: the game's new puzzle, turned by the
// game's own turns into its solution but for one leaf.
#pragma once

#include <bit>
#include <cstdint>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/generator.h"
#include "render/game_steps.h"
#include "win/torvix_app.h"

// A new puzzle of the board's size, drawn and powered as the game leaves it after turns; a click on the
// returned cell that turns it `winning` solves it.
inline BoardCell layOneClickFromWin(Turn winning = Turn::Clockwise) {
    // Static: the solution is a whole grid, and the allocation test lays one of these while it counts.
    static GameExtras dealt;
    static std::uint8_t aim[kGridCells];
    dealPuzzle(drawSeed(), dealt);
    BoardCell leaf = {-1, -1};
    for (int x = 0; x < board.tilesWide && leaf.column < 0; ++x)
        for (int y = 0; y < board.tilesHigh && leaf.column < 0; ++y)
            if (std::popcount(static_cast<unsigned>(dealt.solution[cellIndex(x, y)] & kLinkMask)) == 1 &&
                (x != board.sourceX || y != board.sourceY))
                leaf = {x, y};
    // Every tree of nine cells or more has a leaf besides the source.
    if (leaf.column < 0) return leaf;
    for (int i = 0; i < kGridCells; ++i) aim[i] = dealt.solution[i];
    std::uint8_t& last = aim[cellIndex(leaf.column, leaf.row)];
    last = winning == Turn::Clockwise ? rotateLinksBack(last) : rotateLinks(last);
    for (int x = 0; x < board.tilesWide; ++x)
        for (int y = 0; y < board.tilesHigh; ++y)
            while ((board.tiles[cellIndex(x, y)] ^ aim[cellIndex(x, y)]) & kLinkMask) turnTileAndFlood(x, y);
    return leaf;
}
