// The records as games are played through the shell: starts, wins, abandoned games, Undo of New, Restart,
// the win's title and the Statistics dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/history.h"
#include "save/player_file.h"
#include "tests/support/memory_files.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/dialogs.h"
#include "win/play_clock.h"

namespace {

using Strings = std::vector<std::string>;

class Records : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        fake::userSetsWindow(windowWithClient(0, 0, 640, 320));
    }

    void command(unsigned id) { send(Msg::kCommand, id); }

    // One letter a step: N a new game, m a move, w a win (the board laid one click from solved), U Undo,
    // R Restart, S Save, L Load.
    void play(const char* steps) {
        for (const char* s = steps; *s; ++s) {
            switch (*s) {
                case 'N':
                    command(CMD_START_GAME);
                    break;
                case 'm':
                    app.clickCell(board.sourceX == 0 && board.sourceY == 0 ? 1 : 0, 0);
                    ASSERT_FALSE(board.solved);
                    break;
                case 'w': {
                    const BoardCell leaf = layOneClickFromWin();
                    app.clickCell(leaf.column, leaf.row);
                    ASSERT_TRUE(board.solved);
                    break;
                }
                case 'U':
                    command(CMD_UNDO);
                    break;
                case 'R':
                    command(CMD_RESTART);
                    break;
                case 'S':
                    command(CMD_SAVE);
                    break;
                case 'L':
                    command(CMD_LOAD);
                    break;
            }
        }
    }

    SizeRecord record() const {
        const SizeRecord* row = findSize(app.player, 20, 10);
        return row ? *row : SizeRecord{20, 10, 0, 0, 0, 0, kNoBest, kNoBestOverPar, kNoBest};
    }
};

TEST_F(Records, SequencesOfGamesCountEachStartAndWinOnceAndBreakStreaksOnlyForAbandonedPlay) {
    struct Case {
        const char* steps;
        std::uint32_t started, won, streak, longest;
        bool best;  // a fewest moves was set
    } const cases[] = {
        {"N", 0, 0, 0, 0, false},        // a game no move was made in is not a game played
        {"Nw", 1, 1, 1, 1, true},        // a first win is a best
        {"NwNw", 2, 2, 2, 2, true},      // wins in a row
        {"NwNmN", 2, 1, 0, 1, true},     // the game left after a move broke the streak
        {"NwNmNw", 3, 2, 1, 1, true},    // ... and the next win starts one
        {"NwNNw", 2, 2, 2, 2, true},     // the one left untouched did not
        {"NmNUw", 1, 1, 1, 1, true},     // New taken back by Undo: the same game, one start, one win
        {"NwNmNUmw", 2, 2, 1, 1, true},  // abandoned by New, brought back and won: the streak starts again
        {"NmRw", 1, 1, 1, 1, false},     // won after a Restart: a win, but no best
        {"NwRw", 1, 1, 1, 1, true},      // a won game restarted and won again is still one game won
        {"NmSLw", 1, 1, 1, 1, true},     // a loaded game is the one saved: counted already
        {"NmSNmLw", 2, 1, 1, 1, true},   // ... even after another game was played
        {"NwUw", 1, 1, 1, 1, true},      // Undo after a win changes nothing; the win again is not counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        SetUp();
        app.player = PlayerData{};
        play(c.steps);
        const SizeRecord r = record();
        EXPECT_EQ(r.started, c.started);
        EXPECT_EQ(r.won, c.won);
        EXPECT_EQ(r.streak, c.streak);
        EXPECT_EQ(r.longestStreak, c.longest);
        EXPECT_EQ(r.fewestMoves != kNoBest, c.best);
        // Every change is in the player's file; a game never moved writes none.
        PlayerData written;
        if (c.started == 0) {
            EXPECT_FALSE(memfs::exists(SaveFileName::Player));
        } else {
            ASSERT_EQ(readPlayerData(written), PlayerFileRead::Read);
            const SizeRecord* row = findSize(written, 20, 10);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->started, c.started);
            EXPECT_EQ(row->won, c.won);
            EXPECT_EQ(row->streak, c.streak);
        }
    }
}

TEST_F(Records, OnlyAGamesFirstMoveWritesThePlayersFileDuringPlay) {
    play("Nm");
    const int replaces = memfs::fileSystem().replaces;
    EXPECT_GT(replaces, 0);
    play("mmmm");
    EXPECT_EQ(memfs::fileSystem().replaces, replaces) << "a later move wrote a file";
}

