// The player's file: what a read takes, what it refuses and moves aside, and that no failed write costs it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/player_file.h"
#include "save/save_extension.h"
#include "tests/support/memory_files.h"

namespace {

using memfs::Bytes;

// One entry of the file before it is encoded. The tag must have four characters, because
// entryBytes puts the length right behind it at offset 4.
struct Entry {
    std::string tag;
    Bytes body;
};

// Writes the lowest byte first, over bytes that must already be there: 0x01020304 becomes 04 03 02
// 01.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes b(4 * values.size());
    std::size_t at = 0;
    // Here at counts values, not bytes, hence the factor of 4.
    for (std::uint32_t v : values) putU32(b, (at++) * 4, v);
    return b;
}

Bytes entryBytes(const Entry& e) {
    Bytes b(e.tag.begin(), e.tag.end());
    // Grows the four tag bytes to the eight of an entry's head, leaving room for the length. A
    // TIMR entry with a body of one byte thus takes nine bytes.
    b.resize(8);
    putU32(b, 4, static_cast<std::uint32_t>(e.body.size()));
    b.insert(b.end(), e.body.begin(), e.body.end());
    return b;
}

// The length and CRC of the head made to fit what lies behind it.
Bytes sealed(Bytes file) {
    // Offset 6 holds the length of the whole file, head included, and offset 10 the CRC of what
    // follows the head. The CRC leaves the head out, so a test can change the magic or the version
    // and still have a CRC that fits. The file must be at least as long as the head.
    putU32(file, 6, static_cast<std::uint32_t>(file.size()));
    putU32(file, 10, crc32(file.data() + kPlayerHeadBytes, file.size() - kPlayerHeadBytes));
    return file;
}

Bytes fileOf(const std::vector<Entry>& entries) {
    // The head is 14 bytes: four of magic, two of version with the low byte first, then the length
    // and the CRC, which stay zero until sealed fills them in.
    Bytes file = {'T', 'R', 'V', 'P', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Entry& e : entries) {
        Bytes b = entryBytes(e);
        file.insert(file.end(), b.begin(), b.end());
    }
    return sealed(file);
}

// A row takes 2 + 7 * 4 = 30 bytes: the two dimensions, then the counts and bests in the order of
// SizeRecord's fields. The defaults describe a size that was started but never won, so its bests
// hold the markers for none.
Bytes row(std::uint8_t wide, std::uint8_t high, std::uint32_t started = 1) {
    Bytes b = {wide, high};
    Bytes values = u32s({started, 0, 0, 0, kNoBest, 0x7FFFFFFF, kNoBest});
    b.insert(b.end(), values.begin(), values.end());
    return b;
}

