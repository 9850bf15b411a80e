// The save file's bytes, what a read accepts, and that no failed write ever costs the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "save/save_file.h"
#include "tests/support/distinct_board.h"
#include "tests/support/memory_files.h"
#include "tests/support/save_bytes.h"

namespace {

using memfs::Bytes;

// Each field differs from the default header's values (sound on, 20 x 10, tile size 0, scaling
// on), so a write that kept an old header field would show in the comparisons below.
constexpr Settings kSample = {false, 33, 17, 48, false};

// A field left out here would go unchecked in the round trip test, which compares the settings it
// read with kSample through this operator.
bool operator==(const Settings& a, const Settings& b) {
    return a.soundOn == b.soundOn && a.tilesWide == b.tilesWide && a.tilesHigh == b.tilesHigh &&
           a.preferredTilePx == b.preferredTilePx && a.integerScaling == b.integerScaling;
}

// Writes the header under the replacement's name and takes the bytes from there, so a save file
// already in place stays as it is. The replacement is erased again because TearDown fails on one
// left behind.
Bytes headerOf(const Settings& settings) {
    FileHandle f = FilePort::createForWriting(SaveFileName::Replacement);
    EXPECT_TRUE(writeSettingsHeader(f, settings));
    FilePort::close(f);
    Bytes bytes = memfs::fileSystem().files[SaveFileName::Replacement];
    memfs::fileSystem().files.erase(SaveFileName::Replacement);
    return bytes;
}

// The length the extension block behind a saved game's record gives itself.
// What a save writes behind the record: the extension block and the extras block behind it.
std::size_t blockLengthOf(const Bytes& file) {
    // The extras block starts where the extension block ends, so its length can only be looked up
    // once the first is known. A first length of 0 means there is no block, and the sum is 0 too.
    const std::size_t block = save_bytes::blockLength(file, kSavedGameBytes);
    return block == 0 ? 0 : block + save_bytes::blockLength(file, kSavedGameBytes + block);
}

// Saves the current board into an empty place: the old save file is erased first, so nothing in
// the result can come from it. Callers fill the board beforehand.
Bytes savedGameOf(const Settings& settings) {
    memfs::fileSystem().files.erase(SaveFileName::Save);
    EXPECT_TRUE(replaceSaveFile(settings, true));
    return memfs::saveFile();
}

// Runs each test on a fresh in-memory file system and checks afterwards that it left no open
// handle and no replacement file. The global board is not reset here, so a test that saves a game
// fills it first.
class SaveFileTest : public testing::Test {
  protected:
    void SetUp() override { memfs::reset(); }
    void TearDown() override {
        EXPECT_EQ(memfs::openHandles(), 0) << "every file is closed again";
        EXPECT_FALSE(memfs::exists(SaveFileName::Replacement)) << "no replacement is left behind";
    }

