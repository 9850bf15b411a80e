// The WAVE parser on built images: chunk walk, format checks, loop and seek-table lookups, image bounds.
#include "sound/wave_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/sound/riff_builder.h"

namespace {

using riff::Bytes;
using riff::RiffBuilder;

// A copy in an allocation of exactly the image's size, so that under AddressSanitizer a read past
// the end is reported instead of landing in a vector's spare capacity.
class ExactImage {
  public:
    // The copy is made once here, and the image never changes afterwards. A test may therefore
    // keep pointers that the parser returned for as long as the image object itself lives.
    explicit ExactImage(const Bytes& bytes)
        : size_(static_cast<std::uint32_t>(bytes.size())),
          bytes_(std::make_unique<std::uint8_t[]>(bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), bytes_.get());
    }

    const std::uint8_t* data() const { return bytes_.get(); }
    std::uint32_t size() const { return size_; }
    // The record pointer is passed on unchecked, and the result code comes back raw, so tests wrap
    // it in resultName before comparing.
    WaveResult parse(WaveData* wave) const { return parseWave(data(), size_, wave); }

    // -1 for null, so a missing pointer never matches an expected offset.
    long long offsetOf(const void* p) const {
        if (p == nullptr) return -1;
        // The subtraction only means something for a pointer into this same allocation. For a
        // pointer the parser took from the image it gives the byte offset, for example 20 for the
        // format of a minimal image.
        return static_cast<long long>(static_cast<const std::uint8_t*>(p) - data());
    }

  private:
    std::uint32_t size_;
    // Sole owner of the bytes, which also makes the class impossible to copy. A copy would sit at
    // another address, and offsets measured against it would be wrong.
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// Tests compare these names instead of raw codes, so that a failed check prints two readable
// words. The text for each code must match the strings in the case tables exactly.
std::string resultName(WaveResult r) {
    switch (r) {
        case kWaveOk:
            return "S_OK";
        case kWaveFail:
            return "E_FAIL";
        case kWaveNullPointer:
            return "E_POINTER";
        case kWaveInvalidArg:
            return "E_INVALIDARG";
        case kWaveEndOfFile:
            return "ERROR_HANDLE_EOF";
        case kWaveInvalidData:
            return "ERROR_INVALID_DATA";
        case kWaveNotSupported:
            return "ERROR_NOT_SUPPORTED";
    }
    // A code outside the switch still gets a distinct text, for example 5 becomes 0x00000005. That
    // is ten characters and a terminator, which fits the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(r));
    return text;
}

// Reads little-endian whatever the host's byte order. The shift binds tighter than the OR, so the
// bytes 0x34 0x12 give 0x1234.
std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Works byte by byte, so the address needs no alignment, which matters for fields and tables lying
// anywhere in an image. The bytes 44 AC 00 00 give 0x0000AC44, which is 44100.
std::uint32_t u32At(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    // Each byte is widened to unsigned before the shift. As a plain int, a top byte of 0x80 or
    // more shifted by 24 would not fit the signed range.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Values no parse produces, to see which fields were cleared and which were left alone.
WaveData staleWave() {
    // Static, so that the pointers in the returned record stay valid after this function ends.
    // Their addresses lie outside any image, so a leftover one cannot pass for a parsed pointer.
    static const std::uint8_t elsewhere[8] = {};
    static const std::uint32_t elsewhereTable[2] = {};
    // Filled by position, so the order must follow the fields of WaveData. The 77 lands in
    // audioBytes and the last 2 in seekCount, and the null-image test reads both back.
    return {elsewhere, elsewhere, 77, 5, 6, elsewhereTable, 2};
}

// Uses EXPECT throughout, so one run reports every field that kept a stale value, not just the
// first.
void expectCleared(const WaveData& w) {
    EXPECT_EQ(w.format, nullptr);
    EXPECT_EQ(w.audioData, nullptr);
    EXPECT_EQ(w.audioBytes, 0u);
    EXPECT_EQ(w.loopBegin, 0u);
    EXPECT_EQ(w.loopLength, 0u);
    EXPECT_EQ(w.seekTable, nullptr);
    EXPECT_EQ(w.seekCount, 0u);
}

// The fields of riff::minimalPcm(), read back through the returned pointers.
void expectMinimalPcm(const WaveData& w) {
    // The two ASSERT checks guard the reads below. They leave only this helper, so a calling test
    // records the failure and carries on with its next statement.
    ASSERT_NE(w.format, nullptr);
    ASSERT_NE(w.audioData, nullptr);
    EXPECT_EQ(u16At(w.format), 1);
    // The sample rate sits 4 bytes into the format, behind the 2-byte tag and the 2-byte channel
    // count.
    EXPECT_EQ(u32At(w.format + 4), 44100u);
    const Bytes expected = riff::samples(8);
    // The sizes must agree before the comparison, because std::equal takes its length from the
    // expected samples alone and would read past a shorter data chunk.
    ASSERT_EQ(w.audioBytes, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), w.audioData));
    // Fixed at no loop and no table. A test whose image does have a loop has to pass a record with
    // these fields set to zero, as LoopRegion does.
    EXPECT_EQ(w.loopLength, 0u);
    EXPECT_EQ(w.seekTable, nullptr);
}

