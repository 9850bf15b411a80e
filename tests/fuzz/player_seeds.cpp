// Writes the player-file fuzzer's seed corpus: the defaults, records of several sizes and a later version's
// entries, each behind the first byte that asks the fuzzer to refit the head.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void entry(Bytes& b, const char* tag, const Bytes& body) {
    b.insert(b.end(), tag, tag + 4);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}

// The fuzzer's refit byte, then a head whose length and CRC it fills in.
Bytes file(const std::vector<std::pair<const char*, Bytes>>& entries) {
    Bytes b = {1, 'T', 'R', 'V', 'P', 1, 0};
    put32(b, 0);
    put32(b, 0);
    for (const auto& [tag, body] : entries) entry(b, tag, body);
    return b;
}

Bytes rows(int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        b.push_back(static_cast<std::uint8_t>(3 + i % 125));
        b.push_back(static_cast<std::uint8_t>(3 + i / 125));
        for (std::uint32_t v : {5u, 3u, 1u, 2u, 40u, 0xFFFFFFFEu, 61000u}) put32(b, v);
    }
    return b;
}

Bytes daily() {
    Bytes b;
    for (std::uint32_t v : {9u, 2u, 20000u}) put32(b, v);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: player_seeds <corpus folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"defaults",
         file({{"TIMR", {1}}, {"LARG", {0}}, {"CBLD", {0}}, {"MIST", {0}}, {"DALY", daily()}, {"RECS", {}}})},
        {"records", file({{"TIMR", {0}}, {"MIST", {1}}, {"RECS", rows(5)}})},
        {"full_table", file({{"RECS", rows(256)}})},
        {"later_version", file({{"ZONE", {1, 2, 3, 4}}, {"CBLD", {1}}, {"QQQQ", {}}, {"RECS", rows(2)}})},
    };
    for (const auto& [name, bytes] : seeds) {
        const std::filesystem::path path = folder / (name + ".player");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "player_seeds: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
