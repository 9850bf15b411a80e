// Undo, Redo and Restart, and New or Load taken back: sequences of steps checked against a model history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/generator.h"
#include "core/history.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/sound/riff_builder.h"
#include "tests/support/fake_audio_engine.h"
#include "tests/support/memory_files.h"
#include "tests/support/shell_events.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

// What a player sees of a position: the size, every board cell with its power and lock, and the counter.
struct Seen {
    int wide = 0;
    int high = 0;
    std::uint32_t moves = 0;
    std::vector<std::uint8_t> cells;
    std::vector<std::uint8_t> locked;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    unsigned sum = 0;
    for (std::uint8_t c : s.cells) sum = sum * 31 + c;
    for (std::uint8_t c : s.locked) sum = sum * 7 + c;
    *os << s.wide << " x " << s.high << ", " << s.moves << " moves, cells " << std::hex << sum << std::dec;
}

Seen seen() {
    Seen s{board.tilesWide, board.tilesHigh, board.moveCount, {}, {}};
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            s.cells.push_back(board.tiles[cellIndex(x, y)]);
            s.locked.push_back(locks.cell[cellIndex(x, y)]);
        }
    }
    return s;
}

// Cells the sequences turn; none is the source of the seeded games below.
constexpr Point kCells[] = {{0, 0}, {4, 2}, {7, 1}, {2, 5}};

class Undo : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        app.soundOn = false;
        app.createDeviceResources();
        // A 9 x 7 game with three moves in the save file, for the loads.
        std::srand(5);
        startGame(9, 7);
        for (int i = 0; i < 3; ++i) app.clickCell(1, i);
        send(Msg::kCommand, CMD_SAVE);
        // As an older version saved it, without the block: the load starts the game's history afresh.
        memfs::Bytes record = memfs::saveFile();
        record.resize(64540);
        memfs::putSaveFile(record);
        // Then the 20 x 10 game of the sequences, as the first game of a run: nothing before it to take back.
        std::memset(&history, 0, sizeof history);
        board.solved = 1;
        std::srand(17);
        startGame(20, 10);
        ASSERT_FALSE(board.solved);
        for (Point c : kCells) ASSERT_FALSE(c.x == board.sourceX && c.y == board.sourceY);
        log().clear();
    }

    // The voice goes before the click's bytes do.
    void TearDown() override {
        app.prepareSound({nullptr, 0});
        ShellTest::TearDown();
    }

    void switchSoundOn() {
        app.soundOn = true;
        app.clickSound = {click.data(), static_cast<std::uint32_t>(click.size())};
        fakeaudio::reset();
        app.prepareSound(app.clickSound);
    }

    void startGame(int wide, int high) {
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        send(Msg::kCommand, CMD_START_GAME);
    }

    // A press at the centre of a cell, wherever the window has put the board.
    LResult pressCell(Point cell, unsigned button = Msg::kLeftButtonDown, WParam keys = 0) {
        const int x = app.drawX + (2 * cell.x + 1) * app.drawWidth / (2 * board.tilesWide);
        const int y = app.drawY + (2 * cell.y + 1) * app.drawHeight / (2 * board.tilesHigh);
        return send(button, keys,
                    static_cast<LParam>(static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x)));
    }

    // Undo and Redo as the menu shows them when it opens.
    std::pair<bool, bool> greyedMenu() {
        send(Msg::kInitMenuPopup);
        return {fake::state().menuEnabled[CMD_UNDO], fake::state().menuEnabled[CMD_REDO]};
    }

    static bool anyLocked() { return locks.count != 0; }

    const riff::Bytes click = riff::RiffBuilder()
                                  .chunk("fmt ", riff::pcmFormat(1, 44100, 8))
                                  .chunk("data", riff::samples(300))
                                  .build();
};

// The history a player expects: positions in a line, the one shown, and where Undo stops.
struct Model {
    std::vector<Seen> line;
    // For each position, where its game starts in the line.
    std::vector<std::size_t> starts = {0};
    std::size_t at = 0;
    // The first position Undo can reach: a second New or Load cuts off the game before the last one.
    std::size_t floor = 0;