// Takes the bytes by value, so the caller's image stays as it was and can serve further cases. The
// position is not checked and must lie inside the image.
Bytes withByte(Bytes bytes, std::size_t at, char value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    return bytes;
}

// Meant for sizes up to the current one. A larger size would not fail but append zero bytes, since
// resize grows the vector as readily as it cuts it.
Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Starts from a stale record, so the zero loop and table fields at the end show that the parser
// wrote them and did not merely leave them alone.
TEST(ParseWave, MinimalPcmPointsAtTheFormatTagAndTheSamples) {
    const RiffBuilder builder = riff::minimalPcm();
    const ExactImage image(builder.build());
    WaveData wave = staleWave();
    ASSERT_EQ(resultName(image.parse(&wave)), "S_OK");
    // The RIFF header takes 12 bytes (tag, size, form type) and the header of the first chunk 8
    // more, so the format tag lies at 12 + 8 = 20.
    EXPECT_EQ(image.offsetOf(wave.format), 20);
    EXPECT_EQ(image.offsetOf(wave.audioData), static_cast<long long>(builder.payloadOffset("data")));
    expectMinimalPcm(wave);
    EXPECT_EQ(wave.loopBegin, 0u);
    EXPECT_EQ(wave.seekCount, 0u);
}

// Runs mono 8-bit images of two lengths and rates, and checks the fields against the numbers that
// went into the builder.
TEST(ParseWave, GameSoundsParseWithoutLoopOrTable) {
    struct Sound {
        std::uint32_t rate;
        std::size_t bytes;
    };
    for (const Sound s : {Sound{44100, 2872}, Sound{11025, 31744}}) {
        const ExactImage image(RiffBuilder()
                                   .chunk("fmt ", riff::pcmFormat(1, s.rate, 8))
                                   .chunk("data", riff::samples(s.bytes))
                                   .build());
        WaveData wave{};
        ASSERT_EQ(resultName(image.parse(&wave)), "S_OK") << s.rate;
        EXPECT_EQ(u32At(wave.format + 4), s.rate);
        // The bits per sample are the last two bytes of the 16-byte format, at offset 14.
        EXPECT_EQ(u16At(wave.format + 14), 8);
        EXPECT_EQ(wave.audioBytes, s.bytes);
        // The data chunk is the last one and both lengths are even, so the samples end exactly
        // where the image ends. An odd length would be followed by a pad byte and break this
        // equality.
        EXPECT_EQ(image.offsetOf(wave.audioData) + static_cast<long long>(s.bytes),
                  static_cast<long long>(image.size()));
        EXPECT_EQ(wave.loopLength, 0u);
        EXPECT_EQ(wave.seekTable, nullptr);
    }
}

