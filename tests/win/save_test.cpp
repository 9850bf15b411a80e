// The save file as the game uses it: start-up, new games, Save, Load and the option changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/player_data.h"
#include "tests/support/memory_files.h"
#include "tests/support/property_seed.h"
#include "tests/support/save_bytes.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using memfs::Bytes;
using Strings = std::vector<std::string>;
using SaveFile = ShellTest;

// The first 16 bytes are the settings header. As the tests below index it, bytes 0 to 3 are the
// magic, 4 and 5 the version, 8 the sound flag, 9 and 10 the width and height, 11 the low byte of
// the tile size and 15 the integer scaling flag.
constexpr std::size_t kHeader = 16;
// Length of the header and the game record together; the extension block starts at this offset.
// The record ends with the cell stack, which begins at 32282 and fills the remaining 32258 bytes,
// two for each of the 16129 grid cells.
constexpr std::size_t kSaved = 64540;

using save_bytes::header;

// The length is clamped, so a file shorter than a header comes back whole instead of being read
// past its end.
Bytes headerPart(const Bytes& file) {
    return Bytes(file.begin(), file.begin() + std::min(file.size(), kHeader));
}

// The settings the save file's header carries, gathered so that a test can compare them in one go.
// The cases fill it by position, so the order of the fields matters.
struct Options {
    bool soundOn;
    bool integerScaling;
    std::int32_t preferredTilePx;
    std::uint8_t tilesWide;
    std::uint8_t tilesHigh;
    bool operator==(const Options&) const = default;
};

