// The recording audio engine: engines and voices are entries of one table, handed out by address.
#include "tests/support/fake_audio_engine.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "sound/audio_engine.h"

namespace fakeaudio {
namespace {

// Gives the object its name letter in the log, and lets a voice pointer passed where an engine
// belongs be noticed.
enum class Kind { engine, mastering, source };

// Stands in for an engine or a voice. Its address is cast to the opaque interface pointer the
// player holds, and that pointer is never used as a real interface.
struct Object {
    Kind kind;
    std::string name;
    Object* engine;  // the engine a voice belongs to
    // Cleared when the object is destroyed or released. The entry itself remains, so a later use
    // of the pointer can be reported by name.
    bool alive = true;
    bool started = false;
    // State queries since the last accepted buffer. They decide when the buffer counts as played
    // out.
    int polls = 0;
};

// Everything the fake knows, shared between the test's thread and the player's threads.
struct State {
    // The helpers that take a State expect this to be held already. It is not recursive, so
    // locking it again inside one of them would deadlock.
    std::mutex mutex;
    std::condition_variable changed;
    Script script;
    std::vector<std::string> calls;
    std::vector<std::string> faults;
    // Addresses stay put as the table grows; entries are never removed.
    std::deque<Object> objects;
    // Numbers for the names only. They restart on reset while old objects stay in the table, so a
    // name can occur twice but an address cannot.
    int engines = 0, masterings = 0, sources = 0;
    // Not owned. The vector has to outlive its registration, which ends with reset or with another
    // call of mirrorInto.
    std::vector<std::string>* mirror = nullptr;
    std::thread::id mirrorThread;
    std::function<void()> flushHook;
    const std::atomic<std::int32_t>* stops = nullptr;
    int sleepsAfterStop = 0;
};

// Built on first use, which C++ guarantees to happen once even if two threads arrive together.
State& state() {
    static State s;
    return s;
}

// Logs under the lock that the caller holds.
void log(State& s, std::string call) {
    // Only the registered thread writes to the mirror, because that vector belongs to the test and
    // this lock does not protect the test's own use of it. The copy has to come before the next
    // line moves the text away.
    if (s.mirror && std::this_thread::get_id() == s.mirrorThread) s.mirror->push_back("audio " + call);
    s.calls.push_back(std::move(call));
    s.changed.notify_all();
}

// For calls that concern no object. Those that do take the lock themselves, so that lookup and log
// entry form one step.
void record(std::string call) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    log(s, std::move(call));
}

Object* make(State& s, Kind kind, Object* engine) {
    // A reference, so the increment below reaches the counter in the state. It happens before the
    // number is printed, so the first engine is E1.
    int& counter = kind == Kind::engine ? s.engines : kind == Kind::mastering ? s.masterings : s.sources;
    char name[16];
    std::snprintf(name, sizeof name, "%c%d",
                  kind == Kind::engine      ? 'E'
                  : kind == Kind::mastering ? 'M'
                                            : 'S',
                  ++counter);
    s.objects.push_back(Object{kind, name, engine});
    return &s.objects.back();
}

// The object behind a pointer the player passes in; a missing, unknown or dead one is a fault.
Object* use(State& s, const void* p, Kind kind, const char* call) {
    // The pointer is only compared, never followed, so even a garbage value can be looked up
    // without harm.
    for (Object& o : s.objects) {
        if (&o != p) continue;
        // A known address of the wrong kind leaves the loop and is reported as an unknown object.
        if (o.kind != kind) break;
        if (!o.alive) {
            s.faults.push_back(std::string(call) + " on " + o.name + ", which is gone");
            return nullptr;
        }
        // Releasing an engine does not mark its voices, so a voice used afterwards is caught here
        // through its engine. Engines have no owner and skip this check.
        if (o.engine && !o.engine->alive) {
            s.faults.push_back(std::string(call) + " on " + o.name + ", a voice of released " +
                               o.engine->name);
            return nullptr;
        }
        return &o;
    }
    s.faults.push_back(std::string(call) + (p ? " through an unknown object" : " through a missing object"));
    return nullptr;
}

// Lets a call through a bad pointer still appear in the log, with a question mark for the name.
const char* nameOf(const Object* o) { return o ? o->name.c_str() : "?"; }

// Destroying a voice or releasing an engine: the object is gone from then on.
void end(const void* p, Kind kind, const char* call) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A second destroy finds the object no longer alive, so it adds a fault and is logged without
    // a name.
    Object* o = use(s, p, kind, call);
    log(s, std::string(call) + " " + nameOf(o));
    if (o) o->alive = false;
}