// Goes through three stages: a null image leaves the record untouched, an image that is too small
// clears it, and one that fails inside the chunk walk clears it as well.
TEST(ParseWave, ClearsTheRecordFirstButNotForANullImage) {
    const Bytes pcm = riff::minimalPcm().build();
    WaveData wave = staleWave();
    // The size of 100 is large enough to pass a size check, so the refusal can only come from the
    // null pointer.
    EXPECT_EQ(resultName(parseWave(nullptr, 100, &wave)), "E_INVALIDARG");
    EXPECT_EQ(wave.audioBytes, 77u);
    EXPECT_EQ(wave.seekCount, 2u);

    // 33 bytes fail on size alone; 34 reach the chunk walk, which finds the format cut off.
    const ExactImage short33(truncated(pcm, 33));
    // The record still holds its stale values here, because the null image before it changed
    // nothing. That is why it is not refilled.
    EXPECT_EQ(resultName(short33.parse(&wave)), "E_FAIL");
    expectCleared(wave);
    const ExactImage short34(truncated(pcm, 34));
    // The previous parse cleared the record, so it needs stale values again. Otherwise the check
    // below would pass even if this parse cleared nothing.
    wave = staleWave();
    // The format payload would run from byte 20 to byte 36, and the image ends at 34, two bytes
    // short.
    EXPECT_EQ(resultName(short34.parse(&wave)), "ERROR_HANDLE_EOF");
    expectCleared(wave);
}

// Each call drops one pointer and keeps the rest valid, so the result can be put down to that
// pointer alone. The image itself is well formed, which rules out a layout error as the cause.
TEST(NullArguments, LookupsReportAMissingPointer) {
    const ExactImage image(riff::minimalPcm().build());
    const std::uint8_t* format = nullptr;
    const std::uint8_t* audio = nullptr;
    std::uint32_t bytes = 0, begin = 0, length = 0;
    bool wma = false, xma = false;
    const std::uint32_t n = image.size();
    const std::uint8_t* p = image.data();
    EXPECT_EQ(resultName(findWaveChunks(nullptr, n, &format, &audio, &bytes, &wma, &xma)), "E_POINTER");
    EXPECT_EQ(resultName(findWaveChunks(p, n, nullptr, &audio, &bytes, &wma, &xma)), "E_POINTER");
    EXPECT_EQ(resultName(findWaveChunks(p, n, &format, nullptr, &bytes, &wma, &xma)), "E_POINTER");
    EXPECT_EQ(resultName(findWaveChunks(p, n, &format, &audio, &bytes, nullptr, &xma)), "E_POINTER");
    EXPECT_EQ(resultName(findLoopPoints(nullptr, n, &begin, &length)), "E_POINTER");
    EXPECT_EQ(resultName(findLoopPoints(p, n, nullptr, &length)), "E_POINTER");
    EXPECT_EQ(resultName(findLoopPoints(p, n, &begin, nullptr)), "E_POINTER");
    // A null record gives a different code from a null image, which parseWave reports as
    // E_INVALIDARG.
    EXPECT_EQ(resultName(parseWave(p, n, nullptr)), "E_POINTER");

    // Below 12 bytes there is no RIFF header to look at, and the outputs keep their values.
    begin = 3;
    length = 4;
    // The buffer really holds more than 11 bytes. Only the size passed in is small, so the parser
    // has to judge by that argument.
    EXPECT_EQ(resultName(findLoopPoints(p, 11, &begin, &length)), "E_FAIL");
    EXPECT_EQ(begin, 3u);
    EXPECT_EQ(length, 4u);
}

// The result is the text that resultName gives for the expected code, and the name appears in the
// message when a case fails.
struct LayoutCase {
    const char* name;
    Bytes image;
    const char* result;
};

