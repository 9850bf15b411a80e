// libFuzzer entry for the player's file: any bytes as Torvix.player, read at start-up, written back and read
// again. The first byte picks whether the head's length and CRC are refitted to what follows, so that
// mutations reach the entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "save/player_file.h"
#include "save/save_extension.h"
#include "tests/support/memory_files.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "player_fuzz: broken invariant: %s\n", what);
    std::abort();
}

bool isDefault(const PlayerData& d) {
    const PlayerOptions o;
    return d.options.showTimer == o.showTimer && d.options.largeBoards == o.largeBoards &&
           d.options.colourBlind == o.colourBlind && d.options.showMistakes == o.showMistakes &&
           d.dailiesWon == 0 && d.dailyStreak == 0 && d.lastDailyDay == 0 && d.sizeCount == 0;
}

void put32(memfs::Bytes& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

PlayerData data;
PlayerData again;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0 || size - 1 > kMaxPlayerFileBytes + 16) return -1;
    memfs::Bytes file(bytes + 1, bytes + size);
    if ((bytes[0] & 1) && file.size() >= kPlayerHeadBytes) {
        put32(file, 6, static_cast<std::uint32_t>(file.size()));
        put32(file, 10, crc32(file.data() + kPlayerHeadBytes, file.size() - kPlayerHeadBytes));
    }
    memfs::reset();
    memfs::put(SaveFileName::Player, file);
    const PlayerFileRead read = readPlayerData(data);
    require(memfs::openHandles() == 0, "the read closes the file");
    if (read != PlayerFileRead::Read) {
        require(isDefault(data), "a file that was not read leaves the defaults");
        require(read == PlayerFileRead::NoFile ? file.empty() : !file.empty(), "only an empty file is none");
        require(file.empty() || memfs::contents(SaveFileName::PlayerAside) == file,
                "a refused file moves aside");
        require(file.empty() || !memfs::exists(SaveFileName::Player), "nothing stays in its place");
        return 0;
    }
    require(data.sizeCount <= kMaxRecordedSizes, "the table holds what was read");
    PlayerData parsed;
    require(parsePlayerFile(file.data(), file.size(), parsed), "the bytes alone give the same answer");
    require(readPlayerData(data) == PlayerFileRead::Read, "a file read once reads again");

    // What this version writes it reads back, and writing that again gives the same bytes.
    require(replacePlayerFile(data), "an accepted file can be written back");
    const memfs::Bytes written = memfs::contents(SaveFileName::Player);
    require(written.size() <= kMaxPlayerFileBytes, "a write stays within what a read accepts");
    require(readPlayerData(again) == PlayerFileRead::Read, "what was written reads back");
    require(again.sizeCount == data.sizeCount && again.dailiesWon == data.dailiesWon &&
                again.options.showTimer == data.options.showTimer,
            "it reads back as it was");
    require(replacePlayerFile(again), "and writes again");
    require(memfs::contents(SaveFileName::Player) == written, "byte for byte");
    require(!memfs::exists(SaveFileName::PlayerAside), "an accepted file never moves aside");
    return 0;
}
