// The hint's choice, found eight cells at a time: a hint should cost little beside the clicks it makes.
#include "core/hint.h"

#include <bit>
#include <cstring>

#include "core/board.h"
#include "core/history.h"

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

TileTurns turnsAt(const std::uint8_t* solution, int i) { return turnsToward(board.tiles[i], solution[i]); }

bool isWrong(TileTurns t) { return t.rotation != Rotation::None && t.rotation != Rotation::Impossible; }

bool onBoard(int i) { return i / kGridStride < board.endX && i % kGridStride < board.endY; }

static_assert(std::endian::native == std::endian::little, "a word's lowest byte is the first cell");

// Eight bytes of a grid from index i, bytes beyond either end read as 0.
std::uint64_t loadWord(const std::uint8_t* grid, int i) {
    std::uint64_t word = 0;
    if (i >= 0 && i + 8 <= kGridCells) {
        std::memcpy(&word, grid + i, sizeof word);
        return word;
    }
    for (int j = 7; j >= 0; --j) word = (word << 8) | (i + j >= 0 && i + j < kGridCells ? grid[i + j] : 0u);
    return word;
}

// 0x80 in every byte of the word that is not 0.
std::uint64_t nonZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t low7 = kEveryByte * 0x7F;
    return (((word & low7) + low7) | word) & (kEveryByte * 0x80);
}

bool litAt(int x, int y, int d) {
    const std::int8_t nx = neighbourX(static_cast<std::uint8_t>(x), d);
    const std::int8_t ny = neighbourY(static_cast<std::uint8_t>(y), d);
    return insideBoard(nx, ny) && (board.tiles[cellIndex(nx, ny)] & POWERED);
}

bool nearLit(int i) {
    const int x = i / kGridStride, y = i % kGridStride;
    if (board.tiles[i] & POWERED) return true;
    for (int d = 0; d < 4; ++d)
        if (litAt(x, y, d)) return true;
    return false;
}

// Calls test(j) for each cell j from i on whose byte in `candidates` (as nonZeroBytes gives) is set, in
// grid order, and returns the first j it accepts, or -1.
template <typename Test>
int firstAccepted(int i, std::uint64_t candidates, Test test) {
    for (int j = i; candidates != 0; ++j, candidates >>= 8)
        if ((candidates & 0x80) && j < kGridCells && onBoard(j) && test(j)) return j;
    return -1;
}

struct Pick {
    int cell;
    HintReason reason;
};

// One pass finds the first wrong lock and the first wrong unlocked tile by the light. A lock the hint left
// is on a tile with exactly its solution's links, so only cells whose links differ need a closer look.
// Grid neighbours lie one byte (north, south) or one column (west, east) away, so eight cells at a time
// are tested for a lit cell at any of those offsets; the few more this lets through (the last row of a
// column touches the first of the next, a straight a half turn off is right) fail the exact test.
Pick firstWrongLockOrNearLit(const std::uint8_t* solution) {
    const std::uint64_t powered = kEveryByte * POWERED, links = kEveryByte * kLinkMask;
    const bool anyLocks = locks.count != 0;
    int nearLitCell = -1;
    std::uint64_t before = 0, here = loadWord(board.tiles, 0);
    for (int i = 0; i < kGridCells; i += 8) {
        const std::uint64_t after = loadWord(board.tiles, i + 8);
        const std::uint64_t differs = (here ^ loadWord(solution, i)) & links;
        const std::uint64_t locked = anyLocks ? loadWord(locks.cell, i) : 0;
        if (differs && locked) {
            const int j = firstAccepted(i, nonZeroBytes(locked) & nonZeroBytes(differs),
                                        [&](int k) { return isWrong(turnsAt(solution, k)); });
            if (j >= 0) return {j, HintReason::WrongLock};
        }
        if (differs && nearLitCell < 0) {
            const std::uint64_t north = (here << 8) | (before >> 56), south = (here >> 8) | (after << 56);
            const std::uint64_t near = (here | north | south | loadWord(board.tiles, i - kGridStride) |
                                        loadWord(board.tiles, i + kGridStride)) &
                                       powered;
            if (near) {
                nearLitCell =
                    firstAccepted(i, nonZeroBytes(near) & nonZeroBytes(differs) & ~nonZeroBytes(locked),
                                  [&](int k) { return isWrong(turnsAt(solution, k)) && nearLit(k); });
                if (nearLitCell >= 0 && !anyLocks) break;
            }
        }
        before = here;
        here = after;
    }
    return {nearLitCell, HintReason::NearLit};
}

}  // namespace

bool findHint(const std::uint8_t* solution, Hint& hint) {
    if (!solution || board.solved) return false;
    const Pick pick = firstWrongLockOrNearLit(solution);
    int best = pick.cell;
    HintReason reason = best >= 0 ? pick.reason : HintReason::AnyWrong;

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
