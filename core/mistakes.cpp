// Mistake marks: a depth-first walk that finds the links on loops (the links that are not bridges), and
// after a turn a few floods from the turned tile's neighbours that stop as soon as what changed is known.
#include "core/mistakes.h"

#include <cassert>
#include <cstring>

MistakeMarks mistakes;

namespace {

constexpr int kNoDirection = 4;
constexpr int kFloods = 4;
constexpr std::uint32_t kClockLimit = 0xF0000000u;

constexpr int opposite(int d) { return (d + 2) & 3; }
constexpr std::uint8_t bit(int d) { return static_cast<std::uint8_t>(1u << d); }

struct Frame {
    std::uint16_t cell;
    std::uint8_t parentDirection;  // the way the walk came in, kNoDirection at the root
    std::uint8_t nextDirection;
};

// Working state, static so that nothing is allocated during play.
struct Work {
    // The links the marks were last computed from; a turn compares the turned tile against it.
    std::uint8_t links[kGridCells];
    bool inSync;

    // The walk: discovery times above `walkBase` mean visited in the current walk.
    std::uint32_t discovered[kGridCells];
    std::uint32_t low[kGridCells];
    std::uint32_t clock;
    Frame stack[kGridCells];
    std::uint16_t order[kGridCells];
    std::uint8_t fresh[kGridCells];

    // The floods after a turn: seen[i] == epoch means flooded, by flood tag[i].
    std::uint32_t seen[kGridCells];
    std::uint8_t tag[kGridCells];
    std::uint32_t epoch;
    std::uint16_t queue[kFloods][kGridCells];
};
Work work;

std::uint8_t linksAt(int i) { return board.tiles[i] & kLinkMask; }

// The board's bounds, copied into a local: every byte written through the grids may alias the Board's own
// fields, which would otherwise be read again after each write.
struct Bounds {
    int x0, y0, x1, y1;

    static Bounds ofBoard() { return {board.originX, board.originY, board.endX, board.endY}; }
    // The grid index of the neighbour in direction d, or -1 off the board.
    int neighbour(int i, int d) const {
        const int x = i / kGridStride + kDirections[d].dx, y = i % kGridStride + kDirections[d].dy;
        return x >= x0 && x < x1 && y >= y0 && y < y1 ? cellIndex(x, y) : -1;
    }
    std::uint8_t offBoardMark(int i, std::uint8_t links) const {
        for (int d = 0; d < 4; ++d)
            if ((links & bit(d)) && neighbour(i, d) < 0) return MARK_OFF_BOARD;
        return 0;
    }
};

void setMark(int i, std::uint8_t value) {
    if (mistakes.cell[i] == value) return;
    mistakes.cell[i] = value;
    board.dirty[i] = 1;
}

void clearAll() {
    for (int x = board.originX; x < board.endX; ++x)
        for (int y = board.originY; y < board.endY; ++y) setMark(cellIndex(x, y), 0);
    std::memset(mistakes.cell, 0, sizeof mistakes.cell);
    work.inSync = false;
}

std::uint32_t startWalks() {
    if (work.clock > kClockLimit) {
        std::memset(work.discovered, 0, sizeof work.discovered);
        work.clock = 0;
    }
    return work.clock;
}

struct GroupFacts {
    bool open;  // some link points at a board tile that does not link back
    bool lit;
    std::uint32_t size;  // cells in work.order
};

// Walks the group of joined tiles around `root` depth first. Each cell starts from `fresh` = its current
// marks without the loop mark, or only its off-board mark when `fromScratch`; the loop mark then goes on
// both ends of every joining link that is not a bridge (a link whose far side leads back above it).
GroupFacts walkGroup(int root, std::uint32_t walkBase, bool fromScratch) {
    const Bounds b = Bounds::ofBoard();
    GroupFacts facts{false, false, 0};
    int depth = 0;
    auto visit = [&](int i, int parentDirection) {
        work.discovered[i] = work.low[i] = ++work.clock;
        work.order[facts.size++] = static_cast<std::uint16_t>(i);
        work.fresh[i] = fromScratch ? b.offBoardMark(i, linksAt(i))
                                    : static_cast<std::uint8_t>(mistakes.cell[i] & ~MARK_LOOP);
        facts.lit = facts.lit || (board.scratch[i] & POWERED);
        work.stack[depth++] = {static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(parentDirection), 0};
    };
    visit(root, kNoDirection);
    while (depth > 0) {
        Frame& top = work.stack[depth - 1];
        const int u = top.cell;
        if (top.nextDirection < 4) {
            const int d = top.nextDirection++;
            if (!(linksAt(u) & bit(d))) continue;
            const int n = b.neighbour(u, d);
            if (n < 0) continue;
            if (!(linksAt(n) & bit(opposite(d)))) {
                facts.open = true;
                continue;
            }
            if (top.parentDirection != kNoDirection && d == opposite(top.parentDirection)) continue;
            if (work.discovered[n] > walkBase) {
                if (work.discovered[n] < work.low[u]) work.low[u] = work.discovered[n];
                continue;
            }
            visit(n, d);
            continue;
        }
        --depth;
        if (depth == 0) break;
        const int p = work.stack[depth - 1].cell;
        if (work.low[u] < work.low[p]) work.low[p] = work.low[u];
        if (work.low[u] <= work.discovered[p]) {
            work.fresh[u] |= MARK_LOOP;
            work.fresh[p] |= MARK_LOOP;
        }
    }
    return facts;
}

void storeWalkedLoops(const GroupFacts& facts) {
    for (std::uint32_t k = 0; k < facts.size; ++k) setMark(work.order[k], work.fresh[work.order[k]]);
}

// The floods after a turn of cell c run in the board without c, one from each neighbour that c joined
// before or joins now. Floods that meet belong to one piece.
struct Floods {
    int c;
    bool started[kFloods];
    bool finished[kFloods];
    bool open[kFloods];
    bool oldIsland[kFloods];
    bool joinedBefore[kFloods];
    bool joinedNow[kFloods];
    std::uint32_t head[kFloods];
    std::uint32_t tail[kFloods];
    int parent[kFloods];