    void step(const Seen& s) {
        const std::size_t start = starts[at];
        line.resize(at + 1);
        starts.resize(at + 1);
        line.push_back(s);
        starts.push_back(start);
        ++at;
    }
    void newGame(const Seen& s) {
        floor = starts[at];
        step(s);
        starts[at] = at;
    }
};

// L, R: a left or right click on kCells[digit]; K, H: a middle click or a Shift+click there, a lock; A:
// Unlock all; U, D: Ctrl+Z, Ctrl+Y; S: Restart; N: New with the same size; W: New at 12 x 8; O: Load of the
// saved 9 x 7 game.
TEST_F(Undo, SequencesOfStepsMoveAlongOneLineOfPositions) {
    const char* const sequences[] = {
        "L0 L1 R2 U U D U D D D",     "L0 R1 U L2 D U U U U",    "R0 R0 S U D U U D D",
        "L1 S S U U U D D D",         "L0 N U D U L1 D U U",     "L0 W L1 U U D D",
        "L0 N L1 N U U U U D D D",    "R3 O L2 U U D D U U U",   "L0 O U L1 O U U U U",
        "K0 H1 U U D D K0 A U D U U", "K1 L1 R1 L0 U U K1 L1 D", "K0 L1 S U N U O U W U",
        "H2 A K2 A U U U D D",
    };
    for (const char* sequence : sequences) {
        SCOPED_TRACE(sequence);
        std::memset(&history, 0, sizeof history);
        board.solved = 1;
        std::srand(17);
        startGame(20, 10);
        Model model;
        model.line = {seen()};
        std::istringstream words(sequence);
        std::string word;
        while (words >> word) {
            SCOPED_TRACE("after " + word);
            const int digit = word.size() > 1 ? word[1] - '0' : 0;
            switch (word[0]) {
                case 'L':
                case 'R': {
                    const Seen before = seen();
                    const Point cell = kCells[digit];
                    log().clear();
                    EXPECT_EQ(pressCell(cell, word[0] == 'L' ? Msg::kLeftButtonDown : Msg::kRightButtonDown),
                              0);
                    if (isLocked(cell.x, cell.y)) {
                        EXPECT_EQ(log(), Strings{}) << "a locked tile takes the press and does nothing";
                        break;
                    }
                    model.step(seen());
                    EXPECT_EQ(board.moveCount, before.moves + 1);
                    break;
                }
                case 'K':
                case 'H': {
                    const Seen before = seen();
                    if (word[0] == 'K') {
                        pressCell(kCells[digit], Msg::kMiddleButtonDown);
                    } else {
                        pressCell(kCells[digit], Msg::kLeftButtonDown, kShiftHeld);
                    }
                    model.step(seen());
                    EXPECT_EQ(board.moveCount, before.moves) << "locking is not a move";
                    EXPECT_EQ(before.cells, model.line[model.at].cells);
                    break;
                }
                case 'A':
                    send(Msg::kCommand, CMD_UNLOCK_ALL);
                    if (model.line[model.at].locked != seen().locked) model.step(seen());
                    EXPECT_FALSE(anyLocked());
                    break;
                case 'U':
                    send(Msg::kCommand, CMD_UNDO);
                    if (model.at > model.floor) --model.at;
                    break;
                case 'D':
                    send(Msg::kCommand, CMD_REDO);
                    if (model.at + 1 < model.line.size()) ++model.at;
                    break;
                case 'S':
                    send(Msg::kCommand, CMD_RESTART);
                    model.step(seen());
                    EXPECT_EQ(model.line[model.at], (Seen{model.line[model.starts[model.at]]}));
                    break;
                case 'N':
                case 'W':
                    startGame(word[0] == 'W' ? 12 : 20, word[0] == 'W' ? 8 : 10);
                    model.newGame(seen());
                    break;
                case 'O':
                    send(Msg::kCommand, CMD_LOAD);
                    ASSERT_EQ(fake::state().title, "Torvix - loaded");
                    model.newGame(seen());
                    EXPECT_EQ(model.line[model.at].wide, 9);
                    break;
            }
            EXPECT_EQ(seen(), model.line[model.at]) << "at position " << model.at;
            EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: " + std::to_string(board.moveCount));
            EXPECT_EQ(greyedMenu(), std::make_pair(model.at > model.floor, model.at + 1 < model.line.size()));
            EXPECT_EQ(fake::state().menuEnabled[CMD_UNLOCK_ALL], anyLocked());
        }
    }
}

