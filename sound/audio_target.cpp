// The sound player's logic: what is asked of the engine when, the playback buffer and the stop protocol.
#include "sound/audio_target.h"

#include <exception>

namespace {

constexpr std::uint32_t kDefaultProcessor = 1;
constexpr std::uint32_t kEngineVersion = 0x0A000010;
constexpr std::uint32_t kDefaultChannels = 0;
constexpr std::uint32_t kDefaultSampleRate = 0;
constexpr std::uint32_t kGameEffectsCategory = 6;
constexpr float kMaxFrequencyRatio = 2.0f;
constexpr float kVolume = 0.25f;
constexpr std::uint32_t kCommitNow = 0;
constexpr std::uint32_t kEndOfStream = 0x0040;
constexpr unsigned kPollMs = 10;

enum class EngineEntry { none, withVersionInfo, plain };

struct EngineLibrary {
    bool lookedUp = false;
    EngineEntry entry = EngineEntry::none;
};

EngineLibrary& engineLibrary() {
    static EngineLibrary library;
    return library;
}

EngineEntry findEngineEntry() {
    EngineLibrary& library = engineLibrary();
    if (!library.lookedUp) {
        library.lookedUp = true;
        if (AudioEngine::loadLibrary()) {
            // Older systems export only the plain entry point.
            if (AudioEngine::findCreateWithVersionInfo())
                library.entry = EngineEntry::withVersionInfo;
            else if (AudioEngine::findCreate())
                library.entry = EngineEntry::plain;
        }
    }
    return library.entry;
}

}  // namespace

void forgetEngineLibrary() { engineLibrary() = EngineLibrary{}; }

AudioTarget::AudioTarget() {
    switch (findEngineEntry()) {
        case EngineEntry::none:
            return;
        case EngineEntry::withVersionInfo:
            AudioEngine::createWithVersionInfo(&engine, 0, kDefaultProcessor, kEngineVersion);
            break;
        case EngineEntry::plain:
            AudioEngine::create(&engine, 0, kDefaultProcessor);
            break;
    }
    if (!engine) return;
    if (AudioEngine::createMasteringVoice(engine, &masteringVoice, kDefaultChannels, kDefaultSampleRate, 0,
                                          kGameEffectsCategory) < 0) {
        masteringVoice = nullptr;
        giveUpEngine();
    }
}

AudioTarget::~AudioTarget() {
    stopWorker();
    giveUpEngine();
}

bool AudioTarget::prepare(const std::uint8_t* image, std::uint32_t size) {
    // A worker still playing the previous sound uses its voice and its wave record.
    stopWorker();
    if (sourceVoice) {
        AudioEngine::destroyVoice(sourceVoice);
        sourceVoice = nullptr;
    }
    if (parseWave(image, size, &wave) < 0) return false;
    if (!engine) return false;
    if (AudioEngine::createSourceVoice(engine, &sourceVoice, wave.format, 0, kMaxFrequencyRatio) < 0) {
        sourceVoice = nullptr;
        return false;
    }
    AudioEngine::setVolume(sourceVoice, kVolume, kCommitNow);
    return true;
}

void AudioTarget::playSound() {
    stopWorker();
    // Nothing is prepared, or the engine was given up: there is nothing to play.
    if (!sourceVoice) return;
    try {
        worker = std::thread(soundWorker, this);
    } catch (const std::exception&) {
        // No thread could be started (no resources, or no memory for its start record): this sound is
        // simply not heard, and the next play tries again.
    }
}

std::int32_t AudioTarget::soundWorker(AudioTarget* target) {
    AudioTarget& t = *target;
    const WaveData& wave = t.wave;
    AudioEngine::Buffer buffer = {kEndOfStream, wave.audioBytes, wave.audioData, 0, 0, 0, 0, 0, nullptr};
    if (wave.loopLength != 0) {
        buffer.loopBegin = wave.loopBegin;
        buffer.loopLength = wave.loopLength;
        buffer.loopCount = 1;
    }
    const AudioEngine::WmaBuffer wma = {wave.seekTable, wave.seekCount};
    const AudioEngine::Result submitted =
        AudioEngine::submitSourceBuffer(t.sourceVoice, buffer, wave.seekTable ? &wma : nullptr);
    if (submitted < 0) {
        t.giveUpEngine();
        return submitted;
    }
    const AudioEngine::Result started = AudioEngine::start(t.sourceVoice, 0, kCommitNow);

    std::uint32_t queued = 1;
    if (t.stopRequests.load() == 0) {
        while (queued != 0) {
            AudioEngine::sleepMs(kPollMs);
            const std::uint32_t now = AudioEngine::buffersQueued(t.sourceVoice, 0);
            if (t.stopRequests.load() != 0) break;
            queued = now;
        }
    }
    AudioEngine::stop(t.sourceVoice, 0, kCommitNow);
    AudioEngine::flushSourceBuffers(t.sourceVoice);
    if (started < 0) t.giveUpEngine();
    return started;
}

void AudioTarget::stopWorker() {
    if (!worker.joinable()) return;
    stopRequests.fetch_add(1);
    worker.join();
    stopRequests.store(0);
}

void AudioTarget::giveUpEngine() {
    // Releasing the engine destroys the voices it still has, so they go first, while the engine is alive;
    // nothing is left behind for a later destruction to reach through a dangling pointer.
    if (sourceVoice) {
        AudioEngine::destroyVoice(sourceVoice);
        sourceVoice = nullptr;
    }
    if (masteringVoice) {
        AudioEngine::destroyVoice(masteringVoice);
        masteringVoice = nullptr;
    }
    if (engine) {
        IXAudio2* released = engine;
        engine = nullptr;
        AudioEngine::release(released);
    }
}
