// The statistics rules: what starting, winning and abandoning a game does to the records of its size.
#include "core/player_data.h"

#include <algorithm>

namespace {

// Both bests start at their "no best" values, the largest their types hold, so the first win that
// sets a best beats them without a special case.
SizeRecord emptyRecord(int tilesWide, int tilesHigh) {
    return {static_cast<std::uint8_t>(tilesWide),
            static_cast<std::uint8_t>(tilesHigh),
            0,
            0,
            0,
            0,
            kNoBest,
            kNoBestOverPar,
            kNoBest};
}

SizeRecord* rowOf(PlayerData& data, int tilesWide, int tilesHigh) {
    return const_cast<SizeRecord*>(findSize(data, tilesWide, tilesHigh));
}

// Finds the size's row or makes one. In a full table the row with the fewest starts is
// overwritten, the earliest one on a tie, so a reference from an earlier call may afterwards
// describe another size. That is why callers look the row up again.
SizeRecord& recordFor(PlayerData& data, int tilesWide, int tilesHigh) {
    SizeRecord* row = rowOf(data, tilesWide, tilesHigh);
    if (row) return *row;
    SizeRecord* const end = data.sizes + data.sizeCount;
    if (data.sizeCount < kMaxRecordedSizes) {
        row = end;
        ++data.sizeCount;
    } else {
        row = std::min_element(
            data.sizes, end, [](const SizeRecord& a, const SizeRecord& b) { return a.started < b.started; });
    }
    *row = emptyRecord(tilesWide, tilesHigh);
    return *row;
}

template <typename T>
bool improve(T& best, T value) {
    // Equalling a best is not a new best, so a repeated score reports false.
    if (value >= best) return false;
    best = value;
    return true;
}

}  // namespace

const SizeRecord* findSize(const PlayerData& data, int tilesWide, int tilesHigh) {
    const SizeRecord* const end = data.sizes + data.sizeCount;
    const SizeRecord* row = std::find_if(data.sizes, end, [&](const SizeRecord& r) {
        return r.tilesWide == tilesWide && r.tilesHigh == tilesHigh;
    });
    return row == end ? nullptr : row;
}

GameTally startGame(PlayerData& data, int tilesWide, int tilesHigh) {
    GameTally game{static_cast<std::uint8_t>(tilesWide),
                   static_cast<std::uint8_t>(tilesHigh),
                   false,
                   false,
                   false,
                   false,
                   false};
    countStart(data, game);
    return game;
}

// The flag in the tally makes repeated calls harmless. It is set here alone, together with the
// increment.
void countStart(PlayerData& data, GameTally& game) {
    if (game.counted) return;
    ++recordFor(data, game.tilesWide, game.tilesHigh).started;
    game.counted = true;
}

NewBests gameWon(PlayerData& data, GameTally& game, const GameResult& result) {
    NewBests bests;
    if (game.won) return bests;
    countStart(data, game);
    game.won = true;
    SizeRecord& row = recordFor(data, game.tilesWide, game.tilesHigh);
    ++row.won;
    // A row given to another size while this game ran lost its start.
    row.started = std::max(row.started, row.won);
    ++row.streak;
    row.longestStreak = std::max(row.longestStreak, row.streak);
    // A second win of the same day's daily leaves these counters alone. `dailiesWon > 0` is tested
    // because 0 in `lastDailyDay` can also mean that no daily was won yet. With a streak of 3
    // ending on day 10, a win on day 11 makes it 4, while one on day 12 starts again at 1.
    if (result.daily && !(data.dailiesWon > 0 && result.day == data.lastDailyDay)) {
        const bool nextDay = data.dailiesWon > 0 && result.day == data.lastDailyDay + 1;
        data.dailyStreak = nextDay ? data.dailyStreak + 1 : 1;
        ++data.dailiesWon;
        data.lastDailyDay = result.day;
    }
    // Wins and streaks are already counted at this point; a helped game only skips the bests.
    if (game.helped) return bests;
    bests.fewestMoves = improve(row.fewestMoves, result.moves);
    if (result.par != kNoPar) {
        // Signed 64-bit arithmetic lets the result go below zero: 18 moves against a par of 20
        // give -2, which beats an earlier 0.
        const auto overPar = static_cast<std::int32_t>(static_cast<std::int64_t>(result.moves) - result.par);
        bests.fewestOverPar = improve(row.fewestOverPar, overPar);
    }
    bests.bestTime = improve(row.bestTimeMs, result.timeMs);
    return bests;
}

void gameAbandoned(PlayerData& data, GameTally& game) {
    if (!game.moved || game.won || game.abandoned) return;
    game.abandoned = true;
    // Looks the row up without creating it, so abandoning a game never pushes another size out of
    // a full table.
    if (SizeRecord* row = rowOf(data, game.tilesWide, game.tilesHigh)) row->streak = 0;
}

void resetRecords(PlayerData& data) {
    const PlayerOptions options = data.options;
    data = PlayerData{};
    data.options = options;
}