TEST_F(Undo, AnUndoneTurnIsShownAsAClickShowsItAndCountedBack) {
    switchSoundOn();
    const Point cell = kCells[1];
    const std::uint8_t before = board.tiles[cellIndex(cell.x, cell.y)];
    pressCell(cell);
    const std::uint8_t after = board.tiles[cellIndex(cell.x, cell.y)];
    app.setTitleStatus(TitleStatus::Saved);
    log().clear();
    send(Msg::kCommand, CMD_UNDO);

    const auto copy = [&](SheetColumn column, std::uint8_t value) { return copyEvent(cell, column, value); };
    const Strings shown = fake::events({"setTitle", "setMenuText", "copy", "render", "invalidateRect"});
    ASSERT_GE(shown.size(), 6u);
    // The turn back passes the halfway point of the turn it takes back: that turn's pressed picture, drawn
    // clipped to the tile as a click draws it. At rest it keeps the power it had until the flood redraws it.
    const std::string tile = std::to_string(cell.x * 64) + " " + std::to_string(cell.y * 64) + " " +
                             std::to_string(cell.x * 64 + 64) + " " + std::to_string(cell.y * 64 + 64);
    EXPECT_EQ(
        Strings(shown.begin(), shown.begin() + 5),
        (Strings{"setTitle Torvix", "setMenuText 32772 Moves: 0", copy(SheetColumn::Pressed, after & 0x1F),
                 "render clip " + tile, copy(SheetColumn::Normal, rotateLinksBack(after) & 0x1F)}));
    EXPECT_EQ(shown.back().rfind("invalidateRect ", 0), 0u) << shown.back();
    EXPECT_EQ(board.tiles[cellIndex(cell.x, cell.y)], before);
    EXPECT_TRUE(fakeaudio::waitFor("submit", 2)) << "the click sound plays for the click and for the undo";
}

TEST_F(Undo, ASavedGameComesBackWithItsLocksItsStepsAndItsStartAfterARestartOfTheProgram) {
    // Turns, a lock and a turn back, the last turn undone so that one step is left to redo.
    std::vector<Seen> line = {seen()};
    pressCell(kCells[0]);
    line.push_back(seen());
    pressCell(kCells[1], Msg::kMiddleButtonDown);
    line.push_back(seen());
    pressCell(kCells[2], Msg::kRightButtonDown);
    line.push_back(seen());
    pressCell(kCells[3]);
    line.push_back(seen());
    send(Msg::kCommand, CMD_UNDO);
    send(Msg::kCommand, CMD_SAVE);
    ASSERT_EQ(fake::state().title, "Torvix - saved");

    // The program starts again: nothing of the old process is left but the file; a new game is on the board.
    const memfs::Bytes file = memfs::saveFile();
    std::memset(&history, 0, sizeof history);
    clearLocks();
    board = Board{};
    board.solved = 1;
    std::srand(99);
    startGame(20, 10);
    const Seen fresh = seen();
    memfs::putSaveFile(file);
    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_EQ(seen(), line[3]);
    EXPECT_TRUE(isLocked(kCells[1].x, kCells[1].y));
    EXPECT_EQ(greyedMenu(), std::make_pair(true, true));

    // Undo goes back through the saved steps to the saved start, then to the game the load replaced.
    for (int at = 2; at >= 0; --at) {
        send(Msg::kCommand, CMD_UNDO);
        EXPECT_EQ(seen(), line[static_cast<std::size_t>(at)]) << "undone to " << at;
    }
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(seen(), fresh);
    for (std::size_t at = 0; at < line.size(); ++at) {
        send(Msg::kCommand, CMD_REDO);
        EXPECT_EQ(seen(), line[at]) << "redone to " << at;
    }
    EXPECT_EQ(greyedMenu(), std::make_pair(true, false));
    // Restart goes to the puzzle as it was first scrambled, not to where the load put it.
    send(Msg::kCommand, CMD_RESTART);
    EXPECT_EQ(seen(), line[0]);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(seen(), line[4]);
}

