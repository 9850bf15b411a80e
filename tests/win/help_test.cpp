// Hint and Show mistakes in the game: the hint as one step of the history, when it is offered, and the
// warning look following the marks through turns, undo, redo, loads and new games.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/history.h"
#include "core/mistakes.h"
#include "render/tile_drawing.h"
#include "tests/support/memory_files.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

// What a player sees of a position: every board cell's value and lock, and the counter.
struct Position {
    std::vector<std::uint8_t> cells;
    std::vector<std::uint8_t> locked;
    std::uint32_t moves = 0;
    bool operator==(const Position&) const = default;
};

Position position() {
    Position p;
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            p.cells.push_back(board.tiles[cellIndex(x, y)]);
            p.locked.push_back(locks.cell[cellIndex(x, y)]);
        }
    }
    p.moves = board.moveCount;
    return p;
}

void PrintTo(const Position& p, std::ostream* os) {
    unsigned sum = 0;
    for (std::uint8_t c : p.cells) sum = sum * 31 + c;
    for (std::uint8_t c : p.locked) sum = sum * 7 + c;
    *os << p.moves << " moves, cells " << std::hex << sum << std::dec;
}

// The board cells whose links differ between two positions of one size.
std::vector<int> changedCells(const Position& a, const Position& b) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < a.cells.size(); ++i)
        if (((a.cells[i] ^ b.cells[i]) & kLinkMask) != 0 || a.locked[i] != b.locked[i])
            changed.push_back(static_cast<int>(i));
    return changed;
}

class Help : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        app.soundOn = false;
        app.createDeviceResources();
        board.solved = 1;
        std::srand(17);
        startGame(20, 10);
        ASSERT_FALSE(board.solved);
        log().clear();
    }

    // Marks found by the game stay for the next test's board otherwise.
    void TearDown() override {
        clearMistakes();
        ShellTest::TearDown();
    }

    void startGame(int wide, int high) {
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        send(Msg::kCommand, CMD_START_GAME);
    }

    bool hintOffered() {
        send(Msg::kInitMenuPopup);
        return fake::state().menuEnabled[CMD_HINT];
    }

    // The pressed pictures drawn at a cell since the log was cleared, the source's included: one for each
    // turn shown.
    int pressedAt(int x, int y) {
        const std::string at =
            "copy dest=(" + std::to_string(x * kTilePx) + "," + std::to_string(y * kTilePx) + ") sheet=(";
        int n = 0;
        for (const std::string& e : log())
            n += e.rfind(at + "0,", 0) == 0 || e.rfind(at + std::to_string(2 * kTilePx) + ",", 0) == 0;
        return n;
    }
};

TEST_F(Help, AHintTurnsOneWrongTileToTheSolutionAsClicksDoLocksItAndIsOneStepForUndoAndRedo) {
    const Position before = position();
    const GameExtras& extras = currentExtras();
    ASSERT_TRUE(extras.solutionKnown && !extras.helped);
    // Enough hints to meet each kind of turn: one, two, and one back.
    std::map<int, int> turnsSeen;
    for (int hints = 0; hints < 30 && turnsSeen.size() < 3; ++hints) {
        SCOPED_TRACE(testing::Message() << "hint " << hints);
        const Position at = position();
        log().clear();
        EXPECT_EQ(send(Msg::kCommand, CMD_HINT), 0);
        const Position hinted = position();
        const std::vector<int> changed = changedCells(at, hinted);
        ASSERT_EQ(changed.size(), 1u) << "one tile turns and locks";
        const int x = changed[0] / board.tilesHigh, y = changed[0] % board.tilesHigh;
        const int i = cellIndex(x, y);
        EXPECT_EQ(board.tiles[i] & kLinkMask, extras.solution[i]);
        EXPECT_TRUE(isLocked(x, y));
        const int turns = clockwiseTurns(at.cells[static_cast<std::size_t>(changed[0])], extras.solution[i]);
        ASSERT_GT(turns, 0);
        ++turnsSeen[turns];
        const int moves = turns == 3 ? 1 : turns;
        EXPECT_EQ(hinted.moves, at.moves + static_cast<std::uint32_t>(moves));
        EXPECT_EQ(pressedAt(x, y), moves) << "each turn is shown as a click shows it";
        EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: " + std::to_string(hinted.moves));
        EXPECT_TRUE(currentExtras().helped);

        // One Undo takes the whole hint back, turns and lock, shown turn by turn; Redo brings it again.
        log().clear();
        send(Msg::kCommand, CMD_UNDO);
        EXPECT_EQ(position(), at);
        EXPECT_EQ(pressedAt(x, y), moves);
        send(Msg::kCommand, CMD_REDO);
        EXPECT_EQ(position(), hinted);
        EXPECT_TRUE(currentExtras().helped) << "taking the hint back does not take the help back";
    }
    EXPECT_EQ(turnsSeen.size(), 3u);
    // All the hints come off one by one, back to the scramble.
    while (position() != before && stepToUndo()) send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(position(), before);
}