Bytes rows(int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        // Gives every row a different size within 3 to 127, as a repeated size would be refused.
        // Widths run through 125 values before the height grows: row 124 is 127 x 3 and row 125 is
        // 3 x 4.
        Bytes r = row(static_cast<std::uint8_t>(3 + i % 125), static_cast<std::uint8_t>(3 + i / 125));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// The options all differ from their defaults, so a field lost on the way shows up. The rows cover
// a negative over-par, the markers for no best, a count too large for a signed 32-bit number and a
// best time of 0.
PlayerData sample() {
    PlayerData d;
    d.options = {false, true, true, true};
    d.dailiesWon = 9;
    d.dailyStreak = 4;
    d.lastDailyDay = 20000;
    d.sizeCount = 3;
    d.sizes[0] = {20, 10, 12, 7, 2, 5, 143, -3, 61000};
    d.sizes[1] = {127, 127, 1, 0, 0, 0, kNoBest, kNoBestOverPar, kNoBest};
    d.sizes[2] = {3, 4, 0xFFFFFFFE, 1, 1, 1, 9, 2, 0};
    return d;
}

bool same(const PlayerData& a, const PlayerData& b) {
    auto opts = [](const PlayerOptions& o) {
        return std::vector<bool>{o.showTimer, o.largeBoards, o.colourBlind, o.showMistakes};
    };
    // Unequal row counts end the comparison here, so the loop below looks only at rows that both
    // sides hold. Rows past sizeCount are ignored.
    if (opts(a.options) != opts(b.options) || a.dailiesWon != b.dailiesWon ||
        a.dailyStreak != b.dailyStreak || a.lastDailyDay != b.lastDailyDay || a.sizeCount != b.sizeCount)
        return false;
    for (std::uint32_t i = 0; i < a.sizeCount; ++i) {
        const SizeRecord &x = a.sizes[i], &y = b.sizes[i];
        if (x.tilesWide != y.tilesWide || x.tilesHigh != y.tilesHigh || x.started != y.started ||
            x.won != y.won || x.streak != y.streak || x.longestStreak != y.longestStreak ||
            x.fewestMoves != y.fewestMoves || x.fewestOverPar != y.fewestOverPar ||
            x.bestTimeMs != y.bestTimeMs)
            return false;
    }
    return true;
}

Bytes player() { return memfs::contents(SaveFileName::Player); }

class PlayerFileTest : public testing::Test {
  protected:
    void SetUp() override { memfs::reset(); }
    // Runs after every test, so each of them, whether its writes succeed or fail, must end with
    // its files closed and the replacement gone.
    void TearDown() override {
        EXPECT_EQ(memfs::openHandles(), 0) << "every file is closed again";
        EXPECT_FALSE(memfs::exists(SaveFileName::PlayerReplacement)) << "no replacement is left behind";
    }

    // The file as the game finds it at start-up.
    PlayerFileRead start(PlayerData& data) { return readPlayerData(data); }

    // `data` written over a folder without a player's file, and the bytes that gives.
    Bytes written(const PlayerData& data) {
        // The order matters. A write also carries over the unknown entries of the file last read,
        // and it moves aside a file that was not read. Erasing the file and then reading makes the
        // next write start from nothing.
        memfs::fileSystem().files.erase(SaveFileName::Player);
        PlayerData ignored;
        start(ignored);
        EXPECT_TRUE(replacePlayerFile(data));
        return player();
    }
};

TEST_F(PlayerFileTest, RoundTripsAndWritesTheSameBytesAgain) {
    const Bytes bytes = written(sample());
    PlayerData read;
    ASSERT_EQ(start(read), PlayerFileRead::Read);
    EXPECT_TRUE(same(read, sample()));
    ASSERT_TRUE(replacePlayerFile(read));
    // Writing back what was read must change no byte, so the order of entries and rows has to be
    // stable.
    EXPECT_EQ(player(), bytes);
    EXPECT_FALSE(memfs::exists(SaveFileName::PlayerAside));

    // What a fresh start writes reads back as the defaults.
    written(PlayerData{});
    // read still holds the sample, so the defaults compare equal only if the read sets every field
    // again.
    ASSERT_EQ(start(read), PlayerFileRead::Read);
    EXPECT_TRUE(same(read, PlayerData{}));
    // Pins the default itself, which comparing two default objects cannot do.
    EXPECT_TRUE(read.options.showTimer);
}

TEST_F(PlayerFileTest, EntriesThatAreMissingKeepTheirDefaults) {
    memfs::put(SaveFileName::Player, fileOf({{"LARG", {1}}}));
    PlayerData read;
    ASSERT_EQ(start(read), PlayerFileRead::Read);
    PlayerData expected;
    expected.options.largeBoards = true;
    EXPECT_TRUE(same(read, expected));
}

TEST_F(PlayerFileTest, EntriesOfALaterVersionAreKeptByteForByte) {
    // The unknown entries include a repeated tag, an empty body and one of 70000 bytes, whose
    // length does not fit in 16 bits. Known entries stand between them, so the reader has to step
    // over each unknown one correctly to find the next.
    const Entry later[] = {{"ZONE", {9, 8, 7, 6, 5}}, {"QQQQ", {}}, {"ZONE", Bytes(70000, 0xA5)}};
    memfs::put(SaveFileName::Player,
               fileOf({later[0], {"TIMR", {0}}, later[1], {"RECS", row(5, 6)}, later[2]}));
    PlayerData read;
    ASSERT_EQ(start(read), PlayerFileRead::Read);
    EXPECT_FALSE(read.options.showTimer);
    ASSERT_EQ(read.sizeCount, 1u);
    // Changes a known value, so the file really is written anew and not merely left as it was.
    read.options.colourBlind = true;
    ASSERT_TRUE(replacePlayerFile(read));

    Bytes tail;
    for (const Entry& e : later) {
        Bytes b = entryBytes(e);
        tail.insert(tail.end(), b.begin(), b.end());
    }
    const Bytes after = player();
    ASSERT_GT(after.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), after.end() - static_cast<std::ptrdiff_t>(tail.size())))
        << "behind this version's entries, in their order";
    PlayerData again;
    ASSERT_EQ(start(again), PlayerFileRead::Read);
    EXPECT_TRUE(same(again, read));
    // A second round must give the same bytes; kept entries that piled up from one write to the
    // next would make the file grow.
    ASSERT_TRUE(replacePlayerFile(again));
    EXPECT_EQ(player(), after);
}

