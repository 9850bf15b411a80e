// The extension block behind a saved game: its bytes, what it brings back, and every way it is refused.
#include <gtest/gtest.h>

#include <array>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/history.h"
#include "save/save_extension.h"
#include "save/save_file.h"
#include "tests/support/distinct_board.h"
#include "tests/support/memory_files.h"
#include "tests/support/save_bytes.h"

namespace {

using memfs::Bytes;

constexpr Settings kSettings = {false, 9, 5, 48, false};
constexpr std::size_t kBlockAt = kSavedGameBytes;
constexpr int kWide = 9;
constexpr int kHigh = 5;
constexpr int kCells = kWide * kHigh;
constexpr int kLockBytes = (kCells + 7) / 8;
// Where the block's sections put their bodies for a 9 x 5 board.
constexpr std::size_t kLockAt = kBlockAt + 18 + 8;
constexpr std::size_t kStartAt = kLockAt + kLockBytes + 8;
constexpr std::size_t kHistoryAt = kStartAt + 4 + kCells + 8;
constexpr std::size_t kStepsAt = kHistoryAt + 12 + kCells + kLockBytes;

std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 9 x 5 board with distinct bytes everywhere, its scratch as the tiles are.
void fillBoard() {
    fillDistinctBoard(kWide, kHigh);
    std::memcpy(board.scratch, board.tiles, sizeof board.scratch);
}

// The board's position, as play leaves it: the history's replayed, power flooded into scratch alike.
void settleBoard() {
    rebuildPosition();
    std::memcpy(board.scratch, board.tiles, sizeof board.scratch);
}

// A game that replaced another (its first step leads there), then turns, a lock, a restart, more turns and
// a lock, with the last turn undone so that Redo has one to replay; or with more undone, to before the
// restart.
void playHistory(int undone = 1) {
    std::memset(&history, 0, sizeof history);
    fillBoard();
    startHistory(false);
    startHistory(true);
    recordStep({StepKind::Turn, 1, 1, 0});
    recordStep({StepKind::Lock, 8, 4, 0});
    recordStep({StepKind::TurnBack, 0, 4, 0});
    recordStep({StepKind::Restart, 0, 0, 0});
    recordStep({StepKind::Turn, 3, 0, 0});
    recordStep({StepKind::Lock, 2, 2, 0});
    recordStep({StepKind::UnlockAll, 0, 0, 0});
    recordStep({StepKind::Lock, 7, 3, 0});
    recordStep({StepKind::Turn, 6, 1, 0});
    for (int i = 0; i < undone; ++i) stepBack();
    settleBoard();
}

Bytes saveNow() {
    EXPECT_TRUE(replaceSaveFile(kSettings, true));
    return memfs::saveFile();
}

SavedExtension loaded;

// Header, record and block read from `file` as a load reads them; the record must load.
bool blockTaken(const Bytes& file) {
    memfs::putSaveFile(file);
    FileHandle f = FilePort::openForReading(SaveFileName::Save);
    Settings settings{};
    static GameRecord record;
    const bool recordRead = readSettingsHeader(f, settings) && readGameRecord(f, record);
    const bool taken = recordRead && readExtension(f, record, loaded);
    FilePort::close(f);
    EXPECT_TRUE(recordRead);
    return taken;
}

class SaveExtensionTest : public testing::Test {
  protected:
    void SetUp() override {
        memfs::reset();
        std::memset(&history, 0, sizeof history);
        clearLocks();
    }
    void TearDown() override { EXPECT_EQ(memfs::openHandles(), 0); }
};

TEST_F(SaveExtensionTest, ASaveKeepsTheBytesItAlwaysWroteAndEndsWithItsBlock) {
    playHistory();
    const Bytes saved = saveNow();
    // Header and record as the format has always had them, spelled out by hand.
    Bytes expected = save_bytes::header(0, 9, 5, 48, 0);
    save_bytes::put32(expected, board.moveCount);
    expected.insert(expected.end(), {9, 5, 4, 2});
    expected.insert(expected.end(), board.tiles, board.tiles + kGridCells);
    expected.insert(expected.end(), board.scratch, board.scratch + kGridCells);
    for (CellPos c : board.cellStack) expected.insert(expected.end(), {c.x, c.y});
    ASSERT_EQ(expected.size(), kSavedGameBytes);
    ASSERT_GT(saved.size(), kSavedGameBytes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), saved.begin()));

    EXPECT_EQ(Bytes(saved.begin() + kBlockAt, saved.begin() + kBlockAt + 6),
              (Bytes{'T', 'R', 'V', 'B', 1, 0}));
    // The extras block follows the extension block and ends the file.
    const std::size_t length = get32(saved, kBlockAt + 6);
    ASSERT_LT(kBlockAt + length + 10, saved.size());
    EXPECT_EQ(kBlockAt + length + get32(saved, kBlockAt + length + 6), saved.size());
    EXPECT_EQ(get32(saved, kBlockAt + 10), save_bytes::crc32(saved.data() + 16, kGameRecordBytes));
    EXPECT_EQ(get32(saved, kBlockAt + 14), save_bytes::crc32(saved.data() + kBlockAt + 18, length - 18));
    // The one lock in effect is (7, 3): bit 7 * 5 + 3 of the locks, column by column.
    EXPECT_EQ(Bytes(saved.begin() + kLockAt, saved.begin() + kLockAt + kLockBytes),
              (Bytes{0, 0, 0, 0, 0x40, 0}));
    // Nine steps: the way to the replaced game is not saved; the position is before the last turn.
    EXPECT_EQ(get32(saved, kHistoryAt + 4), 9u);
    EXPECT_EQ(get32(saved, kHistoryAt + 8), 8u);
    EXPECT_EQ(Bytes(saved.begin() + kStepsAt, saved.begin() + kStepsAt + 8), (Bytes{0, 1, 1, 0, 3, 8, 4, 0}));
}

