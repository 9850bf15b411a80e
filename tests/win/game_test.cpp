// New games, the title suffix, the move counter, the menu commands and the paint message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;
using Game = ShellTest;

// The log is compared in order: title and timers first, then device, board bitmap and window, and
// last the counter and the tiles. A 20 x 10 board at 32 pixels is 640 x 320; the 16 x 59 frame
// makes it 656 x 379, centred at (1920 - 656) / 2 = 632 and (1040 - 379) / 2 = 330.
TEST_F(Game, FirstGameFitsTheWindowShowsZeroMovesAndDrawsEveryCell) {
    // Starts from a status with a suffix, because a title whose suffix stays the same is not
    // written and the log would lack its first entry.
    app.titleStatus = TitleStatus::Loaded;
    app.preferredTilePx = 32;
    EXPECT_EQ(send(Msg::kCommand, CMD_START_GAME), 0);

    // The celebration stops before anything is made; the counter was never written, so 0 is.
    const Strings setup = {"setTitle Torvix",
                           "stopTimer 1",
                           "stopTimer 2",
                           "stopTimer 3",
                           "createDeviceResources",
                           "replaceBoardBitmap 20x10",
                           "moveWindow 632 330 656 379",
                           "resizeRenderTarget 640 320",
                           "render glow=0",
                           "setMenuText 32772 Moves: 0"};
    const Strings actions = fake::actions();
    // Must stop the test on a mismatch: the loop below indexes 200 entries after the setup and
    // would run past the end of a shorter log.
    ASSERT_EQ(actions.size(), setup.size() + 200 + 1);
    EXPECT_EQ(Strings(actions.begin(), actions.begin() + setup.size()), setup);
    std::size_t i = setup.size();
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 10; ++y, ++i) {
            // Tiles are due column by column, top to bottom. Only the destination is compared;
            // what follows it in the entry is left open.
            const std::string dest =
                "copy dest=(" + std::to_string(x * 32) + "," + std::to_string(y * 32) + ")";
            EXPECT_TRUE(actions[i].starts_with(dest)) << actions[i] << " where " << dest << " was due";
        }
    }
    EXPECT_EQ(actions.back(), "render glow=0");
    EXPECT_EQ(board.moveCount, 0u);
    EXPECT_EQ(board.endX, 20);
    EXPECT_EQ(board.endY, 10);
    EXPECT_NE(board.sourceX, kNoSource);
}

// A 1280 x 680 work area less the 16 x 59 frame holds 1264 / 32 = 39 columns and 621 / 32 = 19
// rows, truncated. The axes are lowered separately, so 50 x 10 becomes 39 x 10, and 5 x 5 is not
// raised.
TEST_F(Game, NewGameOnlyLowersTheBoardToWhatTheMonitorHolds) {
    struct Case {
        int wide, high;
        int fitWide, fitHigh;
        int workBottom = 680;  // holds 39 x 19
    };
    // The first four cases keep the default workBottom. The last sets 59 + 608 = 667, where one
    // pixel less would hold only 18 rows.
    const Case cases[] = {{127, 127, 39, 19},
                          {50, 10, 39, 10},
                          {10, 50, 10, 19},
                          {5, 5, 5, 5},
                          // Exactly the board's height at 32 pixels per tile, frame included.
                          {20, 19, 20, 19, kFrameHeight + 19 * 32}};
    for (const Case& c : cases) {
        fake::state().work = {0, 0, 1280, c.workBottom};
        // The wanted size goes straight into the board and the command lowers it there, so both
        // sides have to be written again for each case.
        board.tilesWide = static_cast<std::uint8_t>(c.wide);
        board.tilesHigh = static_cast<std::uint8_t>(c.high);
        log().clear();
        send(Msg::kCommand, CMD_START_GAME);
        EXPECT_EQ(board.tilesWide, c.fitWide);
        EXPECT_EQ(board.tilesHigh, c.fitHigh);
        EXPECT_EQ(board.endX, c.fitWide);
        // Comparing the whole filtered list also shows that the bitmap is made just once, already
        // at the lowered size.
        EXPECT_EQ(
            fake::events({"replaceBoardBitmap"}),
            (Strings{"replaceBoardBitmap " + std::to_string(c.fitWide) + "x" + std::to_string(c.fitHigh)}));
    }
}