    // Reads the save file's header as the game does at start-up.
    bool readBack(Settings& settings) {
        FileHandle f = FilePort::openForReading(SaveFileName::Save);
        // The handle is tested before the read, so a file that cannot be opened counts as a failed
        // read, and only an opened file is closed.
        bool ok = f != kNoFile && readSettingsHeader(f, settings);
        if (f != kNoFile) FilePort::close(f);
        return ok;
    }
};

TEST_F(SaveFileTest, HeaderHasItsFixedBytes) {
    // In order: four magic bytes, the version as two bytes with the low one first, the grid size
    // 127 twice, sound, width 20, height 10, the tile size in four bytes, and integer scaling.
    EXPECT_EQ(headerOf(kDefaultSettings), (Bytes{0x54, 0x52, 0x56, 0x58, 0x01, 0x00, 0x7F, 0x7F, 0x01, 0x14,
                                                 0x0A, 0x00, 0x00, 0x00, 0x00, 0x01}));
    // A negative tile size is written as it stands, in two's complement with the low byte first:
    // -2 becomes FE FF FF FF. The range is applied on reading, not on writing.
    Bytes h = headerOf({false, 127, 3, -2, false});
    EXPECT_EQ(Bytes(h.begin() + 8, h.end()), (Bytes{0x00, 0x7F, 0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}));
}

// One change to a good header: `bytes` overwrite the file from `offset` on, and an empty list
// leaves it as written.
struct HeaderCase {
    const char* name;
    int offset;
    std::vector<std::uint8_t> bytes;
    bool accepted;
    std::int32_t tilePx;  // as read, when accepted
};

TEST_F(SaveFileTest, HeaderReadAcceptsExactlyTheStatedRanges) {
    // A bad magic, version, grid byte or board size refuses the whole header, while a tile size
    // outside 32 to 4096 is only read as 0. So 4097, stored as 01 10 00 00, is accepted and gives
    // 0. Version 257 has the low byte 1 and is refused only if both version bytes are compared.
    const HeaderCase cases[] = {
        {"as written", 8, {}, true, 48},
        {"width 2", 9, {2}, false, 0},
        {"width 3", 9, {3}, true, 48},
        {"width 127", 9, {127}, true, 48},
        {"width 128", 9, {128}, false, 0},
        {"width 255", 9, {255}, false, 0},
        {"height 2", 10, {2}, false, 0},
        {"height 128", 10, {128}, false, 0},
        {"tile size 31", 11, {31, 0, 0, 0}, true, 0},
        {"tile size 32", 11, {32, 0, 0, 0}, true, 32},
        {"tile size 4096", 11, {0x00, 0x10, 0, 0}, true, 4096},
        {"tile size 4097", 11, {0x01, 0x10, 0, 0}, true, 0},
        {"tile size -1", 11, {0xFF, 0xFF, 0xFF, 0xFF}, true, 0},
        {"tile size 0", 11, {0, 0, 0, 0}, true, 0},
        {"version 2", 4, {2, 0}, false, 0},
        {"version 257", 4, {1, 1}, false, 0},
        {"first grid byte 126", 6, {126}, false, 0},
        {"second grid byte 126", 7, {126}, false, 0},
        {"magic", 0, {'T', 'R', 'V', 'x'}, false, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = headerOf(kSample);
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + c.offset);
        memfs::putSaveFile(file);
        Settings read{};
        ASSERT_EQ(readBack(read), c.accepted);
        // After a refusal the contents of `read` are not looked at; only the result counts.
        if (!c.accepted) continue;
        EXPECT_EQ(read.tilesWide, file[9]);
        EXPECT_EQ(read.tilesHigh, file[10]);
        EXPECT_EQ(read.preferredTilePx, c.tilePx);
    }
}

TEST_F(SaveFileTest, AnyNonzeroOptionByteIsOnAndAShortHeaderIsRejected) {
    Bytes file = headerOf(kSample);
    // 0x80 has its lowest bit clear and 7 has several bits set, so neither a test of bit 0 nor a
    // comparison with 1 would read both as on.
    file[8] = 0x80;
    file[15] = 7;
    memfs::putSaveFile(file);
    Settings read{};
    ASSERT_TRUE(readBack(read));
    EXPECT_TRUE(read.soundOn);
    EXPECT_TRUE(read.integerScaling);

    // Leaves 15 of the header's 16 bytes, with only the last option missing.
    file.pop_back();
    memfs::putSaveFile(file);
    EXPECT_FALSE(readBack(read));
}

TEST_F(SaveFileTest, SavedGameRoundTripsByteForByte) {
    fillDistinctBoard(9, 5);
    Bytes saved = savedGameOf(kSample);
    ASSERT_GT(saved.size(), kSavedGameBytes) << "the extension block follows the record";
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 16), headerOf(kSample));
    // The record starts behind the 16 header bytes: the move count 0x01020304 with its low byte
    // first, the board's width and height, then the source's column and row.
    EXPECT_EQ(Bytes(saved.begin() + 16, saved.begin() + 24), (Bytes{0x04, 0x03, 0x02, 0x01, 9, 5, 4, 2}));
    // Cell (x, y) of each grid at x * 127 + y of its block; the stack as (x, y) pairs.
    EXPECT_EQ(saved[24 + cellIndex(8, 4)], board.tiles[cellIndex(8, 4)]);
    // The tile grid starts at 24 and takes 127 * 127 = 16,129 bytes, so the scratch grid starts at
    // 16,153 and the stack at 32,282. A stack entry is two bytes, hence 2 * 300 + 1 for the row of
    // entry 300.
    EXPECT_EQ(saved[16153 + cellIndex(100, 100)], board.scratch[cellIndex(100, 100)]);
    EXPECT_EQ(saved[32282 + 2 * 300 + 1], board.cellStack[300].y);

    const Board before = board;
    // The board is wiped and marked solved, so that the values checked below can only come from
    // the record and applying it has a solved mark to clear.
    board = Board{};
    board.solved = 1;
    FileHandle f = FilePort::openForReading(SaveFileName::Save);
    Settings settings{};
    static GameRecord record;
    ASSERT_TRUE(readSettingsHeader(f, settings) && readGameRecord(f, record));
    FilePort::close(f);
    EXPECT_TRUE(settings == kSample);
    applyGameRecord(record);
    EXPECT_EQ(board.moveCount, before.moveCount);
    EXPECT_EQ(board.endX, 9);
    EXPECT_EQ(board.endY, 5);
    EXPECT_EQ(board.solved, 0);
    EXPECT_EQ(std::memcmp(board.tiles, before.tiles, sizeof board.tiles), 0);
    EXPECT_EQ(std::memcmp(board.cellStack, before.cellStack, sizeof board.cellStack), 0);
    // The last cell of the full grid, far outside the 9 x 5 board, is marked dirty too.
    EXPECT_EQ(board.dirty[cellIndex(126, 126)], 1);
    // Saving the restored board must give the same file again, which also covers what is not
    // compared above, such as the scratch grid and the blocks behind the record.
    EXPECT_EQ(savedGameOf(kSample), saved);
}

