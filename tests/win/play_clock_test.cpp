// The time played against a fake clock: when it counts, where it goes with its game, and the bar's item.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/history.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/play_clock.h"

namespace {

using Strings = std::vector<std::string>;

class PlayClock : public ShellTest {
  public:
    using ShellTest::send;
    using ShellTest::windowWithClient;

    void SetUp() override {
        ShellTest::SetUp();
        fake::userSetsWindow(windowWithClient(0, 0, 640, 320));
        command(CMD_START_GAME);
        send(Msg::kActivate, 1);
    }

    void command(unsigned id) { send(Msg::kCommand, id); }
    // A turn of a tile other than the source; one turn never solves a scrambled 20 x 10 board.
    void move() {
        app.clickCell(board.sourceX == 0 && board.sourceY == 0 ? 1 : 0, 0);
        ASSERT_FALSE(board.solved);
    }
    // Time passes; the tick timer fires at its end while it is set, as the system would fire it.
    void pass(std::uint64_t ms) {
        fake::state().now += ms;
        if (fake::state().timers.count(TIMER_CLOCK)) send(Msg::kTimer, TIMER_CLOCK);
    }
    std::uint64_t played() const { return currentExtras().playedMs; }
    std::string shown() { return fake::state().menuTexts[CMD_TIMER]; }
    void win() {
        const BoardCell leaf = layOneClickFromWin();
        app.clickCell(leaf.column, leaf.row);
        ASSERT_TRUE(board.solved);
    }
};

TEST_F(PlayClock, CountsOnlyFromTheFirstMoveWhileTheWindowIsActiveShownAndFreeOfDialogs) {
    struct Case {
        const char* what;
        // Run after the first move and 2 s of play; then 5 s pass.
        std::function<void(PlayClock&)> then;
        std::uint64_t expected;
    } const cases[] = {
        {"active", [](PlayClock&) {}, 7000},
        {"inactive", [](PlayClock& t) { t.send(Msg::kActivate, 0); }, 2000},
        {"active again", [](PlayClock& t) { t.send(Msg::kActivate, 0), t.send(Msg::kActivate, 2); }, 7000},
        // The system tells a window that is minimised as it is activated so in the high word.
        {"activated minimised", [](PlayClock& t) { t.send(Msg::kActivate, 0x10001); }, 2000},
        {"minimised",
         [](PlayClock&) {
             fake::userSetsWindow({0, 0, 160, 59});
         },
         2000},
        {"restored",
         [](PlayClock& t) {
             fake::userSetsWindow({0, 0, 160, 59});
             t.pass(3000);
             fake::userSetsWindow(t.windowWithClient(0, 0, 640, 320));
         },
         7000 + 0},
        {"a dialog open",
         [](PlayClock& t) {
             fake::dialog().whileOpen = [&t] { t.pass(60000); };
             t.command(CMD_ABOUT);
         },
         7000},
        {"won", [](PlayClock& t) { t.win(); }, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same application plays every case: stopped, and on a new game.
        send(Msg::kActivate, 0);
        SetUp();
        pass(4000);
        EXPECT_EQ(played(), 0u) << "counted before the first move";
        move();
        pass(2000);
        c.then(*this);
        pass(5000);
        EXPECT_EQ(played(), c.expected);
        if (c.expected == 2000) {
            EXPECT_EQ(fake::state().timers.count(TIMER_CLOCK), 0u) << "ticks while stopped";
        }
    }
}

TEST_F(PlayClock, TheBarShowsMinutesAndSecondsThenHoursAndIsWrittenOnlyWhenItsTextChanges) {
    move();
    log().clear();
    for (int i = 0; i < 9; ++i) pass(100);
    EXPECT_EQ(fake::events({"setMenuText"}), Strings{}) << "rewritten within the first second";
    pass(100);
    pass(59 * 1000);
    pass(3600 * 1000);
    EXPECT_EQ(fake::events({"setMenuText"}),
              (Strings{"setMenuText 32791 0:01", "setMenuText 32791 1:00", "setMenuText 32791 1:01:00"}));
    // Each tick is due when the next second is reached.
    EXPECT_EQ(fake::events({"startTimer"}).back(), "startTimer 4 1000");
    pass(250);
    EXPECT_EQ(fake::events({"startTimer"}).back(), "startTimer 4 750");

    const struct {
        std::uint64_t ms;
        const wchar_t* text;
    } formats[] = {
        {0, L"0:00"},        {999, L"0:00"},        {59999, L"0:59"},        {60000, L"1:00"},
        {3599999, L"59:59"}, {3600000, L"1:00:00"}, {36000000, L"10:00:00"}, {~0ull, L"99999:59:59"}};
    for (const auto& f : formats) {
        wchar_t text[16];
        formatPlayedTime(f.ms, text, std::size(text));
        EXPECT_EQ(std::wstring(text), f.text) << f.ms;
    }
}

TEST_F(PlayClock, HiddenItKeepsCountingAndShowsTheTimeWhenItComesBack) {
    move();
    command(CMD_SHOW_TIMER);
    EXPECT_FALSE(app.showTimer);
    EXPECT_EQ(fake::state().offTheBar.count(CMD_TIMER), 1u);
    EXPECT_FALSE(fake::state().menuChecks[CMD_SHOW_TIMER]);
    log().clear();
    pass(3000);
    EXPECT_EQ(fake::events({"setMenuText"}), Strings{}) << "a hidden item written";
    EXPECT_EQ(played(), 3000u);
    command(CMD_SHOW_TIMER);
    EXPECT_EQ(fake::events({"insertMenuBarItem"}), Strings{"insertMenuBarItem 32791 before 32772 0:03"});
    EXPECT_TRUE(fake::state().menuChecks[CMD_SHOW_TIMER]);
}

TEST_F(PlayClock, TheTimeGoesWithItsGameThroughSaveLoadRestartAndUndoOfNew) {
    move();
    pass(3000);
    // Time since the last tick is saved too.
    fake::state().now += 400;
    command(CMD_SAVE);
    pass(3600);
    command(CMD_LOAD);
    EXPECT_EQ(app.titleStatus, TitleStatus::Loaded);
    EXPECT_EQ(played(), 3400u) << "the load brings back the time saved";
    EXPECT_EQ(shown(), "0:03");
    pass(600);
    EXPECT_EQ(played(), 4000u) << "a loaded game with moves counts on";

    // Undo of the load brings back the game it replaced, at the time it had then.
    command(CMD_UNDO);
    while (stepToUndo() && stepToUndo()->kind != StepKind::TookOver) command(CMD_UNDO);
    command(CMD_UNDO);
    EXPECT_EQ(played(), 7000u);
    EXPECT_EQ(shown(), "0:07");

    // A new game starts at 0 and waits for its first move; Undo of it brings back the time, counting on.
    command(CMD_START_GAME);
    EXPECT_EQ(shown(), "0:00");
    pass(5000);
    EXPECT_EQ(played(), 0u);
    command(CMD_UNDO);
    EXPECT_EQ(played(), 7000u);
    pass(1000);
    // Time since the last tick belongs to the game it was played in, not to the one Redo brings.
    fake::state().now += 500;
    command(CMD_REDO);
    EXPECT_EQ(played(), 0u) << "the new game's time was charged with the old game's";
    EXPECT_EQ(history.games[history.current ^ 1].extras.playedMs, 8500u);

    // Restart: 0 again, until the next move.
    command(CMD_UNDO);
    EXPECT_EQ(played(), 8500u);
    command(CMD_RESTART);
    EXPECT_EQ(played(), 0u);
    EXPECT_EQ(shown(), "0:00");
    pass(2000);
    EXPECT_EQ(played(), 0u);
    move();
    pass(2000);
    EXPECT_EQ(played(), 2000u);
}

}  // namespace
