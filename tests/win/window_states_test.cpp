// Window states a player reaches: minimised mid-celebration, maximised, and a menu bar that wraps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/board.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;
using WindowStates = ShellTest;

LParam sizeParam(int width, int height) { return static_cast<LParam>(height) << 16 | width; }

TEST_F(WindowStates, MinimisedWindowDrawsNothingKeepsItsTargetAndShowsTheSpunBoardOnRestore) {
    send(Msg::kCommand, CMD_START_GAME);
    board.solved = 1;
    const Rect restored = fake::state().window;
    const int drawX = app.drawX;
    log().clear();

    EXPECT_EQ(send(Msg::kSize, 0, 0), 0);
    std::vector<std::uint8_t> before(board.tiles, board.tiles + sizeof board.tiles);
    for (int i = 0; i < 50; ++i) send(Msg::kTimer, TIMER_SPIN);
    send(Msg::kPaint);
    // The tiles went on spinning in the board image, but no frame was drawn and the target kept its size.
    EXPECT_TRUE(fake::events({"render", "resizeRenderTarget"}).empty());
    EXPECT_EQ(fake::events({"copy"}).size(), 50u);
    EXPECT_NE(std::memcmp(before.data(), board.tiles, before.size()), 0);
    EXPECT_EQ(app.drawX, drawX);

    log().clear();
    send(Msg::kSize, 0, sizeParam(restored.width() - kFrameWidth, restored.height() - kFrameHeight));
    EXPECT_EQ(fake::actions(), (Strings{"resizeRenderTarget 1280 640", "render glow=0"}));
    log().clear();
    send(Msg::kTimer, TIMER_SPIN);
    EXPECT_EQ(fake::events({"render"}), (Strings{"render glow=1"}));
}

// Maximised to the fake's whole 1920 x 1040 work area: a 1904 x 981 client.
class Maximised : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        send(Msg::kCommand, CMD_START_GAME);
        fake::userMaximises();
        log().clear();
    }

    void expectNothingMoved() {
        EXPECT_TRUE(fake::events({"moveWindow", "setWindowPos"}).empty());
        EXPECT_EQ(fake::state().window, fake::state().work);
    }

    void expectLaidOut(Rect board) {
        EXPECT_EQ((Rect{app.drawX, app.drawY, app.drawX + app.drawWidth, app.drawY + app.drawHeight}), board);
    }
};

TEST_F(Maximised, NoCommandOrMessageMovesTheWindowAndTheBoardIsLaidOutInsideIt) {
    const Rect twiceCentred = {312, 170, 312 + 1280, 170 + 640};
    send(Msg::kCommand, CMD_INTEGER_SCALING);
    expectLaidOut({0, 14, 1904, 14 + 952});
    send(Msg::kCommand, CMD_INTEGER_SCALING);
    expectLaidOut(twiceCentred);
    EXPECT_EQ(app.preferredTilePx, 0) << "a maximised tile size was remembered";
    send(Msg::kExitSizeMove);
    EXPECT_EQ(app.preferredTilePx, 0) << "a move loop while maximised remembered its tile size";
    send(Msg::kDisplayChange);
    board.tilesWide = 10;
    send(Msg::kCommand, CMD_START_GAME);
    // 10 x 10 tiles: three whole multiples fit the height.
    expectLaidOut({472, 10, 472 + 960, 10 + 960});
    expectNothingMoved();
}

