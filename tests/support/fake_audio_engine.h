// An audio engine for the tests: scripted failures and one ordered log of every call, from any thread.
// A call through a missing object, or on a voice or engine that is gone, is logged as a fault.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fakeaudio {

struct Script {
    bool libraryMissing = false;
    bool noCreateWithVersionInfo = false;
    bool noCreate = false;
    bool engineNotCreated = false;
    bool masteringVoiceFails = false;
    bool sourceVoiceFails = false;
    bool submitFails = false;
    bool startFails = false;
    // A started voice reports its buffer played out at this poll; 0 plays until stopped.
    int playsOutAfterPolls = 2;
};

// Clears the log, the faults, the hooks and the script. Objects made earlier stay valid, so a test can
// reset after its player was built; numbering of new objects starts again at 1.
void reset();
// Clears only the log, so a test can start it where its interest begins.
void clearLog();
Script& script();

std::vector<std::string> calls();
std::vector<std::string> faults();
// The calls from the first one that starts with `prefix` on.
std::vector<std::string> callsFrom(std::string_view prefix);
int count(std::string_view prefix);
// Waits, bounded to a few seconds, until `times` calls starting with `prefix` are logged.
bool waitFor(std::string_view prefix, int times = 1);

// How a pointer argument appears in the log.
std::string pointer(const void* p);

// Calls made on the thread that sets this are copied into `log` too, as "audio <call>".
void mirrorInto(std::vector<std::string>* log);
// Run on the worker inside every flush, outside the fake's lock.
void onFlush(std::function<void()> hook);
// Counts the polling sleeps that begin while `stops` is nonzero.
void watchStops(const std::atomic<std::int32_t>* stops);
int sleepsAfterStop();

}  // namespace fakeaudio
