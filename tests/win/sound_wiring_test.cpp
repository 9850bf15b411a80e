// When the game prepares and plays its sounds: new games, clicks with sound on and off, the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/power.h"
#include "render/tile_drawing.h"
#include "tests/sound/riff_builder.h"
#include "tests/support/fake_audio_engine.h"
#include "tests/support/memory_files.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

const riff::Bytes kClick =
    riff::RiffBuilder().chunk("fmt ", riff::pcmFormat(1, 44100, 8)).chunk("data", riff::samples(300)).build();
const riff::Bytes kVictory =
    riff::RiffBuilder().chunk("fmt ", riff::pcmFormat(1, 11025, 8)).chunk("data", riff::samples(700)).build();

std::string voiceFor(const riff::Bytes& image) { return "format=" + fakeaudio::pointer(image.data() + 20); }

// Position of the first logged action that starts with `prefix` and holds `part`; -1 when none does.
int positionOf(const Strings& log, const std::string& prefix, const std::string& part = "") {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0 && log[i].find(part) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

struct Event {
    std::string prefix;
    std::string part = "";
};

// Every event logged, the first of each after the first of the one before it.
testing::AssertionResult inOrder(const Strings& log, std::initializer_list<Event> events) {
    int previous = -1;
    const Event* previousEvent = nullptr;
    for (const Event& e : events) {
        const int at = positionOf(log, e.prefix, e.part);
        if (at < 0) return testing::AssertionFailure() << "no " << e.prefix << " " << e.part;
        if (at <= previous)
            return testing::AssertionFailure() << e.prefix << " " << e.part << " came before "
                                               << previousEvent->prefix << " " << previousEvent->part;
        previous = at;
        previousEvent = &e;
    }
    return testing::AssertionSuccess();
}

// The recording engine behind the app, its calls on this thread mirrored into the window log, and the
// board at 64 pixels per tile from the client's top-left corner once a game has started.
class SoundWiring : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The app made its engine before this; those objects stay valid across the reset.
        fakeaudio::reset();
        fakeaudio::mirrorInto(&fake::state().log);
        app.clickSound = {kClick.data(), static_cast<std::uint32_t>(kClick.size())};
        app.victorySound = {kVictory.data(), static_cast<std::uint32_t>(kVictory.size())};
        app.createDeviceResources();
    }

    void TearDown() override {
        fakeaudio::mirrorInto(nullptr);
        EXPECT_TRUE(fakeaudio::faults().empty());
        ShellTest::TearDown();
    }

    void startGame() {
        send(Msg::kCommand, CMD_START_GAME);
        dragTo(0, 0, 1280, 640);
    }

    LResult pressCell(Point cell) { return press(cell.x * 64 + 32, cell.y * 64 + 32); }

    // A game that one click on the returned cell solves.
    Point oneClickFromSolved() {
        startGame();
        const BoardCell leaf = layOneClickFromWin();
        log().clear();
        fakeaudio::clearLog();
        return {leaf.column, leaf.row};
    }
};

TEST_F(SoundWiring, EveryNewGamePreparesTheClickSoundAfterTheCounterAndBeforeThePuzzle) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        app.soundOn = soundOn;
        // As after a game of 7 moves, so that each new game writes its counter.
        app.shownMoves = 7;
        log().clear();
        send(Msg::kCommand, CMD_START_GAME);
        const Strings actions = fake::actions();
        const int voice = positionOf(actions, "audio createSourceVoice", voiceFor(kClick));
        EXPECT_TRUE(inOrder(
            actions,
            {{"setMenuText 32772 Moves: 0"}, {"audio createSourceVoice", voiceFor(kClick)}, {"copy"}}));
        EXPECT_EQ(positionOf(actions, "audio setVolume"), voice + 1);
        EXPECT_EQ(fakeaudio::count("submit"), 0);
    }
}