struct RecordCase {
    const char* name;
    int offset;  // inside the file
    std::uint8_t value;
    bool accepted;
};

TEST_F(SaveFileTest, GameRecordNeedsItsSizeAndASourceInsideTheBoard) {
    fillDistinctBoard(9, 5);
    const Bytes saved = savedGameOf(kSample);
    // Offsets 20 to 23 are the record's width, height, source column and source row. The source
    // counts from 0, so on the 9 x 5 board column 8 and row 4 are the last accepted.
    const RecordCase cases[] = {
        {"width 2", 20, 2, false},           {"width 3", 20, 3, true},
        {"width 128", 20, 128, false},       {"height 2", 21, 2, false},
        {"height 127", 21, 127, true},       {"source column = width", 22, 9, false},
        {"source column last", 22, 8, true}, {"source row = height", 23, 5, false},
        {"source row last", 23, 4, true},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = saved;
        file[static_cast<std::size_t>(c.offset)] = c.value;
        // Width 3 with the source in column 4 would fail for the source; keep that case about the width.
        if (c.offset == 20 && c.accepted) file[22] = 0;
        memfs::putSaveFile(file);
        FileHandle f = FilePort::openForReading(SaveFileName::Save);
        Settings settings{};
        static GameRecord record;
        // The header still says 33 x 17 while the record says 9 x 5, so the record is judged by
        // its own size and not by the header's.
        EXPECT_EQ(readSettingsHeader(f, settings) && readGameRecord(f, record), c.accepted);
        FilePort::close(f);
    }
    // One byte short of a whole record: the header in front still reads, and the record is
    // refused.
    Bytes shortFile(saved.begin(), saved.begin() + kSavedGameBytes - 1);
    memfs::putSaveFile(shortFile);
    FileHandle f = FilePort::openForReading(SaveFileName::Save);
    Settings settings{};
    static GameRecord record;
    EXPECT_TRUE(readSettingsHeader(f, settings));
    EXPECT_FALSE(readGameRecord(f, record));
    FilePort::close(f);
}

