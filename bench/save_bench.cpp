// The cost of one settings write against the length of the save file it replaces, and of a save and a load
// against the length of the history they keep.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/board.h"
#include "core/history.h"
#include "save/save_extension.h"
#include "save/save_file.h"

namespace {

constexpr std::int64_t kMebibyte = std::int64_t{1} << 20;
constexpr Settings kSettings = {true, 20, 10, 64, true};

std::uint8_t block[64 * 1024];

// A saved game followed by `tail` bytes: the first 2 MiB of them written, the rest left as a hole where the
// file port makes one (the disk's sparse file), so that a 100 MB file is quick to make afresh.
bool makeSaveFile(std::int64_t tail) {
    FileHandle f = FilePort::createForWriting(SaveFileName::Replacement);
    if (f == kNoFile) return false;
    bool ok = writeSettingsHeader(f, kSettings) && writeGameRecord(f);
    const std::int64_t written = tail < 2 * kMebibyte ? tail : 2 * kMebibyte;
    for (std::int64_t done = 0; ok && done < written; done += std::int64_t{sizeof block}) {
        const std::int64_t n = written - done < std::int64_t{sizeof block} ? written - done : sizeof block;
        ok = FilePort::write(f, block, static_cast<std::uint32_t>(n));
    }
    if (ok && tail > written)
        ok = FilePort::seek(f, kSavedGameBytes + tail - 1) && FilePort::write(f, block, 1);
    // On disk, so that the timed write does not pay for writing back what was made here.
    ok = ok && FilePort::flush(f);
    FilePort::close(f);
    return ok && FilePort::replace(SaveFileName::Replacement, SaveFileName::Save);
}

// What an option change costs: one settings write over a file of range(0) bytes, on disk with its flush
// and swap. A write keeps at most 1 MiB behind the game record, so the 100 MB file should cost what the
// second one does. Every write cuts the file to that, so the file is made afresh before each one.
void SettingsWrite(benchmark::State& state) {
    const std::int64_t fileBytes = state.range(0);
    for (std::uint8_t& b : block) b = static_cast<std::uint8_t>(&b - block);
    board.tilesWide = 20;
    board.tilesHigh = 10;
    board.sourceX = 5;
    board.sourceY = 5;
    if (!FilePort::findDocuments()) {
        state.SkipWithError("no folder for the save file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!makeSaveFile(fileBytes - kSavedGameBytes)) {
            state.SkipWithError("the save file could not be made");
            break;
        }
        state.ResumeTiming();
        if (!replaceSaveFile(kSettings, false)) {
            state.SkipWithError("the settings write failed");
            break;
        }
    }
    FilePort::remove(SaveFileName::Save);
}
// A saved game alone; one with the most a write keeps behind it; and one padded to 100 MB.
BENCHMARK(SettingsWrite)
    ->Arg(kSavedGameBytes)
    ->Arg(kSavedGameBytes + kMebibyte)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A 127 x 127 game with range(0) turns in its history, the largest block there is at 131,072.
bool makeHistory(std::int64_t steps) {
    board = Board{};
    board.tilesWide = board.tilesHigh = 127;
    board.endX = board.endY = 127;
    board.sourceX = board.sourceY = 5;
    startHistory(false);
    for (std::int64_t i = 0; i < steps; ++i)
        recordStep({StepKind::Turn, static_cast<std::uint8_t>(i % 127),
                    static_cast<std::uint8_t>(i / 127 % 127), 0});
    rebuildPosition();
    for (int i = 0; i < kGridCells; ++i) board.scratch[i] = board.tiles[i];
    return FilePort::findDocuments();
}

// What Save costs on disk, with its flush and swap: header, record and block.
void SaveWithHistory(benchmark::State& state) {
    if (!makeHistory(state.range(0))) {
        state.SkipWithError("no folder for the save file");
        return;
    }
    for (auto _ : state) {
        if (!replaceSaveFile(kSettings, true)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    FilePort::remove(SaveFileName::Save);
}
BENCHMARK(SaveWithHistory)->Arg(0)->Arg(kHistorySteps)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What Load reads and checks from disk: header, record and block, the block's history replayed.
void LoadWithHistory(benchmark::State& state) {
    static GameRecord record;
    static SavedExtension extension;
    if (!makeHistory(state.range(0)) || !replaceSaveFile(kSettings, true)) {
        state.SkipWithError("the save file could not be made");
        return;
    }
    for (auto _ : state) {
        FileHandle f = FilePort::openForReading(SaveFileName::Save);
        Settings settings{};
        const bool ok = f != kNoFile && readSettingsHeader(f, settings) && readGameRecord(f, record) &&
                        readExtension(f, record, extension);
        if (f != kNoFile) FilePort::close(f);
        if (!ok) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    FilePort::remove(SaveFileName::Save);
}
BENCHMARK(LoadWithHistory)->Arg(0)->Arg(kHistorySteps)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