TEST_F(PlayerFileTest, EveryDamageIsRefusedWholeAndMovedAside) {
    // This file is 14 + 9 + 9 + 38 + 20 = 90 bytes long. Its length thus fits in the low byte at
    // offset 6, which the cases that patch only that byte depend on.
    const Bytes good =
        fileOf({{"TIMR", {0}}, {"LARG", {1}}, {"RECS", row(20, 10)}, {"DALY", u32s({1, 1, 5})}});
    // Overwrites bytes in place and leaves length and CRC as they were. Wrap the result in sealed
    // when the refusal should come from a later check.
    auto with = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes shorter(good.begin(), good.end() - 1);
    // Three bytes cannot hold an entry's head of eight. Sealing the file makes length and CRC fit,
    // so only the walk through the entries can notice.
    Bytes torn = good;
    torn.insert(torn.end(), {'Z', 'Z', 'Z'});
    Bytes overrun = good;
    // The head announces five bytes of body and four follow.
    overrun.insert(overrun.end(), {'Z', 'Z', 'Z', 'Z', 5, 0, 0, 0, 1, 2, 3, 4});
    // Cases built with sealed or fileOf have a length and CRC that fit, so the fault named must
    // itself cause the refusal. The others break the length, the CRC or the head.
    const struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"shorter than the head", Bytes(good.begin(), good.begin() + kPlayerHeadBytes - 1)},
        {"head alone, its length wrong", with(Bytes(good.begin(), good.begin() + 14), 6, {15})},
        {"magic", sealed(with(good, 3, {'X'}))},
        {"version 0", sealed(with(good, 4, {0}))},
        {"version 2", sealed(with(good, 4, {2}))},
        {"a byte flipped behind the head", with(good, 20, {0xFF})},
        {"the CRC", with(good, 10, {static_cast<std::uint8_t>(good[10] ^ 1)})},
        {"a byte more than the length says", longer},
        {"the last byte cut off", shorter},
        {"the length says one byte more", with(good, 6, {static_cast<std::uint8_t>(good.size() + 1)})},
        {"a torn entry head at the end", sealed(torn)},
        {"an entry that runs past the end", sealed(overrun)},
        {"an option of two bytes", fileOf({{"TIMR", {1, 0}}})},
        {"an option of no bytes", fileOf({{"MIST", {}}})},
        {"an option of 2", fileOf({{"CBLD", {2}}})},
        {"an option twice", fileOf({{"TIMR", {1}}, {"TIMR", {1}}})},
        {"the daily entry short", fileOf({{"DALY", u32s({1, 1})}})},
        {"the daily entry twice", fileOf({{"DALY", u32s({1, 1, 1})}, {"DALY", u32s({1, 1, 1})}})},
        {"a row cut short", fileOf({{"RECS",
                                     [] {
                                         Bytes b = row(9, 9);
                                         // Leaves 29 bytes where a row needs 30.
                                         b.pop_back();
                                         return b;
                                     }()}})},
        {"width 2", fileOf({{"RECS", row(2, 9)}})},
        {"height 128", fileOf({{"RECS", row(9, 128)}})},
        {"a size twice", fileOf({{"RECS",
                                  [] {
                                      Bytes b = row(9, 9);
                                      // The second row has a different started count, so the
                                      // repeat has to be found by the size and not by equal bytes.
                                      Bytes r = row(9, 9, 5);
                                      b.insert(b.end(), r.begin(), r.end());
                                      return b;
                                  }()}})},
        {"the records twice", fileOf({{"RECS", row(9, 9)}, {"RECS", row(8, 8)}})},
        {"one size more than the table holds", fileOf({{"RECS", rows(kMaxRecordedSizes + 1)}})},
        {"longer than any file this version writes",
         fileOf({{"ZONE", Bytes(kMaxPlayerFileBytes - kPlayerHeadBytes - kPlayerEntryHeadBytes + 1, 0)}})},
        {"a later version's entries with no room left for this one's",
         fileOf({{"ZONE", Bytes(kMaxPlayerKeptBytes - kPlayerEntryHeadBytes + 1, 0)}})},
    };
    // The table's edges hold: a full table and the most a later version may keep are taken.
    for (const Bytes& accepted :
         {fileOf({{"RECS", rows(kMaxRecordedSizes)}}),
          fileOf({{"ZONE", Bytes(kMaxPlayerKeptBytes - kPlayerEntryHeadBytes, 0)}}), good}) {
        // The refused cases go one row or one byte beyond these files, so each limit is checked
        // from both sides. Taking the undamaged file as well shows that the damage is what gets
        // its variants refused.
        memfs::reset();
        memfs::put(SaveFileName::Player, accepted);
        PlayerData read;
        EXPECT_EQ(start(read), PlayerFileRead::Read);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memfs::reset();
        memfs::put(SaveFileName::Player, c.file);
        memfs::put(SaveFileName::PlayerAside, {1, 2, 3});
        // Starts from values other than the defaults, so a read that returned early without
        // resetting them would be caught.
        PlayerData read = sample();
        EXPECT_EQ(start(read), PlayerFileRead::Refused);
        EXPECT_TRUE(same(read, PlayerData{})) << "nothing of a refused file is taken";
        EXPECT_FALSE(memfs::exists(SaveFileName::Player));
        EXPECT_EQ(memfs::contents(SaveFileName::PlayerAside), c.file) << "the older one replaced";
        // Nothing of it comes back with the next write.
        ASSERT_TRUE(replacePlayerFile(read));
        PlayerData again;
        ASSERT_EQ(start(again), PlayerFileRead::Read);
        // The comparison is byte for byte: the defaults in their fixed order, with an empty RECS
        // entry, 78 bytes in all. An entry kept from the refused file would make it longer.
        EXPECT_EQ(player(), fileOf({{"TIMR", {1}},
                                    {"LARG", {0}},
                                    {"CBLD", {0}},
                                    {"MIST", {0}},
                                    {"DALY", u32s({0, 0, 0})},
                                    {"RECS", {}}}));
    }
}

