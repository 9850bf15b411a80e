// How long a click's play holds the UI thread, against an engine whose poll really waits 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <thread>

#include "sound/audio_target.h"
#include "tests/support/quiet_audio_engine.h"

namespace {

// A click's WAVE image: 8-bit mono, 2872 samples.
std::vector<std::uint8_t> clickImage() {
    constexpr std::uint32_t kSamples = 2872;
    constexpr std::uint8_t kHeader[44] = {'R', 'I', 'F',  'F',  0x5C, 0x0B, 0,    0,    'W',  'A', 'V',
                                          'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                                          1,   0,   0x44, 0xAC, 0,    0,    0x44, 0xAC, 0,    0,   1,
                                          0,   8,   0,    'd',  'a',  't',  'a',  0x38, 0x0B, 0,   0};
    std::vector<std::uint8_t> image(sizeof kHeader + kSamples, 0x80);
    std::copy(std::begin(kHeader), std::end(kHeader), image.begin());
    return image;
}

template <typename Before>
void timePlays(benchmark::State& state, int playsOutAfterPolls, Before before) {
    quietaudio::settings() = {playsOutAfterPolls, true};
    const std::vector<std::uint8_t> image = clickImage();
    AudioTarget audio;
    audio.prepare(image.data(), static_cast<std::uint32_t>(image.size()));
    audio.playSound();
    for (auto _ : state) {
        before();
        const auto start = std::chrono::steady_clock::now();
        audio.playSound();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The previous click has played out: its finished thread is joined at once and a new one started.
void PlayAfterTheLastSoundEnded(benchmark::State& state) {
    timePlays(state, 1, [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); });
}
// Only the play is timed, so the time limit would take thousands of untimed waits: a fixed count instead.
BENCHMARK(PlayAfterTheLastSoundEnded)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Clicks quicker than the sound: the play waits for the previous thread to see the stop, which it does
// after its current poll. The click comes at a random moment of that poll, so this is the average wait;
// it is at most one 10 ms poll.
void PlayCuttingOffASoundStillPlaying(benchmark::State& state) {
    std::mt19937 rng(5);
    timePlays(state, 0, [&] { std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000)); });
}
BENCHMARK(PlayCuttingOffASoundStillPlaying)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
