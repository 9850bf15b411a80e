// Each step of play on the board, written once.
#include "render/game_steps.h"

#include <cstdint>
#include <cstdlib>

#include "core/board.h"
#include "core/generator.h"
#include "core/mistakes.h"
#include "core/power.h"
#include "render/tile_drawing.h"

namespace {

std::uint8_t& turned(int column, int row, Turn turn) {
    std::uint8_t& v = board.tiles[cellIndex(column, row)];
    v = turn == Turn::Clockwise ? rotateLinks(v) : rotateLinksBack(v);
    return v;
}

}  // namespace

void dealPuzzle(std::uint32_t seed, GameExtras& extras, bool marks) {
    resetBoard();
    generateFromSeed(seed, extras);
    markAllDirty();
    floodWithoutWin();
    if (marks) markAllMistakes();
    flushDirtyTiles(mistakes.cell);
}

void floodWithoutWin() {
    updatePower();
    // Only a turn wins: a board laid out or brought back fully joined is played on, as a load leaves one,
    // rather than taking no more clicks with no celebration to say why.
    board.solved = 0;
}

void turnTileShowingPress(int column, int row, Turn turn) {
    const std::uint8_t value = turned(column, row, turn);
    // The pressed look of a value shows it halfway through the clockwise turn that reached it. A turn back
    // passes the same halfway point, so it shows the pressed look of the value it left.
    const std::uint8_t look = turn == Turn::Clockwise ? value : rotateLinks(value);
    drawTile(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), look, true);
}

CellBlock settleTurnedTile(int column, int row, bool marks) {
    drawTile(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
             board.tiles[cellIndex(column, row)], false);
    updatePower();
    if (marks) markMistakesAfterTurn(column, row);
    CellBlock changed;
    changed.add(column, row);
    changed.add(flushDirtyTiles(mistakes.cell));
    return changed;
}

CellBlock turnTileAndFlood(int column, int row, Turn turn, bool marks) {
    turnTileShowingPress(column, row, turn);
    return settleTurnedTile(column, row, marks);
}

CellBlock spinRandomTileOnBoard() {
    const int column = static_cast<int>(static_cast<unsigned>(std::rand()) % board.tilesWide) + board.originX;
    const int row = static_cast<int>(static_cast<unsigned>(std::rand()) % board.tilesHigh) + board.originY;
    drawTile(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
             turned(column, row, Turn::Clockwise), false);
    CellBlock spun;
    spun.add(column, row);
    return spun;
}
