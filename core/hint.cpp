// The hint's choice: the locks and the lit cells are sparse or clustered, so both are found a word at a time.
#include "core/hint.h"

#include <cstring>

#include "core/board.h"
#include "core/history.h"

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

TileTurns turnsAt(const std::uint8_t* solution, int i) { return fewestTurns(board.tiles[i], solution[i]); }

bool isWrong(TileTurns t) { return t.rotation != Rotation::None && t.rotation != Rotation::Impossible; }

// Calls visit(i) for each grid index whose byte has a bit of `mask` set, in grid order; stops when visit
// returns true. Cells outside the board are visited too: their bytes are 0 after a new game, and the
// callers test the board bounds themselves.
template <typename Visit>
void forEachByteWith(const std::uint8_t* grid, std::uint8_t mask, Visit visit) {
    const std::uint64_t wordMask = kEveryByte * mask;
    int i = 0;
    for (; i + 8 <= kGridCells; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, grid + i, sizeof word);
        if (!(word & wordMask)) continue;
        for (int j = i; j < i + 8; ++j)
            if ((grid[j] & mask) && visit(j)) return;
    }
    for (; i < kGridCells; ++i)
        if ((grid[i] & mask) && visit(i)) return;
}

bool onBoard(int i) { return i / kGridStride < board.endX && i % kGridStride < board.endY; }

}  // namespace

bool findHint(const std::uint8_t* solution, Hint& hint) {
    if (!solution || board.solved) return false;
    int best = -1;
    HintReason reason = HintReason::AnyWrong;

    if (locks.count != 0) {
        forEachByteWith(locks.cell, 0xFF, [&](int i) {
            if (!onBoard(i) || !isWrong(turnsAt(solution, i))) return false;
            best = i;
            reason = HintReason::WrongLock;
            return true;
        });
    }

    // Each lit cell offers itself and its four neighbours; the smallest index among the wrong ones is the
    // first in grid order.
    if (best < 0) {
        forEachByteWith(board.tiles, POWERED, [&](int i) {
            if (!onBoard(i)) return false;
            const std::uint8_t x = static_cast<std::uint8_t>(i / kGridStride);
            const std::uint8_t y = static_cast<std::uint8_t>(i % kGridStride);
            for (int d = -1; d < 4; ++d) {
                int n = i;
                if (d >= 0) {
                    const std::int8_t nx = neighbourX(x, d), ny = neighbourY(y, d);
                    if (!insideBoard(nx, ny)) continue;
                    n = cellIndex(nx, ny);
                }
                if ((best < 0 || n < best) && !locks.cell[n] && isWrong(turnsAt(solution, n))) best = n;
            }
            // A later lit cell can still offer its western neighbour, which lies 127 cells back.
            return best >= 0 && best < i - kGridStride;
        });
        if (best >= 0) reason = HintReason::NearLit;
    }

    if (best < 0) {
        for (int x = board.originX; x < board.endX && best < 0; ++x) {
            for (int y = board.originY; y < board.endY; ++y) {
                const int i = cellIndex(x, y);
                if (!locks.cell[i] && isWrong(turnsAt(solution, i))) {
                    best = i;
                    break;
                }
            }
        }
    }

    if (best < 0) return false;
    hint = {static_cast<std::uint8_t>(best / kGridStride), static_cast<std::uint8_t>(best % kGridStride),
            turnsAt(solution, best), reason};
    return true;
}