// The board's size comes from the global board and not from the app, so a test that replaces the
// board changes this result too.
Options optionsOf(const TorvixApp& app) {
    return {app.soundOn, app.integerScaling, app.preferredTilePx, board.tilesWide, board.tilesHigh};
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The sizes
// are widened to int because a std::uint8_t would be streamed as a character.
void PrintTo(const Options& o, std::ostream* os) {
    *os << "sound " << o.soundOn << ", scaling " << o.integerScaling << ", tile " << o.preferredTilePx << ", "
        << int{o.tilesWide} << "x" << int{o.tilesHigh};
}

// A bad tile size costs only itself: 4097 becomes 0 while the size 3 x 127 is kept. A bad width or
// height drops the whole header, which shows in the sound flag: stored as 0, it comes up true. The
// flag bytes 2 and 9 count as on, like any byte that is not zero.
TEST_F(SaveFile, StartUpTakesTheStoredOptionsOrTheDefaults) {
    Bytes shortHeader = header(0, 40, 20, 48, 0);
    shortHeader.pop_back();
    struct Case {
        const char* name;
        Bytes file;
        bool present;
        Options expected;
    } const cases[] = {
        {"no file", {}, false, {true, true, 0, 20, 10}},
        {"stored options", header(0, 40, 20, 48, 0), true, {false, false, 48, 40, 20}},
        {"tile size out of range", header(2, 3, 127, 4097, 9), true, {true, true, 0, 3, 127}},
        {"width 2", header(0, 2, 20, 48, 0), true, {true, true, 0, 20, 10}},
        {"height 128", header(0, 40, 128, 48, 0), true, {true, true, 0, 20, 10}},
        {"short header", shortHeader, true, {true, true, 0, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memfs::reset();
        if (c.present) memfs::putSaveFile(c.file);
        log().clear();
        // The constructor reads the stored size into this global, so a 40 x 20 left by an earlier
        // case could otherwise pass for the result of the next one.
        board = Board{};
        TorvixApp fresh;
        EXPECT_EQ(optionsOf(fresh), c.expected);
        EXPECT_TRUE(log().empty()) << "no window exists yet to be told";
        EXPECT_TRUE(fresh.saveGame()) << "the start-up read left the file open";
    }
}

// Each app lives in its own scope, so what the second one shows can only have come through the two
// files. The save file holds the sound, scaling and size settings, and the player's file holds the
// other options and the records.
TEST_F(SaveFile, ThePlayersOptionsAndRecordsComeBackFromTheirOwnFile) {
    const Bytes settings = header(0, 40, 20, 48, 0);
    memfs::putSaveFile(settings);
    {
        TorvixApp first;
        EXPECT_TRUE(first.showTimer && !first.largeBoards && !first.colourBlind && !first.showMistakes)
            << "no player's file: the defaults";
        first.showTimer = false;
        first.colourBlind = true;
        // Counts one started game at 40 x 20 in the records, which is the row the second app must
        // find again.
        startGame(first.player, 40, 20);
        ASSERT_TRUE(first.writePlayerFile());
    }
    EXPECT_EQ(memfs::saveFile(), settings) << "the save file keeps its bytes";
    const Bytes stored = memfs::contents(SaveFileName::Player);
    {
        TorvixApp second;
        EXPECT_FALSE(second.showTimer);
        EXPECT_TRUE(second.colourBlind);
        EXPECT_FALSE(second.largeBoards || second.showMistakes);
        ASSERT_NE(findSize(second.player, 40, 20), nullptr);
        EXPECT_EQ(findSize(second.player, 40, 20)->started, 1u);
        EXPECT_EQ(second.soundOn, false) << "the settings are read as before";
    }

    Bytes damaged = stored;
    // One flipped bit in the last byte is enough for the whole file to be refused: options and
    // records both fall back to their defaults, and the damaged bytes are kept under the aside
    // name instead of being overwritten.
    damaged.back() ^= 1;
    memfs::put(SaveFileName::Player, damaged);
    TorvixApp third;
    EXPECT_TRUE(third.showTimer && !third.colourBlind);
    EXPECT_EQ(third.player.sizeCount, 0u);
    EXPECT_EQ(memfs::contents(SaveFileName::PlayerAside), damaged);
    EXPECT_FALSE(memfs::exists(SaveFileName::Player));
}

TEST_F(SaveFile, EveryNewGameWritesTheOptionsInForce) {
    send(Msg::kCommand, CMD_START_GAME);
    // The comparison covers the whole file, so it also shows that a new game writes the 16 header
    // bytes and no record.
    EXPECT_EQ(memfs::saveFile(), header(1, 20, 10, 0, 1));

    // Removes the header just written, so that the file can exist afterwards only if the failed
    // start wrote it.
    memfs::reset();
    fake::state().failBoardBitmap = true;
    send(Msg::kCommand, CMD_START_GAME);
    EXPECT_FALSE(memfs::exists(SaveFileName::Save)) << "a game that could not be set up writes nothing";
}

TEST_F(SaveFile, SaveReportsThroughTheTitle) {
    send(Msg::kCommand, CMD_START_GAME);
    send(Msg::kCommand, CMD_SAVE);
    EXPECT_EQ(fake::state().title, "Torvix - saved");
    EXPECT_GT(memfs::saveFile().size(), kSaved) << "the extension block follows the record";

    const Bytes saved = memfs::saveFile();
    struct Case {
        const char* name;
        void (*arrange)(memfs::FileSystem&);
    } const cases[] = {
        {"no Documents folder", [](memfs::FileSystem& fs) { fs.documentsFound = false; }},
        {"held by another process",
         [](memfs::FileSystem& fs) { fs.heldElsewhere.insert(SaveFileName::Save); }},
        {"the third write fails", [](memfs::FileSystem& fs) { fs.failWriteAt = fs.writes + 3; }},
    };
    // A failed save must leave the earlier file byte for byte as it was, even when the failure
    // comes after some writes have gone through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.setTitleStatus(TitleStatus::None);
        // Makes the game differ from the saved one. Without this, a save that did get through
        // could write the same bytes and the last check would not notice.
        board.moveCount += 1;
        memfs::FileSystem& fs = memfs::fileSystem();
        // Drops the fault set by the case before. The file is put back before the new fault is
        // arranged, so each case starts from a complete save.
        fs = {};
        memfs::putSaveFile(saved);
        c.arrange(fs);
        send(Msg::kCommand, CMD_SAVE);
        EXPECT_EQ(fake::state().title, "Torvix - save failed");
        EXPECT_TRUE(memfs::saveFile() == saved);
    }
}

TEST_F(SaveFile, AGameFromALargerScreenLoadsWholeInAWindowThatFitsThisOne) {
    fake::state().work = {0, 0, 2560, 1600};
    board.tilesWide = 60;
    board.tilesHigh = 45;
    send(Msg::kCommand, CMD_START_GAME);
    // Makes sure the big screen did not shrink the board; otherwise the rest of the test would
    // load a game that fits the small screen anyway.
    ASSERT_EQ(board.tilesWide, 60);
    send(Msg::kCommand, CMD_SAVE);
    const Board saved = board;

    fake::state().work = {0, 0, 1280, 1024};
    send(Msg::kCommand, CMD_START_GAME);
    ASSERT_EQ(board.tilesWide, 39) << "a new game is still limited to what the screen holds";
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_TRUE(sameBoard(board, saved)) << "the record's size is kept";
    // The frame takes 16 pixels across and 59 down. The board fills the client's width, 1280 - 16
    // = 1264, and its height follows from its shape, 1264 * 45 / 60 = 948. The window is then 948
    // + 59 = 1007 high and is centred: (1024 - 1007) / 2 gives a top of 8 and a bottom of 1015.
    EXPECT_EQ(fake::state().window, (Rect{0, 8, 1280, 1015}));
    EXPECT_EQ(app.drawWidth, 1264);
    EXPECT_EQ(app.drawHeight, 948);
    // Every cell is in the client, so every one takes a click.
    BoardCell cell{};
    // The last pixel of the client. A tile is about 21.07 pixels wide here, so 1263 falls in
    // column 59 and 947 in row 44, the far corner of the 60 x 45 board.
    ASSERT_TRUE(app.cellAtPoint(1263, 947, cell));
    EXPECT_EQ(cell.column, 59);
    EXPECT_EQ(cell.row, 44);
}

TEST_F(SaveFile, AGameFromALargerScreenLoadsIntoAMaximisedWindowThatStaysWhereTheSystemPutIt) {
    fake::state().work = {0, 0, 2560, 1600};
    board.tilesWide = 60;
    board.tilesHigh = 45;
    send(Msg::kCommand, CMD_START_GAME);
    send(Msg::kCommand, CMD_SAVE);

    fake::state().work = {0, 0, 1280, 1024};
    send(Msg::kCommand, CMD_START_GAME);
    fake::userMaximises();
    // Cleared after the window is maximised, so that any move or resize found in the log was made
    // by the load.
    log().clear();
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_EQ(board.tilesWide, 60);
    EXPECT_TRUE(fake::events({"moveWindow", "setWindowPos"}).empty());
    EXPECT_EQ(fake::state().window, fake::state().work);
    // The board scaled down into the maximised client, whole.
    const Rect client = fake::client();
    EXPECT_LE(app.drawX + app.drawWidth, client.width());
    EXPECT_LE(app.drawY + app.drawHeight, client.height());
    EXPECT_GT(app.drawWidth, 0);
    BoardCell cell{};
    // The board may not start at the client's origin in a maximised window, so the corner is
    // measured from drawX and drawY.
    ASSERT_TRUE(app.cellAtPoint(app.drawX + app.drawWidth - 1, app.drawY + app.drawHeight - 1, cell));
    EXPECT_EQ(cell.column, 59);
    EXPECT_EQ(cell.row, 44);
}

// Starts each test with a saved game that differs from the one being played in its tiles, its move
// count (5 against 1) and two options. A load that takes over only part of the file, or a failed
// load that takes over anything, therefore shows.
class Loading : public ShellTest {
  protected:
    // A game in play with sound and integer scaling on, saved; then other options and another game.
    void SetUp() override {
        ShellTest::SetUp();
        send(Msg::kCommand, CMD_START_GAME);
        for (int i = 0; i < 5; ++i) press(10 + 40 * i, 20);
        send(Msg::kCommand, CMD_SAVE);
        // Must be copied before the options are switched below, because each switch rewrites the
        // header in the file. This copy keeps both flags at 1 while the app goes on with both at
        // 0.
        saved = memfs::saveFile();
        savedBoard = board;
        send(Msg::kCommand, CMD_SOUND);
        send(Msg::kCommand, CMD_INTEGER_SCALING);
        send(Msg::kCommand, CMD_START_GAME);
        press(10, 20);
        log().clear();
    }

    Bytes saved;
    Board savedBoard{};
};

TEST_F(Loading, LoadBringsBackTheGameAndTheOptionsSavedWithIt) {
    ASSERT_FALSE(app.soundOn);
    // The option changes since the save rewrote the header; the file as it was saved holds the old ones.
    memfs::putSaveFile(saved);
    send(Msg::kCommand, CMD_LOAD);

    EXPECT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_TRUE(app.soundOn);
    EXPECT_TRUE(app.integerScaling);
    EXPECT_TRUE(fake::state().menuChecks[CMD_SOUND]);
    EXPECT_TRUE(fake::state().menuChecks[CMD_INTEGER_SCALING]);
    EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: 5");
    EXPECT_EQ(board.moveCount, savedBoard.moveCount);
    EXPECT_EQ(board.sourceX, savedBoard.sourceX);
    EXPECT_EQ(board.solved, 0);
    EXPECT_EQ(std::memcmp(board.tiles, savedBoard.tiles, sizeof board.tiles), 0);
    EXPECT_EQ(std::memcmp(board.scratch, savedBoard.scratch, sizeof board.scratch), 0);
    EXPECT_EQ(std::memcmp(board.cellStack, savedBoard.cellStack, sizeof board.cellStack), 0);
    // Every cell is drawn into the new board bitmap, then one frame is presented.
    const Strings copies = fake::events({"copy"});
    // The board has 20 x 10 = 200 cells, so each one is drawn once.
    EXPECT_EQ(copies.size(), 200u);
    EXPECT_EQ(log().back(), "render glow=0");
    EXPECT_EQ(memfs::saveFile(), saved) << "the header rewritten after the load says what the file says";
}

TEST_F(Loading, AGameSavedSolvedLoadsUnsolvedWithItsPoweredBits) {
    // Fills both stored grids, the tiles from byte 24 and the scratch grid from 16153, since the
    // redraw after a load commits the scratch grid into the board's tiles. The changed record no
    // longer matches the extension block behind it, so the game loads from the record alone.
    for (int i = 0; i < kGridCells; ++i) saved[24 + i] = saved[16153 + i] = POWERED | LINK_E;
    memfs::putSaveFile(saved);
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(board.solved, 0);
    EXPECT_EQ(board.tiles[cellIndex(19, 9)], POWERED | LINK_E);
    EXPECT_EQ(press(10, 20), 0);
    EXPECT_EQ(board.moveCount, savedBoard.moveCount + 1) << "a click is taken again";
}

// Each case breaks one thing in a file that would otherwise load. The limits are met exactly: on a
// 20 x 10 board the columns run from 0 to 19 and the rows from 0 to 9, so a source at column 20 or
// row 10 is the first one refused.
TEST_F(Loading, AFailedLoadKeepsTheGameAndEveryOption) {
    auto with = [this](std::size_t at, std::uint8_t value) {
        Bytes b = saved;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool present;
        void (*arrange)(memfs::FileSystem&);
    } const cases[] = {
        {"no file", {}, false, nullptr},
        {"settings only", headerPart(saved), true, nullptr},
        {"one byte short", Bytes(saved.begin(), saved.begin() + kSaved - 1), true, nullptr},
        {"version 2", with(4, 2), true, nullptr},
        {"grid byte 126", with(7, 126), true, nullptr},
        {"header width 128", with(9, 128), true, nullptr},
        {"record width 2", with(20, 2), true, nullptr},
        {"record height 128", with(21, 128), true, nullptr},
        {"source column equals the width", with(22, 20), true, nullptr},
        {"source row equals the height", with(23, 10), true, nullptr},
        {"no Documents folder", saved, true, [](memfs::FileSystem& fs) { fs.documentsFound = false; }},
        {"held by another process", saved, true,
         [](memfs::FileSystem& fs) { fs.heldElsewhere.insert(SaveFileName::Save); }},
    };
    // Taken once for all the cases, since none of them may change the board or the options; a
    // change left by one case would also fail those after it.
    const Board before = board;
    const Options options = optionsOf(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memfs::reset();
        if (c.present) memfs::putSaveFile(c.file);
        if (c.arrange) c.arrange(memfs::fileSystem());
        app.setTitleStatus(TitleStatus::None);
        send(Msg::kCommand, CMD_LOAD);
        EXPECT_EQ(fake::state().title, "Torvix - load failed");
        EXPECT_TRUE(sameBoard(board, before));
        EXPECT_EQ(optionsOf(app), options);
        EXPECT_EQ(fake::state().menuChecks[CMD_SOUND], app.soundOn);
        EXPECT_EQ(fake::state().menuChecks[CMD_INTEGER_SCALING], app.integerScaling);
        // In the other two cases no write can reach the file, so its header still holds what was
        // put there. Where the write does go through, the header has sound and scaling at 0, the
        // app's own values, and not the 1s of the refused file.
        if (memfs::fileSystem().documentsFound && memfs::fileSystem().heldElsewhere.empty()) {
            EXPECT_EQ(headerPart(memfs::saveFile()), header(0, 20, 10, app.preferredTilePx, 0))
                << "the header is rewritten whatever the outcome";
        }
    }
}

// A refused header leaves it unknown what the bytes behind it are, so the rewrite must drop them.
// If it only replaced the header, a good header would then stand in front of the old record and
// the next load would accept it. Six headers and three option changes give 18 combinations.
TEST_F(Loading, ARecordBehindARefusedHeaderNeverLoadsLater) {
    auto with = [this](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = saved;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Header {
        const char* name;
        Bytes file;
    } const headers[] = {
        {"bad magic", with(0, {'T', 'R', 'V', 'x'})},
        {"version 0", with(4, {0, 0})},
        {"version 2", with(4, {2, 0})},
        {"grid size 126", with(6, {126, 126})},
        {"short", Bytes(saved.begin(), saved.begin() + 12)},
        {"empty", {}},
    };
    struct Change {
        const char* name;
        unsigned command;
    } const changes[] = {
        {"no option change", 0}, {"Sound", CMD_SOUND}, {"Integer scaling", CMD_INTEGER_SCALING}};
    for (const Header& h : headers) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(h.name) + ", then " + c.name);
            memfs::putSaveFile(h.file);
            send(Msg::kCommand, CMD_LOAD);
            ASSERT_EQ(fake::state().title, "Torvix - load failed");
            EXPECT_EQ(memfs::saveFile().size(), kHeader) << "a fresh header and nothing behind it";
            // An option change writes the header as well, so it must not bring the dropped record
            // back either.
            if (c.command != 0) send(Msg::kCommand, c.command);
            send(Msg::kCommand, CMD_LOAD);
            EXPECT_EQ(fake::state().title, "Torvix - load failed");
        }
    }
}

