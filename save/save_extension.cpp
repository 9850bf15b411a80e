// Writing the extension block from the history and reading it back, field by field, little-endian.
#include "save/save_extension.h"

#include <cstring>

namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'R', 'V', 'B'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kLengthAt = 6;
constexpr std::uint32_t kSectionsCrcAt = 14;
constexpr char kLockTag[] = "LOCK";
constexpr char kStartTag[] = "STRT";
constexpr char kHistoryTag[] = "HIST";
// The history section's fields before its grids: base moves, kept steps, position.
constexpr std::uint32_t kHistoryFieldBytes = 12;
constexpr std::uint32_t kStepBytes = 4;

// The codes a step's kind has in the file. Steps that lead to the other game are never saved.
static_assert(static_cast<int>(StepKind::Turn) == 0 && static_cast<int>(StepKind::TurnBack) == 1 &&
                  static_cast<int>(StepKind::Restart) == 2 && static_cast<int>(StepKind::Lock) == 3 &&
                  static_cast<int>(StepKind::UnlockAll) == 4,
              "the file stores a step's kind as its value");
constexpr std::uint8_t kLastSavedKind = 4;

// A plain array: the CRC runs over the whole record at every save and load, and std::array indexing is a
// call of its own in debug and fuzzing builds.
struct CrcTable {
    std::uint32_t entry[256];
};
constexpr CrcTable makeCrcTable() {
    CrcTable table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[i] = c;
    }
    return table;
}
constexpr CrcTable kCrcTable = makeCrcTable();

// The block on its way to or from the file: written whole in one call, read whole before it is parsed.
std::uint8_t blockBytes[kMaxExtensionBytes];
// The saved history's position, replayed to compare it with the record.
std::uint8_t replayedTiles[kGridCells];
std::uint8_t replayedLocks[kGridCells];

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void writeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool isCellStep(StepKind kind) {
    return kind == StepKind::Turn || kind == StepKind::TurnBack || kind == StepKind::Lock;
}

// The board's size as the block lays out its cells.
struct Size {
    int wide;
    int high;
    std::uint32_t cells() const { return static_cast<std::uint32_t>(wide * high); }
    std::uint32_t lockBytes() const { return (cells() + 7) / 8; }
};

struct Writer {
    std::uint8_t* bytes;
    std::uint32_t at;

    void put(const void* from, std::uint32_t count) {
        std::memcpy(bytes + at, from, count);
        at += count;
    }
    void u8(std::uint8_t v) { bytes[at++] = v; }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        writeU32(bytes + at, v);
        at += 4;
    }
    // The tag and a length to be filled in by endSection; gives where the body starts.
    std::uint32_t beginSection(const char* tag) {
        put(tag, 4);
        u32(0);
        return at;
    }
    void endSection(std::uint32_t body) { writeU32(bytes + body - 4, at - body); }
    // The links alone: the power a position had is the flood's to work out again.
    void links(const std::uint8_t* grid, Size size) {
        for (int x = 0; x < size.wide; ++x)
            for (int y = 0; y < size.high; ++y) u8(grid[cellIndex(x, y)] & kLinkMask);
    }
    void lockBits(const std::uint8_t* grid, Size size) {
        std::memset(bytes + at, 0, size.lockBytes());
        std::uint32_t bit = 0;
        for (int x = 0; x < size.wide; ++x) {
            for (int y = 0; y < size.high; ++y, ++bit) {
                if (grid[cellIndex(x, y)]) bytes[at + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
            }
        }
        at += size.lockBytes();
    }
};

// Every read is checked against the end, in 64 bits.
struct Reader {
    const std::uint8_t* bytes;
    std::uint64_t size;
    std::uint64_t at;

    bool take(std::uint64_t count, const std::uint8_t*& from) {
        if (size - at < count) return false;
        from = bytes + at;
        at += count;
        return true;
    }
    bool u32(std::uint32_t& v) {
        const std::uint8_t* p = nullptr;
        if (!take(4, p)) return false;
        v = readU32(p);
        return true;
    }
    // A section's tag and body length; the body itself is left to read.
    bool section(const char* tag, std::uint32_t& length) {
        const std::uint8_t* p = nullptr;
        return take(4, p) && std::memcmp(p, tag, 4) == 0 && u32(length) && size - at >= length;
    }
};

void unpackTiles(const std::uint8_t* from, Size size, std::uint8_t* grid) {
    std::memset(grid, 0, kGridCells);
    for (int x = 0; x < size.wide; ++x)
        std::memcpy(grid + cellIndex(x, 0), from + x * size.high, static_cast<std::size_t>(size.high));
}