constexpr AudioEngine::Result kFailure = static_cast<AudioEngine::Result>(0x80004005u);
// Keeps a worker that would wait forever from hanging the test run. See buffersQueued, which gives
// up at this count.
constexpr int kRunawayPolls = 3000;

}  // namespace

// Objects are kept on purpose: a pointer left over from an earlier test is still recognised, and
// no new object can take its address.
void reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.script = Script{};
    s.calls.clear();
    s.faults.clear();
    s.engines = s.masterings = s.sources = 0;
    s.mirror = nullptr;
    s.flushHook = nullptr;
    s.stops = nullptr;
    s.sleepsAfterStop = 0;
}

// Leaves faults, names and objects alone, so a test can drop the setup calls and look only at what
// follows.
void clearLog() {
    std::lock_guard lock(state().mutex);
    state().calls.clear();
}

// Handed out without the lock, so set the switches while no other thread is calling the engine.
Script& script() { return state().script; }

// Returns a copy made under the lock, so the caller can go through it while a worker keeps
// logging.
std::vector<std::string> calls() {
    std::lock_guard lock(state().mutex);
    return state().calls;
}

std::vector<std::string> faults() {
    std::lock_guard lock(state().mutex);
    return state().faults;
}

// Returns everything from the first match onwards, including later calls with other names, so a
// test can check a whole sequence. With no match the result is empty.
std::vector<std::string> callsFrom(std::string_view prefix) {
    std::vector<std::string> all = calls();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (std::string_view(*it).substr(0, prefix.size()) == prefix) return {it, all.end()};
    return {};
}

// Matches by prefix, so "create" also counts createMasteringVoice and createSourceVoice. A
// trailing space narrows it to one call.
int count(std::string_view prefix) {
    int n = 0;
    for (const std::string& c : calls()) n += std::string_view(c).substr(0, prefix.size()) == prefix;
    return n;
}

bool waitFor(std::string_view prefix, int times) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    // Calls logged before the wait count too, and the answer is false if ten seconds pass first.
    // The counting is repeated here because count() would lock the mutex this thread already
    // holds.
    return s.changed.wait_for(lock, std::chrono::seconds(10), [&] {
        int n = 0;
        for (const std::string& c : s.calls) n += std::string_view(c).substr(0, prefix.size()) == prefix;
        return n >= times;
    });
}

// Log lines and test expectations both use this, so they agree even though the look of %p differs
// between platforms. Null gets a fixed word for the same reason.
std::string pointer(const void* p) {
    if (!p) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Must be called on the thread whose calls are to be mirrored, since that thread's id is what gets
// stored.
void mirrorInto(std::vector<std::string>* log) {
    std::lock_guard lock(state().mutex);
    state().mirror = log;
    state().mirrorThread = std::this_thread::get_id();
}

void onFlush(std::function<void()> hook) {
    std::lock_guard lock(state().mutex);
    state().flushHook = std::move(hook);
}

void watchStops(const std::atomic<std::int32_t>* stops) {
    std::lock_guard lock(state().mutex);
    state().stops = stops;
}

int sleepsAfterStop() {
    std::lock_guard lock(state().mutex);
    return state().sleepsAfterStop;
}

}  // namespace fakeaudio