TEST_F(SaveExtensionTest, TheBlockBringsBackTheHistoryAndTheLocksOfTheSavedGame) {
    playHistory();
    const GameHistory& game = currentGame();
    ASSERT_TRUE(blockTaken(saveNow()));
    EXPECT_EQ(loaded.game.tilesWide, kWide);
    EXPECT_EQ(loaded.game.startMoves, game.startMoves);
    EXPECT_EQ(loaded.game.baseMoves, game.baseMoves);
    ASSERT_EQ(loaded.game.kept, game.kept - 1);
    EXPECT_EQ(loaded.game.position, game.position - 1);
    for (std::uint32_t i = 0; i < loaded.game.kept; ++i) {
        const Step& a = keptStep(loaded.game, i);
        const Step& b = keptStep(game, i + 1);
        EXPECT_TRUE(a.kind == b.kind && a.x == b.x && a.y == b.y) << "step " << i;
    }
    for (int x = 0; x < kWide; ++x) {
        for (int y = 0; y < kHigh; ++y) {
            const int i = cellIndex(x, y);
            // The links alone: the flood works out the power again.
            ASSERT_EQ(loaded.game.startTiles[i], game.startTiles[i] & kLinkMask);
            ASSERT_EQ(loaded.game.baseTiles[i], game.baseTiles[i] & kLinkMask);
            ASSERT_EQ(loaded.locks.cell[i], locks.cell[i]);
        }
    }
    EXPECT_EQ(loaded.locks.count, 1u);

    // A board whose history is not its own still saves a block: no steps, the board as start and base.
    std::memset(&history, 0, sizeof history);
    fillBoard();
    clearLocks();
    toggleLock(0, 0);
    ASSERT_TRUE(blockTaken(saveNow()));
    EXPECT_EQ(loaded.game.kept, 0u);
    EXPECT_EQ(loaded.game.startMoves, board.moveCount);
    EXPECT_EQ(loaded.game.startTiles[cellIndex(8, 4)], board.tiles[cellIndex(8, 4)] & kLinkMask);
    EXPECT_EQ(loaded.locks.count, 1u);
}