TEST_F(Help, AHintOnAWrongLockKeepsTheLockAndUndoLeavesItLocked) {
    // The first wrong tile by the generator's solution, locked by the player.
    const GameExtras& extras = currentExtras();
    int wrong = -1;
    for (int x = 0; x < board.tilesWide && wrong < 0; ++x)
        for (int y = 0; y < board.tilesHigh && wrong < 0; ++y)
            if (clockwiseTurns(board.tiles[cellIndex(x, y)], extras.solution[cellIndex(x, y)]) > 0)
                wrong = cellIndex(x, y);
    ASSERT_GE(wrong, 0);
    const int x = wrong / kGridStride, y = wrong % kGridStride;
    app.lockCell(x, y);
    const Position locked = position();
    send(Msg::kCommand, CMD_HINT);
    EXPECT_EQ(board.tiles[wrong] & kLinkMask, extras.solution[wrong]) << "a wrong lock goes first";
    EXPECT_EQ(locks.count, 1u);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(position(), locked);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(locks.count, 0u) << "the player's lock was a step of its own";
    // Restart, then an Undo that replays the hint: its lock is there as the replay leaves it.
    send(Msg::kCommand, CMD_REDO);
    send(Msg::kCommand, CMD_REDO);
    const Position hinted = position();
    send(Msg::kCommand, CMD_RESTART);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(position(), hinted);
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_EQ(position(), locked);
}

TEST_F(Help, HintsOneAfterAnotherWinTheGameInParMoves) {
    const std::uint32_t par = ::par(currentGame().startTiles, currentExtras().solution, 20, 10);
    int hints = 0;
    while (!board.solved && hints <= 200) {
        send(Msg::kCommand, CMD_HINT);
        ++hints;
    }
    ASSERT_TRUE(board.solved);
    EXPECT_EQ(board.moveCount, par);
    EXPECT_EQ(std::count(log().begin(), log().end(), "render glow=1"), 1) << "the win, celebrated once";
    EXPECT_FALSE(hintOffered());
    const Position won = position();
    send(Msg::kCommand, CMD_HINT);
    EXPECT_EQ(position(), won) << "a solved board takes no hint";
}

TEST_F(Help, HintIsOfferedOnlyForAGameInPlayWithASolution) {
    EXPECT_TRUE(hintOffered());
    send(Msg::kCommand, CMD_SAVE);

    // As an older version saved it: the record alone, no solution with it.
    memfs::Bytes record = memfs::saveFile();
    record.resize(64540);
    memfs::putSaveFile(record);
    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_FALSE(hintOffered());
    const Position loaded = position();
    send(Msg::kCommand, CMD_HINT);
    EXPECT_EQ(position(), loaded);
    EXPECT_EQ(stepToUndo()->kind, StepKind::TookOver) << "no step was recorded";
    EXPECT_FALSE(currentExtras().helped);

    // Undo of the Load brings back the game with its solution.
    send(Msg::kCommand, CMD_UNDO);
    EXPECT_TRUE(hintOffered());
    const BoardCell leaf = layOneClickFromWin();
    app.clickCell(leaf.column, leaf.row);
    ASSERT_TRUE(board.solved);
    EXPECT_FALSE(hintOffered());
}

// Where the board can be won another way than the generator's, a hint's first turn may win it: the turns
// end there, and the step says so, for Undo and for the save.
TEST_F(Help, AHintThatWinsHalfWayEndsThereAndIsRecordedAsPlayed) {
    const BoardCell leaf = layOneClickFromWin();
    startHistory(false, currentExtras());
    GameExtras& extras = currentExtras();
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            extras.solution[cellIndex(x, y)] = board.tiles[cellIndex(x, y)] & kLinkMask;
    // The generator's tile two turns away: one turn short of it, the board is already won.
    const int i = cellIndex(leaf.column, leaf.row);
    extras.solution[i] = rotateLinks(rotateLinks(board.tiles[i])) & kLinkMask;
    const Position before = position();
    send(Msg::kCommand, CMD_HINT);
    ASSERT_TRUE(board.solved);
    EXPECT_EQ(board.moveCount, 1u);
    ASSERT_NE(stepToUndo(), nullptr);
    EXPECT_EQ(stepToUndo()->turns, 1);
    EXPECT_TRUE(isLocked(leaf.column, leaf.row));
    // A won game takes no Undo; its Restart starts afresh.
    send(Msg::kCommand, CMD_RESTART);
    EXPECT_EQ(position(), before);
}

// After every action the tiles on screen show the warning exactly where the marks are, and the marks are
// what a fresh look at the board finds.
class Marks : public Help {
  protected:
    // The warning each board cell's picture was last drawn with, from the copies logged since the last call.
    void readDrawn() {
        for (const std::string& e : log()) {
            int x = 0, y = 0;
            if (std::sscanf(e.c_str(), "copy dest=(%d,%d)", &x, &y) != 2) continue;
            drawn[cellIndex(x / kTilePx, y / kTilePx)] = e.find(" warning") != std::string::npos;
        }
        log().clear();
    }