TEST_F(Game, NewGameWithoutABoardBitmapKeepsTheOldGameButStopsTheCelebration) {
    for (bool deviceFails : {true, false}) {
        SCOPED_TRACE(deviceFails ? "device resources fail" : "board bitmap fails");
        // The second pass inherits failDeviceResources from the first, so both switches are
        // cleared before the command that has to succeed and give a game worth keeping.
        fake::state().failDeviceResources = false;
        fake::state().failBoardBitmap = false;
        send(Msg::kCommand, CMD_START_GAME);
        // Puts a count other than 0 in the menu, so that a failed command which still reset the
        // counter would show up as "Moves: 0" at the end.
        board.moveCount = 5;
        app.updateMoveCounter();
        fake::state().timers = {TIMER_GLOW, TIMER_IDLE, TIMER_SPIN};
        app.titleStatus = TitleStatus::Saved;
        // With the device discarded the command has to make a new one and fails there. In the
        // other pass the device stays, so the failure comes one step later, at the bitmap.
        if (deviceFails) {
            app.discardDeviceResources();
            fake::state().failDeviceResources = true;
        } else {
            fake::state().failBoardBitmap = true;
        }
        // The copy is taken after all the setup and just before the command, so any field the
        // failed command touches makes sameBoard fail.
        auto before = std::make_unique<Board>(board);
        log().clear();

        EXPECT_EQ(send(Msg::kCommand, CMD_START_GAME), 0);
        // Nothing is drawn: the frame after the command tries the device again, which fails again or, missing
        // its board bitmap, is discarded whole for the next frame to make anew.
        Strings expected = {"setTitle Torvix", "stopTimer 1", "stopTimer 2", "stopTimer 3"};
        if (deviceFails)
            expected.insert(expected.end(), {"createDeviceResources", "createDeviceResources"});
        else
            expected.insert(expected.end(), {"replaceBoardBitmap 20x10", "discardDeviceResources"});
        EXPECT_EQ(fake::actions(), expected);
        EXPECT_TRUE(sameBoard(board, *before));
        EXPECT_TRUE(fake::state().timers.empty());
        EXPECT_FALSE(app.device.has(DevicePart::BoardBitmap));
        EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: 5");
    }
}

// Seven calls give five titles: the second Saved and the second None change nothing. The exact log
// would show any extra write.
TEST_F(Game, TitleIsRewrittenOnlyWhenItsSuffixChanges) {
    app.setTitleStatus(TitleStatus::Saved);
    app.setTitleStatus(TitleStatus::Saved);
    app.setTitleStatus(TitleStatus::SaveFailed);
    app.setTitleStatus(TitleStatus::Loaded);
    app.setTitleStatus(TitleStatus::LoadFailed);
    app.setTitleStatus(TitleStatus::None);
    app.setTitleStatus(TitleStatus::None);
    EXPECT_EQ(log(),
              (Strings{"setTitle Torvix - saved", "setTitle Torvix - save failed", "setTitle Torvix - loaded",
                       "setTitle Torvix - load failed", "setTitle Torvix"}));
}

// The status is stored even though no title can be set. The empty log matters because a call with
// a null handle would name a window other than the app's.
TEST_F(Game, TitleSuffixWithoutAWindowIsOnlyRemembered) {
    app.hwnd = nullptr;
    app.setTitleStatus(TitleStatus::Saved);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(app.titleStatus, TitleStatus::Saved);
}

// Counts above 99999999 are shown as that number. The last three cases share one text, yet each
// must be logged, so it is the change of count that triggers the write and not a change of text.
TEST_F(Game, MoveCounterShowsTheCountUpToEightDigits) {
    struct Case {
        std::uint32_t count;
        const char* text;
    };
    const Case cases[] = {{0, "Moves: 0"},
                          {7, "Moves: 7"},
                          {99999999, "Moves: 99999999"},
                          {100000000, "Moves: 99999999"},
                          {0xFFFFFFFE, "Moves: 99999999"}};
    for (const Case& c : cases) {
        board.moveCount = c.count;
        log().clear();
        app.updateMoveCounter();
        EXPECT_EQ(log(), (Strings{std::string("setMenuText 32772 ") + c.text})) << c.count;
    }
    log().clear();
    app.updateMoveCounter();
    EXPECT_TRUE(log().empty()) << "rewritten although the count did not change";
}

