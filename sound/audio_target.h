// The sound player: the audio engine, its two voices and the one playback thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "sound/audio_engine.h"
#include "sound/wave_parser.h"

class AudioTarget {
  public:
    // Creates the engine and its mastering voice; without them the player stays silent for good.
    AudioTarget();
    // Stops and joins the playback thread, then destroys the voices and releases the engine.
    virtual ~AudioTarget();
    AudioTarget(const AudioTarget&) = delete;
    AudioTarget& operator=(const AudioTarget&) = delete;

    // Parses the WAVE image and makes a source voice for it; true when that voice exists. The image
    // must live as long as the player, since playing reads it in place.
    bool prepare(const std::uint8_t* image, std::uint32_t size);
    // Plays the prepared sound from its beginning, cutting off any sound still playing.
    void playSound();
    // The body of the playback thread. Its result code is read by nobody.
    static std::int32_t soundWorker(AudioTarget* target);

    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* masteringVoice = nullptr;
    IXAudio2SourceVoice* sourceVoice = nullptr;
    WaveData wave = {};
    std::thread worker;
    std::atomic<std::int32_t> stopRequests{0};

  private:
    void stopWorker();
    void giveUpEngine();
};

// The engine library is looked up once per process; tests forget it to start a case as a new process would.
void forgetEngineLibrary();
