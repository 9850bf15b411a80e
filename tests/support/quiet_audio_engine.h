// An audio engine that records nothing and never allocates, for counting allocations and for timing.
#pragma once

#include <atomic>

namespace quietaudio {

// Set before the first play; the playback threads read them.
struct Settings {
    // A started sound has played out at this poll; 0 plays until stopped.
    int playsOutAfterPolls = 1;
    // Whether the 10 ms poll really waits, as the engine's sleep does.
    bool realSleep = false;
};
Settings& settings();
std::atomic<int>& buffersSubmitted();

}  // namespace quietaudio