TEST_F(Undo, ATakenBackGameOfAnotherSizeRefitsTheWindowAndIsDrawnWhole) {
    pressCell(kCells[0]);
    const Seen old = seen();
    const Rect oldWindow = fake::state().window;
    startGame(12, 8);
    app.setTitleStatus(TitleStatus::Loaded);
    log().clear();
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(seen(), old);
    EXPECT_EQ(fake::state().window, oldWindow);
    EXPECT_EQ(fake::state().title, "Torvix");
    EXPECT_EQ(fake::events({"replaceBoardBitmap"}), Strings{"replaceBoardBitmap 20x10"});
    EXPECT_EQ(fake::events({"copy"}).size(), 200u);
    EXPECT_EQ(log().back(), "render glow=0");
    // The next start keeps the size on screen.
    EXPECT_EQ(memfs::saveFile()[9], 20);

    // The keyboard's cursor on the wider board does not follow into the narrower one, off whose board its
    // cell lies: Enter and Space then have no tile to turn or lock.
    app.cursor = {true, 15, 8};
    send(Msg::kCommand, CMD_REDO);
    EXPECT_EQ(board.tilesWide, 12);
    EXPECT_FALSE(app.cursor.shown);
    send(Msg::kKeyDown, Key::kReturn, 1);
    send(Msg::kKeyDown, Key::kSpace, 1);
    EXPECT_EQ(board.moveCount, 0u);
    EXPECT_EQ(locks.count, 0u);
}

TEST_F(Undo, AWonGameIsNotBroughtBackAndItsOwnStepsStayPut) {
    const BoardCell leaf = layOneClickFromWin();
    startHistory(false);
    pressCell({leaf.column, leaf.row});
    ASSERT_TRUE(board.solved);
    EXPECT_EQ(greyedMenu(), std::make_pair(false, false));
    const Seen won = seen();
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(seen(), won);

    startGame(20, 10);
    EXPECT_EQ(greyedMenu(), std::make_pair(false, false));
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(board.moveCount, 0u);
    EXPECT_FALSE(board.solved);
}

TEST_F(Undo, NeitherANewGameNorALoadOverAWonGameCanBeTakenBack) {
    for (unsigned command : {CMD_START_GAME, CMD_LOAD}) {
        SCOPED_TRACE(command == CMD_LOAD ? "Load" : "New");
        board.tilesWide = 20;
        board.tilesHigh = 10;
        const BoardCell leaf = layOneClickFromWin();
        startHistory(false);
        pressCell({leaf.column, leaf.row});
        ASSERT_TRUE(board.solved);
        send(Msg::kCommand, command);
        ASSERT_FALSE(board.solved);
        const Seen replacing = seen();
        EXPECT_EQ(greyedMenu(), std::make_pair(false, false));
        send(Msg::kCommand, CMD_UNDO);
        EXPECT_EQ(seen(), replacing);
    }
}

TEST_F(Undo, ANewOrALoadedGameIsDrawnWithoutTheOldGamesLocks) {
    for (unsigned command : {CMD_START_GAME, CMD_LOAD}) {
        SCOPED_TRACE(command == CMD_LOAD ? "Load" : "New");
        pressCell(kCells[0], Msg::kMiddleButtonDown);
        ASSERT_EQ(locks.count, 1u);
        log().clear();
        send(Msg::kCommand, command);
        ASSERT_EQ(locks.count, 0u);
        // The last picture each cell was given.
        std::map<std::string, std::string> shown;
        for (const std::string& c : fake::events({"copy"})) shown[c.substr(0, c.find(" sheet"))] = c;
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(board.tilesWide * board.tilesHigh));
        for (const auto& [cell, copy] : shown) EXPECT_FALSE(copy.ends_with(" locked")) << copy;
    }
}

