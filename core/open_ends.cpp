// Open ends: one-sided links of powered tiles, found in reading order.
#include "core/open_ends.h"

namespace {

std::uint8_t linksAt(const Board& on, int column, int row) {
    return on.tiles[cellIndex(column, row)] & kLinkMask;
}

}  // namespace

bool hasOpenEnd(const Board& on, int column, int row) {
    const std::uint8_t v = on.tiles[cellIndex(column, row)];
    if (!(v & POWERED)) return false;
    for (int d = 0; d < 4; ++d) {
        if (!(v & kDirections[d].link)) continue;
        const int x = column + kDirections[d].dx;
        const int y = row + kDirections[d].dy;
        if (x < 0 || y < 0 || x >= on.tilesWide || y >= on.tilesHigh) return true;
        if (!(linksAt(on, x, y) & kDirections[(d + 2) % 4].link)) return true;
    }
    return false;
}

bool findOpenEnd(const Board& on, bool backwards, int& column, int& row) {
    const int w = on.tilesWide, h = on.tilesHigh, cells = w * h;
    if (cells == 0) return false;
    // Reading order numbers the cells row by row; a start off the board (a cursor from a larger game) is
    // brought onto it first.
    const int start = (row < 0    ? 0
                       : row >= h ? h - 1
                                  : row) *
                          w +
                      (column < 0    ? 0
                       : column >= w ? w - 1
                                     : column);
    const int step = backwards ? cells - 1 : 1;
    for (int i = 1, at = start; i <= cells; ++i) {
        at = (at + step) % cells;
        if (hasOpenEnd(on, at % w, at / w)) {
            column = at % w;
            row = at / w;
            return true;
        }
    }
    return false;
}
