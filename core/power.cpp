// Flood fill from the source into scratch; tiles is only read, so a flush can commit per cell.
#include "core/power.h"

#include <cstring>

#include "core/board.h"

void updatePower() {
    std::memcpy(board.scratch, board.tiles, sizeof board.scratch);

    for (int x = board.originX; x < board.endX; ++x) {
        for (int y = board.originY; y < board.endY; ++y) {
            int i = cellIndex(x, y);
            if (board.tiles[i] & POWERED) {
                board.scratch[i] &= static_cast<std::uint8_t>(~POWERED);
                board.dirty[i] = 1;
            }
        }
    }

    const int source = cellIndex(board.sourceX, board.sourceY);
    board.scratch[source] |= POWERED;
    board.cellStack[0] = {board.sourceX, board.sourceY};
    std::uint32_t pending = 1;
    std::uint32_t powered = 1;

    // A cell is marked powered when pushed, so it enters the stack at most once.
    while (pending > 0) {
        CellPos cell = board.cellStack[--pending];
        std::uint8_t links = board.tiles[cellIndex(cell.x, cell.y)];
        for (int d = 0; d < 4; ++d) {
            if (!(links & kDirections[d].link)) continue;
            std::int8_t nx = neighbourX(cell.x, d);
            std::int8_t ny = neighbourY(cell.y, d);
            if (!insideBoard(nx, ny)) continue;
            int n = cellIndex(nx, ny);
            std::uint8_t g = board.scratch[n];
            if (!(g & kDirections[(d + 2) % 4].link) || (g & POWERED)) continue;
            ++powered;
            board.dirty[n] = (board.tiles[n] & POWERED) ? 0 : 1;
            board.scratch[n] = static_cast<std::uint8_t>(g | POWERED);
            board.cellStack[pending++] = {static_cast<std::uint8_t>(nx), static_cast<std::uint8_t>(ny)};
        }
    }

    if (powered == static_cast<std::uint32_t>(board.tilesWide) * board.tilesHigh) board.solved = 1;
    board.scratch[source] &= 0x1F;
    // Once play is under way the source's picture never changes with power; the click draws it.
    if (board.moveCount != 0) board.dirty[source] = 0;
}