// False when a bit past the board's last cell is set: only this version's own writes are taken.
bool unpackLocks(const std::uint8_t* from, Size size, std::uint8_t* grid) {
    std::memset(grid, 0, kGridCells);
    std::uint32_t bit = 0;
    for (int x = 0; x < size.wide; ++x) {
        for (int y = 0; y < size.high; ++y, ++bit) grid[cellIndex(x, y)] = (from[bit / 8] >> (bit % 8)) & 1;
    }
    for (; bit < size.lockBytes() * 8; ++bit) {
        if ((from[bit / 8] >> (bit % 8)) & 1) return false;
    }
    return true;
}

bool stepAccepted(const std::uint8_t* p, Size size, Step& step) {
    if (p[0] > kLastSavedKind || p[3] != 0) return false;
    step = {static_cast<StepKind>(p[0]), p[1], p[2], 0};
    if (isCellStep(step.kind)) return step.x < size.wide && step.y < size.high;
    return step.x == 0 && step.y == 0;
}

// A tile of this puzzle in a cell: the record's tile there turned some quarter turns, links only.
bool turnOfRecordTile(std::uint8_t tile, std::uint8_t recorded) {
    std::uint8_t links = recorded & kLinkMask;
    for (int turns = 0; turns < 4; ++turns, links = rotateLinks(links)) {
        if (tile == links) return true;
    }
    return false;
}

// The start and the base are this puzzle, the record's, and their counters lie where play could have left
// them: moves grow only by turns, and a Restart goes back to the start's, so no count of the game is below
// the start's, and the base's lies past the record's by at most the turns kept after it. (A base lies further
// ahead only after more than twice the ring's turns in a row before a kept Restart; such a block loads as its
// record alone.)
bool startAndBaseFitRecord(const GameHistory& game, const GameRecord& record, Size size) {
    const std::uint8_t* position = record.bytes + kRecordScratchAt;
    for (int x = 0; x < size.wide; ++x) {
        for (int y = 0; y < size.high; ++y) {
            const int i = cellIndex(x, y);
            if (!turnOfRecordTile(game.startTiles[i], position[i]) ||
                !turnOfRecordTile(game.baseTiles[i], position[i]))
                return false;
        }
    }
    std::uint64_t turns = 0;
    for (std::uint32_t i = 0; i < game.kept; ++i) {
        const StepKind kind = game.steps[i].kind;
        turns += kind == StepKind::Turn || kind == StepKind::TurnBack;
    }
    const std::uint32_t moves = readU32(record.bytes + kRecordMovesAt);
    return game.startMoves <= moves && game.baseMoves <= moves + turns;
}

