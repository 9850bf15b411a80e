// Finds the format, samples, loop region and seek table inside an in-memory RIFF WAVE image.
#pragma once

#include <cstdint>

// Platform-style result codes: 0 is success, negative values are failures. The values equal the
// Windows HRESULTs of the same meaning, so the sound player can hand them on unchanged.
using WaveResult = std::int32_t;

constexpr WaveResult kWaveOk = 0;                                               // S_OK
constexpr WaveResult kWaveFail = static_cast<WaveResult>(0x80004005u);          // E_FAIL
constexpr WaveResult kWaveNullPointer = static_cast<WaveResult>(0x80004003u);   // E_POINTER
constexpr WaveResult kWaveInvalidArg = static_cast<WaveResult>(0x80070057u);    // E_INVALIDARG
constexpr WaveResult kWaveEndOfFile = static_cast<WaveResult>(0x80070026u);     // ERROR_HANDLE_EOF
constexpr WaveResult kWaveInvalidData = static_cast<WaveResult>(0x8007000Du);   // ERROR_INVALID_DATA
constexpr WaveResult kWaveNotSupported = static_cast<WaveResult>(0x80070032u);  // ERROR_NOT_SUPPORTED

// Every pointer points into the parsed image, which must outlive the record. Nothing is copied.
struct WaveData {
    const std::uint8_t* format;  // the "fmt " payload: a WAVEFORMATEX or WAVEFORMATEXTENSIBLE record
    const std::uint8_t* audioData;
    std::uint32_t audioBytes;
    std::uint32_t loopBegin;   // first sample of the loop region
    std::uint32_t loopLength;  // in samples; 0 means no loop
    // The "dpds" or "seek" payload. The audio engine wants it typed; it may be unaligned, and this
    // parser never reads through it (x86-64 and ARM64 load unaligned 32-bit values).
    const std::uint32_t* seekTable;
    std::uint32_t seekCount;
};

// A null image gives kWaveInvalidArg and leaves out untouched; otherwise out is cleared first.
// After a failure out may be partly filled and must not be used.
WaveResult parseWave(const std::uint8_t* image, std::uint32_t size, WaveData* out);

// The "fmt " and "data" chunks, and whether the format needs a "dpds" (WMA) or "seek" (XMA) table.
// The format and audio outputs are written only on success.
WaveResult findWaveChunks(const std::uint8_t* image, std::uint32_t size, const std::uint8_t** format,
                          const std::uint8_t** audioData, std::uint32_t* audioBytes, bool* wmaTable,
                          bool* xmaTable);

// The loop region from a "wsmp" chunk, else from a "smpl" chunk; both outputs 0 without one.
WaveResult findLoopPoints(const std::uint8_t* image, std::uint32_t size, std::uint32_t* loopBegin,
                          std::uint32_t* loopLength);
