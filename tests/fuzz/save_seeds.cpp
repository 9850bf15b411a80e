// Writes the save-file fuzzer's seed corpus: a header alone and saved games of several shapes.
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

Bytes whole(Bytes file) {
    file.insert(file.begin(), 0);
    return file;
}

// The header, the record's fields and 64 grid bytes, to be completed with `tail` bytes behind.
Bytes completed(const Bytes& file, int tail) {
    Bytes b(file.begin(), file.begin() + 24 + 64);
    b.insert(b.begin(), static_cast<std::uint8_t>(tail << 1 | 1));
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
    // The fuzzer's first byte picks the shape: even for a file as it stands, odd for a beginning that
    // it completes to a whole saved game.
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"settings", whole(save_bytes::header(1, 20, 10, 0, 1))},
        {"small", whole(savedGame(3, 3, 1, 1, 0))},
        {"largest_with_tail", whole(savedGame(127, 127, 126, 126, 40))},
        {"completed_default", completed(savedGame(20, 10, 7, 4, 0), 0)},
        {"completed_source_last_cell", completed(savedGame(4, 3, 3, 2, 0), 6)},
        {"completed_largest", completed(savedGame(127, 127, 0, 126, 0), 0)},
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
