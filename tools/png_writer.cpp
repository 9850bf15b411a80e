// PNG encoding for the icon's largest picture, which Windows expects compressed.
#include "tools/png_writer.h"

#include <zlib.h>

#include <cstdlib>
#include <string_view>

namespace {

void putU32Be(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putChunk(Bytes& out, std::string_view type, const Bytes& body) {
    putU32Be(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers the type and the body, not the length.
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    putU32Be(out, static_cast<std::uint32_t>(crc));
}

// Rows unfiltered: the picture is flat colour with short soft edges, which deflate packs smaller as they are
// than as differences from the row above (measured on this icon).
Bytes rgbaRows(const IconImage& image) {
    Bytes out;
    out.reserve((static_cast<std::size_t>(image.size) * 4 + 1) * static_cast<std::size_t>(image.size));
    for (std::size_t i = 0; i < image.bgra.size(); i += 4) {
        if (i % (static_cast<std::size_t>(image.size) * 4) == 0) out.push_back(0);  // filter type: none
        out.insert(out.end(), {image.bgra[i + 2], image.bgra[i + 1], image.bgra[i], image.bgra[i + 3]});
    }
    return out;
}

}  // namespace

Bytes pngImage(const IconImage& image) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    Bytes header;
    putU32Be(header, static_cast<std::uint32_t>(image.size));
    putU32Be(header, static_cast<std::uint32_t>(image.size));
    header.insert(header.end(),
                  {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, the standard filters, no interlace
    putChunk(out, "IHDR", header);

    const Bytes rows = rgbaRows(image);
    uLongf packedBytes = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedBytes);
    if (compress2(packed.data(), &packedBytes, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::abort();  // only a lack of memory, in a build tool
    }
    packed.resize(packedBytes);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}