// The header passes its checks and asks for a 10 x 20 board, but the record's source column of 200
// is refused. The window must not be fitted to the header's shape before the record has been
// accepted.
TEST_F(Loading, AFailedLoadLeavesTheWindowAsItWas) {
    // A header for a board of another shape, and a damaged record behind it.
    send(Msg::kCommand, CMD_INTEGER_SCALING);
    Bytes file = saved;
    file[9] = 10;
    file[10] = 20;
    file[22] = 200;
    memfs::putSaveFile(file);
    const Rect window = fake::state().window;
    log().clear();
    send(Msg::kCommand, CMD_LOAD);
    // The full list of window system calls: the title and one redraw, with no move, resize or menu
    // change among them.
    EXPECT_EQ(fake::actions(), (Strings{"setTitle Torvix - load failed", "render glow=0"}));
    EXPECT_EQ(fake::state().window, window);
}

TEST_F(Loading, OptionChangesRewriteOnlyTheHeaderSoTheSavedGameStillLoads) {
    Bytes file = saved;
    // Three bytes behind everything the game wrote. They must survive both option changes and the
    // load, and must not keep the file from loading.
    file.insert(file.end(), {9, 8, 7});
    memfs::putSaveFile(file);
    send(Msg::kCommand, CMD_SOUND);
    Bytes after = memfs::saveFile();
    ASSERT_EQ(after.size(), file.size());
    // The fixture left sound off, so the command turns it on and byte 8 becomes 1. Everything from
    // byte 16 on must still be the same.
    EXPECT_EQ(after[8], 1);
    EXPECT_TRUE(std::equal(after.begin() + kHeader, after.end(), file.begin() + kHeader));

    send(Msg::kCommand, CMD_INTEGER_SCALING);
    after = memfs::saveFile();
    EXPECT_EQ(after[15], 1);
    EXPECT_TRUE(std::equal(after.begin() + kHeader, after.end(), file.begin() + kHeader));

    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_EQ(memfs::saveFile().size(), file.size()) << "nothing shortens the file";
}

