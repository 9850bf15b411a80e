// The generator draws only from rand(), in a fixed order, so a seed replays a whole game.
#include "core/generator.h"

#include <cstdlib>
#include <cstring>

#include "core/board.h"

namespace {

unsigned draw(unsigned m) { return static_cast<unsigned>(std::rand()) % m; }

bool hasFreeNeighbour(std::uint8_t x, std::uint8_t y) {
    for (int d = 0; d < 4; ++d) {
        std::int8_t nx = neighbourX(x, d);
        std::int8_t ny = neighbourY(y, d);
        if (insideBoard(nx, ny) && board.tiles[cellIndex(nx, ny)] == 0) return true;
    }
    return false;
}

}  // namespace

void resetBoard() {
    std::memset(board.tiles, 0, sizeof board.tiles);
    board.solved = 0;
    board.originX = 0;
    board.originY = 0;
    board.endX = static_cast<std::int8_t>(board.tilesWide);
    board.endY = static_cast<std::int8_t>(board.tilesHigh);
    markAllDirty();
    board.sourceX = kNoSource;
    board.sourceY = kNoSource;
    board.moveCount = 0;
}

void generatePuzzle() {
    std::memset(board.tiles, 0, sizeof board.tiles);
    board.sourceX = static_cast<std::uint8_t>(board.originX + 1 + draw(board.tilesWide - 2u));
    board.sourceY = static_cast<std::uint8_t>(board.originY + 1 + draw(board.tilesHigh - 2u));
    board.cellStack[0] = {board.sourceX, board.sourceY};
    std::uint32_t n = 1;
    board.tiles[cellIndex(board.sourceX, board.sourceY)] = SOURCE_MARK;

    while (n > 0) {
        std::uint32_t k = draw(n);
        CellPos cell = board.cellStack[k];
        if (!hasFreeNeighbour(cell.x, cell.y)) {
            // Closing the gap keeps the list order, which the draw sequence depends on.
            std::memmove(&board.cellStack[k], &board.cellStack[k + 1], (n - k - 1) * sizeof(CellPos));
            --n;
            continue;
        }
        // One direction is tried per repetition; a miss leaves the entry for a later pick.
        int r = static_cast<int>(draw(4));
        std::int8_t nx = neighbourX(cell.x, r);
        std::int8_t ny = neighbourY(cell.y, r);
        if (!insideBoard(nx, ny) || board.tiles[cellIndex(nx, ny)] != 0) continue;
        board.tiles[cellIndex(cell.x, cell.y)] |= kDirections[r].link;
        board.tiles[cellIndex(nx, ny)] |= kDirections[(r + 2) % 4].link;
        board.cellStack[n] = {static_cast<std::uint8_t>(nx), static_cast<std::uint8_t>(ny)};
        ++n;
    }
}

void scrambleBoard() {
    board.solved = 0;
    for (int x = board.originX; x < board.endX; ++x) {
        for (int y = board.originY; y < board.endY; ++y) {
            std::uint8_t& v = board.tiles[cellIndex(x, y)];
            if (v == 0) continue;
            unsigned turns = draw(4);
            std::uint8_t links = v & kLinkMask;
            for (unsigned i = 0; i < turns; ++i) links = rotateLinks(links);
            // Bits 4-7 pass through, so the source keeps SOURCE_MARK until the first flood.
            v = static_cast<std::uint8_t>(links | (v & 0xF0));
        }
    }
}

std::uint32_t drawSeed() {
    // Three draws cover 32 bits even where rand() gives 15.
    const auto a = static_cast<std::uint32_t>(std::rand());
    const auto b = static_cast<std::uint32_t>(std::rand());
    const auto c = static_cast<std::uint32_t>(std::rand());
    return a << 17 ^ b << 2 ^ c;
}

void generateFromSeed(std::uint32_t seed, GameExtras& extras) {
    const std::uint32_t resume = drawSeed();
    std::srand(seed);
    generatePuzzle();
    recordSolution(extras);
    scrambleBoard();
    extras.seed = seed;
    extras.seedKnown = true;
    std::srand(resume);
}