namespace AudioEngine {

using fakeaudio::Kind;
using fakeaudio::Object;
using fakeaudio::record;
using fakeaudio::state;

// Logged before the script is asked, so a failed attempt shows up in the order of calls as well.
bool loadLibrary() {
    record("loadLibrary");
    return !state().script.libraryMissing;
}

bool findCreateWithVersionInfo() {
    record("findCreateWithVersionInfo");
    return !state().script.noCreateWithVersionInfo;
}

bool findCreate() {
    record("findCreate");
    return !state().script.noCreate;
}

namespace {

Result makeEngine(IXAudio2** engine, std::string call) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    fakeaudio::log(s, std::move(call));
    // On failure the caller's pointer is not written, so it keeps whatever it held before the
    // call.
    if (s.script.engineNotCreated) return fakeaudio::kFailure;
    *engine = reinterpret_cast<IXAudio2*>(fakeaudio::make(s, Kind::engine, nullptr));
    return 0;
}

}  // namespace

Result createWithVersionInfo(IXAudio2** engine, std::uint32_t flags, std::uint32_t processor,
                             std::uint32_t version) {
    char text[96];
    std::snprintf(text, sizeof text, "createWithVersionInfo flags=%u processor=%u version=0x%08X", flags,
                  processor, version);
    return makeEngine(engine, text);
}

Result create(IXAudio2** engine, std::uint32_t flags, std::uint32_t processor) {
    return makeEngine(engine,
                      "create flags=" + std::to_string(flags) + " processor=" + std::to_string(processor));
}

Result createMasteringVoice(IXAudio2* engine, IXAudio2MasteringVoice** voice, std::uint32_t channels,
                            std::uint32_t sampleRate, std::uint32_t flags, std::uint32_t category) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* e = fakeaudio::use(s, engine, Kind::engine, "createMasteringVoice");
    fakeaudio::log(s, "createMasteringVoice " + std::string(fakeaudio::nameOf(e)) +
                          " channels=" + std::to_string(channels) + " rate=" + std::to_string(sampleRate) +
                          " flags=" + std::to_string(flags) + " category=" + std::to_string(category));
    // A bad engine pointer fails just like a scripted failure, but leaves a fault as well. In both
    // cases no voice is made and no number is used up.
    if (!e || s.script.masteringVoiceFails) return fakeaudio::kFailure;
    *voice = reinterpret_cast<IXAudio2MasteringVoice*>(fakeaudio::make(s, Kind::mastering, e));
    return 0;
}

Result createSourceVoice(IXAudio2* engine, IXAudio2SourceVoice** voice, const std::uint8_t* format,
                         std::uint32_t flags, float maxFrequencyRatio) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* e = fakeaudio::use(s, engine, Kind::engine, "createSourceVoice");
    char text[96];
    std::snprintf(text, sizeof text, " flags=%u ratio=%g", flags, static_cast<double>(maxFrequencyRatio));
    // The format is logged as an address, not by content, so a test can tell whether the player
    // passed on the very pointer it was given.
    fakeaudio::log(s, "createSourceVoice " + std::string(fakeaudio::nameOf(e)) +
                          " format=" + fakeaudio::pointer(format) + text);
    if (!e || s.script.sourceVoiceFails) return fakeaudio::kFailure;
    *voice = reinterpret_cast<IXAudio2SourceVoice*>(fakeaudio::make(s, Kind::source, e));
    return 0;
}

Result setVolume(IXAudio2SourceVoice* voice, float volume, std::uint32_t operationSet) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* v = fakeaudio::use(s, voice, Kind::source, "setVolume");
    char text[64];
    std::snprintf(text, sizeof text, " volume=%g set=%u", static_cast<double>(volume), operationSet);
    fakeaudio::log(s, "setVolume " + std::string(fakeaudio::nameOf(v)) + text);
    // Reports success even for a bad voice. The mistake shows only in the fault list.
    return 0;
}

Result submitSourceBuffer(IXAudio2SourceVoice* voice, const Buffer& b, const WmaBuffer* wma) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* v = fakeaudio::use(s, voice, Kind::source, "submit");
    char text[160];
    // Play and loop regions print as begin+length, the loop with its count behind it: begin 10,
    // length 20 and count 3 give loop=10+20x3.
    std::snprintf(text, sizeof text, " flags=0x%X bytes=%u play=%u+%u loop=%u+%ux%u", b.flags, b.audioBytes,
                  b.playBegin, b.playLength, b.loopBegin, b.loopLength, b.loopCount);
    std::string wmaText =
        wma ? fakeaudio::pointer(wma->decodedPacketCumulativeBytes) + "x" + std::to_string(wma->packetCount)
            : "none";
    fakeaudio::log(s, "submit " + std::string(fakeaudio::nameOf(v)) + text +
                          " data=" + fakeaudio::pointer(b.audioData) +
                          " context=" + fakeaudio::pointer(b.context) + " wma=" + wmaText);
    if (!v || s.script.submitFails) return fakeaudio::kFailure;
    // Each accepted buffer plays for the full number of polls again. A rejected one leaves the
    // count as it was.
    v->polls = 0;
    return 0;
}

