// libFuzzer entry for the save-file loader: any bytes as the save file, read with its block, applied, drawn,
// replayed and written back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/game_extras.h"
#include "core/history.h"
#include "core/power.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"
#include "save/save_extension.h"
#include "save/save_file.h"
#include "tests/support/memory_files.h"

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook) {
    if (destX < 0 || destY < 0 || destX >= kGridStride * kTilePx || destY >= kGridStride * kTilePx ||
        sheetX < 0 || sheetY < 0 || sheetX >= 4 * kTilePx || sheetY >= 32 * kTilePx) {
        std::fprintf(stderr, "save_fuzz: copy outside the board image or the sheet\n");
        std::abort();
    }
}

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "save_fuzz: broken invariant: %s\n", what);
    std::abort();
}

LoadedGame loaded;
GameRecord& record = loaded.record;
SavedExtension& extension = loaded.saved;

// The game in play before the load: a small board whose every byte is known.
Board makeBefore() {
    Board before{};
    before.tilesWide = 4;
    before.tilesHigh = 3;
    before.endX = 4;
    before.endY = 3;
    before.sourceX = 1;
    before.sourceY = 1;
    before.moveCount = 12;
    for (int i = 0; i < kGridCells; ++i)
        before.tiles[i] = before.scratch[i] = static_cast<std::uint8_t>(i % 31);
    return before;
}
const Board before = makeBefore();

