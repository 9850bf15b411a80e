// Writing the extension block from the history and reading it back, field by field, little-endian.
#include "save/save_extension.h"
#include "save/little_endian.h"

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
                  static_cast<int>(StepKind::UnlockAll) == 4 && static_cast<int>(StepKind::Hint) == 5,
              "the file stores a step's kind as its value");
constexpr std::uint8_t kLastSavedKind = 5;
// A hint's fourth byte: its clockwise quarter turns. Every other step's is 0.
constexpr std::uint8_t kMostHintTurns = 3;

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

bool isCellStep(StepKind kind) {
    return kind == StepKind::Turn || kind == StepKind::TurnBack || kind == StepKind::Lock ||
           kind == StepKind::Hint;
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
    void tiles(const std::uint8_t* grid, Size size) {
        for (int x = 0; x < size.wide; ++x)
            put(grid + cellIndex(x, 0), static_cast<std::uint32_t>(size.high));
    }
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
    if (p[0] > kLastSavedKind) return false;
    step = {static_cast<StepKind>(p[0]), p[1], p[2], p[3]};
    if (step.kind == StepKind::Hint ? p[3] == 0 || p[3] > kMostHintTurns : p[3] != 0) return false;
    if (isCellStep(step.kind)) return step.x < size.wide && step.y < size.high;
    return step.x == 0 && step.y == 0;
}