TEST_F(SaveFileTest, SettingsWriteCreatesTheFileAndKeepsEverythingBehindTheHeader) {
    // With no save file yet, a settings write makes one that holds the header alone.
    ASSERT_TRUE(replaceSaveFile(kDefaultSettings, false));
    EXPECT_EQ(memfs::saveFile(), headerOf(kDefaultSettings));

    fillDistinctBoard(9, 5);
    Bytes file = savedGameOf(kDefaultSettings);
    const Bytes tail = {1, 2, 3, 4, 5};
    file.insert(file.end(), tail.begin(), tail.end());
    memfs::putSaveFile(file);

    ASSERT_TRUE(replaceSaveFile(kSample, false));
    Bytes after = memfs::saveFile();
    ASSERT_EQ(after.size(), file.size());
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 16), headerOf(kSample));
    // The record, its blocks and the unknown tail are all carried over unchanged by a settings
    // write.
    EXPECT_TRUE(std::equal(after.begin() + 16, after.end(), file.begin() + 16));

    // A save rewrites header, record and block; what lay behind the old game goes with it.
    board.moveCount = 77;
    ASSERT_TRUE(replaceSaveFile(kSample, true));
    after = memfs::saveFile();
    ASSERT_EQ(after.size(), file.size() - tail.size());
    EXPECT_EQ(after[16], 77);
}

TEST_F(SaveFileTest, ShortFilesKeepWhatLiesBehindTheRewrittenPart) {
    // A header-only file gains the record; a torn record is replaced whole.
    Bytes torn = headerOf(kDefaultSettings);
    torn.insert(torn.end(), 4, 0xAA);
    memfs::putSaveFile(torn);
    ASSERT_TRUE(replaceSaveFile(kSample, false));
    // The 16 header bytes are rewritten and the four torn ones kept behind them, the last at
    // offset 19.
    EXPECT_EQ(memfs::saveFile().size(), 20u);
    EXPECT_EQ(memfs::saveFile()[19], 0xAA);
    fillDistinctBoard(9, 5);
    ASSERT_TRUE(replaceSaveFile(kSample, true));
    EXPECT_EQ(memfs::saveFile().size(), kSavedGameBytes + blockLengthOf(memfs::saveFile()));
}

// The most of an old file a write keeps: the record and 1 MiB behind it.
constexpr std::size_t kKept = 1 << 20;
// An offset from the start of the file, as kSavedGameBytes already includes the header.
constexpr std::size_t kKeptEnd = kSavedGameBytes + kKept;

// A settings write over `file` leaves the new header and the file's own bytes behind it up to offset `end`;
// a save over it leaves the header, the record and its block, and nothing of the file.
void expectWritesKeepUpTo(const Bytes& file, std::size_t end) {
    for (bool withGame : {false, true}) {
        SCOPED_TRACE(withGame ? "save" : "settings");
        memfs::putSaveFile(file);
        ASSERT_TRUE(replaceSaveFile(kSample, withGame));
        const Bytes after = memfs::saveFile();
        const std::size_t written = withGame ? kSavedGameBytes + blockLengthOf(after) : kSettingsBytes;
        // For a settings write the old file counts up to `end`, but the result is never shorter
        // than the header. With `end` 0, or an old file of 15 bytes, it is exactly 16 bytes long.
        ASSERT_EQ(after.size(), withGame ? written : std::max(written, std::min(file.size(), end)));
        EXPECT_EQ(Bytes(after.begin(), after.begin() + kSettingsBytes), headerOf(kSample));
        if (after.size() > written) {
            EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(written), after.end(),
                                   file.begin() + static_cast<std::ptrdiff_t>(written)));
        }
    }
}

TEST_F(SaveFileTest, BytesBehindARefusedHeaderAreDroppedByTheNextWrite) {
    fillDistinctBoard(9, 5);
    Bytes valid = savedGameOf(kDefaultSettings);
    valid.insert(valid.end(), {1, 2, 3});
    // Each call changes a fresh copy of the valid file, so the cases do not affect one another.
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = valid;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool kept;
    } const cases[] = {
        {"as written", valid, true},
        // Accepted with its tile size read as none: still this version's header.
        {"tile size 31", with(11, {31, 0, 0, 0}), true},
        {"bad magic", with(0, {'T', 'R', 'V', 'x'}), false},
        {"version 0", with(4, {0, 0}), false},
        {"version 2", with(4, {2, 0}), false},
        {"grid byte 126", with(7, {126}), false},
        {"width 128", with(9, {128}), false},
        {"short", Bytes(valid.begin(), valid.begin() + 15), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An end of 0 stands for nothing kept: the new file is then the header alone, or the new
        // save alone.
        expectWritesKeepUpTo(c.file, c.kept ? kKeptEnd : 0);
    }
}