TEST_F(Undo, UnlockAllIsOfferedWhileATileIsLockedAndOnlyThen) {
    const auto offered = [&] {
        send(Msg::kInitMenuPopup);
        return fake::state().menuEnabled[CMD_UNLOCK_ALL];
    };
    EXPECT_FALSE(offered()) << "nothing locked";
    pressCell(kCells[0], Msg::kMiddleButtonDown);
    EXPECT_TRUE(offered()) << "one tile locked";
    pressCell(kCells[1], Msg::kMiddleButtonDown);
    pressCell(kCells[0], Msg::kMiddleButtonDown);
    EXPECT_TRUE(offered()) << "another locked, the first unlocked";
    send(Msg::kCommand, CMD_UNLOCK_ALL);
    EXPECT_FALSE(offered()) << "all unlocked";
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_TRUE(offered()) << "Unlock all taken back";
}

TEST_F(Undo, AGameIsWonAfterAnUndoAndARedoAndARestartOfTheWonGameStartsItAfresh) {
    // Two clockwise turns of the leaf from solved.
    const BoardCell leaf = layOneClickFromWin();
    std::uint8_t& v = board.tiles[cellIndex(leaf.column, leaf.row)];
    v = rotateLinksBack(v);
    markAllDirty();
    updatePower();
    flushDirtyTiles();
    startHistory(false);
    const Seen start = seen();
    const Point at = {leaf.column, leaf.row};

    pressCell(at);
    send(Msg::kCommand, CMD_UNDO);
    send(Msg::kCommand, CMD_REDO);
    EXPECT_EQ(board.moveCount, 1u);
    log().clear();
    pressCell(at);
    ASSERT_TRUE(board.solved);
    const std::string tile = std::to_string(at.x * 64) + " " + std::to_string(at.y * 64) + " " +
                             std::to_string(at.x * 64 + 64) + " " + std::to_string(at.y * 64 + 64);
    EXPECT_EQ(fake::events({"render", "sleep", "startTimer"}),
              (Strings{"render clip " + tile, "render glow=1", "sleep 250", "startTimer 1 250"}));
    EXPECT_EQ(board.moveCount, 2u);

    send(Msg::kTimer, TIMER_GLOW);
    send(Msg::kCommand, CMD_RESTART);
    EXPECT_FALSE(board.solved);
    EXPECT_TRUE(fake::state().timers.empty()) << "the celebration stops";
    EXPECT_EQ(seen(), start);
    EXPECT_EQ(greyedMenu(), std::make_pair(false, false));
}

