// Play allocates nothing but the playback threads' start records: a new game, hundreds of clicks, undo,
// redo and restart, locks, the clock, a win, the celebration, a save and a load, with new counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/history.h"
#include "tests/support/quiet_audio_engine.h"
#include "tests/support/quiet_shell.h"
#include "tests/support/replaced_new.h"
#include "tests/win/one_click_from_win.h"
#include "win/torvix_app.h"

namespace {

using replacednew::allocations;
using replacednew::counting;
const WindowHandle kWindow = quietshell::kWindow;

}  // namespace

namespace {

// A WAVE image of eight 8-bit mono samples, standing in for both sounds.
const std::uint8_t kSound[] = {'R', 'I', 'F',  'F',  44, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',
                               'm', 't', ' ',  16,   0,  0,    0,    1,    0,    1,    0,    0x44, 0xAC,
                               0,   0,   0x44, 0xAC, 0,  0,    1,    0,    8,    0,    'd',  'a',  't',
                               'a', 8,   0,    0,    0,  0x80, 0x90, 0xA0, 0x90, 0x80, 0x70, 0x60, 0x70};

// A new game, `clicks` clicks all over the board, keys, a win and the celebration, counted; gives the turns
// shown, each with the click sound: the clicks that turned a tile, and the turns undone and redone.
std::uint32_t playAGame(TorvixApp& app, int clicks) {
    app.hwnd = kWindow;
    app.clickSound = app.victorySound = {kSound, sizeof kSound};
    counting = true;
    // The mistake marks follow every click, undo and new game below until they are switched off.
    app.handleMessage(kWindow, Msg::kCommand, CMD_SHOW_MISTAKES, 0);
    app.handleMessage(kWindow, Msg::kCommand, CMD_START_GAME, 0);
    // The clock counts while the window is active; each look at the quiet clock moves it on.
    app.handleMessage(kWindow, Msg::kActivate, 1, 0);
    // Clicks all over the board, the margins included, until it happens to be solved or the clicks run out.
    for (int i = 0; i < clicks && !board.solved; ++i) {
        int x = std::rand() % 1400, y = std::rand() % 700;
        app.handleMessage(kWindow, Msg::kLeftButtonDown, 0, static_cast<LParam>(y << 16 | x));
    }
    // Turns taken back and replayed, each played as a click is, a restart and its undo, and a new game
    // taken back and brought again.
    constexpr int kTakenBack = 300;
    EXPECT_GE(board.moveCount, static_cast<std::uint32_t>(kTakenBack)) << "fewer moves than are taken back";
    for (unsigned command : {CMD_UNDO, CMD_REDO}) {
        for (int i = 0; i < kTakenBack; ++i) app.handleMessage(kWindow, Msg::kCommand, command, 0);
    }
    for (unsigned command :
         {CMD_RESTART, CMD_UNDO, CMD_REDO, CMD_UNDO, CMD_START_GAME, CMD_UNDO, CMD_REDO, CMD_UNDO})
        app.handleMessage(kWindow, Msg::kCommand, command, 0);
    // Hints, each turn of them played as a click is; the last taken back and given again, its turns shown
    // twice more.
    for (int i = 0; i < 3; ++i) app.handleMessage(kWindow, Msg::kCommand, CMD_HINT, 0);
    const Step* hint = stepToUndo();
    const std::uint32_t hintTurnsRetaken =
        !board.solved && hint && hint->kind == StepKind::Hint ? 2 * hintMoves(hint->turns) : 0;
    for (unsigned command : {CMD_UNDO, CMD_REDO, CMD_HINT})
        app.handleMessage(kWindow, Msg::kCommand, command, 0);
    // Locks: a middle click, a Shift+click, a click on the locked tile, Unlock all and its undo.
    app.handleMessage(kWindow, Msg::kMiddleButtonDown, 0, static_cast<LParam>(100 << 16 | 100));
    app.handleMessage(kWindow, Msg::kLeftButtonDown, kShiftHeld, static_cast<LParam>(300 << 16 | 300));
    app.handleMessage(kWindow, Msg::kLeftButtonDown, 0, static_cast<LParam>(100 << 16 | 100));
    for (unsigned command : {CMD_UNLOCK_ALL, CMD_UNDO, CMD_UNDO, CMD_REDO})
        app.handleMessage(kWindow, Msg::kCommand, command, 0);
    app.handleMessage(kWindow, Msg::kInitMenuPopup, 0, 0);
    // The clock's ticks with the timer shown and hidden, a dialog, and the window left and come back to.
    for (int i = 0; i < 20; ++i) {
        app.handleMessage(kWindow, Msg::kTimer, TIMER_CLOCK, 0);
        if (i % 5 == 0) app.handleMessage(kWindow, Msg::kCommand, CMD_SHOW_TIMER, 0);
    }
    for (unsigned command : {CMD_STATISTICS, CMD_ABOUT})
        app.handleMessage(kWindow, Msg::kCommand, command, 0);
    app.handleMessage(kWindow, Msg::kActivate, 0, 0);
    app.handleMessage(kWindow, Msg::kActivate, 1, 0);
    // Then from the keyboard: the cursor about the board, held keys, and turns both ways.
    for (unsigned key :
         {Key::kHome, Key::kRight, Key::kReturn, Key::kDown, Key::kLeft, Key::kReturn, Key::kUp})
        app.handleMessage(kWindow, Msg::kKeyDown, key, 3);
    // Random clicks seldom solve a board; the win is played out on one that a click solves.
    std::uint32_t moves = board.moveCount + 2 * kTakenBack + hintTurnsRetaken;
    if (!board.solved) {
        const BoardCell leaf = layOneClickFromWin();
        app.clickCell(leaf.column, leaf.row);
        moves += 1;
    }
    app.handleMessage(kWindow, Msg::kTimer, TIMER_GLOW, 0);
    app.handleMessage(kWindow, Msg::kTimer, TIMER_IDLE, 0);
    for (int i = 0; i < 1000; ++i) app.handleMessage(kWindow, Msg::kTimer, TIMER_SPIN, 0);
    app.handleMessage(kWindow, Msg::kPaint, 0, 0);
    app.handleMessage(kWindow, Msg::kCommand, CMD_INTEGER_SCALING, 0);
    app.handleMessage(kWindow, Msg::kCommand, CMD_SHOW_MISTAKES, 0);
    counting = false;
    return moves;
}

}  // namespace