// The count of file replacements stands for writes to disk. A drag that ends at the size it began
// with adds none, and one that ends at a new tile size adds exactly one.
TEST_F(Loading, TheEndOfADragWritesOnlyWhenTheTileSizeChanged) {
    const int replaces = memfs::fileSystem().replaces;
    send(Msg::kExitSizeMove);
    EXPECT_EQ(memfs::fileSystem().replaces, replaces);
    // A client of 960 x 480 gives the 20 x 10 board tiles of 48 pixels, which fits in the low byte
    // of the size at offset 11.
    dragTo(0, 0, 20 * 48, 10 * 48);
    send(Msg::kExitSizeMove);
    EXPECT_EQ(app.preferredTilePx, 48);
    EXPECT_EQ(memfs::fileSystem().replaces, replaces + 1);
    EXPECT_EQ(memfs::saveFile()[11], 48);
}

// The load counts as done even though nothing could be drawn. The new tiles must be committed and
// the dirty marks cleared all the same, and a device made later has to draw every cell without
// relying on those marks.
TEST_F(Loading, ABoardBitmapThatCannotBeMadeLeavesGridsTheNextDeviceDrawsFrom) {
    fake::state().failBoardBitmap = true;
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_FALSE(app.device.has(DevicePart::BoardBitmap));
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 10; ++y) {
            int i = cellIndex(x, y);
            ASSERT_EQ(board.tiles[i], board.scratch[i]);
            ASSERT_EQ(board.dirty[i], 0);
        }
    }
    // A device made anew draws every cell of the loaded game.
    fake::state().failBoardBitmap = false;
    app.discardDeviceResources();
    log().clear();
    app.createDeviceResources();
    EXPECT_EQ(fake::events({"copy"}).size(), 200u);
    EXPECT_EQ(std::memcmp(board.tiles, savedBoard.tiles, sizeof board.tiles), 0);
}