// Only a turn wins: a turn, or the Undo or Redo of one, that joins every tile; every other step that leaves
// the board fully joined leaves it as a load does, lit and taking the next click.
TEST_F(Undo, AFullyJoinedBoardIsWonOnlyByATurnAndOtherwiseTakesTheNextClick) {
    // W: the press on the leaf that wins the game laid out below; S: Save; s: Save, then the file cut to its
    // record, as an older version wrote it; N: New; O: Load; U, D: Undo, Redo; R: Restart; K: a lock on
    // another tile; A: Unlock all.
    struct Case {
        const char* name;
        const char* before;
        char step;
        bool won;
        // Undo and Redo as the menu offers them afterwards.
        bool undo;
        bool redo;
    } const cases[] = {
        {"a turn", "", 'W', true, false, false},
        {"the Undo of a turn", "WSNOW", 'U', true, false, false},
        {"the Redo of a turn", "WSNOU", 'D', true, false, false},
        {"Load", "WSN", 'O', false, true, false},
        {"a lock", "WSNO", 'K', false, true, false},
        {"the Undo of a lock", "WSNOK", 'U', false, true, true},
        {"Unlock all", "WSNOK", 'A', false, true, false},
        {"the Undo of Unlock all", "WSNOKA", 'U', false, true, true},
        {"the Redo of Unlock all", "WSNOKAU", 'D', false, true, false},
        {"the Undo of a Restart", "WSNOR", 'U', false, true, true},
        {"a Restart to a start loaded fully joined", "WsNO", 'R', false, true, false},
        {"the Redo of that Restart", "WsNORU", 'D', false, true, false},
        {"the Undo of a New", "WSNON", 'U', false, true, true},
        {"the Undo of a Load", "WsNOO", 'U', false, false, true},
        {"the Redo of a Load", "WsNOU", 'D', false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after \"" + c.before + "\"");
        std::memset(&history, 0, sizeof history);
        clearLocks();
        board.solved = 1;
        std::srand(17);
        startGame(9, 7);
        const BoardCell leaf = layOneClickFromWin();
        startHistory(false);
        const Point winning = {leaf.column, leaf.row};
        const Point other = winning.x == 0 && winning.y == 0 ? Point{8, 0} : Point{0, 0};
        const auto play = [&](char word) {
            switch (word) {
                case 'W':
                    pressCell(winning);
                    break;
                case 'K':
                    pressCell(other, Msg::kMiddleButtonDown);
                    break;
                case 's': {
                    send(Msg::kCommand, CMD_SAVE);
                    memfs::Bytes record = memfs::saveFile();
                    record.resize(64540);
                    memfs::putSaveFile(record);
                    break;
                }
                default: {
                    const std::string words = "SNOUDRA";
                    constexpr unsigned kCommands[] = {CMD_SAVE, CMD_START_GAME, CMD_LOAD,      CMD_UNDO,
                                                      CMD_REDO, CMD_RESTART,    CMD_UNLOCK_ALL};
                    send(Msg::kCommand, kCommands[words.find(word)]);
                    break;
                }
            }
        };
        for (const char* word = c.before; *word; ++word) play(*word);
        log().clear();
        play(c.step);

        int lit = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 7; ++y) lit += (board.tiles[cellIndex(x, y)] & POWERED) != 0;
        ASSERT_EQ(lit, 63) << "the step leaves every tile joined";
        EXPECT_EQ(board.moveCount, 1u) << "the position the win left";
        EXPECT_EQ(board.solved != 0, c.won);
        const Strings frames = fake::events({"render"});
        const bool glowing = std::find(frames.begin(), frames.end(), "render glow=1") != frames.end();
        EXPECT_EQ(glowing && fake::state().timers.count(TIMER_GLOW) == 1, c.won)
            << "a board that takes no click shows its win, and one that is not won shows none";
        EXPECT_EQ(greyedMenu(), std::make_pair(c.undo, c.redo));
        pressCell(winning);
        EXPECT_EQ(board.moveCount, c.won ? 1u : 2u) << "the next click";
    }
}

TEST_F(Undo, ANewPuzzleWhoseScrambleJoinsEveryTileTakesTheNextClick) {
    // About one 3 x 3 scramble in 70,000 leaves every tile joined: the generator finds a seed that does.
    static GameExtras made;
    std::uint32_t seed = 0;
    board.tilesWide = board.tilesHigh = 3;
    for (std::uint32_t s = 1; s < 2000000 && seed == 0; ++s) {
        resetBoard();
        generateFromSeed(s, made);
        updatePower();
        if (board.solved) seed = s;
    }
    ASSERT_NE(seed, 0u);
    log().clear();
    ASSERT_TRUE(app.newGameFromSeed(seed, 3, 3));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) ASSERT_TRUE(board.tiles[cellIndex(x, y)] & POWERED) << x << ", " << y;
    EXPECT_FALSE(board.solved);
    EXPECT_EQ(fake::state().timers.count(TIMER_GLOW), 0u);
    pressCell({0, 0});
    EXPECT_EQ(board.moveCount, 1u);
}