TEST_F(Records, TheWinSaysMovesParTimeAndANewBest) {
    command(CMD_START_GAME);
    send(Msg::kActivate, 1);
    const GameHistory& game = currentGame();
    const GameExtras& extras = currentExtras();
    ASSERT_TRUE(extras.solutionKnown);
    const std::uint32_t par = ::par(game.startTiles, extras.solution, game.tilesWide, game.tilesHigh);
    // Every tile the shorter way round to the generator's solution: moves come to par.
    for (int x = 0; x < board.tilesWide && !board.solved; ++x) {
        for (int y = 0; y < board.tilesHigh && !board.solved; ++y) {
            const int i = cellIndex(x, y);
            const int k = clockwiseTurns(board.tiles[i], extras.solution[i]);
            if (k == 3) app.clickCell(x, y, Turn::CounterClockwise);
            for (int t = 0; t < k && k != 3 && !board.solved; ++t) {
                app.clickCell(x, y);
                fake::state().now += 2000;
            }
        }
    }
    ASSERT_TRUE(board.solved);
    ASSERT_EQ(board.moveCount, par) << "solved before every tile reached the generator's solution";
    const std::uint64_t ms = extras.playedMs;
    wchar_t time[16];
    formatPlayedTime(ms, time, 16);
    std::string shownTime;
    for (const wchar_t* t = time; *t; ++t) shownTime += static_cast<char>(*t);
    EXPECT_EQ(fake::state().title, "Torvix - solved in " + std::to_string(par) + " moves (par " +
                                       std::to_string(par) + "), " + shownTime + ", new best");
    EXPECT_EQ(record().fewestMoves, par);
    EXPECT_EQ(record().fewestOverPar, 0);
    EXPECT_EQ(record().bestTimeMs, ms);

    // Won again after a Restart, in fewer moves: the game's win is counted once and sets no best.
    command(CMD_RESTART);
    const BoardCell leaf = layOneClickFromWin();
    app.clickCell(leaf.column, leaf.row);
    EXPECT_EQ(fake::state().title.find("new best"), std::string::npos) << fake::state().title;
    EXPECT_NE(fake::state().title.find("solved in 1 move (par "), std::string::npos) << fake::state().title;
    EXPECT_EQ(record().fewestMoves, par);
    EXPECT_EQ(record().won, 1u);
}

TEST_F(Records, StatisticsListsTheBoardsSizeFirstAndResetAsksFirst) {
    // Two sizes played: 20 x 10 now on the board, 7 x 5 before it.
    board.tilesWide = 7;
    board.tilesHigh = 5;
    play("Nw");
    board.tilesWide = 20;
    board.tilesHigh = 10;
    play("Nm");
    log().clear();
    fake::dialog().whileOpen = [] {};
    command(CMD_STATISTICS);
    EXPECT_EQ(fake::actions().front(), "runModalDialog 140 app");
    const std::string text = fake::dialog().editTexts[DialogItem::kRecordsText];
    const auto current = text.find("20 \xD7 10 tiles");
    const auto other = text.find("7 \xD7 5 tiles");
    ASSERT_NE(current, std::string::npos) << text;
    ASSERT_NE(other, std::string::npos) << text;
    EXPECT_LT(current, other) << text;
    EXPECT_NE(text.find("Played 1, won 1; streak 1, longest 1", other), std::string::npos) << text;
    EXPECT_NE(text.find("Fewest moves 1"), std::string::npos) << text;

    // Cancelled, Reset keeps every record; confirmed, it clears them and writes the file.
    fake::state().confirmed = false;
    EXPECT_TRUE(fake::dialogCommand(DialogItem::kResetRecords));
    EXPECT_EQ(app.player.sizeCount, 2u);
    fake::state().confirmed = true;
    const bool optionKept = !app.showTimer;
    EXPECT_TRUE(fake::dialogCommand(DialogItem::kResetRecords));
    EXPECT_EQ(app.player.sizeCount, 0u);
    EXPECT_EQ(fake::events({"confirm"}).size(), 2u);
    EXPECT_EQ(fake::dialog().editTexts[DialogItem::kRecordsText], "No games played yet.");
    PlayerData written;
    ASSERT_EQ(readPlayerData(written), PlayerFileRead::Read);
    EXPECT_EQ(written.sizeCount, 0u);
    EXPECT_EQ(!written.options.showTimer, optionKept);

    // Enter and Esc close it, as in the other dialogs.
    for (int key : {DialogItem::kOk, DialogItem::kCancel}) {
        log().clear();
        EXPECT_TRUE(fake::dialogCommand(key));
        EXPECT_EQ(fake::actions(), Strings{"endDialog " + std::to_string(key)});
    }
}

}  // namespace
