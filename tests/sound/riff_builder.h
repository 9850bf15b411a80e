// Builds RIFF images in memory, well-formed or deliberately broken, for the WAVE parser's tests and fuzz
// seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace riff {

using Bytes = std::vector<std::uint8_t>;

inline void putU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void putU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Tags shorter than four characters are padded with spaces, as RIFF does ("fmt ").
inline void putTag(Bytes& out, std::string_view tag) {
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(i < tag.size() ? tag[i] : ' '));
}

// The form is laid out as: chunks ahead of the RIFF chunk, the RIFF header, its sub-chunks, raw tail bytes.
class RiffBuilder {
  public:
    explicit RiffBuilder(std::string_view form = "WAVE") : form_(form) {}

    // A well-formed sub-chunk; an odd payload is followed by its pad byte.
    RiffBuilder& chunk(std::string_view tag, Bytes payload) {
        const auto size = static_cast<std::uint32_t>(payload.size());
        chunks_.push_back({std::string(tag), size, std::move(payload), true});
        return *this;
    }

    // A sub-chunk whose size field says something other than the bytes that follow; no pad byte.
    RiffBuilder& chunkClaiming(std::string_view tag, std::uint32_t declaredSize, Bytes payload) {
        chunks_.push_back({std::string(tag), declaredSize, std::move(payload), false});
        return *this;
    }

    RiffBuilder& leadingChunk(std::string_view tag, Bytes payload) {
        const auto size = static_cast<std::uint32_t>(payload.size());
        leading_.push_back({std::string(tag), size, std::move(payload), true});
        return *this;
    }

    // Bytes after the last sub-chunk that no chunk header accounts for; the RIFF size counts them.
    RiffBuilder& tail(Bytes bytes) {
        tail_ = std::move(bytes);
        return *this;
    }

    // Replaces the RIFF size field, which otherwise covers the form type and everything behind it.
    RiffBuilder& riffSize(std::uint32_t declared) {
        riffSize_ = declared;
        return *this;
    }

    Bytes build() const {
        Bytes out;
        for (const Chunk& c : leading_) append(out, c);
        Bytes body;
        putTag(body, form_);
        for (const Chunk& c : chunks_) append(body, c);
        body.insert(body.end(), tail_.begin(), tail_.end());
        putTag(out, "RIFF");
        putU32(out, riffSize_.value_or(static_cast<std::uint32_t>(body.size())));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    // Where the payload of the first sub-chunk with this tag lands in build()'s image.
    std::size_t payloadOffset(std::string_view tag) const {
        std::size_t offset = 0;
        for (const Chunk& c : leading_) offset += stored(c);
        offset += 12;
        for (const Chunk& c : chunks_) {
            if (c.tag == tag) return offset + 8;
            offset += stored(c);
        }
        return 0;
    }

  private:
    struct Chunk {
        std::string tag;
        std::uint32_t declaredSize;
        Bytes payload;
        bool padded;
    };

    static std::size_t stored(const Chunk& c) {
        return 8 + c.payload.size() + (c.padded && c.payload.size() % 2 != 0 ? 1 : 0);
    }

    static void append(Bytes& out, const Chunk& c) {
        putTag(out, c.tag);
        putU32(out, c.declaredSize);
        out.insert(out.end(), c.payload.begin(), c.payload.end());
        if (c.padded && c.payload.size() % 2 != 0) out.push_back(0);
    }

    std::string form_;
    std::vector<Chunk> leading_;
    std::vector<Chunk> chunks_;
    Bytes tail_;
    std::optional<std::uint32_t> riffSize_;
};

// The 16-byte PCM record; other tags reuse its layout as the start of a longer record.
inline Bytes pcmFormat(std::uint16_t channels = 1, std::uint32_t rate = 44100, std::uint16_t bits = 8,
                       std::uint16_t tag = 1) {
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes out;
    putU16(out, tag);
    putU16(out, channels);
    putU32(out, rate);
    putU32(out, rate * blockAlign);
    putU16(out, blockAlign);
    putU16(out, bits);
    return out;
}

// A record with cbSize at offset 16 and zero extra bytes, cut or grown to exactly payloadBytes.
inline Bytes extendedFormat(std::uint16_t tag, std::uint16_t cbSize, std::size_t payloadBytes) {
    Bytes out = pcmFormat(1, 44100, 16, tag);
    putU16(out, cbSize);
    out.resize(payloadBytes);
    return out;
}

// An extensible record: sub-format code in the GUID's first four bytes, then the shared tail.
inline Bytes extensibleFormat(std::uint32_t subFormat, bool baseGuidTail = true, std::uint16_t cbSize = 22,
                              std::size_t payloadBytes = 40) {
    Bytes out = pcmFormat(2, 48000, 16, 0xFFFE);
    putU16(out, cbSize);
    putU16(out, 16);   // valid bits per sample
    putU32(out, 0x3);  // front left and right
    putU32(out, subFormat);
    const std::uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), std::begin(tail), std::end(tail));
    if (!baseGuidTail) out.back() = static_cast<std::uint8_t>(out.back() ^ 0xFFu);
    out.resize(payloadBytes);
    return out;
}

inline Bytes samples(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(0x80 + i * 37);
    return out;
}

inline Bytes u32Table(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values) putU32(out, v);
    return out;
}

struct WaveSampleLoop {
    std::uint32_t type;  // 0 forward, 1 release
    std::uint32_t start;
    std::uint32_t length;
};

// A "wsmp" payload: headerSize bytes of header (loop count at 16), then 16-byte loop records.
// claimedLoops forges the count field.
inline Bytes waveSamplePayload(const std::vector<WaveSampleLoop>& loops, std::uint32_t headerSize = 20,
                               std::optional<std::uint32_t> claimedLoops = std::nullopt) {
    Bytes out;
    putU32(out, headerSize);
    putU16(out, 60);  // unity note
    putU16(out, 0);   // fine tune
    putU32(out, 0);   // attenuation
    putU32(out, 0);   // options
    putU32(out, claimedLoops.value_or(static_cast<std::uint32_t>(loops.size())));
    out.resize(headerSize < 20 ? 20 : headerSize);
    for (const WaveSampleLoop& loop : loops) {
        putU32(out, 16);
        putU32(out, loop.type);
        putU32(out, loop.start);
        putU32(out, loop.length);
    }
    return out;
}

struct SamplerLoop {
    std::uint32_t type;  // 0 forward, 1 alternating, 2 backward
    std::uint32_t start;
    std::uint32_t end;  // last sample of the loop, inclusive
};

// A "smpl" payload: the 36-byte header (loop count at 28), then 24-byte loop records.
inline Bytes samplerPayload(const std::vector<SamplerLoop>& loops,
                            std::optional<std::uint32_t> claimedLoops = std::nullopt) {
    Bytes out;
    for (int field = 0; field < 7; ++field) putU32(out, field == 3 ? 60 : 0);
    putU32(out, claimedLoops.value_or(static_cast<std::uint32_t>(loops.size())));
    putU32(out, 0);  // no sampler data follows
    std::uint32_t id = 0;
    for (const SamplerLoop& loop : loops) {
        putU32(out, id++);
        putU32(out, loop.type);
        putU32(out, loop.start);
        putU32(out, loop.end);
        putU32(out, 0);  // fraction
        putU32(out, 0);  // play count: endless
    }
    return out;
}

// The smallest playable image: a PCM format and a few samples.
inline RiffBuilder minimalPcm() { return RiffBuilder().chunk("fmt ", pcmFormat()).chunk("data", samples(8)); }

}  // namespace riff
