// The player's file, read whole and checked before any of it is taken; written whole through a replacement.
#include "save/player_file.h"

#include <cstring>
#include <initializer_list>

#include "save/little_endian.h"
#include "save/save_extension.h"
#include "save/save_file.h"

namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'R', 'V', 'P'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kLengthAt = 6;
constexpr std::uint32_t kCrcAt = 10;

constexpr char kDailyTag[] = "DALY";
constexpr char kRecordsTag[] = "RECS";
constexpr std::uint32_t kDailyBytes = 12;

struct OptionEntry {
    const char* tag;
    bool PlayerOptions::*field;
};
constexpr OptionEntry kOptionEntries[] = {
    {"TIMR", &PlayerOptions::showTimer},
    {"LARG", &PlayerOptions::largeBoards},
    {"CBLD", &PlayerOptions::colourBlind},
    {"MIST", &PlayerOptions::showMistakes},
};
constexpr int kOptionCount = static_cast<int>(sizeof kOptionEntries / sizeof kOptionEntries[0]);

std::uint8_t fileBytes[kMaxPlayerFileBytes];
std::uint8_t knownBytes[kMaxPlayerKnownBytes];
// The entries of a later version from the last file accepted, written back behind this version's own.
std::uint8_t keptBytes[kMaxPlayerKeptBytes];
std::uint32_t keptLength = 0;
// A file that was not read may still be in the player file's place, as before the first read: a write first
// moves it aside, and replaces only an empty file or none.
bool asidePending = true;

bool sizeAccepted(std::uint8_t tiles) { return kMinBoardTiles <= tiles && tiles <= kMaxBoardTiles; }

bool readRows(const std::uint8_t* body, std::uint32_t length, PlayerData& out) {
    if (length % kPlayerRowBytes != 0 || length / kPlayerRowBytes > kMaxRecordedSizes) return false;
    for (const std::uint8_t* p = body; p < body + length; p += kPlayerRowBytes) {
        if (!sizeAccepted(p[0]) || !sizeAccepted(p[1]) || findSize(out, p[0], p[1])) return false;
        out.sizes[out.sizeCount++] = {p[0],
                                      p[1],
                                      readU32(p + 2),
                                      readU32(p + 6),
                                      readU32(p + 10),
                                      readU32(p + 14),
                                      readU32(p + 18),
                                      static_cast<std::int32_t>(readU32(p + 22)),
                                      readU32(p + 26)};
    }
    return true;
}

// The known entry under `tag` taken into `out`; false when its length or a value is not this version's.
// `seen` marks which known entries came already, as bits: the options, then the daily, then the records.
bool readKnown(const std::uint8_t* tag, const std::uint8_t* body, std::uint32_t length, PlayerData& out,
               unsigned& seen, bool& known) {
    known = true;
    auto once = [&](int bit) {
        const bool first = (seen & (1u << bit)) == 0;
        seen |= 1u << bit;
        return first;
    };
    for (int i = 0; i < kOptionCount; ++i) {
        if (std::memcmp(tag, kOptionEntries[i].tag, 4) != 0) continue;
        if (!once(i) || length != 1 || body[0] > 1) return false;
        out.options.*kOptionEntries[i].field = body[0] != 0;
        return true;
    }
    if (std::memcmp(tag, kDailyTag, 4) == 0) {
        if (!once(kOptionCount) || length != kDailyBytes) return false;
        out.dailiesWon = readU32(body);
        out.dailyStreak = readU32(body + 4);
        out.lastDailyDay = readU32(body + 8);
        return true;
    }
    if (std::memcmp(tag, kRecordsTag, 4) == 0) return once(kOptionCount + 1) && readRows(body, length, out);
    known = false;
    return true;
}

bool parse(const std::uint8_t* bytes, std::uint64_t size, PlayerData& out) {
    if (size < kPlayerHeadBytes || size > kMaxPlayerFileBytes) return false;
    if (std::memcmp(bytes, kMagic, 4) != 0 || (bytes[4] | bytes[5] << 8) != kVersion) return false;
    if (readU32(bytes + kLengthAt) != size) return false;
    if (readU32(bytes + kCrcAt) != crc32(bytes + kPlayerHeadBytes, size - kPlayerHeadBytes)) return false;
    unsigned seen = 0;
    for (std::uint64_t at = kPlayerHeadBytes; at < size;) {
        if (size - at < kPlayerEntryHeadBytes) return false;
        const std::uint32_t length = readU32(bytes + at + 4);
        if (size - at - kPlayerEntryHeadBytes < length) return false;
        bool known = false;
        if (!readKnown(bytes + at, bytes + at + kPlayerEntryHeadBytes, length, out, seen, known))
            return false;
        const std::uint64_t entry = kPlayerEntryHeadBytes + std::uint64_t{length};
        if (!known) {
            if (kMaxPlayerKeptBytes - keptLength < entry) return false;
            std::memcpy(keptBytes + keptLength, bytes + at, static_cast<std::size_t>(entry));
            keptLength += static_cast<std::uint32_t>(entry);
        }
        at += entry;
    }
    return true;
}