// What a successful load must leave, worked out from the file's bytes alone.
testing::AssertionResult holdsRecordOf(const Bytes& f) {
    // Little-endian. The top byte is cast to unsigned before its shift, because shifting a value
    // of 128 or more by 24 would reach the sign bit of an int. The caller must pass a file of at
    // least kSaved bytes, as the grids and the stack are read without a length check.
    const std::uint32_t moves = f[16] | f[17] << 8 | f[18] << 16 | static_cast<std::uint32_t>(f[19]) << 24;
    if (board.moveCount != moves || board.tilesWide != f[20] || board.tilesHigh != f[21] ||
        board.sourceX != f[22] || board.sourceY != f[23] || board.solved != 0 || board.endX != f[20] ||
        board.endY != f[21])
        return testing::AssertionFailure() << "fields differ from the record";
    for (int i = 0; i < kGridCells; ++i) {
        // The grid is stored column by column, so the quotient is the column and the remainder the
        // row. Cells outside the loaded size must still be marked dirty, since the redraw clears
        // only the marks of cells on the board.
        const bool inside = i / kGridStride < f[20] && i % kGridStride < f[21];
        // Board cells have been committed from scratch by the redraw; the rest stay as stored.
        if (board.tiles[i] != (inside ? f[16153 + i] : f[24 + i]) || board.scratch[i] != f[16153 + i] ||
            board.dirty[i] != (inside ? 0 : 1))
            return testing::AssertionFailure() << "grid cell " << i << " differs";
    }
    if (std::memcmp(board.cellStack, f.data() + 32282, sizeof board.cellStack) != 0)
        return testing::AssertionFailure() << "cell stack differs";
    return testing::AssertionSuccess();
}

