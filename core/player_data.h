// What the game keeps of its player between runs: the options beyond the settings header, and the records.
#pragma once

#include <cstdint>

// Sizes run 3..127 each way, so 125 × 125 could exist; a player meets a few dozen. A full table gives the
// row of the size played least to the next new size.
constexpr int kMaxRecordedSizes = 256;
// A best that no win has set yet.
constexpr std::uint32_t kNoBest = 0xFFFFFFFF;
constexpr std::int32_t kNoBestOverPar = 0x7FFFFFFF;
// A game that an older version made has no par.
constexpr std::uint32_t kNoPar = 0xFFFFFFFF;

struct PlayerOptions {
    bool showTimer = true;
    bool largeBoards = false;
    bool colourBlind = false;
    bool showMistakes = false;
};

struct SizeRecord {
    std::uint8_t tilesWide;
    std::uint8_t tilesHigh;
    std::uint32_t started;
    std::uint32_t won;
    std::uint32_t streak;
    std::uint32_t longestStreak;
    std::uint32_t fewestMoves;
    // Moves can come in under par when the player finds a solution other than the generator's.
    std::int32_t fewestOverPar;
    std::uint32_t bestTimeMs;
};

struct PlayerData {
    PlayerOptions options;
    std::uint32_t dailiesWon = 0;
    std::uint32_t dailyStreak = 0;
    // The day of the last daily won, as the daily puzzle numbers its days; only its successor extends
    // the streak.
    std::uint32_t lastDailyDay = 0;
    std::uint32_t sizeCount = 0;
    SizeRecord sizes[kMaxRecordedSizes] = {};
};

// What the records know of one game. It belongs to the game, not to the board: a game that Undo of New
// or Load brings back brings its tally back with it, so its start is not counted again. Plain bytes.
struct GameTally {
    std::uint8_t tilesWide;
    std::uint8_t tilesHigh;
    // Its start is in the records.
    bool counted;
    // At least one move was made: abandoning it now breaks the streak.
    bool moved;
    // A hint or a Restart: it still counts as won, but sets no best.
    bool helped;
    bool won;
    // Abandoned after a move: the streak it broke is broken once.
    bool abandoned;
};

struct GameResult {
    std::uint32_t moves;
    std::uint32_t par;  // kNoPar for none
    std::uint32_t timeMs;
    bool daily;
    std::uint32_t day;  // of the daily, when it is one
};

// Which records a win improved, a first win's included.
struct NewBests {
    bool fewestMoves = false;
    bool fewestOverPar = false;
    bool bestTime = false;
    bool any() const { return fewestMoves || fewestOverPar || bestTime; }
};

// The row of a size, or null when it was never played.
const SizeRecord* findSize(const PlayerData& data, int tilesWide, int tilesHigh);

// A new game of this size: its tally, with its start counted.
GameTally startGame(PlayerData& data, int tilesWide, int tilesHigh);
// Counts the game's start unless it is counted already.
void countStart(PlayerData& data, GameTally& game);
// The game was won: counted once however often Undo and Redo bring the win back. Gives the bests it set.
NewBests gameWon(PlayerData& data, GameTally& game, const GameResult& result);
// New or Load put another game in this one's place: with a move made and no win, that ends the streak.
void gameAbandoned(PlayerData& data, GameTally& game);
// Every record goes; the options stay.
void resetRecords(PlayerData& data);