// A tile of this puzzle in a cell: the record's tile there turned some quarter turns. The last version wrote
// the start and the base with their power, which the flood works out again, so that bit may stand; no other.
bool turnOfRecordTile(std::uint8_t tile, std::uint8_t recorded) {
    tile = static_cast<std::uint8_t>(tile & ~POWERED);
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

// Both blocks open alike: magic, version, length, the record's CRC and the sections' CRC, the last two
// filled in by finishHead once the sections are written.
void beginHead(Writer& out, const std::uint8_t (&magic)[4]) {
    out.put(magic, sizeof magic);
    out.u16(kVersion);
    out.u32(0);
    out.u32(boardRecordCrc());
    out.u32(0);
}

void finishHead(std::uint8_t* bytes, std::uint32_t length) {
    writeU32(bytes + kLengthAt, length);
    writeU32(bytes + kSectionsCrcAt, crc32(bytes + kExtensionHeadBytes, length - kExtensionHeadBytes));
}

// The head of a block of `size` bytes: the length it gives, when magic, version, length and both CRCs check
// out for `record`.
bool headAccepted(const std::uint8_t* bytes, std::uint64_t size, const std::uint8_t (&magic)[4],
                  std::uint32_t maxBytes, const GameRecord& record, std::uint32_t& length) {
    if (size < kExtensionHeadBytes || std::memcmp(bytes, magic, sizeof magic) != 0) return false;
    if ((bytes[4] | bytes[5] << 8) != kVersion) return false;
    length = readU32(bytes + kLengthAt);
    if (length < kExtensionHeadBytes || length > size || length > maxBytes) return false;
    // Stale blocks end here: behind another record than the one they were written with.
    if (readU32(bytes + 10) != crc32(record.bytes, kGameRecordBytes)) return false;
    return readU32(bytes + kSectionsCrcAt) ==
           crc32(bytes + kExtensionHeadBytes, length - kExtensionHeadBytes);
}

// A block read whole into `into`, as far as its head's length goes; false when the head gives no length
// to read or the file ends first.
bool readBlock(FileHandle file, std::uint8_t* into, std::uint32_t maxBytes, std::uint32_t& length) {
    if (!FilePort::read(file, into, kExtensionHeadBytes)) return false;
    length = readU32(into + kLengthAt);
    if (length < kExtensionHeadBytes || length > maxBytes) return false;
    return FilePort::read(file, into + kExtensionHeadBytes, length - kExtensionHeadBytes);
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < count; ++i) crc = kCrcTable.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {

// The game's extras go in a block of their own behind the extension block: a reader of the extension block
// refuses any section it does not know, and older versions must still take their locks and history.
constexpr std::uint8_t kExtrasMagic[4] = {'T', 'R', 'V', 'G'};
constexpr char kSeedTag[] = "SEED";
constexpr char kSolutionTag[] = "SOLN";
constexpr char kPlayTag[] = "PLAY";
constexpr char kTallyTag[] = "TALY";
constexpr std::uint32_t kSeedBytes = 5;
constexpr std::uint32_t kPlayBytes = 9;
constexpr std::uint8_t kDailyFlag = 0x01;
constexpr std::uint8_t kHelpedFlag = 0x01;
constexpr std::uint8_t kRestartedFlag = 0x02;
constexpr std::uint8_t kCountedFlag = 0x01;
constexpr std::uint8_t kMovedFlag = 0x02;
constexpr std::uint8_t kWonFlag = 0x04;
constexpr std::uint8_t kAbandonedFlag = 0x08;
constexpr std::uint8_t kTallyHelpedFlag = 0x10;
constexpr std::uint8_t kTallyFlags = kCountedFlag | kMovedFlag | kWonFlag | kAbandonedFlag | kTallyHelpedFlag;

std::uint8_t tallyFlags(const GameTally& t) {
    return static_cast<std::uint8_t>((t.counted ? kCountedFlag : 0) | (t.moved ? kMovedFlag : 0) |
                                     (t.won ? kWonFlag : 0) | (t.abandoned ? kAbandonedFlag : 0) |
                                     (t.helped ? kTallyHelpedFlag : 0));
}

std::uint8_t extrasBytes[kMaxExtrasBytes];

// The seed and the solution only when known: a section that is missing says the game has none.
bool writeGameExtras(FileHandle file, const GameExtras& extras) {
    const Size size = {board.tilesWide <= kGridStride ? board.tilesWide : 0,
                       board.tilesHigh <= kGridStride ? board.tilesHigh : 0};
    Writer out{extrasBytes, 0};
    beginHead(out, kExtrasMagic);
    std::uint32_t body = 0;
    if (extras.seedKnown) {
        body = out.beginSection(kSeedTag);
        out.u32(extras.seed);
        out.u8(extras.daily ? kDailyFlag : 0);
        out.endSection(body);
    }
    if (extras.solutionKnown) {
        body = out.beginSection(kSolutionTag);
        out.tiles(extras.solution, size);
        out.endSection(body);
    }
    body = out.beginSection(kPlayTag);
    out.u32(static_cast<std::uint32_t>(extras.playedMs));
    out.u32(static_cast<std::uint32_t>(extras.playedMs >> 32));
    out.u8(static_cast<std::uint8_t>((extras.helped ? kHelpedFlag : 0) |
                                     (extras.restarted ? kRestartedFlag : 0)));
    out.endSection(body);
    body = out.beginSection(kTallyTag);
    out.u8(tallyFlags(extras.tally));
    out.endSection(body);
    finishHead(extrasBytes, out.at);
    return FilePort::write(file, extrasBytes, out.at);
}

// Every saved solution tile must be a turn of the record's tile, or turning towards it would never arrive.
bool solutionAccepted(const std::uint8_t* from, Size size, const GameRecord& record, std::uint8_t* solution) {
    unpackTiles(from, size, solution);
    const std::uint8_t* position = record.bytes + kRecordScratchAt;
    for (int x = 0; x < size.wide; ++x) {
        for (int y = 0; y < size.high; ++y) {
            const int i = cellIndex(x, y);
            if ((solution[i] & ~kLinkMask) != 0 || clockwiseTurns(position[i], solution[i]) < 0) return false;
        }
    }
    return true;
}

}  // namespace

bool writeExtension(FileHandle file) {
    const Size size = {board.tilesWide <= kGridStride ? board.tilesWide : 0,
                       board.tilesHigh <= kGridStride ? board.tilesHigh : 0};
    const GameHistory& game = currentGame();
    // Outside play (tests, tools) the history may not be the board's game; the board then starts afresh.
    const bool own = game.tilesWide == board.tilesWide && game.tilesHigh == board.tilesHigh &&
                     game.sourceX == board.sourceX && game.sourceY == board.sourceY;
    Writer out{blockBytes, 0};
    beginHead(out, kMagic);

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
        out.u8(step.turns);
        ++kept;
        if (i < game.position) ++position;
    }
    writeU32(blockBytes + countsAt, kept);
    writeU32(blockBytes + countsAt + 4, position);
    out.endSection(body);

    finishHead(blockBytes, out.at);
    return FilePort::write(file, blockBytes, out.at) &&
           writeGameExtras(file, own ? game.extras : kUnknownExtras);
}

