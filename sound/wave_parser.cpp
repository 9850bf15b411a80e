// The RIFF chunk walk, the format checks and the loop and seek-table lookups of the WAVE parser.
#include "sound/wave_parser.h"

#include <algorithm>

namespace {

constexpr std::uint32_t fourCc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

constexpr std::uint32_t kTagRiff = fourCc('R', 'I', 'F', 'F');
constexpr std::uint32_t kFormWave = fourCc('W', 'A', 'V', 'E');
constexpr std::uint32_t kFormXwma = fourCc('X', 'W', 'M', 'A');
constexpr std::uint32_t kTagFormat = fourCc('f', 'm', 't', ' ');
constexpr std::uint32_t kTagData = fourCc('d', 'a', 't', 'a');
constexpr std::uint32_t kTagWaveSample = fourCc('w', 's', 'm', 'p');
constexpr std::uint32_t kTagSampler = fourCc('s', 'm', 'p', 'l');
constexpr std::uint32_t kTagWmaTable = fourCc('d', 'p', 'd', 's');
constexpr std::uint32_t kTagXmaTable = fourCc('s', 'e', 'e', 'k');

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatAdpcm = 0x0002;
constexpr std::uint16_t kFormatFloat = 0x0003;
constexpr std::uint16_t kFormatWma2 = 0x0161;
constexpr std::uint16_t kFormatWma3 = 0x0162;
constexpr std::uint16_t kFormatXma2 = 0x0166;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Bytes 4..15 of the base GUID 00000000-0000-0010-8000-00AA00389B71 that every sub-format shares.
constexpr std::uint8_t kBaseGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                            0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint64_t kHeaderBytes = 8;
constexpr std::uint64_t kRiffHeaderBytes = 12;  // the chunk header plus the form type
constexpr std::uint32_t kMinWaveImage = 34;
constexpr std::uint32_t kMinLoopImage = 12;

// Offsets are 64-bit so that no position + size sum of 32-bit fields can wrap.
class Image {
  public:
    Image(const std::uint8_t* bytes, std::uint32_t size) : bytes_(bytes), size_(size) {}

    std::uint64_t size() const { return size_; }
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    const std::uint8_t* at(std::uint64_t offset) const { return bytes_ + offset; }