Result start(IXAudio2SourceVoice* voice, std::uint32_t flags, std::uint32_t operationSet) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* v = fakeaudio::use(s, voice, Kind::source, "start");
    fakeaudio::log(s, "start " + std::string(fakeaudio::nameOf(v)) + " flags=" + std::to_string(flags) +
                          " set=" + std::to_string(operationSet));
    // A failed start leaves the voice unstarted, so its buffer never plays out by itself.
    if (!v || s.script.startFails) return fakeaudio::kFailure;
    v->started = true;
    return 0;
}

std::uint32_t buffersQueued(IXAudio2SourceVoice* voice, std::uint32_t flags) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* v = fakeaudio::use(s, voice, Kind::source, "getState");
    fakeaudio::log(s, "getState " + std::string(fakeaudio::nameOf(v)) + " flags=" + std::to_string(flags));
    // With no usable voice nothing is queued, which lets a loop waiting for zero come to an end.
    if (!v) return 0;
    // A voice that never started keeps its buffer queued, as the engine's would.
    if (++v->polls >= fakeaudio::kRunawayPolls) {
        // The zero returned here ends the wait, so the test finishes and fails on the fault. Each
        // further poll adds another one until a new buffer is accepted.
        s.faults.push_back("worker polled " + v->name + " without end");
        return 0;
    }
    const int playsOut = s.script.playsOutAfterPolls;
    // With playsOutAfterPolls at 3, the first two polls report one buffer and the third reports
    // none. At 0 the buffer stays queued until the runaway limit.
    return v->started && playsOut > 0 && v->polls >= playsOut ? 0 : 1;
}

Result stop(IXAudio2SourceVoice* voice, std::uint32_t flags, std::uint32_t operationSet) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Object* v = fakeaudio::use(s, voice, Kind::source, "stop");
    fakeaudio::log(s, "stop " + std::string(fakeaudio::nameOf(v)) + " flags=" + std::to_string(flags) +
                          " set=" + std::to_string(operationSet));
    if (v) v->started = false;
    return 0;
}

Result flushSourceBuffers(IXAudio2SourceVoice* voice) {
    std::function<void()> hook;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        Object* v = fakeaudio::use(s, voice, Kind::source, "flush");
        fakeaudio::log(s, "flush " + std::string(fakeaudio::nameOf(v)));
        // Copied under the lock and run after it is released, because a hook that reads the log or
        // waits for a call needs the same mutex. It runs on the thread that flushes.
        hook = s.flushHook;
    }
    if (hook) hook();
    return 0;
}

// Both kinds of voice log the same verb, and the letter in the name, S or M, tells them apart. The
// kind passed on makes a mix-up a fault.
void destroyVoice(IXAudio2SourceVoice* voice) { fakeaudio::end(voice, Kind::source, "destroyVoice"); }
void destroyVoice(IXAudio2MasteringVoice* voice) { fakeaudio::end(voice, Kind::mastering, "destroyVoice"); }
void release(IXAudio2* engine) { fakeaudio::end(engine, Kind::engine, "release"); }

void sleepMs(unsigned ms) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        fakeaudio::log(s, "sleep " + std::to_string(ms));
        // Counts sleeps that begin once the watched counter is no longer zero, which shows whether
        // a worker kept waiting after it was told to stop. The lock is dropped before the real
        // sleep, so other threads can go on logging meanwhile.
        if (s.stops && s.stops->load() != 0) ++s.sleepsAfterStop;
    }
    // Short, so that the tests run quickly; the player's logic does not depend on the length.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace AudioEngine