TEST_F(SaveExtensionTest, ABlockIsTakenOnlyWhenEveryPartOfItChecksOut) {
    // Saved before the restart, so that no replay goes through the start.
    playHistory(6);
    const Bytes early = saveNow();
    playHistory();
    const Bytes saved = saveNow();
    const std::size_t length = get32(saved, kBlockAt + 6);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        // The sections' CRC made to fit again, so that the section checks behind it are reached.
        bool refit;
        bool taken;
        // The block saved before the restart instead; the others replay from the start, not the base.
        bool early = false;
    };
    auto byte = [](std::size_t at, std::uint8_t v) { return [at, v](Bytes& b) { b[at] = v; }; };
    auto word = [](std::size_t at, std::uint32_t v) { return [at, v](Bytes& b) { set32(b, at, v); }; };
    // One more step at the end, past the position: the block, its history section and its count grow.
    auto redoStep = [](std::array<std::uint8_t, 4> step) {
        return [step](Bytes& b) {
            const std::uint32_t length = get32(b, kBlockAt + 6);
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(kBlockAt + length), step.begin(), step.end());
            set32(b, kBlockAt + 6, length + 4);
            set32(b, kHistoryAt - 4, get32(b, kHistoryAt - 4) + 4);
            set32(b, kHistoryAt + 4, get32(b, kHistoryAt + 4) + 1);
        };
    };
    auto tile = [](std::size_t at, std::uint8_t (*to)(std::uint8_t)) {
        return [at, to](Bytes& b) { b[at] = to(b[at]); };
    };
    // Cell (1, 0) holds two links that a quarter turn changes, in the start and in the base.
    const std::size_t startTile = kStartAt + 4 + kHigh;
    const std::size_t baseTile = kHistoryAt + 12 + kHigh;
    // The records' moves, behind the header: two turns in effect before the restart, one after it.
    const std::uint32_t earlyMoves = get32(early, 16);
    const std::uint32_t moves = get32(saved, 16);
    const std::uint32_t keptTurns = 4;
    const Case cases[] = {
        {"as written", [](Bytes&) {}, false, true},
        {"bytes behind it",
         [](Bytes& b) {
             b.insert(b.end(), {1, 2, 3});
         },
         false, true},
        {"magic", byte(kBlockAt + 3, 'b'), false, false},
        {"version 2", byte(kBlockAt + 4, 2), false, false},
        {"version 257, whose low byte is 1", byte(kBlockAt + 5, 1), false, false},
        {"longer than the file", word(kBlockAt + 6, static_cast<std::uint32_t>(length + 1)), false, false},
        // The file long enough for it, so that only the length's own check keeps the read in the buffer.
        {"longer than the largest block",
         [](Bytes& b) {
             b.resize(kBlockAt + kMaxExtensionBytes + 64);
             set32(b, kBlockAt + 6, static_cast<std::uint32_t>(kMaxExtensionBytes + 1));
         },
         false, false},
        {"torn", [length](Bytes& b) { b.resize(kBlockAt + length - 1); }, false, false},
        {"only its head", [](Bytes& b) { b.resize(kBlockAt + 18); }, false, false},
        {"a record byte outside the board changed: stale", byte(24 + cellIndex(100, 100), 1), false, false},
        {"a step byte changed", byte(kStepsAt + 1, 2), false, false},
        {"one byte shorter, CRC refitted", word(kBlockAt + 6, static_cast<std::uint32_t>(length - 1)), true,
         false},
        {"section tag", byte(kStartAt - 8, 'X'), true, false},
        {"lock bit past the last cell", byte(kLockAt + kLockBytes - 1, 0x20), true, false},
        {"a lock the history does not replay", byte(kLockAt, 1), true, false},
        {"start moves that the restart does not give", word(kStartAt, 0), true, false},
        {"more steps than the ring holds", word(kHistoryAt + 4, kHistorySteps + 1), true, false},
        {"position past the last step", word(kHistoryAt + 8, 10), true, false},
        {"position one step back", word(kHistoryAt + 8, 7), true, false},
        {"a step that leads to another game",
         byte(kStepsAt + 4 * 7, static_cast<std::uint8_t>(StepKind::TookOver)), true, false},
        {"a lock made a hint without turns", byte(kStepsAt + 4 * 7, 5), true, false},
        {"a turn outside the board", byte(kStepsAt + 4 * 4 + 1, kWide), true, false},
        // Steps past the position are not replayed, so the replay check cannot be what refuses these.
        {"a redo step that leads to another game",
         redoStep({static_cast<std::uint8_t>(StepKind::TookOver), 0, 0, 0}), true, false},
        {"a redo hint without turns", redoStep({static_cast<std::uint8_t>(StepKind::Hint), 0, 0, 0}), true,
         false},
        {"a redo turn just outside the board", redoStep({0, kWide, 0, 0}), true, false},
        {"a redo turn just below the board", redoStep({1, 0, kHigh, 0}), true, false},
        {"a redo turn on the board's last cell", redoStep({0, kWide - 1, kHigh - 1, 0}), true, true},
        {"a restart with a cell", byte(kStepsAt + 4 * 3 + 1, 1), true, false},
        {"a step's padding byte", byte(kStepsAt + 3, 1), true, false},
        {"a turn of another cell", byte(kStepsAt + 4 * 4 + 2, 3), true, false},
        {"a turn back where a turn was", byte(kStepsAt + 4 * 4, 1), true, false},
        {"the redone turn's cell changed", byte(kStepsAt + 4 * 8 + 1, 0), true, true},
        {"a start of crosses", [](Bytes& b) { std::memset(b.data() + kStartAt + 4, kLinkMask, kCells); },
         true, false, true},
        {"a start tile turned a quarter", tile(startTile, rotateLinks), true, true, true},
        {"a start tile with a link more or less",
         tile(startTile, [](std::uint8_t v) -> std::uint8_t { return v ^ LINK_N; }), true, false, true},
        // As the last version wrote every lit tile of the start and the base.
        {"a start tile with its power",
         tile(startTile, [](std::uint8_t v) -> std::uint8_t { return v | POWERED; }), true, true, true},
        {"a start tile with the source mark",
         tile(startTile, [](std::uint8_t v) -> std::uint8_t { return v | SOURCE_MARK; }), true, false, true},
        {"a base tile with its power",
         tile(baseTile, [](std::uint8_t v) -> std::uint8_t { return v | POWERED; }), true, true},
        {"start moves the record's", word(kStartAt, earlyMoves), true, true, true},
        {"start moves one past the record's", word(kStartAt, earlyMoves + 1), true, false, true},
        {"a base tile turned a quarter", tile(baseTile, rotateLinks), true, true},
        {"a base tile with a link more or less",
         tile(baseTile, [](std::uint8_t v) -> std::uint8_t { return v ^ LINK_N; }), true, false},
        {"a base tile with a bit past the links",
         tile(baseTile, [](std::uint8_t v) -> std::uint8_t { return v | 0x40; }), true, false},
        {"base moves past the record's by the turns kept", word(kHistoryAt, moves + keptTurns), true, true},
        {"base moves past the record's by one more", word(kHistoryAt, moves + keptTurns + 1), true, false},
    };
    ASSERT_EQ(earlyMoves, 0x01020306u);
    ASSERT_EQ(moves, 0x01020305u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.early ? early : saved;
        c.change(file);
        if (c.refit) {
            const std::size_t end = kBlockAt + get32(file, kBlockAt + 6);
            set32(file, kBlockAt + 14, save_bytes::crc32(file.data() + kBlockAt + 18, end - kBlockAt - 18));
        }
        EXPECT_EQ(blockTaken(file), c.taken);
    }
}

