// The quiet audio engine: every object is one stand-in byte, every call succeeds.
#include "tests/support/quiet_audio_engine.h"

#include <chrono>
#include <thread>

#include "sound/audio_engine.h"

namespace quietaudio {
namespace {
// Answers the AudioEngine calls with fixed successes, so playback code can run its course without
// a real device. The three bytes only lend their addresses as non-null object pointers, and no
// function here reads through them. Submitting a buffer restarts the shared poll counter, which
// buffersQueued then advances until the sound counts as played out.
unsigned char engineStandIn, masteringStandIn, sourceStandIn;
// Polls of the sound now playing; one thread plays at a time.
std::atomic<int> polls{0};
}  // namespace

Settings& settings() {
    static Settings s;
    return s;
}

std::atomic<int>& buffersSubmitted() {
    static std::atomic<int> n{0};
    return n;
}

}  // namespace quietaudio

namespace AudioEngine {

using quietaudio::engineStandIn;
using quietaudio::masteringStandIn;
using quietaudio::sourceStandIn;

bool loadLibrary() { return true; }
bool findCreateWithVersionInfo() { return true; }
bool findCreate() { return true; }
Result createWithVersionInfo(IXAudio2** engine, std::uint32_t, std::uint32_t, std::uint32_t) {
    *engine = reinterpret_cast<IXAudio2*>(&engineStandIn);
    return 0;
}
Result create(IXAudio2** engine, std::uint32_t, std::uint32_t) {
    return createWithVersionInfo(engine, 0, 0, 0);
}
Result createMasteringVoice(IXAudio2*, IXAudio2MasteringVoice** voice, std::uint32_t, std::uint32_t,
                            std::uint32_t, std::uint32_t) {
    *voice = reinterpret_cast<IXAudio2MasteringVoice*>(&masteringStandIn);
    return 0;
}
Result createSourceVoice(IXAudio2*, IXAudio2SourceVoice** voice, const std::uint8_t*, std::uint32_t, float) {
    *voice = reinterpret_cast<IXAudio2SourceVoice*>(&sourceStandIn);
    return 0;
}
Result setVolume(IXAudio2SourceVoice*, float, std::uint32_t) { return 0; }
Result submitSourceBuffer(IXAudio2SourceVoice*, const Buffer&, const WmaBuffer*) {
    ++quietaudio::buffersSubmitted();
    // Without this, a second sound would carry on from the first one's polls and play out too
    // early.
    quietaudio::polls = 0;
    return 0;
}
Result start(IXAudio2SourceVoice*, std::uint32_t, std::uint32_t) { return 0; }
std::uint32_t buffersQueued(IXAudio2SourceVoice*, std::uint32_t) {
    const int playsOut = quietaudio::settings().playsOutAfterPolls;
    // With playsOut at 2, the first poll returns 1 and the second returns 0. With playsOut at 0,
    // the left test stops the expression before the increment, so a buffer stays queued however
    // often it is asked.
    return playsOut > 0 && ++quietaudio::polls >= playsOut ? 0 : 1;
}
Result stop(IXAudio2SourceVoice*, std::uint32_t, std::uint32_t) { return 0; }
Result flushSourceBuffers(IXAudio2SourceVoice*) { return 0; }
void destroyVoice(IXAudio2SourceVoice*) {}
void destroyVoice(IXAudio2MasteringVoice*) {}
void release(IXAudio2*) {}
void sleepMs(unsigned ms) {
    // Without realSleep this returns at once, so a polling loop runs at full speed.
    if (quietaudio::settings().realSleep) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace AudioEngine
