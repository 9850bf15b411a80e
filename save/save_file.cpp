// Reading and writing the save file's fields at their fixed offsets, little-endian.
#include "save/save_file.h"

#include "save/little_endian.h"
#include "save/save_extension.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'R', 'V', 'X'};
constexpr std::uint16_t kVersion = 1;

// Offsets inside the header.
constexpr int kVersionAt = 4;
constexpr int kGridDimAt = 6;
constexpr int kSoundAt = 8;
constexpr int kWideAt = 9;
constexpr int kHighAt = 10;
constexpr int kTilePxAt = 11;
constexpr int kScalingAt = 15;

// The game record's offsets, under the short names this file has always used.
constexpr int kMovesAt = kRecordMovesAt;
constexpr int kGameWideAt = kRecordWideAt;
constexpr int kGameHighAt = kRecordHighAt;
constexpr int kSourceXAt = kRecordSourceXAt;
constexpr int kSourceYAt = kRecordSourceYAt;
constexpr int kTilesAt = kRecordTilesAt;
constexpr int kScratchAt = kRecordScratchAt;
constexpr int kCellStackAt = kRecordCellStackAt;
static_assert(kCellStackAt + static_cast<int>(sizeof board.cellStack) == static_cast<int>(kGameRecordBytes));

// The most a write keeps of the old file behind the game record: room for any extension of the record,
// while a file padded far beyond it costs a write no more than that.
constexpr std::int64_t kKeptBehindRecordBytes = std::int64_t{1} << 20;
static_assert(kMaxExtensionBytes + kMaxExtrasBytes <= kKeptBehindRecordBytes,
              "a settings write keeps the largest blocks whole");

// The old file's bytes behind what a write replaces pass through here, a block at a time.
std::uint8_t copyBlock[64 * 1024];

bool boardSizeAccepted(std::uint8_t tiles) { return kMinBoardTiles <= tiles && tiles <= kMaxBoardTiles; }

// The bytes of `from` from `offset` up to `end` (or its end, if sooner), appended to `to`.
bool copyFrom(FileHandle from, std::int64_t offset, std::int64_t end, FileHandle to) {
    std::int64_t remaining = FilePort::length(from);
    if (remaining < 0) return false;
    remaining = std::min(remaining, end) - offset;
    if (remaining <= 0) return true;
    if (!FilePort::seek(from, offset)) return false;
    while (remaining > 0) {
        auto n = static_cast<std::uint32_t>(remaining < std::int64_t{sizeof copyBlock} ? remaining
                                                                                       : sizeof copyBlock);
        if (!FilePort::read(from, copyBlock, n) || !FilePort::write(to, copyBlock, n)) return false;
        remaining -= n;
    }
    return true;
}

bool headerAccepted(const std::uint8_t (&h)[kSettingsBytes], Settings& settings) {
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return false;
    if ((h[kVersionAt] | h[kVersionAt + 1] << 8) != kVersion) return false;
    if (h[kGridDimAt] != kGridStride || h[kGridDimAt + 1] != kGridStride) return false;
    if (!boardSizeAccepted(h[kWideAt]) || !boardSizeAccepted(h[kHighAt])) return false;
    auto tilePx = static_cast<std::int32_t>(readU32(h + kTilePxAt));
    if (tilePx < kMinPreferredTilePx || tilePx > kMaxPreferredTilePx) tilePx = 0;
    settings = {h[kSoundAt] != 0, h[kWideAt], h[kHighAt], tilePx, h[kScalingAt] != 0};
    return true;
}

// What a write does with the old file's bytes behind its header.
enum class OldBytes { Kept, Dropped, Unreadable };

// Kept only behind a header this version wrote or accepts: behind any other, a record this version
// refused would load later as if it had vouched for it. A file that cannot be read says nothing about
// its header, so the write fails instead of dropping what the file holds.
OldBytes oldBytes(FileHandle old) {
    const std::int64_t length = FilePort::length(old);
    if (length < 0) return OldBytes::Unreadable;
    if (length < kSettingsBytes) return OldBytes::Dropped;
    std::uint8_t h[kSettingsBytes];
    if (!FilePort::seek(old, 0) || !FilePort::read(old, h, sizeof h)) return OldBytes::Unreadable;
    Settings ignored{};
    return headerAccepted(h, ignored) ? OldBytes::Kept : OldBytes::Dropped;
}

}  // namespace

bool readSettingsHeader(FileHandle file, Settings& settings) {
    std::uint8_t h[kSettingsBytes];
    return FilePort::read(file, h, sizeof h) && headerAccepted(h, settings);
}