TEST_F(Maximised, RestoreFitsTheWindowToTheBoardThatCameWhileItWasMaximised) {
    // Each case starts maximised from the window the case before fitted, and widens the board, so that a
    // fit in place at the restore would land elsewhere than the centred one.
    struct Case {
        const char* name;
        int wide;
        std::function<void()> alsoWhileMaximised;
        std::string centred;  // the board at 64 pixels per tile
    };
    const Case cases[] = {
        {"nothing else", 10, [] {}, "moveWindow 632 170 656 699"},
        {"integer scaling off and on", 12,
         [this] {
             send(Msg::kCommand, CMD_INTEGER_SCALING);
             send(Msg::kCommand, CMD_INTEGER_SCALING);
         },
         "moveWindow 568 170 784 699"},
        {"a size message", 14,
         [this] {
             const Rect client = fake::client();
             send(Msg::kSize, 0, sizeParam(client.width(), client.height()));
         },
         "moveWindow 504 170 912 699"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.tilesWide = static_cast<std::uint8_t>(c.wide);
        send(Msg::kCommand, CMD_START_GAME);
        c.alsoWhileMaximised();
        expectNothingMoved();
        fake::userRestores();
        EXPECT_EQ(fake::events({"moveWindow"}), (Strings{c.centred}));
        EXPECT_EQ(fake::client(), (Rect{0, 0, c.wide * 64, 640}));
        log().clear();
        fake::userMaximises();
        fake::userRestores();
        EXPECT_TRUE(fake::events({"moveWindow"}).empty()) << "a fit that was due once ran twice";
        fake::userMaximises();
        log().clear();
    }
}

TEST_F(Maximised, RestoreSnapsAWindowWhoseScalingWasTurnedOnWhileMaximised) {
    fake::userRestores();
    send(Msg::kCommand, CMD_INTEGER_SCALING);
    dragTo(100, 50, 1000, 700);
    fake::userMaximises();
    send(Msg::kCommand, CMD_INTEGER_SCALING);
    expectNothingMoved();
    fake::userRestores();
    EXPECT_EQ(fake::events({"moveWindow"}), (Strings{"moveWindow 100 50 656 379"}));
    EXPECT_EQ(app.preferredTilePx, 32);
}

TEST_F(WindowStates, MenuBarThatWrapsOrUnwrapsIsMadeUpByOneMoveOfTheSameWidth) {
    fake::state().menuWrapsAtLength = std::strlen("Moves: 100");
    send(Msg::kCommand, CMD_START_GAME);
    board.moveCount = 99;
    log().clear();
    app.clickCell(0, 0);
    EXPECT_EQ(fake::events({"moveWindow"}), (Strings{"moveWindow 312 170 1296 717"}));
    EXPECT_EQ(fake::client(), (Rect{0, 0, 1280, 640}));
    EXPECT_EQ(app.drawHeight, 640);

    log().clear();
    app.clickCell(0, 0);
    EXPECT_TRUE(fake::events({"moveWindow"}).empty());

    // A new game fits the window under the wrapped bar, then "Moves: 0" unwraps it.
    log().clear();
    send(Msg::kCommand, CMD_START_GAME);
    EXPECT_EQ(fake::events({"moveWindow", "setMenuText"}),
              (Strings{"moveWindow 312 170 1296 699", "moveWindow 312 161 1296 717",
                       "setMenuText 32772 Moves: 0", "moveWindow 312 161 1296 699"}));
    EXPECT_EQ(fake::client(), (Rect{0, 0, 1280, 640}));
}

TEST_F(WindowStates, MenuBarThatWrapsMovesTheWindowUpOnlyByWhatNowRunsPastTheWorkArea) {
    // A 6 x 3 board at 32 pixels: a 208 x 155 window on a work area 200 high, 173 high once the bar wraps.
    // The correction never moves the window by more than the bar grew, and a client that was on the
    // screen stays on it.
    fake::state().work = {0, 0, 208, 200};
    fake::state().menuWrapsAtLength = std::strlen("Moves: 100");
    board.tilesWide = 6;
    board.tilesHigh = 3;
    send(Msg::kCommand, CMD_START_GAME);
    struct Case {
        int top;
        int movedTo;
        int workBottom = 200;
    };
    // The window's bottom edge is 8 pixels below its client's.
    const Case cases[] = {
        {0, 0},    // room to spare below
        {27, 27},  // the grown window just reaches the bottom
        {30, 27},  // 3 past it
        {45, 27},  // the window fitted exactly: up by all the bar grew
        {46, 28},  // the window 1 past, its client on the screen: up by the 18 the bar grew, not 19
        {53, 35},  // the client's bottom exactly at the work area's: still up by 18
        {54, 54},  // the client already 1 past: its bottom row was cut off before, so it stays
        // A screen just tall enough for the unwrapped window, centred on it: the grown one is taller than
        // the work area, and its bottom stays on the screen.
        {7, -3, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " of a work area " << c.workBottom << " high");
        fake::state().work = {0, 0, 208, c.workBottom};
        board.moveCount = 0;
        app.updateMoveCounter();
        fake::userSetsWindow(windowWithClient(0, c.top, 192, 96));
        log().clear();
        board.moveCount = 100;
        app.updateMoveCounter();
        EXPECT_EQ(fake::events({"moveWindow"}),
                  (Strings{"moveWindow 0 " + std::to_string(c.movedTo) + " 208 173"}));
        EXPECT_EQ(fake::client(), (Rect{0, 0, 192, 96}));
    }
}

TEST_F(WindowStates, MenuBarThatWrapsInAMaximisedWindowOnlyRelaysOut) {
    fake::state().menuWrapsAtLength = std::strlen("Moves: 100");
    send(Msg::kCommand, CMD_START_GAME);
    fake::userMaximises();
    board.moveCount = 99;
    log().clear();
    app.clickCell(0, 0);
    EXPECT_TRUE(fake::events({"moveWindow", "setWindowPos"}).empty());
    // 1904 x 963: still two whole multiples, centred.
    EXPECT_EQ((Point{app.drawX, app.drawY}), (Point{312, 161}));
}

}  // namespace