    // Callers check the span of a structure before reading its fields; the check here turns a
    // slip into a 0 rather than a read past the image.
    std::uint16_t u16(std::uint64_t offset) const {
        if (!holds(offset, 2)) return 0;
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint32_t u32(std::uint64_t offset) const {
        if (!holds(offset, 4)) return 0;
        return static_cast<std::uint32_t>(bytes_[offset]) |
               static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }

  private:
    const std::uint8_t* bytes_;
    std::uint64_t size_;
};

struct Chunk {
    bool found;
    std::uint64_t payload;  // offset of the first payload byte
    std::uint32_t size;     // as declared; the payload may still run past the image
};

// Looks at headers while bound > position + 8. The bound is also held to one byte past the image,
// so every header examined lies wholly inside it: a header the end cuts off counts as absent.
// Odd payloads are followed by the pad byte RIFF requires, and the walk steps over it.
Chunk findChunk(const Image& image, std::uint64_t position, std::uint64_t bound, std::uint32_t tag) {
    bound = std::min(bound, image.size() + 1);
    while (bound > position + kHeaderBytes) {
        const std::uint32_t size = image.u32(position + 4);
        if (image.u32(position) == tag) return {true, position + kHeaderBytes, size};
        position += kHeaderBytes + size + (size & 1u);
    }
    return {false, 0, 0};
}

bool payloadInside(const Image& image, const Chunk& chunk) { return image.holds(chunk.payload, chunk.size); }

struct RiffForm {
    std::uint32_t formType;
    std::uint64_t firstChunk;
    std::uint64_t bound;  // first sub-chunk + the RIFF size field, which counts the form type too
};

// The top-level RIFF chunk with a size of at least 4 and a WAVE or XWMA form type. A RIFF header
// too close to the end to hold its form type is treated as no RIFF chunk at all.
WaveResult findRiff(const Image& image, RiffForm* form) {
    const Chunk riff = findChunk(image, 0, image.size(), kTagRiff);
    if (!riff.found) return kWaveFail;
    const std::uint64_t header = riff.payload - kHeaderBytes;
    if (!image.holds(header, kRiffHeaderBytes)) return kWaveFail;
    if (riff.size < 4) return kWaveFail;
    form->formType = image.u32(riff.payload);
    if (form->formType != kFormWave && form->formType != kFormXwma) return kWaveFail;
    form->firstChunk = header + kRiffHeaderBytes;
    form->bound = form->firstChunk + riff.size;
    return kWaveOk;
}

bool firstHeaderInside(const Image& image, const RiffForm& form) {
    return image.holds(form.firstChunk, kHeaderBytes);
}

Chunk findSubChunk(const Image& image, const RiffForm& form, std::uint32_t tag) {
    return findChunk(image, form.firstChunk, form.bound, tag);
}

bool baseGuidTail(const Image& image, std::uint64_t offset) {
    for (std::uint64_t i = 0; i < sizeof kBaseGuidTail; ++i) {
        if (!image.holds(offset + i, 1) || *image.at(offset + i) != kBaseGuidTail[i]) return false;
    }
    return true;
}

// Checks a "fmt " payload already known to lie inside the image and to hold at least 16 bytes.
WaveResult checkFormat(const Image& image, const Chunk& fmt, bool* wmaTable, bool* xmaTable) {
    const std::uint64_t p = fmt.payload;
    const std::uint16_t tag = image.u16(p);
    if (tag == kFormatPcm || tag == kFormatFloat) return kWaveOk;

    if (fmt.size < 18) return kWaveFail;
    const std::uint32_t cbSize = image.u16(p + 16);
    if (fmt.size < 18u + cbSize) return kWaveFail;

    switch (tag) {
        case kFormatAdpcm:
            if (fmt.size < 50 || cbSize < 32) return kWaveFail;
            return kWaveOk;
        case kFormatWma2:
        case kFormatWma3:
            *wmaTable = true;
            return kWaveOk;
        case kFormatXma2:
            if (fmt.size < 52 || cbSize < 34) return kWaveFail;
            *xmaTable = true;
            return kWaveOk;
        case kFormatExtensible: {
            if (fmt.size < 40 || cbSize < 22) return kWaveFail;
            if (!baseGuidTail(image, p + 28)) return kWaveNotSupported;
            const std::uint32_t subFormat = image.u32(p + 24);
            if (subFormat == kFormatPcm || subFormat == kFormatFloat) return kWaveOk;
            if (subFormat == kFormatWma2 || subFormat == kFormatWma3) {
                *wmaTable = true;
                return kWaveOk;
            }
            return kWaveNotSupported;
        }
        default:
            return kWaveNotSupported;
    }
}

// wsmp: header size H at 0 and loop count N at 16, then N records of 16 bytes at H:
// record size, loop type, start, length. Types 0 (forward) and 1 (release) are usable.
bool waveSampleLoop(const Image& image, const Chunk& wsmp, std::uint32_t* loopBegin,
                    std::uint32_t* loopLength) {
    if (wsmp.size < 20) return false;
    const std::uint64_t headerSize = image.u32(wsmp.payload);
    const std::uint64_t loops = image.u32(wsmp.payload + 16);
    if (wsmp.size < headerSize + 16 * loops) return false;
    for (std::uint64_t i = 0; i < loops; ++i) {
        const std::uint64_t record = wsmp.payload + headerSize + 16 * i;
        if (!image.holds(record, 16)) return false;
        if (image.u32(record + 4) < 2) {
            *loopBegin = image.u32(record + 8);
            *loopLength = image.u32(record + 12);
            return true;
        }
    }
    return false;
}

// smpl: loop count N at 28, then N records of 24 bytes at 36: identifier, type, start, end,
// fraction, play count. Only type 0 (forward) is usable; its end sample belongs to the loop.
bool samplerLoop(const Image& image, const Chunk& smpl, std::uint32_t* loopBegin, std::uint32_t* loopLength) {
    if (smpl.size < 36) return false;
    const std::uint64_t loops = image.u32(smpl.payload + 28);
    if (smpl.size < 36 + 24 * loops) return false;
    for (std::uint64_t i = 0; i < loops; ++i) {
        const std::uint64_t record = smpl.payload + 36 + 24 * i;
        if (!image.holds(record, 24)) return false;
        if (image.u32(record + 4) == 0) {
            const std::uint32_t start = image.u32(record + 8);
            *loopBegin = start;
            // An end before the start wraps; the engine rejects such a region when the buffer is submitted.
            *loopLength = image.u32(record + 12) - start + 1u;
            return true;
        }
    }
    return false;
}

}  // namespace

WaveResult findWaveChunks(const std::uint8_t* image, std::uint32_t size, const std::uint8_t** format,
                          const std::uint8_t** audioData, std::uint32_t* audioBytes, bool* wmaTable,
                          bool* xmaTable) {
    if (image == nullptr || format == nullptr || audioData == nullptr || audioBytes == nullptr ||
        wmaTable == nullptr || xmaTable == nullptr) {
        return kWaveNullPointer;
    }
    *wmaTable = false;
    *xmaTable = false;
    if (size < kMinWaveImage) return kWaveFail;

    const Image view(image, size);
    RiffForm form{};
    if (const WaveResult result = findRiff(view, &form); result != kWaveOk) return result;
    if (!firstHeaderInside(view, form)) return kWaveEndOfFile;

    const Chunk fmt = findSubChunk(view, form, kTagFormat);
    if (!fmt.found || fmt.size < 16) return kWaveFail;
    if (!payloadInside(view, fmt)) return kWaveEndOfFile;
    if (const WaveResult result = checkFormat(view, fmt, wmaTable, xmaTable); result != kWaveOk) {
        return result;
    }

    const Chunk data = findSubChunk(view, form, kTagData);
    if (!data.found || data.size == 0) return kWaveInvalidData;
    if (!payloadInside(view, data)) return kWaveEndOfFile;

    *format = view.at(fmt.payload);
    *audioData = view.at(data.payload);
    *audioBytes = data.size;
    return kWaveOk;
}

WaveResult findLoopPoints(const std::uint8_t* image, std::uint32_t size, std::uint32_t* loopBegin,
                          std::uint32_t* loopLength) {
    if (image == nullptr || loopBegin == nullptr || loopLength == nullptr) return kWaveNullPointer;
    if (size < kMinLoopImage) return kWaveFail;
    *loopBegin = 0;
    *loopLength = 0;

    const Image view(image, size);
    RiffForm form{};
    if (const WaveResult result = findRiff(view, &form); result != kWaveOk) return result;
    if (form.formType == kFormXwma) return kWaveOk;
    if (!firstHeaderInside(view, form)) return kWaveEndOfFile;

    const Chunk wsmp = findSubChunk(view, form, kTagWaveSample);
    if (wsmp.found) {
        if (!payloadInside(view, wsmp)) return kWaveEndOfFile;
        if (waveSampleLoop(view, wsmp, loopBegin, loopLength)) return kWaveOk;
    }
    const Chunk smpl = findSubChunk(view, form, kTagSampler);
    if (smpl.found) {
        if (!payloadInside(view, smpl)) return kWaveEndOfFile;
        samplerLoop(view, smpl, loopBegin, loopLength);
    }
    return kWaveOk;
}

WaveResult parseWave(const std::uint8_t* image, std::uint32_t size, WaveData* out) {
    if (image == nullptr) return kWaveInvalidArg;
    // Callers always pass a record; a missing one is refused rather than written through.
    if (out == nullptr) return kWaveNullPointer;
    *out = WaveData{};
    if (size < kMinWaveImage) return kWaveFail;

    bool wmaTable = false;
    bool xmaTable = false;
    WaveResult result =
        findWaveChunks(image, size, &out->format, &out->audioData, &out->audioBytes, &wmaTable, &xmaTable);
    if (result != kWaveOk) return result;
    result = findLoopPoints(image, size, &out->loopBegin, &out->loopLength);
    if (result != kWaveOk) return result;
    if (!wmaTable && !xmaTable) return kWaveOk;

    out->seekTable = nullptr;
    out->seekCount = 0;
    const Image view(image, size);
    RiffForm form{};
    if (result = findRiff(view, &form); result != kWaveOk) return result;
    if (!firstHeaderInside(view, form)) return kWaveEndOfFile;
    const Chunk table = findSubChunk(view, form, wmaTable ? kTagWmaTable : kTagXmaTable);
    if (!table.found) return kWaveOk;
    if (!payloadInside(view, table)) return kWaveEndOfFile;
    if (table.size % 4 != 0) return kWaveFail;
    out->seekTable = reinterpret_cast<const std::uint32_t*>(view.at(table.payload));
    out->seekCount = table.size / 4;
    return kWaveOk;
}