bool writeSettingsHeader(FileHandle file, const Settings& settings) {
    std::uint8_t h[kSettingsBytes];
    std::memcpy(h, kMagic, sizeof kMagic);
    h[kVersionAt] = kVersion & 0xFF;
    h[kVersionAt + 1] = kVersion >> 8;
    h[kGridDimAt] = kGridStride;
    h[kGridDimAt + 1] = kGridStride;
    h[kSoundAt] = settings.soundOn ? 1 : 0;
    h[kWideAt] = settings.tilesWide;
    h[kHighAt] = settings.tilesHigh;
    writeU32(h + kTilePxAt, static_cast<std::uint32_t>(settings.preferredTilePx));
    h[kScalingAt] = settings.integerScaling ? 1 : 0;
    return FilePort::write(file, h, sizeof h);
}

bool readGameRecord(FileHandle file, GameRecord& record) {
    if (!FilePort::read(file, record.bytes, kGameRecordBytes)) return false;
    const std::uint8_t* r = record.bytes;
    return boardSizeAccepted(r[kGameWideAt]) && boardSizeAccepted(r[kGameHighAt]) &&
           r[kSourceXAt] < r[kGameWideAt] && r[kSourceYAt] < r[kGameHighAt];
}

void applyGameRecord(const GameRecord& record) {
    const std::uint8_t* r = record.bytes;
    board.moveCount = readU32(r + kMovesAt);
    board.tilesWide = r[kGameWideAt];
    board.tilesHigh = r[kGameHighAt];
    board.sourceX = r[kSourceXAt];
    board.sourceY = r[kSourceYAt];
    std::memcpy(board.tiles, r + kTilesAt, sizeof board.tiles);
    std::memcpy(board.scratch, r + kScratchAt, sizeof board.scratch);
    std::memcpy(board.cellStack, r + kCellStackAt, sizeof board.cellStack);
    board.originX = 0;
    board.originY = 0;
    board.endX = static_cast<std::int8_t>(board.tilesWide);
    board.endY = static_cast<std::int8_t>(board.tilesHigh);
    // Not stored: a game saved solved goes on unsolved, with the powered bits it was saved with.
    board.solved = 0;
    markAllDirty();
}

namespace {

void recordHeadOfBoard(std::uint8_t (&head)[kTilesAt]) {
    writeU32(head + kMovesAt, board.moveCount);
    head[kGameWideAt] = board.tilesWide;
    head[kGameHighAt] = board.tilesHigh;
    head[kSourceXAt] = board.sourceX;
    head[kSourceYAt] = board.sourceY;
}

}  // namespace

bool writeGameRecord(FileHandle file) {
    std::uint8_t head[kTilesAt];
    recordHeadOfBoard(head);
    return FilePort::write(file, head, sizeof head) &&
           FilePort::write(file, board.tiles, sizeof board.tiles) &&
           FilePort::write(file, board.scratch, sizeof board.scratch) &&
           FilePort::write(file, board.cellStack, sizeof board.cellStack);
}

std::uint32_t boardRecordCrc() {
    std::uint8_t head[kTilesAt];
    recordHeadOfBoard(head);
    std::uint32_t crc = crc32(head, sizeof head);
    crc = crc32(board.tiles, sizeof board.tiles, crc);
    crc = crc32(board.scratch, sizeof board.scratch, crc);
    return crc32(reinterpret_cast<const std::uint8_t*>(board.cellStack), sizeof board.cellStack, crc);
}

bool replaceFile(SaveFileName file, SaveFileName replacement, ReplacementWriter write, const void* context) {
    FileHandle old = FilePort::openOrCreate(file);
    if (old == kNoFile) return false;
    FileHandle fresh = FilePort::createForWriting(replacement);
    if (fresh == kNoFile) {
        FilePort::close(old);
        return false;
    }
    bool ok = write(old, fresh, context) && FilePort::flush(fresh);
    FilePort::close(fresh);
    // Closed before the swap, which needs the old file free; the swap itself fails if anyone took it since.
    FilePort::close(old);
    ok = ok && FilePort::replace(replacement, file);
    if (!ok) FilePort::remove(replacement);
    return ok;
}

namespace {

struct SaveWrite {
    const Settings* settings;
    bool withGame;
};

bool writeSave(FileHandle old, FileHandle fresh, const void* context) {
    const auto& [settings, withGame] = *static_cast<const SaveWrite*>(context);
    const OldBytes behind = oldBytes(old);
    return behind != OldBytes::Unreadable && writeSettingsHeader(fresh, *settings) &&
           (withGame ? writeGameRecord(fresh) && writeExtension(fresh)
                     : behind == OldBytes::Dropped ||
                           copyFrom(old, kSettingsBytes, kSavedGameBytes + kKeptBehindRecordBytes, fresh));
}

}  // namespace

bool replaceSaveFile(const Settings& settings, bool withGame) {
    const SaveWrite save{&settings, withGame};
    return replaceFile(SaveFileName::Save, SaveFileName::Replacement, writeSave, &save);
}