TEST_F(Undo, EveryStepThatChangesWhatASaveHoldsDropsSavedFromTheTitle) {
    // Before and after the save: T: a click on kCells[0]; K: a middle click on kCells[1]; H: a Shift+click
    // there; C: a left click there; V: the Down key; P: Space; U, D: Undo, Redo; A: Unlock all; R: Restart;
    // M: Sound.
    struct Case {
        const char* before;
        char step;
        bool dropped;
    } const cases[] = {
        {"", 'T', true},  {"", 'K', true},   {"", 'H', true},  {"V", 'P', true},  {"K", 'A', true},
        {"K", 'U', true}, {"KU", 'D', true}, {"T", 'U', true}, {"TU", 'D', true}, {"T", 'R', true},
        {"", 'V', false}, {"K", 'C', false}, {"", 'M', false}, {"", 'U', false},  {"", 'A', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.step) + " after \"" + c.before + "\" and a save");
        std::memset(&history, 0, sizeof history);
        clearLocks();
        board.solved = 1;
        std::srand(17);
        startGame(20, 10);
        const auto play = [&](char word) {
            switch (word) {
                case 'T':
                    pressCell(kCells[0]);
                    break;
                case 'K':
                    pressCell(kCells[1], Msg::kMiddleButtonDown);
                    break;
                case 'H':
                    pressCell(kCells[1], Msg::kLeftButtonDown, kShiftHeld);
                    break;
                case 'C':
                    pressCell(kCells[1]);
                    break;
                case 'V':
                    send(Msg::kKeyDown, Key::kDown, 1);
                    break;
                case 'P':
                    send(Msg::kKeyDown, Key::kSpace, 1);
                    break;
                default: {
                    const std::string words = "UDARMS";
                    constexpr unsigned kCommands[] = {CMD_UNDO,    CMD_REDO,  CMD_UNLOCK_ALL,
                                                      CMD_RESTART, CMD_SOUND, CMD_SAVE};
                    send(Msg::kCommand, kCommands[words.find(word)]);
                    break;
                }
            }
        };
        for (const char* word = c.before; *word; ++word) play(*word);
        play('S');
        ASSERT_EQ(fake::state().title, "Torvix - saved");
        play(c.step);
        EXPECT_EQ(fake::state().title, c.dropped ? "Torvix" : "Torvix - saved");
    }
}

TEST_F(Undo, ALockIsDrawnFromTheLockedSheetWithoutAMoveOrASoundAndUndoTakesItOff) {
    const Point cell = kCells[2];
    const std::uint8_t value = board.tiles[cellIndex(cell.x, cell.y)];
    const std::string at = copyEvent(cell, SheetColumn::Normal, value);
    switchSoundOn();
    app.setTitleStatus(TitleStatus::Saved);
    fakeaudio::mirrorInto(&log());
    log().clear();
    EXPECT_EQ(pressCell(cell, Msg::kMiddleButtonDown), 0);
    fakeaudio::mirrorInto(nullptr);
    // Neither the counter nor the sound; the title drops " - saved", since the file holds the locks too.
    EXPECT_EQ(log(), (Strings{"setTitle Torvix", at + " locked", "invalidate"}));
    send(Msg::kCommand, CMD_UNDO);
    send(Msg::kCommand, CMD_REDO);
    EXPECT_EQ(fake::events({"copy"}), (Strings{at + " locked", at, at + " locked"}));
    EXPECT_EQ(board.moveCount, 0u);
}

TEST_F(Undo, TheWinIgnoresLocksAndTheSpinTurnsLockedTilesToo) {
    const BoardCell leaf = layOneClickFromWin();
    startHistory(false);
    for (int x = 0; x < board.tilesWide; ++x)
        for (int y = 0; y < board.tilesHigh; ++y)
            if (x != leaf.column || y != leaf.row) app.lockCell(x, y);
    pressCell({leaf.column, leaf.row});
    ASSERT_TRUE(board.solved);
    EXPECT_EQ(greyedMenu(), std::make_pair(false, false));
    EXPECT_FALSE(fake::state().menuEnabled[CMD_UNLOCK_ALL]) << "locks stay as they are on a won board";

    log().clear();
    for (int i = 0; i < 20; ++i) send(Msg::kTimer, TIMER_SPIN);
    const Strings copies = fake::events({"copy"});
    ASSERT_EQ(copies.size(), 20u);
    int locked = 0;
    for (const std::string& c : copies) locked += c.ends_with(" locked");
    EXPECT_GT(locked, 15) << "all but one tile are locked, and spin";
}

// What a player's game keeps beside its position, as far as the tests here look: seed, a solution cell,
// marks.
struct Kept {
    bool seedKnown;
    std::uint32_t seed;
    bool daily;
    bool solutionKnown;
    std::uint8_t solvedCorner;
    std::uint64_t playedMs;
    bool helped;
    bool restarted;
    bool operator==(const Kept&) const = default;
};

void PrintTo(const Kept& k, std::ostream* os) {
    *os << (k.seedKnown ? "seed " + std::to_string(k.seed) : std::string("no seed"))
        << (k.daily ? " daily" : "") << (k.solutionKnown ? " solution" : " no solution") << " " << k.playedMs
        << " ms" << (k.helped ? " helped" : "") << (k.restarted ? " restarted" : "");
}