struct Writer {
    std::uint8_t* bytes;
    std::uint32_t at;

    void u32(std::uint32_t v) {
        writeU32(bytes + at, v);
        at += 4;
    }
    void entry(const char* tag, std::uint32_t length) {
        std::memcpy(bytes + at, tag, 4);
        at += 4;
        u32(length);
    }
};

std::uint32_t writeKnown(const PlayerData& data) {
    Writer w{knownBytes, kPlayerHeadBytes};
    for (const OptionEntry& option : kOptionEntries) {
        w.entry(option.tag, 1);
        w.bytes[w.at++] = data.options.*option.field ? 1 : 0;
    }
    w.entry(kDailyTag, kDailyBytes);
    w.u32(data.dailiesWon);
    w.u32(data.dailyStreak);
    w.u32(data.lastDailyDay);
    const std::uint32_t rows = data.sizeCount <= kMaxRecordedSizes ? data.sizeCount : kMaxRecordedSizes;
    w.entry(kRecordsTag, rows * kPlayerRowBytes);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const SizeRecord& r = data.sizes[i];
        w.bytes[w.at++] = r.tilesWide;
        w.bytes[w.at++] = r.tilesHigh;
        for (std::uint32_t v : {r.started, r.won, r.streak, r.longestStreak, r.fewestMoves,
                                static_cast<std::uint32_t>(r.fewestOverPar), r.bestTimeMs})
            w.u32(v);
    }
    std::memcpy(knownBytes, kMagic, 4);
    knownBytes[4] = kVersion & 0xFF;
    knownBytes[5] = kVersion >> 8;
    writeU32(knownBytes + kLengthAt, w.at + keptLength);
    const std::uint32_t crc = crc32(knownBytes + kPlayerHeadBytes, w.at - kPlayerHeadBytes);
    writeU32(knownBytes + kCrcAt, crc32(keptBytes, keptLength, crc));
    return w.at;
}

bool writePlayer(FileHandle old, FileHandle fresh, const void* context) {
    // Only an empty file may stand where a file that was not read should have been moved aside from.
    if (asidePending && FilePort::length(old) != 0) return false;
    const std::uint32_t known = writeKnown(*static_cast<const PlayerData*>(context));
    return FilePort::write(fresh, knownBytes, known) &&
           (keptLength == 0 || FilePort::write(fresh, keptBytes, keptLength));
}

void moveAside() { asidePending = !FilePort::replace(SaveFileName::Player, SaveFileName::PlayerAside); }

}  // namespace

bool parsePlayerFile(const std::uint8_t* bytes, std::uint64_t size, PlayerData& out) {
    keptLength = 0;
    out = PlayerData{};
    if (parse(bytes, size, out)) return true;
    keptLength = 0;
    out = PlayerData{};
    return false;
}

PlayerFileRead readPlayerData(PlayerData& data) {
    keptLength = 0;
    data = PlayerData{};
    FileHandle file = FilePort::openForReading(SaveFileName::Player);
    if (file == kNoFile) {
        // Missing, or held by another process: only a file that is there moves, and only one that is
        // there can stop a write.
        moveAside();
        return PlayerFileRead::NoFile;
    }
    const std::int64_t length = FilePort::length(file);
    if (length == 0) {
        // What a write that failed as it created the file leaves: nothing to lose, nothing to move aside,
        // where it could take the place of an older file that was.
        FilePort::close(file);
        asidePending = false;
        return PlayerFileRead::NoFile;
    }
    const bool ok = length >= 0 && length <= kMaxPlayerFileBytes &&
                    FilePort::read(file, fileBytes, static_cast<std::uint32_t>(length)) &&
                    parsePlayerFile(fileBytes, static_cast<std::uint64_t>(length), data);
    FilePort::close(file);
    if (ok) {
        asidePending = false;
        return PlayerFileRead::Read;
    }
    data = PlayerData{};
    moveAside();
    return PlayerFileRead::Refused;
}

bool replacePlayerFile(const PlayerData& data) {
    if (asidePending) moveAside();
    const bool ok = replaceFile(SaveFileName::Player, SaveFileName::PlayerReplacement, writePlayer, &data);
    if (ok) asidePending = false;
    return ok;
}
