// The cost of one settings write against the length of the save file it replaces.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/board.h"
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

}  // namespace

BENCHMARK_MAIN();
