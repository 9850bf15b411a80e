// Little-endian writers for the BMP, WAVE and ICO files that the asset tools produce.
#include "tools/asset_writers.h"

#include <cstdio>
#include <string_view>

namespace {

// Builds complete BMP, WAVE and ICO files in memory as byte vectors, then writes them to disk in
// one call. Values are appended low byte first and in file order, with nothing patched afterwards.
// Every size and offset is therefore computed before the data it describes, and must be kept in
// step with the code that appends that data. Bitmaps and icons share one info header, and both
// store their rows bottom up from top-down input.
constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPaletteEntries = 256;

void putU8(Bytes& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
// Low byte first, so 0x1234 is stored as 34 12; bits above the sixteenth are dropped.
void putU16(Bytes& out, unsigned v) {
    putU8(out, v & 0xFFu);
    putU8(out, (v >> 8) & 0xFFu);
}
void putU32(Bytes& out, std::uint32_t v) {
    putU16(out, v & 0xFFFFu);
    putU16(out, v >> 16);
}
// Byte by byte: GCC 12 at -O3 reports a false overflow for a range insert into a vector that may be empty.
void putTag(Bytes& out, std::string_view tag) {
    for (char c : tag) putU8(out, static_cast<unsigned char>(c));
}

// BITMAPINFOHEADER; icons store twice the height because the AND mask follows the colour rows.
void putInfoHeader(Bytes& out, int width, int height, unsigned bitCount, std::uint32_t imageBytes,
                   std::uint32_t coloursUsed) {
    // The fields written here must add up to the 40 bytes this first one declares.
    putU32(out, kInfoHeaderBytes);
    putU32(out, static_cast<std::uint32_t>(width));
    // A positive height tells readers that the bottom row comes first, which is why callers write
    // their rows in reverse.
    putU32(out, static_cast<std::uint32_t>(height));
    putU16(out, 1);
    putU16(out, bitCount);
    putU32(out, 0);  // BI_RGB
    putU32(out, imageBytes);
    putU32(out, 3780);  // 96 DPI, the resolution the board is drawn at
    putU32(out, 3780);
    putU32(out, coloursUsed);
    putU32(out, 0);
}

// One bit per pixel, rounded up to whole 32-bit words: 16 pixels take 4 bytes and 48 take 8.
std::uint32_t maskRowBytes(int width) { return static_cast<std::uint32_t>((width + 31) / 32 * 4); }

std::uint32_t iconEntryBytes(int size) {
    auto side = static_cast<std::uint32_t>(size);
    // For size 16 this is 40 + 1024 + 64 = 1128. It must equal what iconFile appends per image, or
    // the offsets of later images go wrong.
    return kInfoHeaderBytes + side * side * 4 + maskRowBytes(size) * side;
}

}  // namespace

// The pixels are palette indices, top row first and without padding, and must number at least
// width * height.
Bytes paletteBmp(int width, int height, std::span<const Rgb> palette, std::span<const std::uint8_t> pixels) {
    // Rows are padded to a multiple of 4 bytes, so a width of 5 takes 8.
    const auto rowBytes = static_cast<std::uint32_t>((width + 3) / 4 * 4);
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    const std::uint32_t dataOffset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteEntries * 4;

    Bytes out;
    out.reserve(dataOffset + imageBytes);
    putTag(out, "BM");
    putU32(out, dataOffset + imageBytes);
    putU32(out, 0);
    putU32(out, dataOffset);
    putInfoHeader(out, width, height, 8, imageBytes, kPaletteEntries);
    for (std::uint32_t i = 0; i < kPaletteEntries; ++i) {
        // A short palette is filled up with black and entries past 256 are ignored, so the data
        // offset stays 14 + 40 + 1024 = 1078.
        Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        putU8(out, c.b);
        putU8(out, c.g);
        putU8(out, c.r);
        putU8(out, 0);
    }
    for (int y = height - 1; y >= 0; --y) {
        auto row = pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                  static_cast<std::size_t>(width));
        out.insert(out.end(), row.begin(), row.end());
        for (auto pad = static_cast<std::uint32_t>(width); pad < rowBytes; ++pad) putU8(out, 0);
    }
    return out;
}

Bytes monoPcm8Wave(std::uint32_t sampleRate, std::span<const std::uint8_t> samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size());
    Bytes out;
    out.reserve(44 + dataBytes + 1);
    putTag(out, "RIFF");
    // Counts everything after this field, padding included: 5 samples give 4 + 24 + 8 + 5 + 1 = 42
    // in a 50-byte file.
    putU32(out, 4 + (8 + 16) + (8 + dataBytes + (dataBytes & 1u)));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);  // WAVE_FORMAT_PCM
    putU16(out, 1);
    putU32(out, sampleRate);
    putU32(out, sampleRate);  // one byte a frame
    putU16(out, 1);
    putU16(out, 8);
    putTag(out, "data");
    // The true sample count, without the padding byte that the RIFF size above includes.
    putU32(out, dataBytes);
    out.insert(out.end(), samples.begin(), samples.end());
    if (dataBytes & 1u) putU8(out, 0);  // chunks are word aligned
    return out;
}

Bytes iconFile(std::span<const IconImage> images) {
    Bytes out;
    putU16(out, 0);
    putU16(out, 1);  // icon, not cursor
    putU16(out, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and all the 16-byte entries: with two images, at
    // 38.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        // The field is one byte, so 256 can't be stored and the format uses 0 for it.
        putU8(out, image.size >= 256 ? 0u : static_cast<unsigned>(image.size));
        putU8(out, image.size >= 256 ? 0u : static_cast<unsigned>(image.size));
        putU8(out, 0);  // no palette
        putU8(out, 0);
        putU16(out, 1);
        putU16(out, 32);
        putU32(out, iconEntryBytes(image.size));
        putU32(out, offset);
        offset += iconEntryBytes(image.size);
    }
    for (const IconImage& image : images) {
        const int size = image.size;
        const std::uint32_t maskBytes = maskRowBytes(size) * static_cast<std::uint32_t>(size);
        putInfoHeader(out, size, 2 * size, 32, static_cast<std::uint32_t>(size * size * 4) + maskBytes, 0);
        for (int y = size - 1; y >= 0; --y) {
            auto first = image.bgra.begin() + static_cast<std::ptrdiff_t>(y) * size * 4;
            out.insert(out.end(), first, first + size * 4);
        }
        for (int y = size - 1; y >= 0; --y) {
            Bytes row(maskRowBytes(size), 0);
            for (int x = 0; x < size; ++x) {
                // Only an alpha of exactly 0 sets the mask bit; faint pixels are left to their
                // alpha value.
                if (image.bgra[static_cast<std::size_t>((y * size + x) * 4 + 3)] == 0) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
                }
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

bool writeFile(const char* path, const Bytes& bytes) {
    // Binary mode, because text mode on Windows would expand every 0x0A byte.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes, so
    // a late disk error shows up here. A failed write leaves the partial file in place.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "%s: write failed\n", path);
    return ok;
}