// The accelerator bit makes the parameter 65536 + the command, so comparing the whole value would
// miss it. CMD_MOVES is a menu item that only shows text, so it goes to default handling like the
// unknown 40000.
TEST_F(Game, CommandsActOnTheirLowHalfAndUnknownOnesGetDefaultHandling) {
    // Accelerators send 1 in the notification half.
    constexpr WParam kFromAccelerator = WParam{1} << 16;
    for (WParam w : {WParam{CMD_MOVES}, WParam{40000}, kFromAccelerator | CMD_MOVES}) {
        log().clear();
        EXPECT_EQ(send(Msg::kCommand, w), fake::kDefaultAnswer);
        EXPECT_EQ(log(), (Strings{"defaultHandling 273"}));
    }
    EXPECT_TRUE(app.soundOn);
    EXPECT_TRUE(app.integerScaling);

    // Switches the sound off with the notification half set and on again without it; both forms
    // must reach the same handler.
    log().clear();
    EXPECT_EQ(send(Msg::kCommand, kFromAccelerator | CMD_SOUND), 0);
    EXPECT_FALSE(app.soundOn);
    EXPECT_EQ(send(Msg::kCommand, CMD_SOUND), 0);
    EXPECT_TRUE(app.soundOn);
    EXPECT_EQ(log(), (Strings{"setMenuCheck 32777 0", "setMenuCheck 32777 1"}));

    log().clear();
    EXPECT_EQ(send(Msg::kCommand, kFromAccelerator | CMD_EXIT), 0);
    EXPECT_EQ(log(), (Strings{"destroyWindow"}));
}

// Off at first; each switch checks or clears the item and redraws every tile in its look at once, and a won
// board's frame keeps the glow.
TEST_F(Game, ColourBlindColoursRedrawTheWholeBoardInTheirLookAtOnce) {
    // A started game supplies the device and the 20 x 10 board, without which there would be no
    // 200 tiles to redraw.
    EXPECT_EQ(send(Msg::kCommand, CMD_START_GAME), 0);
    EXPECT_FALSE(app.colourBlind);
    struct Case {
        bool solved;
        bool on;
        const char* mark;
        const char* frame;
    };
    const Case cases[] = {{false, true, "setMenuCheck 32810 1", "render glow=0"},
                          {false, false, "setMenuCheck 32810 0", "render glow=0"},
                          {true, true, "setMenuCheck 32810 1", "render glow=1"}};
    // Each pass sends one toggle, so the expected states have to alternate on, off, on; the order
    // of the cases is part of the test.
    for (const Case& c : cases) {
        board.solved = c.solved;
        log().clear();
        EXPECT_EQ(send(Msg::kCommand, CMD_COLOUR_BLIND), 0);
        EXPECT_EQ(app.colourBlind, c.on);
        const Strings actions = fake::actions();
        // One menu check, 200 tile copies and one frame. The size is asserted first because the
        // loop below reads entries 1 to 200 by index.
        ASSERT_EQ(actions.size(), 200u + 2) << c.mark;
        EXPECT_EQ(actions.front(), c.mark);
        EXPECT_EQ(actions.back(), c.frame);
        for (std::size_t i = 1; i <= 200; ++i)
            EXPECT_EQ(actions[i].ends_with(" colour-blind"), c.on) << actions[i];
    }
}

// The drag gives the window a client area, since nothing is drawn into an empty one. The exact log
// check relies on dragTo leaving the log empty.
TEST_F(Game, PaintDrawsWithoutGlowAndUnhandledMessagesGetDefaultHandling) {
    dragTo(0, 0, 1280, 640);
    EXPECT_EQ(send(Msg::kPaint), 0);
    EXPECT_EQ(log(), (Strings{"beginPaint", "render glow=0", "endPaint"}));
    log().clear();
    constexpr unsigned kSetCursor = 0x0020;
    EXPECT_EQ(send(kSetCursor), fake::kDefaultAnswer);
    EXPECT_EQ(log(), (Strings{"defaultHandling 32"}));
}

}  // namespace
