// Save-file bytes spelled out by hand, independent of the code that writes them.
#pragma once

#include <cstdint>
#include <vector>

namespace save_bytes {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// "TRVX", version 1, grid dimension 127 twice, then the five options.
inline Bytes header(int sound, int wide, int high, std::int32_t tilePx, int scaling) {
    Bytes b = {'T', 'R', 'V', 'X', 1, 0, 127, 127};
    b.push_back(static_cast<std::uint8_t>(sound));
    b.push_back(static_cast<std::uint8_t>(wide));
    b.push_back(static_cast<std::uint8_t>(high));
    put32(b, static_cast<std::uint32_t>(tilePx));
    b.push_back(static_cast<std::uint8_t>(scaling));
    return b;
}

}  // namespace save_bytes