void put32(memfs::Bytes& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A block's two CRCs made to fit the record before it and the bytes it claims, so that mutations reach the
// checks of its sections; gives where the block ends.
std::size_t refitBlock(memfs::Bytes& file, std::size_t at) {
    if (file.size() < at + kExtensionHeadBytes) return file.size();
    put32(file, at + 10, crc32(file.data() + kSettingsBytes, kGameRecordBytes));
    const std::size_t length =
        file[at + 6] | file[at + 7] << 8 | file[at + 8] << 16 | static_cast<std::size_t>(file[at + 9]) << 24;
    const std::size_t end = std::min(file.size(), at + std::max<std::size_t>(length, kExtensionHeadBytes));
    put32(file, at + 14, crc32(file.data() + at + kExtensionHeadBytes, end - at - kExtensionHeadBytes));
    return end;
}

// The first input byte picks the file's shape. Bit 0 clear: the rest is the file as it stands, torn or
// whole. Set: the rest is the file's beginning, its grid bytes repeated up to a whole saved game, with
// (byte >> 2) bytes behind it; so the fuzzer's mutations land on the header and the record's fields.
// Bit 1: the CRCs of the block and of the extras block behind it are refitted.
memfs::Bytes fileFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    const std::uint8_t shape = data[0];
    memfs::Bytes file(data + 1, data + size);
    if (shape & 1) {
        constexpr std::size_t kFields = kSettingsBytes + 8;
        const std::size_t given = file.size();
        file.resize(std::max<std::size_t>(given, kSavedGameBytes + (shape >> 2)));
        for (std::size_t i = given; i < file.size(); ++i)
            file[i] = given > kFields ? file[kFields + (i - kFields) % (given - kFields)] : 0;
    }
    if (shape & 2) refitBlock(file, refitBlock(file, kSavedGameBytes));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    if (inputSize > 2 * kSavedGameBytes) return 0;
    const memfs::Bytes bytes = fileFrom(input, inputSize);
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    memfs::reset();
    memfs::putSaveFile(bytes);
    board = before;

    FileHandle file = FilePort::openForReading(SaveFileName::Save);
    require(file != kNoFile, "the file cannot be opened");
    Settings settings{};
    const bool headerRead = readSettingsHeader(file, settings);
    FilePort::close(file);
    // As a load reads it: everything first, into one value.
    file = FilePort::openForReading(SaveFileName::Save);
    const bool ok = readSavedGame(file, loaded);
    const bool blockTaken = ok && loaded.historyTaken;
    FilePort::close(file);
    require(ok || !loaded.historyTaken, "a block taken without its record");
    if (headerRead) {
        require(size >= kSettingsBytes && std::memcmp(data, "TRVX\x01\x00\x7F\x7F", 8) == 0,
                "bad header accepted");
        require(settings.tilesWide >= 3 && settings.tilesWide <= 127 && settings.tilesHigh >= 3 &&
                    settings.tilesHigh <= 127,
                "header size out of range");
        require(settings.preferredTilePx == 0 ||
                    (settings.preferredTilePx >= 32 && settings.preferredTilePx <= 4096),
                "tile size out of range");
    }
    if (!ok) {
        require(std::memcmp(&board, &before, sizeof board) == 0, "a failed read changed the board");
        return 0;
    }
    require(size >= kSavedGameBytes, "short record accepted");
    applyGameRecord(record);
    require(board.sourceX < board.tilesWide && board.sourceY < board.tilesHigh, "source outside the board");
    require(board.endX == board.tilesWide && board.endY == board.tilesHigh, "bounds differ from the size");

    // Saved straight back, the record is the file's own bytes again, and so is a block that was taken.
    // A history left by an earlier input, or the block's; a save writes the board's record either way.
    clearLocks();
    if (blockTaken) startSavedHistory(extension.game, extension.locks, false);
    require(replaceSaveFile(settings, true), "the loaded game cannot be saved");
    const memfs::Bytes saved = memfs::saveFile();
    require(saved.size() > kSavedGameBytes, "a save without its block");
    require(std::memcmp(saved.data() + kSettingsBytes, data + kSettingsBytes, kGameRecordBytes) == 0,
            "a save after a load changed the record");
    const std::size_t block = static_cast<std::size_t>(saved[kSavedGameBytes + 6]) |
                              saved[kSavedGameBytes + 7] << 8 | saved[kSavedGameBytes + 8] << 16 |
                              static_cast<std::size_t>(saved[kSavedGameBytes + 9]) << 24;
    if (blockTaken) {
        require(size >= kSavedGameBytes + block, "a taken block saves back longer than it was read");
        // Byte for byte, but for the power the last version wrote into the start and the base: a save drops
        // it, and with it the sections' CRC in the head changes.
        for (std::size_t i = 0; i < block; ++i) {
            const std::uint8_t in = data[kSavedGameBytes + i];
            const std::uint8_t out = saved[kSavedGameBytes + i];
            const bool sectionsCrc = i >= 14 && i < 18;
            require(in == out || sectionsCrc || ((in ^ out) == POWERED && (in & POWERED) != 0),
                    "a taken block does not save back as it was read");
        }
    }

    // What a load does next: the redraw, then a history from the loaded position when no block was taken.
    // Whatever was loaded, the block a save then writes is one a load takes.
    flushDirtyTiles();
    if (!blockTaken) startHistory(false, extension.game.extras);
    // Extras that were taken fit the board: a solution tile is a turn of the tile on the board.
    static GameExtras held;
    held = currentExtras();
    require(held.seedKnown || !held.daily, "a daily puzzle without a seed");
    if (held.solutionKnown) {
        for (int x = 0; x < board.tilesWide; ++x) {
            for (int y = 0; y < board.tilesHigh; ++y) {
                const int i = cellIndex(x, y);
                require(clockwiseTurns(board.tiles[i], held.solution[i]) >= 0,
                        "a solution tile no turn reaches");
            }
        }
    }
    require(replaceSaveFile(settings, true), "the loaded game cannot be saved after its redraw");
    file = FilePort::openForReading(SaveFileName::Save);
    require(readSavedGame(file, loaded) && loaded.historyTaken, "a save's own block is refused");
    FilePort::close(file);
    const GameExtras& back = extension.game.extras;
    require(back.seedKnown == held.seedKnown && back.seed == held.seed && back.daily == held.daily &&
                back.solutionKnown == held.solutionKnown && back.playedMs == held.playedMs &&
                back.helped == held.helped && back.restarted == held.restarted &&
                std::memcmp(back.solution, held.solution, sizeof held.solution) == 0 &&
                back.tally.counted == held.tally.counted && back.tally.moved == held.tally.moved &&
                back.tally.won == held.tally.won && back.tally.abandoned == held.tally.abandoned &&
                back.tally.helped == held.tally.helped,
            "a save's own extras do not come back");

    // Undo replays the history from its base: it must give the board the load showed.
    static std::uint8_t shown[kGridCells];
    std::memcpy(shown, board.tiles, sizeof shown);
    const std::uint32_t moves = board.moveCount;
    rebuildPosition();
    require(board.moveCount == moves, "the history replays to other moves");
    for (int x = 0; x < board.tilesWide; ++x) {
        for (int y = 0; y < board.tilesHigh; ++y) {
            const int i = cellIndex(x, y);
            require(((board.tiles[i] ^ shown[i]) & kLinkMask) == 0, "the history replays to another board");
        }
    }

    // What play does with a loaded board: a click's flood and its redraw; neither may leave the grids.
    updatePower();
    flushDirtyTiles();
    return 0;
}
