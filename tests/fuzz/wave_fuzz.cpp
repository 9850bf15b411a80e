// libFuzzer entry for the WAVE parser: any bytes, checked for results that leave the image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sound/wave_parser.h"

namespace {

// Feeds arbitrary bytes to parseWave and aborts when a result breaks a rule the parser must keep.
// The entry point parses the image first and checks that the format record, audio and seek table
// lie within the input. It then runs findWaveChunks and findLoopPoints on the same bytes and
// compares their answers with the parsed ones. libFuzzer takes the abort as a crash and keeps the
// input that caused it.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "wave_fuzz: broken invariant: %s\n", what);
    std::abort();
}

// Compared as addresses: the order of pointers into different objects is not defined.
bool inside(const std::uint8_t* image, std::uint32_t size, const void* p, std::uint64_t bytes) {
    const auto begin = reinterpret_cast<std::uintptr_t>(image);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    // The offset is held against size first, so size minus the offset cannot wrap. With size 100
    // and offset 90, 10 bytes pass and 11 fail.
    return at >= begin && at - begin <= size && bytes <= size - (at - begin);
}

bool knownResult(WaveResult r) {
    return r == kWaveOk || r == kWaveFail || r == kWaveEndOfFile || r == kWaveInvalidData ||
           r == kWaveNotSupported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser takes a 32-bit length, so a longer input is skipped instead of being cut by the
    // cast below.
    if (data == nullptr || size > UINT32_MAX) return 0;
    const auto n = static_cast<std::uint32_t>(size);

    WaveData wave{};
    const WaveResult result = parseWave(data, n, &wave);
    require(knownResult(result), "result code outside the parser's set");

    if (result == kWaveOk) {
        require(inside(data, n, wave.format, 16), "format record outside the image");
        require(wave.audioBytes > 0, "empty audio accepted");
        require(inside(data, n, wave.audioData, wave.audioBytes), "audio outside the image");
        if (wave.seekTable == nullptr) {
            require(wave.seekCount == 0, "entries without a seek table");
        } else {
            // Widened before multiplying: in 32 bits a count of 0x40000000 times 4 would wrap to 0
            // and pass.
            require(inside(data, n, wave.seekTable, std::uint64_t{wave.seekCount} * 4),
                    "seek table outside the image");
        }
    }

    // The lookups alone must agree with what parseWave made of them.
    const std::uint8_t* format = nullptr;
    const std::uint8_t* audio = nullptr;
    std::uint32_t audioBytes = 0;
    bool wmaTable = false;
    bool xmaTable = false;
    const WaveResult chunks = findWaveChunks(data, n, &format, &audio, &audioBytes, &wmaTable, &xmaTable);
    require(knownResult(chunks), "chunk lookup result outside the parser's set");
    require(!(wmaTable && xmaTable), "both table flags set");
    // A failed lookup must come back from parseWave unchanged. A successful one proves less, since
    // parseWave can still fail later, so the outputs are compared only when both succeeded.
    if (chunks != kWaveOk) {
        require(result == chunks, "parseWave hid a chunk lookup failure");
    } else if (result == kWaveOk) {
        require(format == wave.format && audio == wave.audioData && audioBytes == wave.audioBytes,
                "chunk lookup and parseWave disagree");
    }

    std::uint32_t loopBegin = 0;
    std::uint32_t loopLength = 0;
    const WaveResult loops = findLoopPoints(data, n, &loopBegin, &loopLength);
    require(knownResult(loops), "loop lookup result outside the parser's set");
    if (result == kWaveOk) {
        require(loops == kWaveOk && loopBegin == wave.loopBegin && loopLength == wave.loopLength,
                "loop lookup and parseWave disagree");
    }
    return 0;
}
