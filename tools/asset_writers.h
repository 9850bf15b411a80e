// Little-endian writers for the BMP, WAVE and ICO files that the asset tools produce.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// An uncompressed 8-bit bottom-up DIB with a full 256-entry palette; entries past `palette` are black.
// `pixels` holds palette indices, top row first, width * height of them.
Bytes paletteBmp(int width, int height, std::span<const Rgb> palette, std::span<const std::uint8_t> pixels);

// A RIFF WAVE holding only a 16-byte PCM "fmt " chunk and the "data" chunk: one channel, 8-bit unsigned.
Bytes monoPcm8Wave(std::uint32_t sampleRate, std::span<const std::uint8_t> samples);

// One square icon picture: straight-alpha B, G, R, A bytes, top row first.
struct IconImage {
    int size;
    std::vector<std::uint8_t> bgra;
};

// An icon file whose entries below 256 pixels are 32-bit DIBs with an AND mask that is set where alpha is
// 0, so that readers which ignore alpha still see the shape; the 256-pixel entry is a PNG, as Windows
// expects at that size.
Bytes iconFile(std::span<const IconImage> images);

// Writes all bytes or reports the failure on stderr; false when the file could not be written.
bool writeFile(const char* path, const Bytes& bytes);