    void expectShownAsMarked() {
        readDrawn();
        static MistakeMarks kept;
        kept = mistakes;
        markAllMistakes();
        int marked = 0, wrong = 0, unfresh = 0, unmarked = 0;
        for (int x = 0; x < board.tilesWide; ++x) {
            for (int y = 0; y < board.tilesHigh; ++y) {
                const int i = cellIndex(x, y);
                marked += kept.cell[i] != 0;
                wrong += drawn[i] != (kept.cell[i] != 0);
                unfresh += app.showMistakes && kept.cell[i] != mistakes.cell[i];
                unmarked += !app.showMistakes && kept.cell[i] != 0;
            }
        }
        mistakes = kept;
        if (!app.showMistakes) clearMistakes();
        EXPECT_EQ(wrong, 0) << "cells drawn with another warning than their marks";
        EXPECT_EQ(unfresh, 0) << "marks that a fresh look does not find";
        EXPECT_EQ(unmarked, 0) << "marks while they are not shown";
        EXPECT_EQ(marked > 0, app.showMistakes && !board.solved)
            << "a board in play has marks, a won one none";
    }

    std::map<int, bool> drawn;
};

TEST_F(Marks, TheWarningLookFollowsTheMarksThroughEveryChangeOfTheBoard) {
    send(Msg::kCommand, CMD_SAVE);
    readDrawn();
    // M: the option flipped; L, R: left or right clicks on a run of cells; U, D: Undo, Redo; H: a hint;
    // S: Restart; A: a lock and Unlock all; N, W: New at 20 x 10 or 12 x 8; O: Load; P: a load the board
    // was solved before; V: the board won.
    const char* const actions = "M L R U U D H U D S U A N W U O U D W O L M L M H P V M M N";
    std::istringstream words(actions);
    std::string word;
    int next = 0;
    while (words >> word) {
        SCOPED_TRACE("after " + word);
        const auto click = [&](unsigned button) {
            for (int k = 0; k < 12; ++k, next = (next * 7 + 3) % 200) {
                const int x = next % board.tilesWide, y = next / board.tilesWide % board.tilesHigh;
                if (isLocked(x, y)) continue;
                send(button, 0,
                     static_cast<LParam>((app.drawY + y * app.drawHeight / board.tilesHigh + 2) << 16 |
                                         (app.drawX + x * app.drawWidth / board.tilesWide + 2)));
            }
        };
        switch (word[0]) {
            case 'M':
                send(Msg::kCommand, CMD_SHOW_MISTAKES);
                break;
            case 'L':
                click(Msg::kLeftButtonDown);
                break;
            case 'R':
                click(Msg::kRightButtonDown);
                break;
            case 'U':
                send(Msg::kCommand, CMD_UNDO);
                break;
            case 'D':
                send(Msg::kCommand, CMD_REDO);
                break;
            case 'H':
                send(Msg::kCommand, CMD_HINT);
                break;
            case 'S':
                send(Msg::kCommand, CMD_RESTART);
                break;
            case 'A':
                app.lockCell(3, 3);
                send(Msg::kCommand, CMD_UNLOCK_ALL);
                break;
            case 'N':
            case 'W':
                startGame(word[0] == 'W' ? 12 : 20, word[0] == 'W' ? 8 : 10);
                break;
            case 'O':
            case 'P':
                if (word[0] == 'P') {
                    const BoardCell leaf = layOneClickFromWin();
                    app.clickCell(leaf.column, leaf.row);
                    ASSERT_TRUE(board.solved);
                    readDrawn();
                }
                send(Msg::kCommand, CMD_LOAD);
                ASSERT_EQ(fake::state().title, "Torvix - loaded");
                break;
            case 'V': {
                const BoardCell leaf = layOneClickFromWin();
                startHistory(false, currentExtras());
                readDrawn();
                // The board as laid out, not drawn through the game, has its marks found afresh first.
                send(Msg::kCommand, CMD_SHOW_MISTAKES);
                send(Msg::kCommand, CMD_SHOW_MISTAKES);
                app.clickCell(leaf.column, leaf.row);
                ASSERT_TRUE(board.solved);
                break;
            }
        }
        EXPECT_EQ(fake::state().menuChecks[CMD_SHOW_MISTAKES], app.showMistakes);
        expectShownAsMarked();
    }
}

TEST_F(Marks, TheOptionIsOffAtFirstAndComesBackFromThePlayersFile) {
    EXPECT_FALSE(app.showMistakes);
    send(Msg::kCommand, CMD_SHOW_MISTAKES);
    EXPECT_TRUE(memfs::exists(SaveFileName::Player));
    EXPECT_TRUE(TorvixApp().showMistakes);
    send(Msg::kCommand, CMD_SHOW_MISTAKES);
    EXPECT_FALSE(TorvixApp().showMistakes);
}

}  // namespace
