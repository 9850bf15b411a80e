// What the sound player asks of an audio engine: XAudio2 in the game, a recording fake in the tests.
#pragma once

#include <cstdint>

// The engine's own objects, never looked into by the player; only the engine layer defines them.
struct IXAudio2;
struct IXAudio2MasteringVoice;
struct IXAudio2SourceVoice;

namespace AudioEngine {

using Result = std::int32_t;

// One buffer to play, member for member as the engine takes it.
struct Buffer {
    std::uint32_t flags;
    std::uint32_t audioBytes;
    const std::uint8_t* audioData;
    std::uint32_t playBegin;
    std::uint32_t playLength;
    std::uint32_t loopBegin;
    std::uint32_t loopLength;
    std::uint32_t loopCount;
    void* context;
};

// The packet table of a WMA buffer: cumulative decoded bytes per packet.
struct WmaBuffer {
    const std::uint32_t* decodedPacketCumulativeBytes;
    std::uint32_t packetCount;
};

// The engine library from the system folder only; false when it is missing. Called once per process.
bool loadLibrary();
// Look "XAudio2CreateWithVersionInfo" or "XAudio2Create" up in the loaded library and keep it; false when
// the library does not export it.
bool findCreateWithVersionInfo();
bool findCreate();

// Through the entry point of the same name, which must have been found.
Result createWithVersionInfo(IXAudio2** engine, std::uint32_t flags, std::uint32_t processor,
                             std::uint32_t version);
Result create(IXAudio2** engine, std::uint32_t flags, std::uint32_t processor);

// On the default output device, with no effect chain; fails, making nothing, where the system has none.
Result createMasteringVoice(IXAudio2* engine, IXAudio2MasteringVoice** voice, std::uint32_t channels,
                            std::uint32_t sampleRate, std::uint32_t flags, std::uint32_t category);
// With no callback, no send list (so it feeds the mastering voice) and no effect chain.
Result createSourceVoice(IXAudio2* engine, IXAudio2SourceVoice** voice, const std::uint8_t* format,
                         std::uint32_t flags, float maxFrequencyRatio);
Result setVolume(IXAudio2SourceVoice* voice, float volume, std::uint32_t operationSet);
Result submitSourceBuffer(IXAudio2SourceVoice* voice, const Buffer& buffer, const WmaBuffer* wma);
Result start(IXAudio2SourceVoice* voice, std::uint32_t flags, std::uint32_t operationSet);
// The voice state read with the given flags; of it only the number of queued buffers.
std::uint32_t buffersQueued(IXAudio2SourceVoice* voice, std::uint32_t flags);
Result stop(IXAudio2SourceVoice* voice, std::uint32_t flags, std::uint32_t operationSet);
Result flushSourceBuffers(IXAudio2SourceVoice* voice);
void destroyVoice(IXAudio2SourceVoice* voice);
void destroyVoice(IXAudio2MasteringVoice* voice);
// Releasing the engine destroys every voice it still has.
void release(IXAudio2* engine);
void sleepMs(unsigned ms);

}  // namespace AudioEngine