bool parseExtension(const std::uint8_t* bytes, std::uint64_t size, const GameRecord& record,
                    SavedExtension& out) {
    std::uint32_t length = 0;
    if (!headAccepted(bytes, size, kMagic, kMaxExtensionBytes, record, length)) return false;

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
    std::uint32_t length = 0;
    return readBlock(file, blockBytes, kMaxExtensionBytes, length) &&
           parseExtension(blockBytes, length, record, out);
}

bool parseGameExtras(const std::uint8_t* bytes, std::uint64_t size, const GameRecord& record,
                     GameExtras& out) {
    out = kUnknownExtras;
    std::uint32_t length = 0;
    if (!headAccepted(bytes, size, kExtrasMagic, kMaxExtrasBytes, record, length)) return false;
    const Size cells = {record.bytes[kRecordWideAt], record.bytes[kRecordHighAt]};
    Reader in{bytes, length, kExtensionHeadBytes};
    bool playSeen = false;
    bool tallySeen = false;
    bool accepted = true;
    while (accepted && in.at < length) {
        const std::uint8_t* tag = nullptr;
        const std::uint8_t* body = nullptr;
        std::uint32_t bodyBytes = 0;
        if (!in.take(4, tag) || !in.u32(bodyBytes) || !in.take(bodyBytes, body)) {
            accepted = false;
        } else if (std::memcmp(tag, kSeedTag, 4) == 0) {
            accepted = !out.seedKnown && bodyBytes == kSeedBytes && (body[4] & ~kDailyFlag) == 0;
            out.seed = readU32(body);
            out.seedKnown = true;
            out.daily = accepted && (body[4] & kDailyFlag) != 0;
        } else if (std::memcmp(tag, kSolutionTag, 4) == 0) {
            accepted = !out.solutionKnown && bodyBytes == cells.cells() &&
                       solutionAccepted(body, cells, record, out.solution);
            out.solutionKnown = true;
        } else if (std::memcmp(tag, kPlayTag, 4) == 0) {
            accepted =
                !playSeen && bodyBytes == kPlayBytes && (body[8] & ~(kHelpedFlag | kRestartedFlag)) == 0;
            playSeen = true;
            out.playedMs = readU32(body) | std::uint64_t{readU32(body + 4)} << 32;
            out.helped = (body[8] & kHelpedFlag) != 0;
            out.restarted = (body[8] & kRestartedFlag) != 0;
        } else if (std::memcmp(tag, kTallyTag, 4) == 0) {
            accepted = !tallySeen && bodyBytes == 1 && (body[0] & ~kTallyFlags) == 0;
            tallySeen = true;
            // The board's size is the record's; the tally takes it when the game does.
            const std::uint8_t flags = accepted ? body[0] : 0;
            out.tally.counted = (flags & kCountedFlag) != 0;
            out.tally.moved = (flags & kMovedFlag) != 0;
            out.tally.won = (flags & kWonFlag) != 0;
            out.tally.abandoned = (flags & kAbandonedFlag) != 0;
            out.tally.helped = (flags & kTallyHelpedFlag) != 0;
        }
        // A section of a later version is passed over: what this version knows still loads.
    }
    if (!accepted) out = kUnknownExtras;
    return accepted;
}

bool readSavedGame(FileHandle file, LoadedGame& out) {
    out.historyTaken = false;
    out.saved.game.extras = kUnknownExtras;
    if (!readSettingsHeader(file, out.settings) || !readGameRecord(file, out.record)) return false;
    std::uint32_t length = 0;
    // Whatever the blocks hold, the record alone still loads.
    if (!readBlock(file, blockBytes, kMaxExtensionBytes, length)) return true;
    out.historyTaken = parseExtension(blockBytes, length, out.record, out.saved);
    if (readBlock(file, extrasBytes, kMaxExtrasBytes, length))
        parseGameExtras(extrasBytes, length, out.record, out.saved.game.extras);
    return true;
}
