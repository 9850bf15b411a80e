// The sound player against the recording engine: what it asks of the engine when, and its stop protocol.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "sound/audio_target.h"
#include "tests/sound/riff_builder.h"
#include "tests/support/fake_audio_engine.h"
#include "tests/support/replaced_new.h"

using Strings = std::vector<std::string>;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The engine is handed pointers into the image rather than a copy of its samples, so an image has
// to outlive the play; at namespace level it does. This one is 2916 bytes: 12 of RIFF header, 8 +
// 16 of format chunk, 8 of data header and 2872 of samples.
const riff::Bytes kClick = riff::RiffBuilder()
                               .chunk("fmt ", riff::pcmFormat(1, 44100, 8))
                               .chunk("data", riff::samples(2872))
                               .build();
// Differs from the click in rate and length, so the format pointer and audioBytes tell which of
// the two a voice was prepared for.
const riff::Bytes kVictory =
    riff::RiffBuilder().chunk("fmt ", riff::pcmFormat(1, 11025, 8)).chunk("data", riff::samples(400)).build();

// Where the parser will find the format and the samples of an image.
std::string formatOf(const riff::Bytes& image) { return fakeaudio::pointer(image.data() + 20); }
// The offset depends on the chunks ahead of the samples: a 16-byte format record puts them at 12 +
// 8 + 16 + 8 = 44, an 18-byte one at 46.
std::string samplesOf(const riff::Bytes& image, std::size_t offset) {
    return fakeaudio::pointer(image.data() + offset);
}

// The log of a successful construction, valid only while the engine library has not been looked up
// yet; a later player in the same process skips the first two entries.
const std::string kEngineUp[] = {
    "loadLibrary",
    "findCreateWithVersionInfo",
    "createWithVersionInfo flags=0 processor=1 version=0x0A000010",
    "createMasteringVoice E1 channels=0 rate=0 flags=0 category=6",
};

// Runs a real player with its real worker thread against the fake engine. The worker logs
// concurrently with the test, so a test waits for a logged call, or joins the worker by destroying
// the player, before it compares the log.
class Player : public testing::Test {
  protected:
    void SetUp() override {
        fakeaudio::reset();
        // The lookup result outlives a player, so without this the expected log would depend on
        // which tests ran earlier in the process.
        forgetEngineLibrary();
    }

    void TearDown() override {
        // Destroying the player first brings its destructor's engine calls under the fault check
        // below. It does nothing if the test has already emptied the optional.
        player.reset();
        EXPECT_THAT(fakeaudio::faults(), IsEmpty());
    }

    // A player left from an earlier loop pass is destroyed by emplace() before the new one is
    // constructed, so its teardown calls land in the log ahead of the new construction.
    AudioTarget& make() {
        player.emplace();
        return *player;
    }

    // A player with the click sound prepared and the log started afresh.
    AudioTarget& prepared() {
        AudioTarget& p = make();
        EXPECT_TRUE(p.prepare(kClick.data(), static_cast<std::uint32_t>(kClick.size())));
        fakeaudio::clearLog();
        return p;
    }

    // The whole play of the first voice as the worker logs it, for a sound that plays out after two polls.
    static Strings playedOut(const std::string& submit) {
        // The sleep comes before each poll, and stop and flush follow even when the sound ended by
        // itself. Flush is the last entry, which is why tests wait for it before comparing the
        // whole play.
        return {submit,
                "start S1 flags=0 set=0",
                "sleep 10",
                "getState S1 flags=0",
                "sleep 10",
                "getState S1 flags=0",
                "stop S1 flags=0 set=0",
                "flush S1"};
    }

    // Optional so that a test can choose the moment of destruction and look at the engine calls it
    // makes.
    std::optional<AudioTarget> player;
};

TEST_F(Player, ConstructionCreatesTheEngineThroughTheVersionedEntryPointThenTheMasteringVoice) {
    AudioTarget& p = make();
    EXPECT_EQ(fakeaudio::calls(), Strings(std::begin(kEngineUp), std::end(kEngineUp)));
    EXPECT_NE(p.engine, nullptr);
    EXPECT_NE(p.masteringVoice, nullptr);
    EXPECT_EQ(p.sourceVoice, nullptr);
    EXPECT_FALSE(p.worker.joinable());
    EXPECT_EQ(p.stopRequests.load(), 0);
}