// The files are damaged at random from a seed, and the app's own verdict decides what is checked:
// after a success the state must match the file's bytes, after a failure it must match the state
// before.
TEST_F(Loading, ALoadTakesTheRecordWholeOrChangesNothing) {
    std::mt19937 rng(propertySeed());
    const Board current = board;
    const Options options = optionsOf(app);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes file = saved;
        switch (rng() % 4) {
            case 0:  // a few bytes of the header and the record's fields
                for (unsigned n = 1 + rng() % 3; n > 0; --n)
                    file[rng() % 24] = static_cast<std::uint8_t>(rng());
                break;
            case 1:  // torn anywhere
                // Leaves 0 to 64540 bytes. Only the longest of these still holds a complete
                // record, so nearly every such file is refused.
                file.resize(rng() % (kSaved + 1));
                break;
            case 2:  // grids overwritten, a tail added
                for (unsigned n = 1 + rng() % 64; n > 0; --n)
                    file[24 + rng() % (kSaved - 24)] = static_cast<std::uint8_t>(rng());
                // Cuts the extension block off and puts 0 to 99 filler bytes in its place. The
                // grids have no invalid byte values, so these files load, and they supply most of
                // the successes counted at the end.
                file.resize(kSaved + rng() % 100, 0xEE);
                break;
            default:  // noise behind a valid header
                // At most 79 bytes remain, far too few for a record, so the good header alone must
                // not change anything.
                file.resize(kHeader + rng() % 64);
                for (std::size_t i = kHeader; i < file.size(); ++i)
                    file[i] = static_cast<std::uint8_t>(rng());
                break;
        }
        memfs::putSaveFile(file);
        log().clear();
        if (app.loadGame()) {
            ++loaded;
            ASSERT_TRUE(holdsRecordOf(file)) << "round " << round;
            ASSERT_EQ(app.soundOn, file[8] != 0);
            ASSERT_EQ(app.integerScaling, file[15] != 0);
            // Puts back by hand what the successful load replaced, so that a later refused file is
            // again compared with the same board and options.
            board = current;
            app.soundOn = options.soundOn;
            app.integerScaling = options.integerScaling;
            app.preferredTilePx = options.preferredTilePx;
        } else {
            ASSERT_TRUE(sameBoard(board, current)) << "round " << round;
            ASSERT_EQ(optionsOf(app), options) << "round " << round;
        }
    }
    EXPECT_GT(loaded, 100) << "the mutations should leave many files loadable";
}