TEST_F(PlayerFileTest, AnEmptyFileIsNoneAndStaysWhereItIs) {
    memfs::put(SaveFileName::Player, {});
    memfs::put(SaveFileName::PlayerAside, {1, 2, 3});
    PlayerData read = sample();
    // A file of no bytes counts as no file, not as a refused one, so it must not push out the
    // older file that was moved aside.
    EXPECT_EQ(start(read), PlayerFileRead::NoFile);
    EXPECT_TRUE(same(read, PlayerData{}));
    EXPECT_EQ(memfs::contents(SaveFileName::PlayerAside), (Bytes{1, 2, 3}))
        << "an older bad file outlives it";
    // The write may replace the empty file directly and has nothing to move aside.
    ASSERT_TRUE(replacePlayerFile(sample()));
    EXPECT_EQ(memfs::contents(SaveFileName::PlayerAside), (Bytes{1, 2, 3}));
}

TEST_F(PlayerFileTest, AFileThatWasNotReadIsNeverWrittenOver) {
    const Bytes kept = written(sample());
    struct Case {
        const char* name;
        Bytes file;
        // The file another process has open. Holding the player's file stops the read itself;
        // holding the one moved aside stops a refused file from making way.
        SaveFileName held;
    } const cases[] = {
        {"held by another process at start-up", kept, SaveFileName::Player},
        {"refused, and the old bad file held so it cannot move", Bytes{9, 9, 9}, SaveFileName::PlayerAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memfs::reset();
        memfs::put(SaveFileName::Player, c.file);
        memfs::fileSystem().heldElsewhere.insert(c.held);
        PlayerData read;
        // The result is not checked here; what counts for both cases is that data stays at its
        // defaults and that the file is protected from the next write.
        start(read);
        EXPECT_TRUE(same(read, PlayerData{}));
        EXPECT_FALSE(replacePlayerFile(read));
        EXPECT_EQ(player(), c.file);
        // Once the file can move, the next write moves it aside first.
        memfs::fileSystem().heldElsewhere.clear();
        // In the first case the file moved aside is a good one. Its contents were never read, so
        // replacing it outright would lose the player's records.
        ASSERT_TRUE(replacePlayerFile(read));
        EXPECT_EQ(memfs::contents(SaveFileName::PlayerAside), c.file);
        PlayerData again = sample();
        EXPECT_EQ(start(again), PlayerFileRead::Read);
        EXPECT_TRUE(same(again, PlayerData{}));
    }
}

TEST_F(PlayerFileTest, AFailedWriteLeavesTheOldFileByteForByte) {
    // The ZONE entry is there to be kept, which gives the write its second part; without it there
    // would be no failure between the two parts to try.
    memfs::put(SaveFileName::Player, fileOf({{"ZONE", {1, 2, 3}}, {"RECS", row(7, 7)}}));
    PlayerData read;
    ASSERT_EQ(start(read), PlayerFileRead::Read);
    const Bytes old = player();
    // A successful write is counted first, so that the loop below can fail each of its steps in
    // turn.
    memfs::fileSystem().writes = 0;
    ASSERT_TRUE(replacePlayerFile(sample()));
    const int writes = memfs::fileSystem().writes;
    ASSERT_EQ(writes, 2) << "this version's entries, then the kept ones";
    for (int k = 1; k <= writes; ++k) {
        SCOPED_TRACE("write " + std::to_string(k));
        // The successful write above replaced the file, so the old bytes are put back. No new read
        // is needed, as the entries to keep are still those of this file.
        memfs::put(SaveFileName::Player, old);
        // failWriteAt is matched against this count, so it has to start at zero for k to mean the
        // k-th write of this attempt.
        memfs::fileSystem().writes = 0;
        memfs::fileSystem().failWriteAt = k;
        EXPECT_FALSE(replacePlayerFile(sample()));
        EXPECT_EQ(player(), old);
    }
    memfs::fileSystem().failWriteAt = 0;
    for (const memfs::Failure& c : memfs::kWriteFailures) {
        if (!c.failsEveryWrite) continue;
        SCOPED_TRACE(c.name);
        memfs::FileSystem& fs = memfs::fileSystem();
        // A fresh file system drops the failure arranged in the round before. The old file is put
        // in place before the new failure is arranged, so the setup itself cannot fail.
        fs = memfs::FileSystem{};
        memfs::put(SaveFileName::Player, old);
        c.arrange(fs, SaveFileName::Player, SaveFileName::PlayerReplacement);
        EXPECT_FALSE(replacePlayerFile(sample()));
        EXPECT_EQ(player(), old);
        EXPECT_FALSE(memfs::exists(SaveFileName::PlayerReplacement));
        // Checked in each round as well as in TearDown, so that the trace names the failure that
        // left a file open.
        EXPECT_EQ(memfs::openHandles(), 0) << "a file was left open";
    }
    // Clears the last arranged failure before TearDown makes its own checks.
    memfs::reset();
}

}  // namespace
