// Independent checks of the board's rules, written from the rules rather than from the code under test.
#include "tests/core/board_checks.h"

#include <bit>
#include <deque>
#include <string>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/game_steps.h"
#include "render/tile_drawing.h"
#include "tests/support/recording_store.h"

namespace {

// The index d is also the link's bit number in a tile: 0 up, 1 right, 2 down, 3 left, with y
// growing downward. Opposite directions must stay two apart, because (d + 2) % 4 finds the facing
// link: right 1 pairs with left 3, and left 3 with 5 % 4 = 1.
constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool onBoard(int x, int y) { return 0 <= x && x < board.tilesWide && 0 <= y && y < board.tilesHigh; }

std::string at(int x, int y) { return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

bool isSource(int x, int y) { return x == board.sourceX && y == board.sourceY; }

}  // namespace

// Needs at least one row, and no row shorter than the first, since the width comes from rows[0]
// and std::stoi throws on the empty text past a row's end. Digit A is binary 1010, so it links
// right and left.
void loadPicture(const std::vector<std::string>& rows, int sourceX, int sourceY) {
    board.tilesWide = static_cast<std::uint8_t>(rows[0].size());
    board.tilesHigh = static_cast<std::uint8_t>(rows.size());
    resetBoard();
    for (int y = 0; y < board.tilesHigh; ++y) {
        for (int x = 0; x < board.tilesWide; ++x) {
            board.tiles[cellIndex(x, y)] =
                static_cast<std::uint8_t>(std::stoi(rows[y].substr(x, 1), nullptr, 16));
        }
    }
    board.sourceX = static_cast<std::uint8_t>(sourceX);
    board.sourceY = static_cast<std::uint8_t>(sourceY);
    // Comes after the loop, which assigns whole cells and would wipe the mark; the OR keeps the
    // links the picture gave this cell.
    board.tiles[cellIndex(sourceX, sourceY)] |= SOURCE_MARK;
}

// The copies are cleared last, so a test that follows sees only those its own actions cause.
void settle() {
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    recordedCopies().clear();
}

void playNewGame(int wide, int high) {
    board.tilesWide = static_cast<std::uint8_t>(wide);
    board.tilesHigh = static_cast<std::uint8_t>(high);
    static GameExtras extras;
    dealPuzzle(drawSeed(), extras);
}

// An off-board source yields a grid with nothing reached.
std::vector<bool> reachableFromSource() {
    std::vector<bool> reached(kGridCells, false);
    if (!onBoard(board.sourceX, board.sourceY)) return reached;
    std::deque<std::pair<int, int>> queue{{board.sourceX, board.sourceY}};
    // Cells are marked when queued, not when taken out, so none enters the queue twice.
    reached[cellIndex(board.sourceX, board.sourceY)] = true;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        for (int d = 0; d < 4; ++d) {
            int nx = x + kStep[d][0], ny = y + kStep[d][1];
            // The bounds test has to come before the neighbour's tile is indexed below.
            if (!(board.tiles[cellIndex(x, y)] & (1 << d)) || !onBoard(nx, ny)) continue;
            // A link joins two cells only if both ends exist: going right from (x, y) needs bit 1
            // here and bit 3 in (x + 1, y).
            if (!(board.tiles[cellIndex(nx, ny)] & (1 << ((d + 2) % 4))) || reached[cellIndex(nx, ny)])
                continue;
            reached[cellIndex(nx, ny)] = true;
            queue.emplace_back(nx, ny);
        }
    }
    return reached;
}

testing::AssertionResult linksFormSpanningTree() {
    const int cells = board.tilesWide * board.tilesHigh;
    int linkEnds = 0;
    // Scans the full stride rather than the board's size, so stray values beyond the edges are
    // caught too.
    for (int x = 0; x < kGridStride; ++x) {
        for (int y = 0; y < kGridStride; ++y) {
            std::uint8_t v = board.tiles[cellIndex(x, y)];
            if (!onBoard(x, y)) {
                if (v != 0)
                    return testing::AssertionFailure() << "value " << int(v) << " outside" << at(x, y);
                continue;
            }
            if ((v & kLinkMask) == 0) return testing::AssertionFailure() << "no link" << at(x, y);
            for (int d = 0; d < 4; ++d) {
                if (!(v & (1 << d))) continue;
                int nx = x + kStep[d][0], ny = y + kStep[d][1];
                if (!onBoard(nx, ny))
                    return testing::AssertionFailure() << "link " << d << " leaves" << at(x, y);
                if (!(board.tiles[cellIndex(nx, ny)] & (1 << ((d + 2) % 4))))
                    return testing::AssertionFailure() << "unmatched link " << d << at(x, y);
            }
            // Every link has been matched by the time the total is used, so each one is counted
            // from both ends: a 3x3 tree gives 16 ends, 8 links for 9 cells.
            linkEnds += std::popcount(static_cast<unsigned>(v & kLinkMask));
        }
    }
    // A connected graph with one edge fewer than cells has no cycle.
    if (linkEnds / 2 != cells - 1)
        return testing::AssertionFailure() << linkEnds / 2 << " links for " << cells << " cells";
    // The link count alone proves no tree: on a 3x3 board a 2x2 ring and a path through the other
    // five cells also have 4 + 4 = 8 links, but the source cannot reach both.
    int reached = 0;
    for (bool r : reachableFromSource()) reached += r;
    if (reached != cells)
        return testing::AssertionFailure() << "source reaches " << reached << " of " << cells;
    return testing::AssertionSuccess();
}