// Hints on a locked and an unlocked tile, one of them taken back: each is one step of four bytes, the fourth
// its clockwise quarter turns.
TEST_F(SaveExtensionTest, HintsAreSavedWithTheirTurnsAndABlockWithAWrongOneIsRefused) {
    std::memset(&history, 0, sizeof history);
    fillBoard();
    startHistory(false);
    recordStep({StepKind::Lock, 2, 1, 0});
    recordStep({StepKind::Hint, 2, 1, 3});
    recordStep({StepKind::Hint, 5, 4, 2});
    recordStep({StepKind::Hint, 0, 3, 1});
    stepBack();
    settleBoard();
    const Bytes saved = saveNow();
    EXPECT_EQ(Bytes(saved.begin() + kStepsAt, saved.begin() + kStepsAt + 16),
              (Bytes{3, 2, 1, 0, 5, 2, 1, 3, 5, 5, 4, 2, 5, 0, 3, 1}));
    ASSERT_TRUE(blockTaken(saved));
    ASSERT_EQ(loaded.game.kept, 4u);
    EXPECT_EQ(loaded.game.position, 3u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Step& a = keptStep(loaded.game, i);
        const Step& b = keptStep(currentGame(), i);
        EXPECT_TRUE(a.kind == b.kind && a.x == b.x && a.y == b.y && a.turns == b.turns) << "step " << i;
    }
    EXPECT_EQ(loaded.locks.count, 2u);

    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        bool taken;
    };
    const Case cases[] = {
        {"a hint without turns", kStepsAt + 4 + 3, 0, false},
        {"a hint of seven turns, which leave the tile where three do", kStepsAt + 4 + 3, 7, false},
        {"a hint of other turns than its tile took", kStepsAt + 8 + 3, 1, false},
        {"a hint outside the board", kStepsAt + 8 + 1, kWide, false},
        {"the redone hint's turns changed", kStepsAt + 12 + 3, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = saved;
        file[c.at] = c.value;
        const std::size_t end = kBlockAt + get32(file, kBlockAt + 6);
        set32(file, kBlockAt + 14, save_bytes::crc32(file.data() + kBlockAt + 18, end - kBlockAt - 18));
        EXPECT_EQ(blockTaken(file), c.taken);
    }
}

