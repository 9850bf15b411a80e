// The player's records as games are played: starts, wins and abandoned games, and what the win's title says.
#include <cstdio>
#include <cwchar>
#include <iterator>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/history.h"
#include "core/puzzle_code.h"
#include "win/play_clock.h"
#include "win/torvix_app.h"

namespace {

// " - solved in 99999999 moves (par 99999999), 99999:59:59, new best" and room to spare.
wchar_t solvedText[96];

// Every row is a few short lines; a full table fits.
constexpr std::size_t kRowChars = 192;
wchar_t recordsText[kMaxRecordedSizes * kRowChars + 64];

// Appends to a fixed buffer, cutting what does not fit.
struct TextOut {
    wchar_t* text;
    std::size_t capacity;
    std::size_t used = 0;

    template <typename... Values>
    void add(const wchar_t* format, Values... values) {
        if (used + 1 >= capacity) return;
        const int n = std::swprintf(text + used, capacity - used, format, values...);
        if (n >= 0) {
            used += static_cast<std::size_t>(n);
            return;
        }
        // A write that does not fit fails; what is left of it may be anything, so the text ends before it.
        text[used] = L'\0';
        used = capacity - 1;
    }
};

void addTime(TextOut& out, const wchar_t* label, std::uint32_t ms) {
    if (ms == kNoBest) {
        out.add(L"%ls none", label);
        return;
    }
    wchar_t time[16];
    formatPlayedTime(ms, time, std::size(time));
    out.add(L"%ls %ls", label, time);
}

void addRow(TextOut& out, const SizeRecord& r) {
    out.add(L"%u \u00D7 %u tiles\r\n", unsigned{r.tilesWide}, unsigned{r.tilesHigh});
    out.add(L"    Played %u, won %u; streak %u, longest %u\r\n", r.started, r.won, r.streak, r.longestStreak);
    if (r.fewestMoves == kNoBest) {
        out.add(L"    Fewest moves none");
    } else {
        out.add(L"    Fewest moves %u", r.fewestMoves);
    }
    if (r.fewestOverPar == kNoBestOverPar) {
        out.add(L", over par none");
    } else {
        out.add(L", over par %+d", static_cast<int>(r.fewestOverPar));
    }
    addTime(out, L", best time", r.bestTimeMs);
    out.add(L"\r\n");
}

// The tally of the history's current game, which counts for that game's size: a new game's size is on the
// board before the game it replaces is abandoned. Outside play the history may hold no game; the board's
// size is then the one played.
GameTally& currentTally() {
    const GameHistory& game = currentGame();
    GameTally& tally = currentExtras().tally;
    tally.tilesWide = game.tilesWide != 0 ? game.tilesWide : board.tilesWide;
    tally.tilesHigh = game.tilesHigh != 0 ? game.tilesHigh : board.tilesHigh;
    return tally;
}

}  // namespace

const wchar_t* const kTitleSolved = solvedText;

void TorvixApp::countFirstMove() {
    GameTally& tally = currentTally();
    if (tally.moved) return;
    tally.moved = true;
    countStart(player, tally);
    writePlayerFile();
}

void TorvixApp::recordWin() {
    const GameHistory& game = currentGame();
    GameExtras& extras = currentExtras();
    GameTally& tally = currentTally();
    // A hint or a Restart helped: the win counts, but no best comes of it.
    tally.helped = tally.helped || extras.helped || extras.restarted;
    GameResult result{};
    result.moves = board.moveCount;
    result.par =
        extras.solutionKnown ? par(game.startTiles, extras.solution, game.tilesWide, game.tilesHigh) : kNoPar;
    result.timeMs = extras.playedMs > kNoBest - 1 ? kNoBest - 1 : static_cast<std::uint32_t>(extras.playedMs);
    // A daily puzzle counts for its own day, whenever it is won.
    result.daily = dailyDayOf(extras, result.day);
    const bool counted = tally.won;
    const NewBests bests = gameWon(player, tally, result);
    if (!counted) writePlayerFile();

    TextOut out{solvedText, std::size(solvedText)};
    out.add(result.daily ? L" - daily puzzle solved in %u %ls" : L" - solved in %u %ls", result.moves,
            result.moves == 1 ? L"move" : L"moves");
    if (result.par != kNoPar) out.add(L" (par %u)", result.par);
    wchar_t time[16];
    formatPlayedTime(extras.playedMs, time, std::size(time));
    out.add(L", %ls", time);
    if (bests.any()) out.add(L", new best");
    // The text is new even when the suffix already is the win's.
    titleStatus = TitleStatus::None;
    setTitleStatus(TitleStatus::Solved);
}

void TorvixApp::abandonGame() {
    if (currentGame().tilesWide == 0) return;
    GameTally& tally = currentTally();
    const bool before = tally.abandoned;
    gameAbandoned(player, tally);
    if (tally.abandoned != before) writePlayerFile();
}

void TorvixApp::resetPlayerRecords() {
    resetRecords(player);
    writePlayerFile();
}

const wchar_t* TorvixApp::statisticsText() {
    TextOut out{recordsText, std::size(recordsText)};
    recordsText[0] = L'\0';
    const SizeRecord* current = findSize(player, board.tilesWide, board.tilesHigh);
    if (current) addRow(out, *current);
    for (std::uint32_t i = 0; i < player.sizeCount; ++i) {
        if (&player.sizes[i] == current) continue;
        if (out.used > 0) out.add(L"\r\n");
        addRow(out, player.sizes[i]);
    }
    if (out.used == 0) out.add(L"No games played yet.");
    return recordsText;
}