testing::AssertionResult isSettledPlayState(std::uint32_t moves) {
    const int w = board.tilesWide, h = board.tilesHigh;
    if (w < 3 || w > 127 || h < 3 || h > 127) return testing::AssertionFailure() << "size " << w << "x" << h;
    if (board.originX != 0 || board.originY != 0 || board.endX != w || board.endY != h)
        return testing::AssertionFailure() << "bounds do not match the size " << w << "x" << h;
    // The source must have a cell on every side; at width 3 only x = 1 passes.
    if (board.sourceX < 1 || board.sourceX > w - 2 || board.sourceY < 1 || board.sourceY > h - 2)
        return testing::AssertionFailure()
               << "source on or off the border" << at(board.sourceX, board.sourceY);
    if (board.moveCount != moves) return testing::AssertionFailure() << "moveCount " << board.moveCount;

    const std::vector<bool> reached = reachableFromSource();
    int poweredCells = 0;
    for (int x = 0; x < kGridStride; ++x) {
        for (int y = 0; y < kGridStride; ++y) {
            const int i = cellIndex(x, y);
            const std::uint8_t t = board.tiles[i], s = board.scratch[i];
            if (!onBoard(x, y)) {
                if (t != 0 || s != 0) return testing::AssertionFailure() << "outside cell not 0" << at(x, y);
                continue;
            }
            if (t != s)
                return testing::AssertionFailure() << "tiles " << int(t) << " scratch " << int(s) << at(x, y);
            if (board.dirty[i] != 0) return testing::AssertionFailure() << "still dirty" << at(x, y);
            // Limits a tile to bits 0-4, so to values up to 31.
            if (t & 0xE0) return testing::AssertionFailure() << "bits 5-7 set in " << int(t) << at(x, y);
            if ((t & kLinkMask) == 0) return testing::AssertionFailure() << "no link" << at(x, y);
            // Fails both ways: for a reached cell without power and for a powered cell that the
            // walk did not reach.
            if (bool(t & POWERED) != reached[i])
                return testing::AssertionFailure()
                       << (reached[i] ? "unpowered" : "powered") << " cell" << at(x, y);
            poweredCells += reached[i];
        }
    }
    // The flag must be exactly 1 or 0: a 3x3 board needs 1 with 9 cells powered and 0 with 8.
    if (board.solved != (poweredCells == w * h ? 1 : 0))
        return testing::AssertionFailure()
               << "solved " << int(board.solved) << " with " << poweredCells << " of " << w * h << " powered";
    return testing::AssertionSuccess();
}

// No expected column or row is -1, so a cell that was never drawn fails shows().
BoardImage::BoardImage() : cells_(kGridCells, Shown{-1, -1}) {}

void BoardImage::absorbCopies(std::vector<SheetCopy>& copies) {
    for (const SheetCopy& c : copies) {
        // Division turns pixels into cell and sheet positions. A later copy to the same cell
        // replaces the earlier one, and at() throws if the index falls outside the grid.
        cells_.at(cellIndex(c.destX / kTilePx, c.destY / kTilePx)) = {c.sheetX / kTilePx, c.sheetY / kTilePx};
    }
    copies.clear();
}

testing::AssertionResult BoardImage::shows(const std::uint8_t* grid) const {
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            const Shown& c = cells_[cellIndex(x, y)];
            // The source is expected from sheet column 3 and other cells from column 1. The row is
            // the whole grid value, flags included, so a change of power alone also changes the
            // expected picture.
            const int column = isSource(x, y) ? 3 : 1;
            if (c.column != column || c.row != grid[cellIndex(x, y)])
                return testing::AssertionFailure()
                       << "shows column " << c.column << " row " << c.row << at(x, y) << ", expected column "
                       << column << " row " << int(grid[cellIndex(x, y)]);
        }
    }
    return testing::AssertionSuccess();
}