TEST_F(SaveExtensionTest, TheGameUndoBringsBackAfterANewOneSavesItsHistoryWithoutTheWayOut) {
    playHistory();
    const GameHistory& game = currentGame();
    const std::uint32_t steps = game.position;
    // A New replaces the game, and Undo brings it back: its last step is now the way to the new one.
    startHistory(true);
    crossToOtherGame(false);
    settleBoard();
    ASSERT_TRUE(blockTaken(saveNow()));
    // Without the way to the replaced game before it, or the one to the new game after it.
    EXPECT_EQ(loaded.game.kept, steps - 1);
    EXPECT_EQ(loaded.game.position, steps - 1);
    EXPECT_EQ(loaded.locks.count, 1u);
}

TEST_F(SaveExtensionTest, TheReplayMustGiveTheRecordsLinksWhateverItsPower) {
    playHistory();
    // The record's power is the flood's, which the steps do not replay.
    for (int x = 0; x < kWide; ++x)
        for (int y = 0; y < kHigh; ++y) board.scratch[cellIndex(x, y)] ^= POWERED;
    EXPECT_TRUE(blockTaken(saveNow()));
}

TEST_F(SaveExtensionTest, TheLockGridTakesOneBitACellRoundedUpToWholeBytes) {
    struct Case {
        int wide, high;
        std::uint32_t lockBytes;
    };
    // 200 and 24 cells are whole bytes; 45 and 16,129 are not.
    const Case cases[] = {{9, 5, 6}, {20, 10, 25}, {8, 3, 3}, {127, 127, 2017}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wide << " x " << c.high);
        std::memset(&history, 0, sizeof history);
        fillDistinctBoard(c.wide, c.high);
        std::memcpy(board.scratch, board.tiles, sizeof board.scratch);
        clearLocks();
        toggleLock(c.wide - 1, c.high - 1);
        const Bytes saved = saveNow();
        EXPECT_EQ(Bytes(saved.begin() + kLockAt - 8, saved.begin() + kLockAt - 4),
                  (Bytes{'L', 'O', 'C', 'K'}));
        EXPECT_EQ(get32(saved, kLockAt - 4), c.lockBytes);
        // The last cell's bit is the grid's last bit in use.
        const std::uint32_t last = static_cast<std::uint32_t>(c.wide * c.high - 1);
        EXPECT_EQ(saved[kLockAt + last / 8], 1u << (last % 8));
        ASSERT_TRUE(blockTaken(saved));
        EXPECT_EQ(loaded.locks.count, 1u);
    }
    clearLocks();
}

