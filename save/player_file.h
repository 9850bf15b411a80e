// The player's file Torvix.player beside the save file: the options beyond the settings header and the
// records, as tagged entries behind a head with magic, version, length and CRC.
#pragma once

#include <cstdint>

#include "core/player_data.h"
#include "save/file_port.h"

// The head: magic "TRVP" (4 bytes), layout version (2), the file's length (4) and the CRC-32 of every
// byte behind the head (4). Then the entries, each a four-byte tag, the length of its body (4) and the
// body. A later version adds entries under new tags and keeps the layout and its version.
constexpr std::uint32_t kPlayerHeadBytes = 14;
constexpr std::uint32_t kPlayerEntryHeadBytes = 8;
// "TIMR", "LARG", "CBLD", "MIST": the options, one byte of 0 or 1 each.
// "DALY": dailies won, the daily streak and the day of the last daily won (4 bytes each).
// "RECS": a row per board size, kPlayerRowBytes each: width, height (1 byte each), games started, won,
// streak, longest streak, fewest moves, fewest moves over par (signed), best time in ms (4 bytes each).
constexpr std::uint32_t kPlayerRowBytes = 30;
constexpr std::uint32_t kMaxPlayerKnownBytes = kPlayerHeadBytes + 4 * (kPlayerEntryHeadBytes + 1) +
                                               kPlayerEntryHeadBytes + 12 + kPlayerEntryHeadBytes +
                                               kMaxRecordedSizes * kPlayerRowBytes;
// A longer file is refused: whatever a later version keeps, this one's entries still fit behind it.
constexpr std::uint32_t kMaxPlayerFileBytes = 256 * 1024;
constexpr std::uint32_t kMaxPlayerKeptBytes = kMaxPlayerFileBytes - kMaxPlayerKnownBytes;

enum class PlayerFileRead { Read, NoFile, Refused };

// The file's bytes as a whole. True only when every check holds: magic, version 1, the length, the CRC,
// entries that end exactly at the file's end, each known entry once with its own length and values, board
// sizes 3..127 each way, each size once, at most kMaxRecordedSizes of them. Then `out` holds what the file
// says (an entry that is missing keeps its default) and the entries this version does not know are kept,
// in their order, for the next write; otherwise `out` is the default and nothing is kept.
bool parsePlayerFile(const std::uint8_t* bytes, std::uint64_t size, PlayerData& out);

// Reads Torvix.player into `data`; an empty file counts as none. A file that is refused, or that exists but
// cannot be opened, leaves the defaults and is moved aside to Torvix.player.bad, replacing an older one;
// while that move has not worked, no write takes the place of the file it leaves. Needs findDocuments first.
PlayerFileRead readPlayerData(PlayerData& data);
// Writes `data` and the kept entries through replaceFile: a write that fails leaves the old file.
bool replacePlayerFile(const PlayerData& data);
