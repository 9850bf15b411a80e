// Save-file bytes spelled out by hand, independent of the code that writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace save_bytes {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The length a block's head gives, for the block at `at`; 0 when the file ends before it.
inline std::size_t blockLength(const Bytes& b, std::size_t at) {
    return b.size() < at + 10 ? 0 : get32(b, at + 6);
}

// The CRC-32 of zlib and PNG, bit by bit.
inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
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