TEST_F(SaveExtensionTest, AFullRingFitsTheBlockAndASettingsWriteKeepsItWhole) {
    std::memset(&history, 0, sizeof history);
    board = Board{};
    board.tilesWide = board.tilesHigh = 127;
    board.endX = board.endY = 127;
    startHistory(false);
    for (std::uint32_t i = 0; i < kHistorySteps + 5; ++i) {
        const auto at = static_cast<std::uint8_t>(i % 127);
        recordStep(
            {i % 2 ? StepKind::Turn : StepKind::Lock, at, static_cast<std::uint8_t>(i / 127 % 127), 0});
    }
    settleBoard();
    Bytes saved = saveNow();
    const std::size_t block = get32(saved, kBlockAt + 6);
    EXPECT_EQ(block, kMaxExtensionBytes) << "the largest block there is";
    EXPECT_LT(saved.size() - kBlockAt, std::size_t{1} << 20)
        << "below what a settings write keeps behind the record";
    ASSERT_TRUE(replaceSaveFile(kDefaultSettings, false));
    const Bytes after = memfs::saveFile();
    ASSERT_EQ(after.size(), saved.size());
    ASSERT_TRUE(blockTaken(after));
    EXPECT_EQ(loaded.game.kept, kHistorySteps);
    EXPECT_EQ(loaded.locks.count, locks.count);
}

// The extras of the game playHistory leaves: a solution one clockwise turn from every tile on the board.
void giveExtras() {
    GameExtras& extras = currentExtras();
    extras.seed = 0x7F3A21C9;
    extras.seedKnown = true;
    extras.daily = true;
    extras.solutionKnown = true;
    for (int x = 0; x < kWide; ++x)
        for (int y = 0; y < kHigh; ++y)
            extras.solution[cellIndex(x, y)] = rotateLinks(board.scratch[cellIndex(x, y)]) & kLinkMask;
    extras.playedMs = 0x123456789;
    extras.helped = true;
    extras.restarted = false;
    // Every mark but one, so that a mark read as another shows.
    extras.tally = {0, 0, true, true, false, true, true};
}

LoadedGame loadedGame;

bool readWhole(const Bytes& file) {
    memfs::putSaveFile(file);
    FileHandle f = FilePort::openForReading(SaveFileName::Save);
    const bool ok = readSavedGame(f, loadedGame);
    FilePort::close(f);
    return ok;
}

bool sameExtras(const GameExtras& a, const GameExtras& b) {
    return a.seed == b.seed && a.seedKnown == b.seedKnown && a.daily == b.daily &&
           a.solutionKnown == b.solutionKnown && a.playedMs == b.playedMs && a.helped == b.helped &&
           a.restarted == b.restarted && std::memcmp(a.solution, b.solution, sizeof a.solution) == 0 &&
           a.tally.counted == b.tally.counted && a.tally.moved == b.tally.moved &&
           a.tally.won == b.tally.won && a.tally.abandoned == b.tally.abandoned &&
           a.tally.helped == b.tally.helped;
}

TEST_F(SaveExtensionTest, TheExtrasComeBackFromBehindTheBlockAndAnOlderBlockHasNone) {
    playHistory();
    giveExtras();
    const Bytes saved = saveNow();
    ASSERT_TRUE(readWhole(saved));
    EXPECT_TRUE(loadedGame.historyTaken);
    EXPECT_TRUE(sameExtras(loadedGame.saved.game.extras, currentExtras()));
    // What an older version reads: its own block, whole, with the extras behind it left alone.
    ASSERT_TRUE(blockTaken(saved));

    // A file an older version saved ends with its block: the history loads, nothing else is known.
    const std::size_t block = get32(saved, kBlockAt + 6);
    ASSERT_TRUE(
        readWhole(Bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(kBlockAt + block))));
    EXPECT_TRUE(loadedGame.historyTaken);
    EXPECT_TRUE(sameExtras(loadedGame.saved.game.extras, kUnknownExtras));

    // A game with nothing known saves its time and marks alone.
    currentExtras() = kUnknownExtras;
    currentExtras().restarted = true;
    ASSERT_TRUE(readWhole(saveNow()));
    EXPECT_TRUE(sameExtras(loadedGame.saved.game.extras, currentExtras()));
}

