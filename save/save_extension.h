// The extension block behind the game record: the locks, the undo history and the start Restart goes to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/history.h"
#include "save/save_file.h"

// The block's head: magic "TRVB" (4 bytes), version (2), the block's length with its head (4), the CRC-32
// of the game record it belongs to (4) and the CRC-32 of the sections behind the head (4).
constexpr std::uint32_t kExtensionHeadBytes = 18;
// Then three sections, each a four-letter tag and the length of its body (4 bytes):
// "LOCK": the locks, one bit per board cell; "STRT": the moves and tiles Restart goes back to;
// "HIST": the moves, tiles and locks before the oldest kept step, the step count, the position and the
// steps, oldest first. Cells go column by column, x * height + y, only those of the board.
constexpr std::uint32_t kSectionHeadBytes = 8;
constexpr std::uint32_t kMaxLockBytes = (kGridCells + 7) / 8;
constexpr std::uint32_t kMaxExtensionBytes = kExtensionHeadBytes + kSectionHeadBytes + kMaxLockBytes +
                                             kSectionHeadBytes + 4 + kGridCells + kSectionHeadBytes + 12 +
                                             kGridCells + kMaxLockBytes + 4 * kHistorySteps;

// Directly behind the extension block, the game's extras in a block with the same head but magic "TRVG",
// tied to the record by its CRC. Sections, in any order and each at most once: "SEED": the seed (4 bytes)
// and flags (1: bit 0 daily), only when the seed is known; "SOLN": the solution's link bits, one byte per
// board cell, only when known; "PLAY": the time played in ms (8) and flags (1: bit 0 helped, bit 1
// restarted); "TALY": what the player's records know of the game (1: bit 0 its start counted, bit 1 a move
// made, bit 2 its win counted, bit 3 abandoned, bit 4 helped). Sections with other tags are passed over.
constexpr std::uint32_t kMaxExtrasBytes = kExtensionHeadBytes + kSectionHeadBytes + 5 + kSectionHeadBytes +
                                          kGridCells + kSectionHeadBytes + 9 + kSectionHeadBytes + 1;

// A block as read, before anything of the game takes it: the loaded game's history (kept steps from ring
// index 0) and its locks.
struct SavedExtension {
    GameHistory game;
    TileLocks locks;
};

// A Load as read, before anything of the game or the options changes: applied afterwards in one go.
struct LoadedGame {
    Settings settings;
    GameRecord record;
    // The block's history and locks are taken only when the block checks out for the record.
    bool historyTaken;
    // saved.game.extras holds the extras whether or not the history is taken: kUnknownExtras when the
    // file has none that check out.
    SavedExtension saved;
};

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0);

// The block of the board's game at the file's position: the current game's history without the steps that
// lead to the other game, or, when the history is not the board's game, the board as start and base; then
// the game's extras (none known for a board whose history is not its own).
bool writeExtension(FileHandle file);

// The block at the file's position behind `record`. True only when the whole block checks out: magic,
// version, length, both CRCs, every section, a start and a base of this puzzle with counts play could have
// left, and the saved history replayed to its position giving the record's board (links and moves) and the
// saved locks. Anything else says nothing about the game.
bool readExtension(FileHandle file, const GameRecord& record, SavedExtension& out);
// The same over bytes in memory, `size` of them.
bool parseExtension(const std::uint8_t* bytes, std::uint64_t size, const GameRecord& record,
                    SavedExtension& out);

// The extras block over bytes in memory. True when it checks out: head, CRCs, every known section of the
// size and values this version writes, the solution a turn of the record's tile in every cell. On false
// `out` is kUnknownExtras.
bool parseGameExtras(const std::uint8_t* bytes, std::uint64_t size, const GameRecord& record,
                     GameExtras& out);
// Header, record, extension block and extras block at the file's position, into `out`. False when the header
// or the record is refused; a block that does not check out is left out and the record still loads.
bool readSavedGame(FileHandle file, LoadedGame& out);
