// Writes the save-file fuzzer's seed corpus: a header alone and saved games of several shapes, some with a
// block of locks and history behind the record, and the extras block behind that.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/save_bytes.h"

namespace {

using save_bytes::Bytes;

constexpr int kStride = 127;
constexpr int kCells = kStride * kStride;

// A saved game whose cells carry every tile value, with and without the powered bit.
Bytes savedGame(int wide, int high, int sourceX, int sourceY, std::size_t tail) {
    Bytes b = save_bytes::header(1, wide, high, 64, 1);
    save_bytes::put32(b, 1234);
    b.insert(b.end(), {static_cast<std::uint8_t>(wide), static_cast<std::uint8_t>(high),
                       static_cast<std::uint8_t>(sourceX), static_cast<std::uint8_t>(sourceY)});
    for (int grid = 0; grid < 2; ++grid) {
        for (int i = 0; i < kCells; ++i) b.push_back(static_cast<std::uint8_t>((i * 5 + grid) % 32));
    }
    for (int i = 0; i < kCells; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i % wide), static_cast<std::uint8_t>(i % high)});
    b.insert(b.end(), tail, 0xEE);
    return b;
}

void put32At(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t turnedBack(std::uint8_t v) {
    const int links = v & 0xF;
    return static_cast<std::uint8_t>((v & 0xF0) | (links >> 1) | (links & 1) << 3);
}

void section(Bytes& b, const char* tag, const Bytes& body) {
    b.insert(b.end(), tag, tag + 4);
    save_bytes::put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}

// The block a save writes behind `file`'s record: (2, 2) locked; a turn of (0, 0) and the lock in effect,
// a turn of (1, 1) left to redo. The first cell before its turn is the base, which is also the start.
Bytes withBlock(Bytes file, int wide, int high) {
    const std::size_t record = 16;
    const std::size_t scratch = record + 8 + kCells;
    const int cells = wide * high;
    Bytes grid;
    for (int x = 0; x < wide; ++x) {
        for (int y = 0; y < high; ++y)
            grid.push_back(file[scratch + static_cast<std::size_t>(x * kStride + y)]);
    }
    grid[0] = turnedBack(grid[0]);
    Bytes locks(static_cast<std::size_t>((cells + 7) / 8), 0);
    const int locked = 2 * high + 2;
    locks[static_cast<std::size_t>(locked / 8)] = static_cast<std::uint8_t>(1 << (locked % 8));
    const std::uint32_t moves = 1234 - 1;
    Bytes start;
    save_bytes::put32(start, moves);
    start.insert(start.end(), grid.begin(), grid.end());
    Bytes steps;
    save_bytes::put32(steps, moves);
    save_bytes::put32(steps, 3);
    save_bytes::put32(steps, 2);
    steps.insert(steps.end(), grid.begin(), grid.end());
    steps.insert(steps.end(), locks.size(), 0);
    steps.insert(steps.end(), {0, 0, 0, 0, 3, 2, 2, 0, 0, 1, 1, 0});

    Bytes block = {'T', 'R', 'V', 'B', 1, 0};
    save_bytes::put32(block, 0);
    save_bytes::put32(block, save_bytes::crc32(file.data() + record, 64524));
    save_bytes::put32(block, 0);
    section(block, "LOCK", locks);
    section(block, "STRT", start);
    section(block, "HIST", steps);
    put32At(block, 6, static_cast<std::uint32_t>(block.size()));
    put32At(block, 14, save_bytes::crc32(block.data() + 18, block.size() - 18));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// The extras a save writes behind the block: a seed, a solution one turn from every tile, the time and
// both marks; and a section of a later version, which a load passes over.
Bytes withExtras(Bytes file, int wide, int high) {
    const std::size_t record = 16;
    const std::size_t scratch = record + 8 + kCells;
    Bytes solution;
    for (int x = 0; x < wide; ++x) {
        for (int y = 0; y < high; ++y)
            solution.push_back(turnedBack(file[scratch + static_cast<std::size_t>(x * kStride + y)]) & 0xF);
    }
    Bytes seed;
    save_bytes::put32(seed, 0x7F3A21C9);
    seed.push_back(1);
    Bytes play;
    save_bytes::put32(play, 61000);
    save_bytes::put32(play, 0);
    play.push_back(3);
    Bytes block = {'T', 'R', 'V', 'G', 1, 0};
    save_bytes::put32(block, 0);
    save_bytes::put32(block, save_bytes::crc32(file.data() + record, 64524));
    save_bytes::put32(block, 0);
    section(block, "SEED", seed);
    section(block, "SOLN", solution);
    section(block, "NEXT", {1, 2, 3});
    section(block, "PLAY", play);
    put32At(block, 6, static_cast<std::uint32_t>(block.size()));
    put32At(block, 14, save_bytes::crc32(block.data() + 18, block.size() - 18));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

Bytes whole(Bytes file, std::uint8_t shape = 0) {
    file.insert(file.begin(), shape);
    return file;
}

// The header, the record's fields and 64 grid bytes, to be completed with `tail` bytes behind.
Bytes completed(const Bytes& file, int tail) {
    Bytes b(file.begin(), file.begin() + 24 + 64);
    b.insert(b.begin(), static_cast<std::uint8_t>(tail << 2 | 1));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_seeds <corpus folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The fuzzer's first byte picks the shape: bit 0 clear for a file as it stands, set for a beginning
    // that it completes to a whole saved game; bit 1 refits the CRCs of both blocks.
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"settings", whole(save_bytes::header(1, 20, 10, 0, 1))},
        {"small", whole(savedGame(3, 3, 1, 1, 0))},
        {"largest_with_tail", whole(savedGame(127, 127, 126, 126, 40))},
        {"completed_default", completed(savedGame(20, 10, 7, 4, 0), 0)},
        {"completed_source_last_cell", completed(savedGame(4, 3, 3, 2, 0), 6)},
        {"completed_largest", completed(savedGame(127, 127, 0, 126, 0), 0)},
        {"block", whole(withBlock(savedGame(5, 4, 2, 1, 0), 5, 4))},
        {"block_refitted", whole(withBlock(savedGame(9, 3, 4, 1, 0), 9, 3), 2)},
        {"block_largest", whole(withBlock(savedGame(127, 127, 1, 1, 0), 127, 127))},
        {"extras", whole(withExtras(withBlock(savedGame(5, 4, 2, 1, 0), 5, 4), 5, 4))},
        {"extras_refitted", whole(withExtras(withBlock(savedGame(9, 3, 4, 1, 0), 9, 3), 9, 3), 2)},
    };
    for (const auto& [name, bytes] : seeds) {
        const std::filesystem::path file = folder / (name + ".sav");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "save_seeds: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