TEST_F(SaveFileTest, AWriteKeepsAtMostOneMebibyteBehindTheRecord) {
    fillDistinctBoard(9, 5);
    const Bytes game = savedGameOf(kDefaultSettings);
    struct Case {
        const char* name;
        Bytes file;
    };
    // Distinct bytes, so that a tail shifted or cut at the wrong place shows.
    auto padded = [](Bytes b, std::size_t tail) {
        // i * 31 alone repeats every 256 bytes, and i / 251 breaks that up: byte 0 is 0, but byte
        // 256 is 7936 + 1, which is stored as 1.
        for (std::size_t i = 0; i < tail; ++i) b.push_back(static_cast<std::uint8_t>(i * 31 + i / 251));
        return b;
    };
    const Case cases[] = {
        {"a small tail", padded(game, 5)},
        {"exactly the most kept", padded(game, kKept)},
        {"one byte more", padded(game, kKept + 1)},
        {"three times as much", padded(game, 3 * kKept)},
        {"settings only, then more than a record and the most kept",
         padded(headerOf(kDefaultSettings), 2 * kKept)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectWritesKeepUpTo(c.file, kKeptEnd);
    }
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheOldFileByteForByte) {
    fillDistinctBoard(9, 5);
    Bytes old = savedGameOf(kDefaultSettings);
    old.insert(old.end(), 70000, 0x5A);  // a tail longer than one copy block
    for (bool withGame : {false, true}) {
        memfs::putSaveFile(old);
        memfs::fileSystem().writes = 0;
        ASSERT_TRUE(replaceSaveFile(kSample, withGame));
        // A first run without failures counts the writes, so that the loop below can fail each of
        // them in turn, however many there are.
        const int writes = memfs::fileSystem().writes;
        ASSERT_GT(writes, 2);
        for (int k = 1; k <= writes; ++k) {
            SCOPED_TRACE((withGame ? "save, write " : "settings, write ") + std::to_string(k));
            // The old file and the write count are set up afresh for each k, so that k counts from
            // the start of this attempt.
            memfs::putSaveFile(old);
            memfs::fileSystem().writes = 0;
            memfs::fileSystem().failWriteAt = k;
            EXPECT_FALSE(replaceSaveFile(kSample, withGame));
            EXPECT_TRUE(memfs::saveFile() == old);
            EXPECT_FALSE(memfs::exists(SaveFileName::Replacement));
        }
        // Otherwise the failure would still be set when the next pass makes its counting run,
        // which has to succeed.
        memfs::fileSystem().failWriteAt = 0;
    }
}

TEST_F(SaveFileTest, EveryOtherFailureLeavesTheOldFileToo) {
    fillDistinctBoard(9, 5);
    Bytes old = savedGameOf(kDefaultSettings);
    // A tail behind the record, so that a save too has old bytes to copy.
    old.insert(old.end(), {1, 2, 3});
    for (const memfs::Failure& c : memfs::kWriteFailures) {
        for (bool withGame : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withGame ? ", save" : ", settings"));
            // A failure arranged for one case must not reach the next. The old file goes in before
            // the new failure is arranged, so that the failure meets only the write under test.
            memfs::reset();
            memfs::putSaveFile(old);
            c.arrange(memfs::fileSystem(), SaveFileName::Save, SaveFileName::Replacement);
            EXPECT_FALSE(replaceSaveFile(kSample, withGame));
            EXPECT_TRUE(memfs::saveFile() == old);
            EXPECT_FALSE(memfs::exists(SaveFileName::Replacement));
            EXPECT_EQ(memfs::openHandles(), 0) << "a file was left open";
        }
    }
    memfs::reset();
}

TEST_F(SaveFileTest, AFileHeldElsewhereCannotBeRead) {
    // The header itself is valid, so only the hold on the file can make the read fail.
    memfs::putSaveFile(headerOf(kSample));
    memfs::fileSystem().heldElsewhere.insert(SaveFileName::Save);
    Settings read{};
    EXPECT_FALSE(readBack(read));
}

}  // namespace