// What a load left of the history and the locks, for the cells of the board.
struct Taken {
    std::uint32_t kept, position, startMoves, baseMoves;
    std::vector<std::uint8_t> start, base, locked;
    std::vector<int> steps;
    bool operator==(const Taken&) const = default;
};

Taken takenNow() {
    const GameHistory& game = currentGame();
    Taken t{game.kept, game.position, game.startMoves, game.baseMoves, {}, {}, {}, {}};
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            const int i = cellIndex(x, y);
            t.start.push_back(game.startTiles[i]);
            t.base.push_back(game.baseTiles[i]);
            t.locked.push_back(locks.cell[i]);
        }
    }
    for (std::uint32_t i = 0; i < game.kept; ++i) {
        const Step& s = keptStep(game, i);
        // Packs a step into one number for comparison. Coordinates stay below 128, so the column
        // and the row each fit in their own eight bits and two different steps cannot give the
        // same value.
        t.steps.push_back(static_cast<int>(s.kind) << 16 | s.x << 8 | s.y);
    }
    return t;
}

void PrintTo(const Taken& t, std::ostream* os) {
    *os << t.kept << " steps at " << t.position << ", start moves " << t.startMoves;
}

// The record alone: a history that starts at the loaded position, after the one step back to the game the
// load replaced, and nothing locked.
testing::AssertionResult tookRecordAlone() {
    const Taken t = takenNow();
    if (t.kept != 1 || t.position != 1 || keptStep(currentGame(), 0).kind != StepKind::TookOver)
        return testing::AssertionFailure() << "steps kept: " << testing::PrintToString(t);
    if (t.startMoves != board.moveCount || std::count(t.locked.begin(), t.locked.end(), 1) != 0)
        return testing::AssertionFailure() << "a start or lock from the block";
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            // takenNow() lists the cells column by column for the board's size only, so cell (3,
            // 4) of a 20 x 10 board is entry 34 here while cellIndex addresses the full grid.
            if (t.start[static_cast<std::size_t>(x * board.tilesHigh + y)] != board.tiles[cellIndex(x, y)])
                return testing::AssertionFailure() << "the start is not the loaded position";
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(Loading, ALoadTakesTheWholeBlockOrTheRecordAloneAndNeverAStaleBlock) {
    // A game with a lock and moves saved, then one more move saved over it: its record with the first
    // save's block behind is what an older version leaves, which keeps the bytes behind the record.
    press(50, 20, Msg::kMiddleButtonDown);
    press(90, 60);
    press(130, 20);
    send(Msg::kCommand, CMD_SAVE);
    const Bytes first = memfs::saveFile();
    press(170, 60);
    send(Msg::kCommand, CMD_SAVE);
    Bytes stale = memfs::saveFile();
    stale.resize(kSaved);
    // Joins the newer record, one move further on, to the block that was written for the older
    // one. Both halves are sound on their own and only their pairing is wrong.
    stale.insert(stale.end(), first.begin() + kSaved, first.end());
    ASSERT_GT(first.size(), kSaved);

    // Static because the history holds two games, each with whole grids for its start and its
    // base, which is a lot to put on the stack.
    static History before;
    before = history;
    const TileLocks locksBefore = locks;
    const Board current = board;
    const Options options = optionsOf(app);
    // Puts the board, the history, the locks and the options back before each load. A load leaves
    // a new game and a step back to the old one in the history, so without this a round would
    // depend on the rounds before it.
    auto loadFile = [&](const Bytes& file) {
        board = current;
        history = before;
        locks = locksBefore;
        app.soundOn = options.soundOn;
        app.integerScaling = options.integerScaling;
        app.preferredTilePx = options.preferredTilePx;
        memfs::putSaveFile(file);
        log().clear();
        send(Msg::kCommand, CMD_LOAD);
        return fake::state().title == "Torvix - loaded";
    };
    // An empty file is refused, so what is recorded next is the state that every refused load has
    // to leave.
    ASSERT_FALSE(loadFile({}));
    const Taken unchanged = takenNow();
    ASSERT_TRUE(loadFile(first));
    const Taken whole = takenNow();
    ASSERT_EQ(std::count(whole.locked.begin(), whole.locked.end(), 1), 1);
    // The saved game must be told apart from one loaded by its record alone, or the two outcomes
    // checked below would mean the same.
    ASSERT_FALSE(tookRecordAlone());

    // The block's start and base for the 20 x 10 board: moves, then tiles; the base's after its two counts.
    constexpr std::size_t kStartMovesAt = kSaved + 18 + 8 + 25 + 8;
    constexpr std::size_t kBaseMovesAt = kStartMovesAt + 4 + 200 + 8;
    const auto word = [](const Bytes& b, std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    const auto setWord = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };

    std::mt19937 rng(propertySeed());
    // The extension block alone: the extras behind it leave the history alone.
    const std::size_t block = save_bytes::blockLength(first, kSaved);
    int wholeLoads = 0;
    for (int round = 0; round < 600; ++round) {
        Bytes file = first;
        switch (rng() % 6) {
            case 0:  // a few block bytes
                for (unsigned n = 1 + rng() % 3; n > 0; --n)
                    file[kSaved + rng() % block] = static_cast<std::uint8_t>(rng());
                break;
            case 1:  // torn inside the block
                // Always at least one byte short of a full block, possibly with none of it left.
                file.resize(kSaved + rng() % block);
                break;
            case 2:  // a stale block, with or without bytes behind it
                file = stale;
                file.resize(file.size() + rng() % 3, 0xEE);
                break;
            case 3:  // a record byte, so that the block no longer belongs to it
                // The value is never 0, so the byte always changes. If it hits the record's size
                // or source, the record itself may be refused; elsewhere the record loads without
                // the block.
                file[kHeader + rng() % (kSaved - kHeader)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
                break;
            case 4: {  // a start or base no play of this puzzle leaves, with the CRC made to fit again
                const std::uint32_t moves = word(file, kHeader);
                const std::size_t cell = rng() % 200;
                switch (rng() % 4) {
                    case 0:  // a link more or less: no quarter turn of the record's tile
                        // Turning a tile moves its links round but keeps their number. Flipping
                        // one link bit changes that number by one, so the tile can no longer be a
                        // turned form of the one in the record.
                        file[kStartMovesAt + 4 + cell] ^= static_cast<std::uint8_t>(1u << rng() % 4);
                        break;
                    case 1:  // a bit past the links and the power the last version also wrote
                        file[kBaseMovesAt + 12 + cell] |= static_cast<std::uint8_t>(0x20u << rng() % 3);
                        break;
                    case 2:
                        setWord(file, kStartMovesAt, moves + 1 + rng() % 1000);
                        break;
                    default:  // past the record's by more than every kept step could turn
                        // Each kept step accounts for one move at most. With 10 moves in the
                        // record and 4 kept steps, the base could be at 14 at the highest, and
                        // this writes 15 to 1014.
                        setWord(file, kBaseMovesAt, moves + word(file, kBaseMovesAt + 4) + 1 + rng() % 1000);
                        break;
                }
                // The CRC is stored at byte 14 of the block and covers everything from byte 18 on.
                // Left as it was, it would get the block refused at once, and the checks on the
                // start and the base would never be reached.
                setWord(file, kSaved + 14, save_bytes::crc32(file.data() + kSaved + 18, block - 18));
                break;
            }
            default:  // untouched, with bytes behind the block
                file.resize(file.size() + rng() % 40, static_cast<std::uint8_t>(rng()));
                break;
        }
        // Worked out from the bytes and not from the case chosen, since a random write may happen
        // to store the value that was already there.
        const bool blockIntact =
            file.size() >= first.size() && std::equal(first.begin(), first.end(), file.begin());
        if (!loadFile(file)) {
            // Only a record that fails makes the load fail, and then nothing changed.
            ASSERT_TRUE(sameBoard(board, current)) << "round " << round;
            ASSERT_EQ(takenNow(), unchanged) << "round " << round;
            continue;
        }
        ASSERT_TRUE(holdsRecordOf(file)) << "round " << round;
        ASSERT_EQ(app.soundOn, file[8] != 0) << "round " << round;
        ASSERT_EQ(app.integerScaling, file[15] != 0) << "round " << round;
        if (blockIntact) {
            ++wholeLoads;
            ASSERT_EQ(takenNow(), whole) << "round " << round;
        } else {
            ASSERT_TRUE(tookRecordAlone()) << "round " << round;
        }
    }
    // One round in six leaves the block untouched, about 100 of the 600. The bound makes sure that
    // the comparison with the whole block really ran.
    EXPECT_GT(wholeLoads, 50);
}

}  // namespace