TEST(Play, AllocatesNothingFromTheFirstGameThroughTheCelebration) {
    std::srand(7);
    allocations = 0;
    {
        TorvixApp app;
        theApp = &app;
        app.soundOn = false;
        playAGame(app, 20000);
        // Then a game with steps and a lock goes to the save file and comes back from it, history and all.
        counting = true;
        app.handleMessage(kWindow, Msg::kCommand, CMD_RESTART, 0);
        for (int i = 0; i < 50; ++i)
            app.handleMessage(kWindow, Msg::kLeftButtonDown, 0,
                              static_cast<LParam>((i % 9) * 32 << 16 | i * 8));
        app.handleMessage(kWindow, Msg::kMiddleButtonDown, 0, static_cast<LParam>(200 << 16 | 200));
        app.handleMessage(kWindow, Msg::kCommand, CMD_SAVE, 0);
        app.handleMessage(kWindow, Msg::kCommand, CMD_SOUND, 0);
        app.handleMessage(kWindow, Msg::kCommand, CMD_LOAD, 0);
        EXPECT_EQ(app.titleStatus, TitleStatus::Loaded);
        // The load took the sound option written after the save; off again, an undo starts no playback.
        app.handleMessage(kWindow, Msg::kCommand, CMD_SOUND, 0);
        const std::uint32_t loadedMoves = board.moveCount;
        app.handleMessage(kWindow, Msg::kCommand, CMD_UNDO, 0);
        app.handleMessage(kWindow, Msg::kCommand, CMD_UNDO, 0);
        counting = false;
        // The settings the next test's application starts with keep sound on.
        app.handleMessage(kWindow, Msg::kCommand, CMD_SOUND, 0);
        EXPECT_EQ(board.moveCount + 1, loadedMoves) << "the saved steps came back: the lock, then a turn";
    }
    EXPECT_GT(board.moveCount, 0u);
    EXPECT_EQ(allocations.load(), 0);
}