TEST_F(SaveExtensionTest, TheExtrasAreTakenOnlyWhenTheyCheckOutAndNeverTakeTheHistoryWithThem) {
    playHistory();
    giveExtras();
    const Bytes saved = saveNow();
    const std::size_t at = kBlockAt + get32(saved, kBlockAt + 6);
    const std::size_t seedAt = at + 18 + 8;
    const std::size_t solutionAt = seedAt + 5 + 8;
    const std::size_t playAt = solutionAt + kCells + 8;
    const std::size_t tallyAt = playAt + 9 + 8;
    ASSERT_EQ(tallyAt + 1, saved.size());
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        // The block's length and sections' CRC made to fit again, so that the checks behind them are
        // reached.
        bool refit;
        bool taken;
        bool historyTaken;
    };
    auto byte = [](std::size_t where, std::uint8_t v) { return [where, v](Bytes& b) { b[where] = v; }; };
    auto word = [](std::size_t where, std::uint32_t v) {
        return [where, v](Bytes& b) { set32(b, where, v); };
    };
    auto section = [](std::size_t where, Bytes added) {
        return [where, added](Bytes& b) {
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(where), added.begin(), added.end());
        };
    };
    const Case cases[] = {
        {"as written", [](Bytes&) {}, false, true, true},
        {"a section of a later version", section(playAt - 8, {'N', 'E', 'X', 'T', 2, 0, 0, 0, 7, 7}), true,
         true, true},
        {"behind a refused block", byte(kStepsAt + 1, 2), false, true, false},
        {"magic", byte(at + 3, 'g'), false, false, true},
        {"version 2", byte(at + 4, 2), false, false, true},
        {"version 257", byte(at + 5, 1), false, false, true},
        {"a byte changed", byte(playAt, 1), false, false, true},
        {"torn", [](Bytes& b) { b.pop_back(); }, false, false, true},
        {"stale", byte(24 + cellIndex(100, 100), 1), false, false, false},
        {"a solution tile that is no turn of its tile", byte(solutionAt + 7, 0), true, false, true},
        {"a solution tile with power",
         byte(solutionAt + 7, static_cast<std::uint8_t>(saved[solutionAt + 7] | POWERED)), true, false, true},
        {"an unknown seed flag", byte(seedAt + 4, 3), true, false, true},
        {"an unknown play flag", byte(playAt + 8, 4), true, false, true},
        {"an unknown tally mark", byte(tallyAt, 0x20), true, false, true},
        {"the tally twice", section(tallyAt - 8, {'T', 'A', 'L', 'Y', 1, 0, 0, 0, 0}), true, false, true},
        {"a tally two bytes long", section(tallyAt - 8, {'T', 'A', 'L', 'Y', 2, 0, 0, 0, 0, 0}), true, false,
         true},
        {"the seed twice", section(playAt - 8, {'S', 'E', 'E', 'D', 5, 0, 0, 0, 1, 2, 3, 4, 0}), true, false,
         true},
        {"a seed one byte short", word(seedAt - 4, 4), true, false, true},
        {"a section longer than the block", word(playAt - 4, 10), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = saved;
        c.change(file);
        if (c.refit) {
            set32(file, at + 6, static_cast<std::uint32_t>(file.size() - at));
            set32(file, at + 14, save_bytes::crc32(file.data() + at + 18, file.size() - at - 18));
        }
        ASSERT_TRUE(readWhole(file));
        EXPECT_EQ(loadedGame.historyTaken, c.historyTaken);
        EXPECT_TRUE(sameExtras(loadedGame.saved.game.extras, c.taken ? currentExtras() : kUnknownExtras));
    }
}

}  // namespace
