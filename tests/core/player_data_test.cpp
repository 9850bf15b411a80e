// The statistics over sequences of games: starts, wins, games abandoned or brought back, help and dailies.
#include <gtest/gtest.h>

#include <vector>

#include "core/player_data.h"

namespace {

// Plays short scripts of game events against a PlayerData and compares the records they leave.
// Each game has a GameTally that carries what has happened to it between calls, while PlayerData
// holds one row per board size along with the dailies and options. startGame makes the tally, and
// gameWon, gameAbandoned and countStart take it together with the data, so a start, win or loss
// that comes round again is not counted twice. Further tests cover separate sizes, a full table,
// dailies and a reset.
enum class Do { Start, Move, Help, Win, Abandon, BringBack };

// What happens to game `game` of a sequence; Start makes game `game` a new game of the size.
struct Event {
    Do what;
    int game;
    // This and the two fields below are read for a Win; the other events ignore them.
    std::uint32_t moves = 0;
    std::uint32_t par = kNoPar;
    std::uint32_t timeMs = 0;
};

Event start(int g) { return {Do::Start, g}; }
Event move(int g) { return {Do::Move, g}; }
Event help(int g) { return {Do::Help, g}; }
Event abandon(int g) { return {Do::Abandon, g}; }
// Undo of New or Load: the game comes back to the board.
Event bringBack(int g) { return {Do::BringBack, g}; }
// The defaults make a win of 10 moves, 2 over par, in 1000 ms. Those are the 10, 2, 1000 seen in
// the rows whose cases are about counts and streaks.
Event win(int g, std::uint32_t moves = 10, std::uint32_t par = 8, std::uint32_t timeMs = 1000) {
    return {Do::Win, g, moves, par, timeMs};
}

// The size's row after the last event of the case. A best that was never set is expected as none
// or noneOver, not as zero.
struct Expected {
    std::uint32_t started, won, streak, longest, fewestMoves;
    // Signed, because a win can come in under par: 6 moves against a par of 8 gives -2.
    std::int32_t fewestOverPar;
    std::uint32_t bestTimeMs;
};

// A script with the row it must leave. The three flags describe what gameWon returned for the last
// win, so events after that win do not change them: a case can end with a broken streak and all
// three true.
struct Case {
    const char* name;
    std::vector<Event> events;
    Expected row;
    // Of the last win.
    bool movesBest, overParBest, timeBest;
};

TEST(Statistics, SequencesOfGamesGiveTheirRecords) {
    const std::uint32_t none = kNoBest;
    const std::int32_t noneOver = kNoBestOverPar;
    const Case cases[] = {
        {"a first win sets every best",
         {start(0), move(0), win(0, 30, 25, 5000)},
         {1, 1, 1, 1, 30, 5, 5000},
         true,
         true,
         true},
        {"only what a later win beats is a best",
         {start(0), win(0, 30, 25, 5000), start(1), win(1, 40, 36, 4000)},
         {2, 2, 2, 2, 30, 4, 4000},
         false,
         true,
         true},
        {"a tie is no best",
         {start(0), win(0, 30, 25, 5000), start(1), win(1, 30, 25, 5000)},
         {2, 2, 2, 2, 30, 5, 5000},
         false,
         false,
         false},
        {"a game with moves given up for New breaks the streak",
         {start(0), win(0), start(1), move(1), abandon(1), start(2)},
         {3, 1, 0, 1, 10, 2, 1000},
         true,
         true,
         true},
        {"an untouched game given up keeps the streak",
         {start(0), win(0), start(1), abandon(1), start(2), move(2), win(2, 9, 8, 900)},
         {3, 2, 2, 2, 9, 1, 900},
         true,
         true,
         true},
        {"a won game given up keeps the streak",
         {start(0), move(0), win(0), abandon(0), start(1), win(1)},
         {2, 2, 2, 2, 10, 2, 1000},
         false,
         false,
         false},
        {"a game Undo of New brings back is not started again",
         {start(0), move(0), start(1), abandon(1), bringBack(0), win(0)},
         {2, 1, 1, 1, 10, 2, 1000},
         true,
         true,
         true},
        {"a game given up twice breaks the streak once",
         {start(0), move(0), abandon(0), start(1), win(1), bringBack(0), abandon(0)},
         {2, 1, 1, 1, 10, 2, 1000},
         true,
         true,
         true},
        {"a game given up and brought back can still win",
         {start(0), move(0), abandon(0), start(1), bringBack(0), win(0, 12, 8, 700)},
         {2, 1, 1, 1, 12, 4, 700},
         true,
         true,
         true},
        {"a win is counted once, however often it comes back",
         {start(0), move(0), win(0), win(0)},
         {1, 1, 1, 1, 10, 2, 1000},
         false,
         false,
         false},
        {"a win with help counts but sets no best",
         {start(0), move(0), help(0), win(0)},
         {1, 1, 1, 1, none, noneOver, none},
         false,
         false,
         false},
        {"help does not spoil the next game's bests",
         {start(0), help(0), win(0), start(1), win(1, 50, 40, 9000)},
         {2, 2, 2, 2, 50, 10, 9000},
         true,
         true,
         true},
        {"a game without par leaves the par best alone",
         {start(0), win(0, 30, kNoPar, 5000)},
         {1, 1, 1, 1, 30, noneOver, 5000},
         true,
         false,
         true},
        {"a solution other than the generator's can come in under par",
         {start(0), win(0, 6, 8, 5000)},
         {1, 1, 1, 1, 6, -2, 5000},
         true,
         true,
         true},
        {"the longest streak outlives the break",
         {start(0), win(0), start(1), win(1), start(2), move(2), abandon(2), start(3), win(3)},
         {4, 3, 1, 2, 10, 2, 1000},
         false,
         false,
         false},
        {"a win of a game whose start was never counted counts it",
         {win(0)},
         {1, 1, 1, 1, 10, 2, 1000},
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData data;
        GameTally games[4] = {};
        // Gives every tally the size before any event runs, so a script may win a game it never
        // started. That case expects the win to count the start as well, leaving 1 started and 1
        // won.
        for (GameTally& g : games) g = {12, 7, false, false, false, false, false};
        // Each script has at least one win, so this is filled before it is compared.
        NewBests last;
        for (const Event& e : c.events) {
            // A reference, so what the calls note in the tally is still there when a later event
            // names the same game.
            GameTally& g = games[e.game];
            switch (e.what) {
                case Do::Start:
                    // Replaces the whole tally, so moves and help from an earlier game do not
                    // carry over.
                    g = startGame(data, 12, 7);
                    break;
                case Do::Move:
                    g.moved = true;
                    break;
                case Do::Help:
                    g.helped = true;
                    break;
                case Do::Win:
                    // A later win overwrites the result of an earlier one. The last two values
                    // make it a game that is no daily.
                    last = gameWon(data, g, {e.moves, e.par, e.timeMs, false, 0});
                    break;
                case Do::Abandon:
                    gameAbandoned(data, g);
                    break;
                case Do::BringBack:
                    // Must leave a start that was already counted alone: two starts and one return
                    // give 2 started, not 3.
                    countStart(data, g);
                    break;
            }
        }
        // All games here share 12 by 7, so a second row would mean that the records had been
        // split.
        ASSERT_EQ(data.sizeCount, 1u);
        const SizeRecord* r = findSize(data, 12, 7);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->started, c.row.started);
        EXPECT_EQ(r->won, c.row.won);
        EXPECT_EQ(r->streak, c.row.streak);
        EXPECT_EQ(r->longestStreak, c.row.longest);
        EXPECT_EQ(r->fewestMoves, c.row.fewestMoves);
        EXPECT_EQ(r->fewestOverPar, c.row.fewestOverPar);
        EXPECT_EQ(r->bestTimeMs, c.row.bestTimeMs);
        EXPECT_EQ(last.fewestMoves, c.movesBest);
        EXPECT_EQ(last.fewestOverPar, c.overParBest);
        EXPECT_EQ(last.bestTime, c.timeBest);
    }
}

TEST(Statistics, SizesKeepRowsOfTheirOwn) {
    PlayerData data;
    GameTally small = startGame(data, 5, 5);
    GameTally wide = startGame(data, 30, 5);
    GameTally tall = startGame(data, 5, 30);
    // A game given up without a move would not break a streak, so small needs its flag for the
    // loss below to count.
    small.moved = wide.moved = true;
    gameWon(data, wide, {40, 30, 100, false, 0});
    // Comes after the win on 30 by 5, so there is a streak on another size that this loss could
    // wrongly break.
    gameAbandoned(data, small);
    gameWon(data, tall, {40, 30, 100, false, 0});
    ASSERT_EQ(data.sizeCount, 3u);
    EXPECT_EQ(findSize(data, 5, 5)->won, 0u);
    // 30 by 5 and 5 by 30 hold the same numbers in a different order and must still have separate
    // rows.
    EXPECT_EQ(findSize(data, 30, 5)->streak, 1u) << "a break on one size leaves the others";
    EXPECT_EQ(findSize(data, 5, 30)->streak, 1u);
    EXPECT_EQ(findSize(data, 6, 6), nullptr);
}

TEST(Statistics, AFullTableGivesTheLeastPlayedRowToANewSize) {
    PlayerData data;
    GameTally running{};
    for (int i = 0; i < kMaxRecordedSizes; ++i) {
        // Gives each i its own size, with widths from 3 to 127 before the height goes up. For
        // example, i = 77 gives 3 + 77 = 80 wide and 3 + 0 = 3 high.
        const int w = 3 + i % 125, h = 3 + i / 125;
        running = startGame(data, w, h);
        // Every size is started twice except 80 by 3, which makes that row the single least played
        // one.
        if (i != 77) startGame(data, w, h);
    }
    // Replaces the tally the loop left for its last size, so the win further down belongs to 80 by
    // 3.
    running = {80, 3, true, false, false, false, false};
    ASSERT_EQ(data.sizeCount, static_cast<std::uint32_t>(kMaxRecordedSizes));
    startGame(data, 127, 127);
    // The new size takes over a row, so the count stays at the limit.
    EXPECT_EQ(data.sizeCount, static_cast<std::uint32_t>(kMaxRecordedSizes));
    EXPECT_EQ(findSize(data, 80, 3), nullptr);
    ASSERT_NE(findSize(data, 127, 127), nullptr);
    EXPECT_EQ(findSize(data, 127, 127)->started, 1u);
    // The game on the board when its row went to another size still wins, never more often than started.
    gameWon(data, running, {10, 8, 1000, false, 0});
    // The win has to create the row again. It counts a start along with the win, since a fresh row
    // with 1 won and 0 started would break the rule that wins never exceed starts.
    ASSERT_NE(findSize(data, 80, 3), nullptr);
    EXPECT_EQ(findSize(data, 80, 3)->won, 1u);
    EXPECT_EQ(findSize(data, 80, 3)->started, 1u);
}

TEST(Statistics, DailiesCountOncePerDayAndStreakOverFollowingDays) {
    struct Daily {
        std::uint32_t day;
        // Totals after that day's win. The second 101 changes nothing, 103 skips a day and
        // restarts the streak at 1, 104 continues it to 2, and the earlier day 90 counts as a win
        // but starts a new streak.
        std::uint32_t won, streak;
    } const days[] = {{100, 1, 1}, {101, 2, 2}, {101, 2, 2}, {103, 3, 1}, {104, 4, 2}, {90, 5, 1}};
    PlayerData data;
    for (const Daily& d : days) {
        SCOPED_TRACE(d.day);
        // A new tally for every win, so on the second 101 it is the day, not the game, that keeps
        // it from counting again.
        GameTally g = startGame(data, 20, 10);
        // Help keeps a win from setting bests, but the daily and its streak still count.
        g.helped = d.day == 104;
        gameWon(data, g, {10, 8, 1000, true, d.day});
        EXPECT_EQ(data.dailiesWon, d.won);
        EXPECT_EQ(data.dailyStreak, d.streak);
    }
    GameTally plain = startGame(data, 20, 10);
    // Day 91 follows day 90, so the day would extend the streak if it were looked at; the false
    // before it must decide.
    gameWon(data, plain, {10, 8, 1000, false, 91});
    EXPECT_EQ(data.dailiesWon, 5u) << "a game that is no daily leaves the dailies";
}

TEST(Statistics, AResetClearsTheRecordsAndKeepsTheOptions) {
    PlayerData data;
    data.options.colourBlind = true;
    GameTally g = startGame(data, 20, 10);
    // Won as a daily, so the size table and both daily counts hold something for the reset to
    // clear.
    gameWon(data, g, {10, 8, 1000, true, 4});
    resetRecords(data);
    EXPECT_EQ(data.sizeCount, 0u);
    EXPECT_EQ(data.dailiesWon, 0u);
    EXPECT_EQ(data.dailyStreak, 0u);
    EXPECT_TRUE(data.options.colourBlind);
}

}  // namespace