// The big-board view: Large boards on, then zoom, wheel and bar scrolling, the map shown, pressed and
// dragged, clicks in view, the cursor walked and Tab, all counted.
TEST(Play, TheBigBoardViewAllocatesNothing) {
    std::srand(11);
    allocations = 0;
    {
        TorvixApp app;
        theApp = &app;
        app.soundOn = false;
        app.hwnd = kWindow;
        app.handleMessage(kWindow, Msg::kCommand, CMD_START_GAME, 0);
        app.handleMessage(kWindow, Msg::kCommand, CMD_LARGE_BOARDS, 0);
        counting = true;
        auto at = [](int x, int y) { return static_cast<LParam>(y << 16 | x); };
        auto wheel = [](int delta, WParam keys) { return static_cast<WParam>(delta & 0xFFFF) << 16 | keys; };
        for (int step = 0; step < 3; ++step)
            app.handleMessage(kWindow, Msg::kMouseWheel, wheel(120, kControlHeld), at(400, 300));
        app.handleMessage(kWindow, Msg::kCommand, CMD_MAP, 0);
        for (int i = 0; i < 40; ++i) {
            app.handleMessage(kWindow, Msg::kMouseWheel, wheel(i % 2 ? 120 : -120, i % 3 ? 0 : kShiftHeld),
                              at(400, 300));
            app.handleMessage(kWindow, Msg::kVerticalScroll, static_cast<WParam>(i % 8), 0);
            app.handleMessage(kWindow, Msg::kHorizontalScroll, static_cast<WParam>(i * 37) << 16 | 5, 0);
            app.handleMessage(kWindow, Msg::kLeftButtonDown, 0, at(std::rand() % 1200, std::rand() % 600));
        }
        if (app.map.shown) {
            const PixelRect& blocks = app.map.blocks;
            app.handleMessage(kWindow, Msg::kLeftButtonDown, 0, at(blocks.left + 1, blocks.top + 1));
            app.handleMessage(kWindow, Msg::kMouseMove, 0, at(blocks.right - 1, blocks.bottom - 1));
            app.handleMessage(kWindow, Msg::kLeftButtonUp, 0, at(blocks.right - 1, blocks.bottom - 1));
        }
        for (unsigned key : {Key::kHome, Key::kRight, Key::kTab, Key::kDown, Key::kTab, Key::kReturn})
            app.handleMessage(kWindow, Msg::kKeyDown, key, 4);
        for (unsigned command : {CMD_ZOOM_OUT, CMD_ZOOM_IN, CMD_FIT_BOARD, CMD_MAP, CMD_UNDO})
            app.handleMessage(kWindow, Msg::kCommand, command, 0);
        app.handleMessage(kWindow, Msg::kPaint, 0, 0);
        counting = false;
        // The next test's application starts with sound on and without the view.
        app.handleMessage(kWindow, Msg::kCommand, CMD_LARGE_BOARDS, 0);
        app.soundOn = true;
        app.writeSettings(kNoFile);
    }
    EXPECT_EQ(allocations.load(), 0);
}

// The standard library keeps a thread's start record on the heap, one for each thread started; every
// click and the win start one. Nothing else is allocated. Some hundreds of clicks, more than are taken back,
// show it: the clicks without sound above cover the rest, and every playback starts a thread, which under
// Wine is slow.
TEST(Play, WithSoundOnAllocatesOnlyOneStartRecordPerPlaybackThread) {
    std::srand(7);
    allocations = 0;
    quietaudio::buffersSubmitted() = 0;
    std::uint32_t moves = 0;
    {
        TorvixApp app;
        theApp = &app;
        moves = playAGame(app, 800);
    }
    // Every turn shown played; a win played once more.
    EXPECT_TRUE(board.solved);
    EXPECT_EQ(quietaudio::buffersSubmitted().load(), static_cast<int>(moves) + 1);
    EXPECT_EQ(allocations.load(), quietaudio::buffersSubmitted().load());
}