TEST_F(Player, PlainEntryPointIsUsedOnlyWhenTheVersionedOneIsMissing) {
    fakeaudio::script().noCreateWithVersionInfo = true;
    make();
    EXPECT_THAT(
        fakeaudio::calls(),
        ElementsAre("loadLibrary", "findCreateWithVersionInfo", "findCreate", "create flags=0 processor=1",
                    "createMasteringVoice E1 channels=0 rate=0 flags=0 category=6"));
}

TEST_F(Player, LibraryIsLookedUpOncePerProcess) {
    make();
    // Destroyed before the fake is reset, so that the first player's teardown stays out of the log
    // compared below.
    player.reset();
    fakeaudio::reset();
    fakeaudio::script().libraryMissing = true;  // would silence a second lookup
    make();
    EXPECT_THAT(fakeaudio::calls(),
                ElementsAre("createWithVersionInfo flags=0 processor=1 version=0x0A000010",
                            "createMasteringVoice E1 channels=0 rate=0 flags=0 category=6"));
}

// Covers each step at which construction can fail. In the last case the engine already exists, so
// the constructor has to release it itself and leave nothing for the destructor.
TEST_F(Player, WithoutAnEngineNothingIsEverCalledAgain) {
    struct Case {
        const char* name;
        void (*script)(fakeaudio::Script&);
        Strings construction;
    };
    const Case cases[] = {
        {"library missing", [](fakeaudio::Script& s) { s.libraryMissing = true; }, {"loadLibrary"}},
        {"no entry point",
         [](fakeaudio::Script& s) { s.noCreateWithVersionInfo = s.noCreate = true; },
         {"loadLibrary", "findCreateWithVersionInfo", "findCreate"}},
        {"engine not created",
         [](fakeaudio::Script& s) { s.engineNotCreated = true; },
         {"loadLibrary", "findCreateWithVersionInfo",
          "createWithVersionInfo flags=0 processor=1 version=0x0A000010"}},
        {"mastering voice not created",
         [](fakeaudio::Script& s) { s.masteringVoiceFails = true; },
         {"loadLibrary", "findCreateWithVersionInfo",
          "createWithVersionInfo flags=0 processor=1 version=0x0A000010",
          "createMasteringVoice E1 channels=0 rate=0 flags=0 category=6", "release E1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeaudio::reset();
        forgetEngineLibrary();
        c.script(fakeaudio::script());
        AudioTarget& p = make();
        EXPECT_EQ(fakeaudio::calls(), c.construction);
        EXPECT_EQ(p.engine, nullptr);
        EXPECT_EQ(p.masteringVoice, nullptr);

        // Clears the scripted failure as well as the log: from here the fake engine would
        // cooperate, so an empty log shows that the player does not try again.
        fakeaudio::reset();
        EXPECT_FALSE(p.prepare(kClick.data(), static_cast<std::uint32_t>(kClick.size())));
        p.playSound();
        EXPECT_FALSE(p.worker.joinable());
        player.reset();
        EXPECT_THAT(fakeaudio::calls(), IsEmpty());
        EXPECT_THAT(fakeaudio::faults(), IsEmpty());
    }
}

// The second prepare destroys S1 before it creates S2, so two source voices do not exist side by
// side. The volume is set on each new voice, since it does not carry over from the old one.
TEST_F(Player, PrepareMakesAQuieterVoiceForTheFormatAndReplacesThePreviousOne) {
    AudioTarget& p = make();
    fakeaudio::clearLog();
    EXPECT_TRUE(p.prepare(kClick.data(), static_cast<std::uint32_t>(kClick.size())));
    EXPECT_TRUE(p.prepare(kVictory.data(), static_cast<std::uint32_t>(kVictory.size())));
    EXPECT_THAT(fakeaudio::calls(),
                ElementsAre("createSourceVoice E1 format=" + formatOf(kClick) + " flags=0 ratio=2",
                            "setVolume S1 volume=0.25 set=0", "destroyVoice S1",
                            "createSourceVoice E1 format=" + formatOf(kVictory) + " flags=0 ratio=2",
                            "setVolume S2 volume=0.25 set=0"));
    EXPECT_EQ(p.wave.audioBytes, 400u);
}

// The old voice goes even when the new image turns out to be unusable, so a failed prepare cannot
// leave the previous sound playable under the new one's name.
TEST_F(Player, PrepareThatFailsLeavesNoVoiceAndPlayingThenDoesNothing) {
    const riff::Bytes broken = riff::RiffBuilder().chunk("fmt ", riff::pcmFormat()).build();  // no "data"
    struct Case {
        const char* name;
        const riff::Bytes* image;
        bool voiceFails;
        Strings calls;
    };
    const Case cases[] = {
        {"image does not parse", &broken, false, {"destroyVoice S1"}},
        {"no image", nullptr, false, {"destroyVoice S1"}},
        {"voice not created",
         &kVictory,
         true,
         {"destroyVoice S1", "createSourceVoice E1 format=" + formatOf(kVictory) + " flags=0 ratio=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeaudio::reset();
        AudioTarget& p = prepared();
        // Set after prepared(), whose own voice has to succeed for there to be an S1 to destroy.
        fakeaudio::script().sourceVoiceFails = c.voiceFails;
        EXPECT_FALSE(c.image ? p.prepare(c.image->data(), static_cast<std::uint32_t>(c.image->size()))
                             : p.prepare(nullptr, 0));
        EXPECT_EQ(p.sourceVoice, nullptr);
        // Played before the log is compared, so the expected calls also prove that playing without
        // a voice reaches the engine with nothing.
        p.playSound();
        EXPECT_FALSE(p.worker.joinable());
        EXPECT_EQ(fakeaudio::calls(), c.calls);
    }
}

TEST_F(Player, PlaySubmitsTheWholeSoundAsOneEndOfStreamBufferAndPollsUntilItHasPlayedOut) {
    AudioTarget& p = prepared();
    p.playSound();
    ASSERT_TRUE(fakeaudio::waitFor("flush"));
    EXPECT_EQ(fakeaudio::calls(), playedOut("submit S1 flags=0x40 bytes=2872 play=0+0 loop=0+0x0 data=" +
                                            samplesOf(kClick, 44) + " context=null wma=none"));
    // The worker leaves itself for the next play or the destructor to join.
    EXPECT_TRUE(p.worker.joinable());
}

TEST_F(Player, LoopRegionRepeatsOnceAndASeekTableGoesWithTheBuffer) {
    // A WMA format of 18 bytes (no extra data) with its packet table.
    riff::RiffBuilder wma = riff::RiffBuilder()
                                .chunk("fmt ", riff::extendedFormat(0x0161, 0, 18))
                                .chunk("data", riff::samples(64))
                                .chunk("dpds", riff::u32Table({100, 200, 300}));
    // The builders are kept beside their images because payloadOffset() answers from the chunk
    // list. The sampler loop's end is inclusive: 100 to 199 is 199 - 100 + 1 = 100 samples, logged
    // as loop=100+100x1.
    riff::RiffBuilder looped = riff::RiffBuilder()
                                   .chunk("fmt ", riff::pcmFormat())
                                   .chunk("data", riff::samples(500))
                                   .chunk("smpl", riff::samplerPayload({{0, 100, 199}}));
    const riff::Bytes wmaImage = wma.build(), loopedImage = looped.build();
    struct Case {
        const char* name;
        // A reference, because a copied vector would have its own buffer and the addresses in the
        // expected text would no longer match.
        const riff::Bytes& image;
        std::string submit;
    };
    const Case cases[] = {
        {"loop", loopedImage,
         "submit S1 flags=0x40 bytes=500 play=0+0 loop=100+100x1 data=" +
             samplesOf(loopedImage, looped.payloadOffset("data")) + " context=null wma=none"},
        {"seek table", wmaImage,
         "submit S1 flags=0x40 bytes=64 play=0+0 loop=0+0x0 data=" +
             samplesOf(wmaImage, wma.payloadOffset("data")) +
             " context=null wma=" + samplesOf(wmaImage, wma.payloadOffset("dpds")) + "x3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeaudio::reset();
        forgetEngineLibrary();
        AudioTarget& p = make();
        ASSERT_TRUE(p.prepare(c.image.data(), static_cast<std::uint32_t>(c.image.size())));
        // Drops the construction and prepare calls, and from the second pass on also the teardown
        // of the previous pass's player, which make() destroyed.
        fakeaudio::clearLog();
        p.playSound();
        ASSERT_TRUE(fakeaudio::waitFor("flush"));
        EXPECT_EQ(fakeaudio::calls(), playedOut(c.submit));
    }
}

TEST_F(Player, QuickSuccessivePlaysCutThePreviousOneOffAndNeverOverlap) {
    AudioTarget& p = prepared();
    // With zero the buffer does not play out by itself, so a worker keeps polling until it is told
    // to stop.
    fakeaudio::script().playsOutAfterPolls = 0;
    for (int i = 1; i <= 5; ++i) {
        p.playSound();
        // The request that ended the previous worker has to be withdrawn by the time playSound()
        // returns, or the new worker would take it as its own.
        EXPECT_EQ(p.stopRequests.load(), 0);
        // Let every other worker get into its polling, and stop the rest before their first poll.
        if (i % 2) {
            // The log is cumulative, so the wait is for one poll more than it holds now. Plays 1,
            // 3 and 5 wait here; 2 and 4 go straight on to the next play.
            ASSERT_TRUE(fakeaudio::waitFor("getState", 1 + fakeaudio::count("getState")));
        }
    }
    // Joins the fifth worker, so the log is complete and its last play has been flushed before the
    // check reads it.
    player.reset();
    // Each play runs submit, start, polls, stop and flush before the next one submits.
    std::string expected = "submit";
    // The loop below alternates between expecting a submit and a flush and ignores other calls,
    // whose number depends on timing. Five clean plays end with a submit expected again.
    int submits = 0;
    for (const std::string& call : fakeaudio::calls()) {
        std::string kind = call.substr(0, call.find(' '));
        if (kind == "submit") {
            ++submits;
            EXPECT_EQ(expected, "submit") << "a play began while another was playing";
            expected = "flush";
        } else if (kind == "flush") {
            EXPECT_EQ(expected, "flush");
            expected = "submit";
        }
    }
    EXPECT_EQ(submits, 5);
    EXPECT_EQ(expected, "submit");
}

TEST_F(Player, QuittingDuringAPlayStopsItWithinOnePollThenDestroysTheVoicesAndReleasesTheEngine) {
    AudioTarget& p = prepared();
    fakeaudio::script().playsOutAfterPolls = 0;
    // Hands the fake the player's stop counter so that it can tell which sleeps come after the
    // request; this has to be in place before the worker starts.
    fakeaudio::watchStops(&p.stopRequests);
    p.playSound();
    ASSERT_TRUE(fakeaudio::waitFor("getState", 3));
    player.reset();
    // One sleep is allowed because the request can arrive when the worker has just checked the
    // counter or is already asleep.
    EXPECT_LE(fakeaudio::sleepsAfterStop(), 1);
    // The number of polls before the stop varies from run to run, so only the log from the stop
    // onwards is compared. Source voice, mastering voice and engine go in that order.
    Strings end = fakeaudio::callsFrom("stop");
    EXPECT_THAT(end, ElementsAre("stop S1 flags=0 set=0", "flush S1", "destroyVoice S1", "destroyVoice M1",
                                 "release E1"));
}

// A new game or a load while the victory sound plays: its voice and wave record are still in use.
TEST_F(Player, PrepareDuringAPlayStopsItBeforeTheVoiceIsReplaced) {
    AudioTarget& p = prepared();
    fakeaudio::script().playsOutAfterPolls = 0;
    p.playSound();
    ASSERT_TRUE(fakeaudio::waitFor("getState"));
    EXPECT_TRUE(p.prepare(kClick.data(), static_cast<std::uint32_t>(kClick.size())));
    // Prepare joins the worker and withdraws its request. A counter left above zero would cut off
    // the next play.
    EXPECT_FALSE(p.worker.joinable());
    EXPECT_EQ(p.stopRequests.load(), 0);
    EXPECT_THAT(fakeaudio::callsFrom("stop"),
                ElementsAre("stop S1 flags=0 set=0", "flush S1", "destroyVoice S1",
                            "createSourceVoice E1 format=" + formatOf(kClick) + " flags=0 ratio=2",
                            "setVolume S2 volume=0.25 set=0"));
}

TEST_F(Player, AFinishedWorkerWaitsToBeJoinedByTheNextPlay) {
    AudioTarget& p = prepared();
    p.playSound();
    ASSERT_TRUE(fakeaudio::waitFor("flush"));
    p.playSound();
    // Counts both plays, as the log is not cleared between them. The second submits to the same
    // S1: a voice that has been stopped and flushed is reused without another prepare.
    ASSERT_TRUE(fakeaudio::waitFor("flush", 2));
    EXPECT_EQ(fakeaudio::count("submit S1"), 2);
    EXPECT_EQ(p.stopRequests.load(), 0);
}

// Giving the engine up destroys both voices before the engine goes, so the destructor finds nothing left.
TEST_F(Player, SubmitOrStartFailureGivesTheEngineUpVoicesFirstAndNothingPlaysAfterwards) {
    struct Case {
        const char* name;
        bool submitFails;
        Strings tail;
    };
    // A failed submit leaves nothing queued, so no stop or flush is logged; after a failed start
    // the buffer is queued and has to be stopped and flushed before the voices go.
    const Case cases[] = {
        {"submit fails", true, {"destroyVoice S1", "destroyVoice M1", "release E1"}},
        {"start fails",
         false,
         {"stop S1 flags=0 set=0", "flush S1", "destroyVoice S1", "destroyVoice M1", "release E1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeaudio::reset();
        forgetEngineLibrary();
        AudioTarget& p = prepared();
        fakeaudio::script().submitFails = c.submitFails;
        fakeaudio::script().startFails = !c.submitFails;
        p.playSound();
        // Makes sure the worker has reached the scripted failure before the second play. After a
        // failed start it still polls, so the wait is for a poll.
        ASSERT_TRUE(fakeaudio::waitFor(c.submitFails ? "submit" : "getState"));
        // A voice that never started keeps its buffer: only the next play's stop request ends that worker.
        p.playSound();
        EXPECT_EQ(p.engine, nullptr);
        EXPECT_EQ(p.masteringVoice, nullptr);
        EXPECT_EQ(p.sourceVoice, nullptr);
        EXPECT_FALSE(p.worker.joinable());
        Strings tail = fakeaudio::callsFrom(c.submitFails ? "destroyVoice" : "stop");
        EXPECT_EQ(tail, c.tail);

        // The size taken here must still hold after a prepare, a play and the destructor, which
        // shows that giving up is final and that nothing is released twice.
        const std::size_t before = fakeaudio::calls().size();
        EXPECT_FALSE(p.prepare(kClick.data(), static_cast<std::uint32_t>(kClick.size())));
        p.playSound();
        player.reset();
        EXPECT_EQ(fakeaudio::calls().size(), before);
        EXPECT_THAT(fakeaudio::faults(), IsEmpty());
    }
}

TEST_F(Player, AThreadThatCannotStartLeavesTheSoundUnheardAndTheNextPlayWorks) {
    AudioTarget& p = prepared();
    // Starting a thread allocates memory for its state, so a failing allocation makes the start
    // fail. The flag is raised directly before the play so that no other allocation in the test
    // meets it.
    replacednew::failNext = true;
    p.playSound();
    replacednew::failNext = false;
    EXPECT_FALSE(p.worker.joinable());
    EXPECT_THAT(fakeaudio::calls(), IsEmpty());
    p.playSound();
    ASSERT_TRUE(fakeaudio::waitFor("flush"));
    // The failed start did not cost the player its voice: the second play submits to S1 with no
    // new prepare, and the first left no submit behind.
    EXPECT_EQ(fakeaudio::count("submit S1"), 1);
}

}  // namespace