TEST(ParseWave, ChunkLayout) {
    const Bytes pcm = riff::minimalPcm().build();
    // Every successful case holds the same format and the same 8 samples, so one helper can check
    // them all. The failing cases sit next to a limit: RIFF size 3 cannot even cover the 4-byte
    // form type, and the image without room for a sub-chunk header is 8 + 18 + 12 + 7 = 45 bytes
    // long, where that header would need 46.
    const LayoutCase cases[] = {
        {"minimal", pcm, "S_OK"},
        {"chunk ahead of RIFF", riff::minimalPcm().leadingChunk("JUNK", riff::samples(6)).build(), "S_OK"},
        {"odd chunk ahead of RIFF", riff::minimalPcm().leadingChunk("JUNK", riff::samples(5)).build(),
         "S_OK"},
        {"data ahead of fmt",
         RiffBuilder().chunk("data", riff::samples(8)).chunk("fmt ", riff::pcmFormat()).build(), "S_OK"},
        {"odd chunk and its pad byte ahead of fmt",
         RiffBuilder()
             .chunk("LIST", riff::samples(3))
             .chunk("fmt ", riff::pcmFormat())
             .chunk("data", riff::samples(8))
             .build(),
         "S_OK"},
        {"no RIFF chunk", withByte(pcm, 3, 'X'), "E_FAIL"},
        {"form type AVI",
         RiffBuilder("AVI ").chunk("fmt ", riff::pcmFormat()).chunk("data", riff::samples(8)).build(),
         "E_FAIL"},
        {"RIFF size 3", riff::minimalPcm().riffSize(3).build(), "E_FAIL"},
        {"RIFF size 4 holds no sub-chunk", riff::minimalPcm().riffSize(4).build(), "E_FAIL"},
        {"no room for the first sub-chunk header",
         RiffBuilder().leadingChunk("JUNK", riff::samples(18)).tail(riff::samples(7)).build(),
         "ERROR_HANDLE_EOF"},
        {"no fmt", RiffBuilder().chunk("data", riff::samples(30)).build(), "E_FAIL"},
        {"fmt of 14 bytes",
         RiffBuilder()
             .chunk("fmt ", truncated(riff::pcmFormat(), 14))
             .chunk("data", riff::samples(8))
             .build(),
         "E_FAIL"},
        {"fmt of 15 bytes",
         RiffBuilder()
             .chunk("fmt ", truncated(riff::pcmFormat(), 15))
             .chunk("data", riff::samples(8))
             .build(),
         "E_FAIL"},
        {"fmt claims more than the image",
         RiffBuilder().chunk("data", riff::samples(8)).chunkClaiming("fmt ", 16, riff::samples(12)).build(),
         "ERROR_HANDLE_EOF"},
        {"no data", RiffBuilder().chunk("fmt ", riff::pcmFormat()).chunk("LIST", riff::samples(8)).build(),
         "ERROR_INVALID_DATA"},
        {"empty data",
         RiffBuilder()
             .chunk("fmt ", riff::pcmFormat())
             .chunk("data", {})
             .chunk("LIST", riff::samples(4))
             .build(),
         "ERROR_INVALID_DATA"},
        {"data claims more than the image",
         RiffBuilder().chunk("fmt ", riff::pcmFormat()).chunkClaiming("data", 9, riff::samples(8)).build(),
         "ERROR_HANDLE_EOF"},
    };
    for (const LayoutCase& c : cases) {
        // Built afresh for each case and kept until the end of the loop body, because the record
        // points into it.
        const ExactImage image(c.image);
        WaveData wave{};
        // ASSERT ends the whole test at the first wrong result, so later cases do not run. The
        // name says which case it was.
        ASSERT_EQ(resultName(image.parse(&wave)), c.result) << c.name;
        // The expected result becomes a std::string first, since comparing two char pointers would
        // compare addresses and not text.
        if (std::string(c.result) == "S_OK") expectMinimalPcm(wave);
    }
}

// The two flags are expectations for successful cases only. Where the result is an error the loop
// never looks at them.
struct FormatCase {
    const char* name;
    Bytes format;
    const char* result;
    bool wma;
    bool xma;
};