Kept kept() {
    const GameExtras& e = currentExtras();
    return {e.seedKnown, e.seed,   e.daily,    e.solutionKnown, e.solution[cellIndex(0, 0)],
            e.playedMs,  e.helped, e.restarted};
}

TEST_F(Undo, TheGameKeepsItsSeedSolutionAndTimeThroughSaveLoadRestartAndTakeBack) {
    ASSERT_TRUE(currentExtras().seedKnown && currentExtras().solutionKnown);
    ASSERT_EQ(par(currentGame().startTiles, currentExtras().solution, 20, 10) > 0, true);
    // As the timer and a hint would leave it.
    currentExtras().playedMs = 61000;
    currentExtras().helped = true;
    pressCell(kCells[0]);
    const Kept played = kept();
    const Seen atSave = seen();
    send(Msg::kCommand, CMD_SAVE);

    startGame(12, 8);
    const Kept fresh = kept();
    EXPECT_NE(fresh.seed, played.seed);
    EXPECT_EQ(fresh.playedMs, 0u);
    EXPECT_FALSE(fresh.helped);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(kept(), played) << "the New taken back";
    send(Msg::kCommand, CMD_REDO);
    EXPECT_EQ(kept(), fresh);

    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_EQ(seen(), atSave);
    EXPECT_EQ(kept(), played);
    // The saved click first, then the Load.
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(kept(), played);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(kept(), fresh) << "the Load taken back";
    send(Msg::kCommand, CMD_REDO);
    EXPECT_EQ(kept(), played);

    // Restart keeps where the game came from; its clock starts again, and the mark stays through Undo.
    send(Msg::kCommand, CMD_RESTART);
    Kept restarted = played;
    restarted.playedMs = 0;
    restarted.restarted = true;
    EXPECT_EQ(kept(), restarted);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(kept(), restarted);

    // A save an older version wrote, a record alone, knows nothing of the game.
    memfs::Bytes record = memfs::saveFile();
    record.resize(64540);
    memfs::putSaveFile(record);
    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_EQ(kept(), Kept{});
}

TEST_F(Undo, AGivenSeedAndSizeMakeTheSameGameAndASizeTheScreenCannotHoldIsRefused) {
    ASSERT_TRUE(app.newGameFromSeed(0x7F3A21C9, 9, 7, true));
    const Seen first = seen();
    const Kept daily = kept();
    EXPECT_TRUE(daily.seedKnown && daily.daily && daily.solutionKnown);
    EXPECT_EQ(daily.seed, 0x7F3A21C9u);
    for (int i = 0; i < 3; ++i) pressCell(kCells[0]);
    std::srand(1234);
    ASSERT_TRUE(app.newGameFromSeed(0x7F3A21C9, 9, 7));
    EXPECT_EQ(seen(), first);
    EXPECT_FALSE(kept().daily);

    const Point fits = app.maxBoardTiles();
    for (Point size : {Point{fits.x + 1, 5}, Point{5, fits.y + 1}, Point{2, 5}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        if (size.x > 127 || size.y > 127) continue;
        EXPECT_FALSE(
            app.newGameFromSeed(1, static_cast<std::uint8_t>(size.x), static_cast<std::uint8_t>(size.y)));
        EXPECT_EQ(seen(), first);
    }
}

TEST_F(Undo, ALoadDrawsEachTileOnceWithTheLoadedGamesLocks) {
    const Point saved = kCells[1];
    app.lockCell(saved.x, saved.y);
    send(Msg::kCommand, CMD_SAVE);
    startGame(20, 10);
    app.lockCell(kCells[2].x, kCells[2].y);
    log().clear();
    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    const std::string lockedAt =
        "copy dest=(" + std::to_string(saved.x * kTilePx) + "," + std::to_string(saved.y * kTilePx) + ")";
    const Strings copies = fake::events({"copy"});
    EXPECT_EQ(copies.size(), 200u);
    Strings locked;
    for (const std::string& c : copies)
        if (c.ends_with(" locked")) locked.push_back(c.substr(0, lockedAt.size()));
    EXPECT_EQ(locked, Strings{lockedAt});
}

}  // namespace