    int root(int f) const {
        while (parent[f] != f) f = parent[f];
        return f;
    }
    void unite(int a, int b) {
        a = root(a);
        b = root(b);
        if (a != b) parent[b] = a;
    }

    void step(int f) {
        const Bounds b = Bounds::ofBoard();
        const int u = work.queue[f][head[f]++];
        const std::uint8_t links = linksAt(u);
        for (int d = 0; d < 4; ++d) {
            if (!(links & bit(d))) continue;
            const int n = b.neighbour(u, d);
            if (n < 0) continue;
            if (!(linksAt(n) & bit(opposite(d)))) {
                open[f] = true;
                continue;
            }
            if (n == c) continue;
            if (work.seen[n] == work.epoch) {
                unite(f, work.tag[n]);
                continue;
            }
            work.seen[n] = work.epoch;
            work.tag[n] = static_cast<std::uint8_t>(f);
            work.queue[f][tail[f]++] = static_cast<std::uint16_t>(n);
        }
        if (head[f] == tail[f]) finished[f] = true;
    }

    // Piece facts gathered over the floods that share the root r.
    bool any(const bool* flag, int r) const {
        for (int f = 0; f < kFloods; ++f)
            if (started[f] && root(f) == r && flag[f]) return true;
        return false;
    }
    int count(const bool* flag, int r) const {
        int n = 0;
        for (int f = 0; f < kFloods; ++f) n += started[f] && root(f) == r && flag[f];
        return n;
    }
    bool pieceFinished(int r) const {
        for (int f = 0; f < kFloods; ++f)
            if (started[f] && root(f) == r && !finished[f]) return false;
        return true;
    }
};

Floods floods;

}  // namespace

void clearMistakes() { clearAll(); }

void markAllMistakes() {
    if (board.solved) {
        clearAll();
        return;
    }
    for (int i = 0; i < kGridCells; ++i)
        if (i / kGridStride >= board.endX || i % kGridStride >= board.endY) mistakes.cell[i] = 0;
    const std::uint32_t walkBase = startWalks();
    for (int x = board.originX; x < board.endX; ++x) {
        for (int y = board.originY; y < board.endY; ++y) {
            const int i = cellIndex(x, y);
            if (work.discovered[i] > walkBase) continue;
            const GroupFacts facts = walkGroup(i, walkBase, true);
            if (!facts.open && !facts.lit)
                for (std::uint32_t k = 0; k < facts.size; ++k) work.fresh[work.order[k]] |= MARK_ISLAND;
            storeWalkedLoops(facts);
        }
    }
    for (int i = 0; i < kGridCells; ++i) work.links[i] = linksAt(i);
    work.inSync = true;
}