// The history's position must be the record's board: the same links, moves and locks.
bool replayGivesRecord(const SavedExtension& saved, const GameRecord& record, Size size) {
    std::uint32_t moves = 0;
    replayPosition(saved.game, replayedTiles, replayedLocks, moves);
    if (moves != readU32(record.bytes + kRecordMovesAt)) return false;
    // The record's scratch grid is what a load commits to the board's cells.
    const std::uint8_t* position = record.bytes + kRecordScratchAt;
    for (int x = 0; x < size.wide; ++x) {
        for (int y = 0; y < size.high; ++y) {
            const int i = cellIndex(x, y);
            if (((replayedTiles[i] ^ position[i]) & kLinkMask) != 0) return false;
            if (replayedLocks[i] != saved.locks.cell[i]) return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < count; ++i) crc = kCrcTable.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool writeExtension(FileHandle file) {
    const Size size = {board.tilesWide <= kGridStride ? board.tilesWide : 0,
                       board.tilesHigh <= kGridStride ? board.tilesHigh : 0};
    const GameHistory& game = currentGame();
    // Outside play (tests, tools) the history may not be the board's game; the board then starts afresh.
    const bool own = game.tilesWide == board.tilesWide && game.tilesHigh == board.tilesHigh &&
                     game.sourceX == board.sourceX && game.sourceY == board.sourceY;
    Writer out{blockBytes, 0};
    out.put(kMagic, sizeof kMagic);
    out.u16(kVersion);
    out.u32(0);
    out.u32(boardRecordCrc());
    out.u32(0);

    std::uint32_t body = out.beginSection(kLockTag);
    out.lockBits(locks.cell, size);
    out.endSection(body);

    body = out.beginSection(kStartTag);
    out.u32(own ? game.startMoves : board.moveCount);
    out.links(own ? game.startTiles : board.scratch, size);
    out.endSection(body);

    body = out.beginSection(kHistoryTag);
    out.u32(own ? game.baseMoves : board.moveCount);
    const std::uint32_t countsAt = out.at;
    out.u32(0);
    out.u32(0);
    out.links(own ? game.baseTiles : board.scratch, size);
    out.lockBits(own ? game.baseLocks : locks.cell, size);
    std::uint32_t kept = 0;
    std::uint32_t position = 0;
    for (std::uint32_t i = 0; own && i < game.kept; ++i) {
        const Step& step = keptStep(game, i);
        // The other game is not saved, so neither is the way to it; those steps change nothing here.
        if (step.kind == StepKind::TookOver || step.kind == StepKind::GaveWay) continue;
        out.u8(static_cast<std::uint8_t>(step.kind));
        out.u8(step.x);
        out.u8(step.y);
        out.u8(0);
        ++kept;
        if (i < game.position) ++position;
    }
    writeU32(blockBytes + countsAt, kept);
    writeU32(blockBytes + countsAt + 4, position);
    out.endSection(body);

    writeU32(blockBytes + kLengthAt, out.at);
    writeU32(blockBytes + kSectionsCrcAt,
             crc32(blockBytes + kExtensionHeadBytes, out.at - kExtensionHeadBytes));
    return FilePort::write(file, blockBytes, out.at);
}

bool parseExtension(const std::uint8_t* bytes, std::uint64_t size, const GameRecord& record,
                    SavedExtension& out) {
    if (size < kExtensionHeadBytes || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
    if ((bytes[4] | bytes[5] << 8) != kVersion) return false;
    const std::uint32_t length = readU32(bytes + kLengthAt);
    if (length < kExtensionHeadBytes || length > size || length > kMaxExtensionBytes) return false;
    // Stale blocks end here: behind another record than the one they were written with.
    if (readU32(bytes + 10) != crc32(record.bytes, kGameRecordBytes)) return false;
    if (readU32(bytes + kSectionsCrcAt) != crc32(bytes + kExtensionHeadBytes, length - kExtensionHeadBytes))
        return false;

    const std::uint8_t* r = record.bytes;
    const Size cells = {r[kRecordWideAt], r[kRecordHighAt]};
    Reader in{bytes, length, kExtensionHeadBytes};
    const std::uint8_t* body = nullptr;
    std::uint32_t sectionBytes = 0;

    if (!in.section(kLockTag, sectionBytes) || sectionBytes != cells.lockBytes() ||
        !in.take(sectionBytes, body))
        return false;
    if (!unpackLocks(body, cells, out.locks.cell)) return false;
    out.locks.count = 0;
    for (std::uint8_t locked : out.locks.cell) out.locks.count += locked;

    GameHistory& game = out.game;
    game.tilesWide = r[kRecordWideAt];
    game.tilesHigh = r[kRecordHighAt];
    game.sourceX = r[kRecordSourceXAt];
    game.sourceY = r[kRecordSourceYAt];
    if (!in.section(kStartTag, sectionBytes) || sectionBytes != 4 + cells.cells() ||
        !in.take(sectionBytes, body))
        return false;
    game.startMoves = readU32(body);
    unpackTiles(body + 4, cells, game.startTiles);

    if (!in.section(kHistoryTag, sectionBytes) || sectionBytes < kHistoryFieldBytes ||
        !in.take(sectionBytes, body))
        return false;
    game.baseMoves = readU32(body);
    const std::uint32_t kept = readU32(body + 4);
    const std::uint32_t position = readU32(body + 8);
    if (kept > kHistorySteps || position > kept) return false;
    const std::uint64_t grids = std::uint64_t{cells.cells()} + cells.lockBytes();
    if (sectionBytes != kHistoryFieldBytes + grids + std::uint64_t{kStepBytes} * kept) return false;
    unpackTiles(body + kHistoryFieldBytes, cells, game.baseTiles);
    if (!unpackLocks(body + kHistoryFieldBytes + cells.cells(), cells, game.baseLocks)) return false;
    const std::uint8_t* steps = body + kHistoryFieldBytes + grids;
    for (std::uint32_t i = 0; i < kept; ++i) {
        if (!stepAccepted(steps + std::uint64_t{kStepBytes} * i, cells, game.steps[i])) return false;
    }
    game.oldest = 0;
    game.kept = kept;
    game.position = position;
    // Nothing unread inside the block: its length and its sections agree.
    return in.at == length && startAndBaseFitRecord(game, record, cells) &&
           replayGivesRecord(out, record, cells);
}

bool readExtension(FileHandle file, const GameRecord& record, SavedExtension& out) {
    if (!FilePort::read(file, blockBytes, kExtensionHeadBytes)) return false;
    const std::uint32_t length = readU32(blockBytes + kLengthAt);
    if (length < kExtensionHeadBytes || length > kMaxExtensionBytes) return false;
    if (!FilePort::read(file, blockBytes + kExtensionHeadBytes, length - kExtensionHeadBytes)) return false;
    return parseExtension(blockBytes, length, record, out);
}