TEST_F(SoundWiring, ClickPlaysBeforeItsTileTurnsOnlyWithSoundOnAndSwitchingOffLetsTheSoundFinish) {
    startGame();
    fakeaudio::script().playsOutAfterPolls = 0;
    pressCell({2, 2});
    ASSERT_TRUE(fakeaudio::waitFor("getState"));

    // The next click's play stops the sound still playing; the tile has not turned yet when it does.
    const std::uint8_t before = board.tiles[cellIndex(7, 4)];
    std::uint8_t seenAtStop = 0xFF;
    fakeaudio::onFlush([&] { seenAtStop = board.tiles[cellIndex(7, 4)]; });
    pressCell({7, 4});
    fakeaudio::onFlush(nullptr);
    EXPECT_EQ(seenAtStop, before);
    EXPECT_EQ(board.tiles[cellIndex(7, 4)] & kLinkMask, rotateLinks(before) & kLinkMask);
    ASSERT_TRUE(fakeaudio::waitFor("submit", 2));

    send(Msg::kCommand, CMD_SOUND);
    pressCell({9, 1});
    pressCell({9, 1});
    EXPECT_EQ(board.moveCount, 4u);
    EXPECT_EQ(fakeaudio::count("submit"), 2);
    EXPECT_EQ(fakeaudio::count("stop"), 1) << "switching sound off or a silent click stopped the sound";
}

TEST_F(SoundWiring, WinPreparesAndPlaysTheVictorySoundAfterThePauseWithSoundOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        app.soundOn = soundOn;
        const Point leaf = oneClickFromSolved();
        fakeaudio::script().playsOutAfterPolls = 0;
        pressCell(leaf);
        ASSERT_TRUE(board.solved);
        const Strings actions = fake::actions();
        const int pause = positionOf(actions, "sleep 250");
        const int victory = positionOf(actions, "audio createSourceVoice", voiceFor(kVictory));
        const int glowTimer = positionOf(actions, "startTimer 1 250");
        if (!soundOn) {
            EXPECT_EQ(victory, -1);
            EXPECT_NE(pause, -1);
            EXPECT_EQ(glowTimer, pause + 1);
            EXPECT_EQ(fakeaudio::count("submit"), 0);
            continue;
        }
        EXPECT_TRUE(inOrder(
            actions, {{"sleep 250"}, {"audio createSourceVoice", voiceFor(kVictory)}, {"startTimer 1 250"}}));
        ASSERT_TRUE(fakeaudio::waitFor("submit", 2));
        EXPECT_NE(
            fakeaudio::calls()[static_cast<std::size_t>(positionOf(fakeaudio::calls(), "submit S2"))].find(
                "bytes=700"),
            std::string::npos);

        // A new game while the victory sound plays stops it before the click sound takes its voice.
        fakeaudio::clearLog();
        send(Msg::kCommand, CMD_START_GAME);
        const Strings calls = fakeaudio::calls();
        EXPECT_TRUE(
            inOrder(calls, {{"flush S2"}, {"destroyVoice S2"}, {"createSourceVoice", voiceFor(kClick)}}));
    }
}

TEST_F(SoundWiring, ARestartOfAWonGamePreparesTheClickSoundSoTheNextClickIsNoFanfare) {
    const Point leaf = oneClickFromSolved();
    fakeaudio::script().playsOutAfterPolls = 0;
    pressCell(leaf);
    ASSERT_TRUE(board.solved);
    ASSERT_TRUE(fakeaudio::waitFor("submit", 2));

    send(Msg::kCommand, CMD_RESTART);
    ASSERT_FALSE(board.solved);
    fakeaudio::clearLog();
    pressCell(leaf);
    ASSERT_TRUE(fakeaudio::waitFor("submit"));
    const Strings calls = fakeaudio::calls();
    const int submit = positionOf(calls, "submit");
    ASSERT_NE(submit, -1);
    EXPECT_NE(calls[static_cast<std::size_t>(submit)].find("bytes=300"), std::string::npos)
        << calls[static_cast<std::size_t>(submit)];
}

TEST_F(SoundWiring, ALoadAfterAWinPreparesTheClickSoundSoTheNextClickIsNoFanfare) {
    const Point leaf = oneClickFromSolved();
    send(Msg::kCommand, CMD_SAVE);
    fakeaudio::script().playsOutAfterPolls = 0;
    pressCell(leaf);
    ASSERT_TRUE(board.solved);

    fakeaudio::clearLog();
    log().clear();
    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    const Strings actions = fake::actions();
    EXPECT_TRUE(inOrder(actions, {{"audio createSourceVoice", voiceFor(kClick)}, {"setTitle"}}));

    // A failed load keeps the prepared sound.
    send(Msg::kCommand, CMD_SAVE);
    pressCell(leaf);
    fakeaudio::clearLog();
    log().clear();
    memfs::putSaveFile({'T', 'R', 'V', 'X'});
    send(Msg::kCommand, CMD_LOAD);
    ASSERT_EQ(fake::state().title, "Torvix - load failed");
    EXPECT_EQ(positionOf(fake::actions(), "audio createSourceVoice"), -1);
}

}  // namespace