TEST(FindWaveChunks, FormatRequirementsAndTableFlags) {
    using riff::extendedFormat;
    using riff::extensibleFormat;
    // The arguments of extendedFormat are tag, cbSize and payload length. The fixed part takes 18
    // bytes, so ADPCM needs 18 + 32 = 50 and XMA2 18 + 34 = 52. A cbSize of 5 in 22 bytes fails,
    // because 18 + 5 = 23 reaches past the payload. Tag 0x0055 shows the order of checks: with 16
    // bytes it fails on length, and only with 18 is it turned down as unsupported.
    const FormatCase cases[] = {
        {"PCM", riff::pcmFormat(), "S_OK", false, false},
        {"float ignores cbSize", extendedFormat(3, 500, 18), "S_OK", false, false},
        {"ADPCM 50 bytes cbSize 32", extendedFormat(2, 32, 50), "S_OK", false, false},
        {"ADPCM 49 bytes cbSize 31", extendedFormat(2, 31, 49), "E_FAIL", false, false},
        {"ADPCM 50 bytes cbSize 31", extendedFormat(2, 31, 50), "E_FAIL", false, false},
        {"ADPCM cbSize 33 beyond 50 bytes", extendedFormat(2, 33, 50), "E_FAIL", false, false},
        {"WMA2", extendedFormat(0x0161, 0, 18), "S_OK", true, false},
        {"WMA3 with extra bytes", extendedFormat(0x0162, 4, 22), "S_OK", true, false},
        {"WMA3 cbSize beyond the payload", extendedFormat(0x0162, 5, 22), "E_FAIL", false, false},
        {"XMA2 52 bytes cbSize 34", extendedFormat(0x0166, 34, 52), "S_OK", false, true},
        {"XMA2 51 bytes", extendedFormat(0x0166, 33, 51), "E_FAIL", false, false},
        {"XMA2 cbSize 33", extendedFormat(0x0166, 33, 52), "E_FAIL", false, false},
        {"extensible PCM", extensibleFormat(1), "S_OK", false, false},
        {"extensible float", extensibleFormat(3), "S_OK", false, false},
        {"extensible WMA2", extensibleFormat(0x0161), "S_OK", true, false},
        {"extensible ADPCM", extensibleFormat(2), "ERROR_NOT_SUPPORTED", false, false},
        {"extensible foreign GUID", extensibleFormat(1, false), "ERROR_NOT_SUPPORTED", false, false},
        {"extensible 39 bytes", extensibleFormat(1, true, 21, 39), "E_FAIL", false, false},
        {"extensible cbSize 21", extensibleFormat(1, true, 21, 40), "E_FAIL", false, false},
        {"tag 0x0055 18 bytes", extendedFormat(0x0055, 0, 18), "ERROR_NOT_SUPPORTED", false, false},
        {"tag 0x0055 16 bytes", extendedFormat(0x0055, 0, 16), "E_FAIL", false, false},
    };
    for (const FormatCase& c : cases) {
        const RiffBuilder builder = RiffBuilder().chunk("fmt ", c.format).chunk("data", riff::samples(8));
        const ExactImage image(builder.build());
        const std::uint8_t* format = nullptr;
        const std::uint8_t* audio = nullptr;
        std::uint32_t bytes = 0;
        // Both start as true, so a case that expects false passes only if the parser writes the
        // flag.
        bool wma = true, xma = true;
        const WaveResult r = findWaveChunks(image.data(), image.size(), &format, &audio, &bytes, &wma, &xma);
        ASSERT_EQ(resultName(r), c.result) << c.name;
        // After an error only the format pointer is checked. It was null before the call, so this
        // shows that no half-accepted format was handed out.
        if (r != kWaveOk) {
            EXPECT_EQ(format, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(wma, c.wma) << c.name;
        EXPECT_EQ(xma, c.xma) << c.name;
        // The builder supplies the expected offset, so it stays right whatever the length of the
        // format payload in this case.
        EXPECT_EQ(image.offsetOf(format), static_cast<long long>(builder.payloadOffset("fmt "))) << c.name;
        EXPECT_EQ(image.offsetOf(audio), static_cast<long long>(builder.payloadOffset("data"))) << c.name;
        EXPECT_EQ(bytes, 8u) << c.name;
    }
}

// Holds the builder, not the finished bytes, so that rows can be written as a chain of chunks. The
// image-bounds test uses the same type with both loop numbers at zero.
struct LoopCase {
    const char* name;
    RiffBuilder builder;
    const char* result;
    std::uint32_t begin;
    // A length, not an end position. Zero stands for no loop.
    std::uint32_t length;
};

TEST(ParseWave, LoopRegion) {
    using riff::samplerPayload;
    using riff::waveSamplePayload;
    // A sampler record reads type, first sample, last sample, and the last one belongs to the
    // loop. A wave-sample record reads type, first sample, length.
    const Bytes smpl100 = samplerPayload({{0, 100, 199}});
    // For smpl the length is last - first + 1, so 100..199 gives 100 and 8..8 gives 1. In wsmp,
    // types 0 and 1 count and 2 is passed over, while smpl takes only type 0. A usable wsmp loop
    // wins wherever it stands, and a wsmp without one leaves the choice to smpl. The wrapping
    // counts work like this: 0x10000000 records of 16 bytes come to 2^32, which is 0 in 32 bits,
    // and 0x0AAAAAAB records of 24 bytes come to 2^32 + 8, which is 8.
    const LoopCase cases[] = {
        {"no loop chunk", riff::minimalPcm(), "S_OK", 0, 0},
        {"wsmp release loop", riff::minimalPcm().chunk("wsmp", waveSamplePayload({{1, 10, 20}})), "S_OK", 10,
         20},
        {"wsmp first usable record",
         riff::minimalPcm().chunk("wsmp", waveSamplePayload({{2, 1, 1}, {0, 30, 40}})), "S_OK", 30, 40},
        {"wsmp records behind a longer header",
         riff::minimalPcm().chunk("wsmp", waveSamplePayload({{0, 7, 9}}, 28)), "S_OK", 7, 9},
        {"smpl 100..199", riff::minimalPcm().chunk("smpl", smpl100), "S_OK", 100, 100},
        {"smpl type 1 ignored", riff::minimalPcm().chunk("smpl", samplerPayload({{1, 100, 199}})), "S_OK", 0,
         0},
        {"smpl first forward record",
         riff::minimalPcm().chunk("smpl", samplerPayload({{2, 1, 5}, {0, 8, 8}})), "S_OK", 8, 1},
        {"wsmp wins over smpl",
         riff::minimalPcm().chunk("smpl", smpl100).chunk("wsmp", waveSamplePayload({{0, 3, 4}})), "S_OK", 3,
         4},
        {"wsmp without usable loop, smpl ahead of it",
         RiffBuilder()
             .chunk("smpl", smpl100)
             .chunk("fmt ", riff::pcmFormat())
             .chunk("data", riff::samples(8))
             .chunk("wsmp", waveSamplePayload({{2, 1, 1}})),
         "S_OK", 100, 100},
        {"wsmp shorter than its header, smpl behind",
         riff::minimalPcm().chunk("wsmp", riff::samples(19)).chunk("smpl", smpl100), "S_OK", 100, 100},
        {"wsmp missing a record, smpl behind",
         riff::minimalPcm().chunk("wsmp", waveSamplePayload({{0, 3, 4}}, 20, 2)).chunk("smpl", smpl100),
         "S_OK", 100, 100},
        {"smpl missing a record", riff::minimalPcm().chunk("smpl", samplerPayload({{0, 3, 4}}, 2)), "S_OK", 0,
         0},
        // The pad byte behind the odd payload would complete the record in the image.
        {"smpl one byte short of its one record",
         riff::minimalPcm().chunk("smpl", truncated(samplerPayload({{0, 3, 4}}), 59)), "S_OK", 0, 0},
        // Counts whose record size would wrap a 32-bit product down to what the payload holds.
        {"wsmp count wrapping 32 bits",
         riff::minimalPcm().chunk("wsmp", waveSamplePayload({{0, 3, 4}}, 20, 0x10000000)), "S_OK", 0, 0},
        {"smpl count wrapping 32 bits",
         riff::minimalPcm().chunk("smpl", samplerPayload({{0, 3, 4}}, 0x0AAAAAAB)), "S_OK", 0, 0},
        {"wsmp claims more than the image",
         riff::minimalPcm().chunkClaiming("wsmp", 40, waveSamplePayload({})), "ERROR_HANDLE_EOF", 0, 0},
        {"smpl claims more than the image", riff::minimalPcm().chunkClaiming("smpl", 80, samplerPayload({})),
         "ERROR_HANDLE_EOF", 0, 0},
        {"XWMA has no loop region",
         RiffBuilder("XWMA")
             .chunk("fmt ", riff::pcmFormat())
             .chunk("data", riff::samples(8))
             .chunk("wsmp", waveSamplePayload({{0, 3, 4}})),
         "S_OK", 0, 0},
    };
    for (const LoopCase& c : cases) {
        const ExactImage image(c.builder.build());
        WaveData wave{};
        ASSERT_EQ(resultName(image.parse(&wave)), c.result) << c.name;
        if (std::string(c.result) != "S_OK") continue;
        // These two also cover the rows that expect S_OK with 0 and 0, where a malformed loop
        // chunk is ignored and does not fail the parse.
        EXPECT_EQ(wave.loopBegin, c.begin) << c.name;
        EXPECT_EQ(wave.loopLength, c.length) << c.name;
        // The helper insists on a zero loop length, so it gets a copy of the record with the loop
        // set to zero. The table pointer is passed on unchanged and is still checked to be null.
        expectMinimalPcm({wave.format, wave.audioData, wave.audioBytes, 0, 0, wave.seekTable, 0});
    }
}

// Builds its image from the builder and later asks the same builder for the table's offset, so
// image and expectation cannot drift apart.
struct TableCase {
    const char* name;
    RiffBuilder builder;
    const char* tag;  // the chunk the table must come from; null for none
    const char* result;
};

TEST(ParseWave, SeekTable) {
    // The two formats choose which table is looked for: dpds goes with this one, seek with the
    // next.
    const Bytes wma = riff::extendedFormat(0x0161, 0, 18);
    const Bytes xma = riff::extendedFormat(0x0166, 34, 52);
    // Three entries of 4 bytes make a 12-byte payload, from which the expected count of 3 follows.
    const Bytes table = riff::u32Table({100, 200, 300});
    // Returns an unfinished builder with format and samples already in place, so each row only
    // appends the table chunk it is about.
    const auto withFormat = [](const char* form, const Bytes& format) {
        return RiffBuilder(form).chunk("fmt ", format).chunk("data", riff::samples(8));
    };
    // The format decides which chunk is read, not the form type: WMA in a WAVE form finds dpds,
    // and PCM in an XWMA form finds nothing. The XMA row carries both chunks, so the offset check
    // shows that seek was taken. A table of 10 bytes is not a whole number of 4-byte entries and
    // fails the parse, whereas an unrelated table is just passed over.
    const TableCase cases[] = {
        {"XWMA dpds", withFormat("XWMA", wma).chunk("dpds", table), "dpds", "S_OK"},
        {"dpds ahead of fmt",
         RiffBuilder("XWMA").chunk("dpds", table).chunk("fmt ", wma).chunk("data", riff::samples(8)), "dpds",
         "S_OK"},
        {"extensible WMA dpds", withFormat("WAVE", riff::extensibleFormat(0x0162)).chunk("dpds", table),
         "dpds", "S_OK"},
        {"XMA seek", withFormat("WAVE", xma).chunk("dpds", table).chunk("seek", table), "seek", "S_OK"},
        {"PCM ignores dpds", withFormat("XWMA", riff::pcmFormat()).chunk("dpds", table), nullptr, "S_OK"},
        {"XMA ignores dpds", withFormat("WAVE", xma).chunk("dpds", table), nullptr, "S_OK"},
        {"WMA ignores seek", withFormat("XWMA", wma).chunk("seek", table), nullptr, "S_OK"},
        {"dpds of 10 bytes", withFormat("XWMA", wma).chunk("dpds", riff::samples(10)), nullptr, "E_FAIL"},
        {"seek of 10 bytes", withFormat("WAVE", xma).chunk("seek", riff::samples(10)), nullptr, "E_FAIL"},
        {"dpds claims more than the image", withFormat("XWMA", wma).chunkClaiming("dpds", 16, table), nullptr,
         "ERROR_HANDLE_EOF"},
    };
    for (const TableCase& c : cases) {
        const ExactImage image(c.builder.build());
        // The stale table pointer and count of 2 make the rows without a table meaningful, since
        // both have to be reset for them to pass.
        WaveData wave = staleWave();
        ASSERT_EQ(resultName(image.parse(&wave)), c.result) << c.name;
        if (std::string(c.result) != "S_OK") continue;
        EXPECT_EQ(wave.audioBytes, 8u) << c.name;
        if (c.tag == nullptr) {
            EXPECT_EQ(wave.seekTable, nullptr) << c.name;
            EXPECT_EQ(wave.seekCount, 0u) << c.name;
            continue;
        }
        // Compares positions, not contents, which shows that the record points into the image and
        // not at a copy of the table.
        EXPECT_EQ(image.offsetOf(wave.seekTable), static_cast<long long>(c.builder.payloadOffset(c.tag)))
            << c.name;
        ASSERT_EQ(wave.seekCount, 3u) << c.name;
        // The third entry starts at byte 8. It is read byte by byte, because a table inside an
        // image need not be aligned for a 32-bit load.
        EXPECT_EQ(u32At(reinterpret_cast<const std::uint8_t*>(wave.seekTable) + 8), 300u) << c.name;
    }
}

// A RIFF size beyond the image: the walk stops at the image's end, where a header the end cuts off
// counts as absent and a chunk whose header is there but whose payload is not runs past the end.
TEST(ImageBounds, RiffSizeBeyondTheImage) {
    const Bytes wma = riff::extendedFormat(0x0161, 0, 18);
    // What a cut-off header leads to depends on the chunk. Without data the parse fails, while
    // smpl, wsmp and dpds are optional and their absence still gives S_OK. The data tail has 7 of
    // the 8 header bytes. One byte more and the chunk would exist, and its payload would then run
    // past the end, as in the next row.
    const LoopCase cases[] = {
        {"huge RIFF size", riff::minimalPcm().riffSize(0xFFFFFFFF), "S_OK", 0, 0},
        {"cut-off data header",
         RiffBuilder()
             .riffSize(0xFFFFFFFF)
             .chunk("fmt ", riff::pcmFormat())
             .chunk("LIST", riff::samples(8))
             .tail({'d', 'a', 't', 'a', 8, 0, 0}),
         "ERROR_INVALID_DATA", 0, 0},
        {"data header at the very end",
         RiffBuilder().riffSize(0xFFFFFFFF).chunk("fmt ", riff::pcmFormat()).chunkClaiming("data", 8, {}),
         "ERROR_HANDLE_EOF", 0, 0},
        {"cut-off smpl header", riff::minimalPcm().riffSize(0xFFFFFFFF).tail({'s', 'm', 'p', 'l', 60}),
         "S_OK", 0, 0},
        {"cut-off dpds header",
         RiffBuilder("XWMA")
             .riffSize(0xFFFFFFFF)
             .chunk("fmt ", wma)
             .chunk("data", riff::samples(8))
             .tail({'d', 'p', 'd', 's', 12, 0}),
         "S_OK", 0, 0},
        // The sub-chunk bound lies 4 bytes past the RIFF chunk's end even when its size is right.
        {"cut-off wsmp header in a well-sized RIFF", riff::minimalPcm().tail({'w', 's', 'm', 'p', 40}),
         "S_OK", 0, 0},
    };
    for (const LoopCase& c : cases) {
        const ExactImage image(c.builder.build());
        WaveData wave{};
        ASSERT_EQ(resultName(image.parse(&wave)), c.result) << c.name;
        if (std::string(c.result) != "S_OK") continue;
        // The loop expectations of the rows are all zero, so the length is compared with a plain
        // 0.
        EXPECT_EQ(wave.loopLength, 0u) << c.name;
        EXPECT_EQ(wave.seekTable, nullptr) << c.name;
        EXPECT_EQ(wave.audioBytes, 8u) << c.name;
    }
}

// A "RIFF" tag too close to the end to hold its form type counts as no RIFF chunk.
TEST(ImageBounds, RiffHeaderCutOff) {
    // The junk chunk takes 8 + 26 = 34 bytes, so every image below is longer than the 34 bytes
    // parseWave wants and the result comes from the RIFF header itself.
    const Bytes whole = RiffBuilder().leadingChunk("JUNK", riff::samples(26)).build();  // RIFF tag at 34
    // Tag and size fill 8 bytes and the form type the next 4, so 9 to 11 bytes cut the form type
    // and 12 complete it. With 12 the chunk is found, but no room is left for a sub-chunk header,
    // hence the other error.
    for (std::size_t left = 9; left <= 12; ++left) {
        const ExactImage image(truncated(whole, 34 + left));
        WaveData wave{};
        EXPECT_EQ(resultName(image.parse(&wave)), left < 12 ? "E_FAIL" : "ERROR_HANDLE_EOF") << left;
    }
    // Here the images are 17 to 20 bytes long, which parseWave would refuse for their size. The
    // test calls findLoopPoints directly, since that asks for only 12 bytes.
    const Bytes small = RiffBuilder().leadingChunk("JUNK", {}).build();  // RIFF tag at 8
    for (std::size_t left = 9; left <= 12; ++left) {
        const ExactImage image(truncated(small, 8 + left));
        std::uint32_t begin = 1, length = 1;
        EXPECT_EQ(resultName(findLoopPoints(image.data(), image.size(), &begin, &length)),
                  left < 12 ? "E_FAIL" : "ERROR_HANDLE_EOF")
            << left;
    }
}

}  // namespace
