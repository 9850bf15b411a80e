// The save file's format: a 16-byte settings header, optionally followed by one game record.
#pragma once

#include <cstdint>

#include "core/board.h"
#include "save/file_port.h"

constexpr std::uint32_t kSettingsBytes = 16;
constexpr std::uint32_t kGameRecordBytes = 64524;
// The length of a file that holds a saved game.
constexpr std::uint32_t kSavedGameBytes = kSettingsBytes + kGameRecordBytes;

constexpr std::uint8_t kMinBoardTiles = 3;
constexpr std::uint8_t kMaxBoardTiles = 127;
constexpr std::int32_t kMinPreferredTilePx = 32;
constexpr std::int32_t kMaxPreferredTilePx = 4096;

struct Settings {
    bool soundOn;
    std::uint8_t tilesWide;
    std::uint8_t tilesHigh;
    // 0 for none.
    std::int32_t preferredTilePx;
    bool integerScaling;
};

// What a start without readable settings uses. No preferred tile size: the window fits the screen.
inline constexpr Settings kDefaultSettings = {true, 20, 10, 0, true};

// The header at the file's position. False for a short read or a wrong magic, version, grid dimension or
// board size; a preferred tile size outside its range reads as none.
bool readSettingsHeader(FileHandle file, Settings& settings);
bool writeSettingsHeader(FileHandle file, const Settings& settings);

// A game record as it lies in the file.
struct GameRecord {
    std::uint8_t bytes[kGameRecordBytes];
};

// Offsets inside the game record.
constexpr int kRecordMovesAt = 0;
constexpr int kRecordWideAt = 4;
constexpr int kRecordHighAt = 5;
constexpr int kRecordSourceXAt = 6;
constexpr int kRecordSourceYAt = 7;
constexpr int kRecordTilesAt = 8;
constexpr int kRecordScratchAt = kRecordTilesAt + kGridCells;
constexpr int kRecordCellStackAt = kRecordScratchAt + kGridCells;

// The record at the file's position, read whole and checked (size 3..127, source inside the board)
// before anything of the board changes.
bool readGameRecord(FileHandle file, GameRecord& record);
// A record that readGameRecord accepted becomes the board, unsolved and with every cell to be redrawn.
void applyGameRecord(const GameRecord& record);
// The board as a game record, at the file's position.
bool writeGameRecord(FileHandle file);
// The CRC-32 of the record writeGameRecord writes for the board.
std::uint32_t boardRecordCrc();

// Fills `fresh`, with the old file open for reading, created empty when it was missing.
using ReplacementWriter = bool (*)(FileHandle old, FileHandle fresh, const void* context);
// Writes `file` anew into `replacement` beside it, flushes it and swaps it in. The old file stays open
// exclusively while the replacement is written, so a file that another process holds fails the write; on
// any failure the old file stays as it was and the replacement is removed. Needs findDocuments first.
bool replaceFile(SaveFileName file, SaveFileName replacement, ReplacementWriter write, const void* context);

// Writes the header, and the board's game with its extension block when `withGame`, into a replacement
// beside the save file, then swaps it in. A settings write is followed by the old file's bytes behind the
// header, so a saved game keeps its block; those bytes stay only behind a header that readSettingsHeader
// accepts, and only up to 1 MiB behind the game record; a refused header takes everything behind it with
// it. A save ends with its block: what lay behind the old record belonged to the old game. Through
// replaceFile.
bool replaceSaveFile(const Settings& settings, bool withGame);