void markMistakesAfterTurn(int x, int y) {
    if (board.solved) {
        clearAll();
        return;
    }
    if (!work.inSync) {
        markAllMistakes();
        return;
    }
    const Bounds b = Bounds::ofBoard();
    const int c = cellIndex(x, y);
    const std::uint8_t oldLinks = work.links[c], newLinks = linksAt(c);
    if (oldLinks == newLinks) return;
    work.links[c] = newLinks;

    if (++work.epoch == 0) {
        std::memset(work.seen, 0, sizeof work.seen);
        work.epoch = 1;
    }
    work.seen[c] = work.epoch;
    Floods& fl = floods;
    fl.c = c;
    bool cOpen = false;
    for (int d = 0; d < kFloods; ++d) {
        fl.started[d] = fl.finished[d] = fl.open[d] = false;
        fl.parent[d] = d;
        const int n = b.neighbour(c, d);
        const bool back = n >= 0 && (linksAt(n) & bit(opposite(d)));
        if ((newLinks & bit(d)) && n >= 0 && !back) cOpen = true;
        fl.joinedBefore[d] = back && (oldLinks & bit(d));
        fl.joinedNow[d] = back && (newLinks & bit(d));
        if (!fl.joinedBefore[d] && !fl.joinedNow[d]) continue;
        fl.started[d] = true;
        fl.oldIsland[d] = (mistakes.cell[n] & MARK_ISLAND) != 0;
        work.seen[n] = work.epoch;
        work.tag[n] = static_cast<std::uint8_t>(d);
        work.queue[d][0] = static_cast<std::uint16_t>(n);
        fl.head[d] = 0;
        fl.tail[d] = 1;
    }
    const bool cLit = (board.scratch[c] & POWERED) != 0;

    // Flood in small rounds until three things are known: which of the started neighbours share a piece
    // (at most one piece may stay unfinished), whether the turned tile's group is closed, and every cell of
    // a piece that was a closed island before, whose marks must go. The big lit piece is usually the one
    // left unfinished.
    constexpr int kRound = 8;
    for (;;) {
        bool joinedOpen = false;
        for (int r = 0; r < kFloods; ++r)
            if (fl.started[r] && fl.root(r) == r && fl.count(fl.joinedNow, r) > 0)
                joinedOpen = joinedOpen || fl.any(fl.open, r);
        int unfinished = 0;
        bool needMore = false;
        for (int r = 0; r < kFloods; ++r) {
            if (!fl.started[r] || fl.root(r) != r || fl.pieceFinished(r)) continue;
            ++unfinished;
            if (fl.any(fl.oldIsland, r)) needMore = true;
            if (fl.count(fl.joinedNow, r) > 0 && !cOpen && !cLit && !joinedOpen) needMore = true;
        }
        if (!needMore && unfinished <= 1) break;
        for (int f = 0; f < kFloods; ++f)
            for (int k = 0; k < kRound && fl.started[f] && !fl.finished[f]; ++k) fl.step(f);
    }

    bool joinedOpen = false;
    for (int r = 0; r < kFloods; ++r)
        if (fl.started[r] && fl.root(r) == r && fl.count(fl.joinedNow, r) > 0)
            joinedOpen = joinedOpen || fl.any(fl.open, r);
    const bool islandNow = !cOpen && !cLit && !joinedOpen;
    setMark(c, static_cast<std::uint8_t>(b.offBoardMark(c, newLinks) | (islandNow ? MARK_ISLAND : 0)));

    bool walkTurnedGroup = false;
    for (int r = 0; r < kFloods; ++r) {
        if (!fl.started[r] || fl.root(r) != r) continue;
        const bool joined = fl.count(fl.joinedNow, r) > 0;
        const bool island = joined && islandNow;
        if (island != fl.any(fl.oldIsland, r)) {
            assert(fl.pieceFinished(r) && "a piece whose island mark changes is flooded whole");
            for (int f = 0; f < kFloods; ++f) {
                if (!fl.started[f] || fl.root(f) != r) continue;
                for (std::uint32_t k = 0; k < fl.tail[f]; ++k) {
                    const int i = work.queue[f][k];
                    setMark(i, static_cast<std::uint8_t>(island ? mistakes.cell[i] | MARK_ISLAND
                                                                : mistakes.cell[i] & ~MARK_ISLAND));
                }
            }
        }
        // Only a piece that the turned tile joins twice, before or now, can have a loop closed or opened.
        if (fl.count(fl.joinedBefore, r) < 2 && fl.count(fl.joinedNow, r) < 2) continue;
        if (joined) {
            walkTurnedGroup = true;
        } else {
            for (int f = 0; f < kFloods; ++f) {
                if (fl.started[f] && fl.root(f) == r) {
                    storeWalkedLoops(walkGroup(work.queue[f][0], startWalks(), false));
                    break;
                }
            }
        }
    }
    if (walkTurnedGroup) storeWalkedLoops(walkGroup(c, startWalks(), false));
}
