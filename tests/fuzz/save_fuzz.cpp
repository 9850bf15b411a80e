// libFuzzer entry for the save-file loader: any bytes as the save file, read, applied, drawn, written back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/power.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"
#include "save/save_file.h"
#include "tests/support/memory_files.h"

void copySheetCell(int destX, int destY, int sheetX, int sheetY, bool) {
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

GameRecord record;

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

// The first input byte picks the file's shape. Even: the rest is the file as it stands, torn or whole.
// Odd: the rest is the file's beginning, its grid bytes repeated up to a whole saved game, with
// (byte >> 1) bytes behind it; so the fuzzer's mutations land on the header and the record's fields.
memfs::Bytes fileFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    const std::uint8_t shape = data[0];
    memfs::Bytes file(data + 1, data + size);
    if ((shape & 1) == 0) return file;
    constexpr std::size_t kFields = kSettingsBytes + 8;
    const std::size_t given = file.size();
    file.resize(std::max<std::size_t>(given, kSavedGameBytes + (shape >> 1)));
    for (std::size_t i = given; i < file.size(); ++i)
        file[i] = given > kFields ? file[kFields + (i - kFields) % (given - kFields)] : 0;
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
    const bool ok = headerRead && readGameRecord(file, record);
    FilePort::close(file);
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

    // Saved straight back, the record and whatever lies behind it are the file's own bytes again.
    require(replaceSaveFile(settings, true), "the loaded game cannot be saved");
    const memfs::Bytes saved = memfs::saveFile();
    require(saved.size() == size, "a save changed the file's length");
    require(std::memcmp(saved.data() + kSettingsBytes, data + kSettingsBytes, size - kSettingsBytes) == 0,
            "a save after a load changed the record or the tail");

    // What play does with a loaded board: the redraw, then a click's flood; neither may leave the grids.
    flushDirtyTiles();
    updatePower();
    flushDirtyTiles();
    return 0;
}
