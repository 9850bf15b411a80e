// Playing from the keyboard: the cursor's steps, Enter and Shift+Enter as clicks, held keys, and the mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/history.h"
#include "core/power.h"
#include "render/cursor_outline.h"
#include "render/game_steps.h"
#include "render/tile_drawing.h"
#include "tests/sound/riff_builder.h"
#include "tests/support/fake_audio_engine.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

constexpr unsigned kKeyA = 0x41;
constexpr unsigned kKeyTab = 0x09;
constexpr unsigned kKeyEnd = 0x23;
constexpr Point kSource = {5, 4};
// The first seed whose 20 x 10 puzzle grows from kSource; the C library's generator differs between
// platforms, so it is looked for rather than written down.
unsigned seedWithSourceAtKSource() {
    static const unsigned seed = [] {
        for (unsigned s = 1;; ++s) {
            std::srand(s);
            resetBoard();
            generatePuzzle();
            if (board.sourceX == kSource.x && board.sourceY == kSource.y) return s;
        }
    }();
    return seed;
}

// A puzzle of 20 x 10 with its source at (5, 4), shown at 64 pixels per tile from the client's corner.
class Keyboard : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        app.soundOn = false;
        app.createDeviceResources();
        dragTo(0, 0, 1280, 640);
        static GameExtras extras;
        dealPuzzle(seedWithSourceAtKSource(), extras);
        app.shownMoves = 0;
        log().clear();
    }

    // A key press the system delivers as one message for `repeats` presses of a held key.
    LResult key(unsigned code, unsigned repeats = 1) {
        return send(Msg::kKeyDown, code, static_cast<LParam>(repeats & 0xFFFF) | LParam{1} << 16);
    }

    void placeCursor(int column, int row) { app.cursor = {true, column, row}; }

    int framesDrawn(const char* kind = "render ") {
        int n = 0;
        for (const std::string& e : log()) n += e.starts_with(kind);
        return n;
    }

    // The frame that draws these cells alone, at 64 pixels per tile from the client's top-left.
    static std::string cellsFrame(int left, int top, int right, int bottom) {
        return "render clip " + std::to_string(left * 64) + " " + std::to_string(top * 64) + " " +
               std::to_string(right * 64) + " " + std::to_string(bottom * 64);
    }
};

TEST_F(Keyboard, ArrowsStepTheCursorAndStopAtEveryEdgeAndCorner) {
    struct Case {
        BoardCursor from;
        unsigned key;
        unsigned repeats;
        Point to;
    };
    const Case cases[] = {
        // A hidden cursor appears on the source whatever the key; its repeats then step.
        {{false, 0, 0}, Key::kLeft, 1, kSource},
        {{false, 19, 9}, Key::kDown, 1, kSource},
        {{false, 0, 0}, Key::kHome, 1, kSource},
        {{false, 0, 0}, Key::kRight, 3, {7, 4}},
        {{true, 5, 4}, Key::kLeft, 1, {4, 4}},
        {{true, 5, 4}, Key::kUp, 1, {5, 3}},
        {{true, 5, 4}, Key::kRight, 1, {6, 4}},
        {{true, 5, 4}, Key::kDown, 1, {5, 5}},
        {{true, 0, 0}, Key::kLeft, 1, {0, 0}},
        {{true, 0, 0}, Key::kUp, 1, {0, 0}},
        {{true, 19, 0}, Key::kRight, 1, {19, 0}},
        {{true, 19, 0}, Key::kUp, 1, {19, 0}},
        {{true, 19, 9}, Key::kRight, 1, {19, 9}},
        {{true, 19, 9}, Key::kDown, 1, {19, 9}},
        {{true, 0, 9}, Key::kLeft, 1, {0, 9}},
        {{true, 0, 9}, Key::kDown, 1, {0, 9}},
        {{true, 0, 5}, Key::kLeft, 1, {0, 5}},
        {{true, 12, 9}, Key::kDown, 1, {12, 9}},
        {{true, 19, 9}, Key::kHome, 1, kSource},
        // Held keys: every repeat is a step, and the edge still holds.
        {{true, 3, 9}, Key::kRight, 40, {19, 9}},
        {{true, 10, 5}, Key::kUp, 0xFFFF, {10, 0}},
        {{true, 10, 5}, Key::kLeft, 4, {6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.shown << " (" << c.from.column << ", "
                                        << c.from.row << ") key " << c.key << " x" << c.repeats);
        app.cursor = c.from;
        log().clear();
        EXPECT_EQ(key(c.key, c.repeats), 0);
        EXPECT_TRUE(app.cursor.shown);
        EXPECT_EQ((Point{app.cursor.column, app.cursor.row}), c.to);
        // A cursor that changed is drawn at once; one that stayed put costs no frame.
        const bool changed = !c.from.shown || c.from.column != c.to.x || c.from.row != c.to.y;
        EXPECT_EQ(framesDrawn() != 0, changed);
        EXPECT_EQ(board.moveCount, 0u);
    }
}

TEST_F(Keyboard, EnterAndShiftEnterTurnTheCursorTileExactlyAsLeftAndRightClicksDo) {
    struct Case {
        const char* name;
        bool shift;
        unsigned button;
        bool winning;
    };
    const Case cases[] = {
        {"Enter", false, Msg::kLeftButtonDown, false},
        {"Shift+Enter", true, Msg::kRightButtonDown, false},
        {"winning Enter", false, Msg::kLeftButtonDown, true},
        {"winning Shift+Enter", true, Msg::kRightButtonDown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point at = {2, 7};
        if (c.winning) {
            const BoardCell leaf = layOneClickFromWin(c.shift ? Turn::CounterClockwise : Turn::Clockwise);
            at = {leaf.column, leaf.row};
        }
        board.moveCount = 0;
        app.shownMoves = 0;
        auto start = std::make_unique<Board>(board);
        // The screen shows the start, sharp, as the last row's win left it glowing.
        app.render(false);

        // Each turn starts with no records, so that a win is a first win by the keys and by the mouse alike.
        const auto forgetRecords = [this] {
            app.player = PlayerData{};
            currentExtras().tally = {};
            app.titleStatus = TitleStatus::None;
        };
        forgetRecords();
        placeCursor(at.x, at.y);
        fake::state().shiftDown = c.shift;
        log().clear();
        EXPECT_EQ(key(Key::kReturn), 0);
        const Strings byKey = fake::actions();
        auto afterKey = std::make_unique<Board>(board);
        fake::state().shiftDown = false;
        EXPECT_TRUE(app.cursor.shown) << "a turn from the keyboard hid the cursor";

        board = *start;
        app.render(false);
        app.shownMoves = 0;
        app.cursor.shown = false;
        forgetRecords();
        fake::state().timers.clear();
        log().clear();
        press(at.x * 64 + 32, at.y * 64 + 32, c.button);
        EXPECT_EQ(byKey, fake::actions());
        EXPECT_TRUE(sameBoard(*afterKey, board));
        EXPECT_EQ(board.moveCount, 1u);
        EXPECT_EQ(board.solved, c.winning ? 1 : 0);
        board = *start;
        board.solved = 0;
    }
}

TEST_F(Keyboard, HeldEnterTurnsOncePerRepeatUntilTheBoardIsSolved) {
    placeCursor(2, 7);
    const std::uint8_t before = board.tiles[cellIndex(2, 7)];
    key(Key::kReturn, 3);
    EXPECT_EQ(board.moveCount, 3u);
    EXPECT_EQ(board.tiles[cellIndex(2, 7)] & kLinkMask, rotateLinksBack(before) & kLinkMask);
    EXPECT_EQ(fake::state().menuTexts[CMD_MOVES], "Moves: 3");

    const BoardCell leaf = layOneClickFromWin();
    board.moveCount = 0;
    placeCursor(leaf.column, leaf.row);
    key(Key::kReturn, 5);
    EXPECT_TRUE(board.solved);
    EXPECT_EQ(board.moveCount, 1u) << "repeats after the win turned the solved board";
}

TEST_F(Keyboard, EnterAndSpaceDoNothingWithoutACursorOrOnASolvedBoardWhereTheCursorStillMoves) {
    auto start = std::make_unique<Board>(board);
    EXPECT_EQ(key(Key::kReturn), 0);
    EXPECT_TRUE(sameBoard(*start, board));
    EXPECT_EQ(fake::actions(), Strings{});

    // A won board, its glow shown.
    board.solved = 1;
    app.render(true);
    *start = board;
    log().clear();
    key(Key::kHome);
    key(Key::kRight);
    key(Key::kRight);
    EXPECT_EQ((Point{app.cursor.column, app.cursor.row}), (Point{7, 4}));
    // The glow covers the whole board, so the moves draw whole frames with it.
    EXPECT_EQ(framesDrawn("render glow=1"), 3);
    EXPECT_EQ(framesDrawn(), 3);
    fake::state().shiftDown = true;
    key(Key::kReturn);
    fake::state().shiftDown = false;
    key(Key::kReturn, 4);
    key(Key::kSpace);
    EXPECT_TRUE(sameBoard(*start, board));
    EXPECT_EQ(locks.count, 0u) << "a won board's tiles stay as they are";
}

TEST_F(Keyboard, SpaceLocksTheCursorTileWhichEnterThenLeavesAloneAndUndoUnlocks) {
    startHistory(false);
    placeCursor(2, 7);
    const std::uint8_t before = board.tiles[cellIndex(2, 7)];
    key(Key::kSpace);
    EXPECT_TRUE(isLocked(2, 7));
    EXPECT_EQ(board.moveCount, 0u) << "a lock is not a move";
    key(Key::kReturn, 2);
    fake::state().shiftDown = true;
    key(Key::kReturn);
    fake::state().shiftDown = false;
    EXPECT_EQ(board.tiles[cellIndex(2, 7)], before);
    EXPECT_EQ(board.moveCount, 0u);

    // Held, every repeat toggles again: three more leave it unlocked.
    key(Key::kSpace, 3);
    EXPECT_FALSE(isLocked(2, 7));
    key(Key::kSpace);
    EXPECT_TRUE(isLocked(2, 7));
    send(Msg::kCommand, CMD_UNDO, 0);
    EXPECT_FALSE(isLocked(2, 7));

    // Without a cursor, Space has no tile to lock.
    app.cursor = {};
    key(Key::kSpace);
    EXPECT_FALSE(isLocked(2, 7));
}

TEST_F(Keyboard, AMouseTurnHidesTheCursorButAMissOrAClickOnASolvedBoardDoesNot) {
    struct Case {
        const char* name;
        Point at;
        unsigned button;
        bool solved;
        bool hides;
    };
    const Case cases[] = {
        {"left click on a tile", {100, 100}, Msg::kLeftButtonDown, false, true},
        {"right click on a tile", {100, 100}, Msg::kRightButtonDown, false, true},
        {"click on the cursor's own tile", {5 * 64, 30 + 4 * 64}, Msg::kLeftButtonDown, false, true},
        {"click below the board", {100, 30 + 640}, Msg::kLeftButtonDown, false, false},
        {"click above the board", {100, 29}, Msg::kRightButtonDown, false, false},
        {"click on a solved board", {100, 100}, Msg::kLeftButtonDown, true, false},
        {"middle click: a lock", {700, 400}, Msg::kMiddleButtonDown, false, true},
    };
    // The board is 1280 x 640 at (0, 30).
    dragTo(0, 0, 1280, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.solved = c.solved;
        placeCursor(5, 4);
        log().clear();
        press(c.at.x, c.at.y, c.button);
        EXPECT_EQ(app.cursor.shown, !c.hides);
        // The outline's cell is drawn by the first frame after the press: the turn's pressed picture, beside
        // the turned cell, or the lock's whole repaint.
        if (c.hides) send(Msg::kPaint);
        const Strings frames = fake::events({"render"});
        const bool outlineDrawn =
            !frames.empty() && (frames.front().find("320 286 384 350") != std::string::npos ||
                                frames.front() == "render glow=0");
        EXPECT_EQ(outlineDrawn, c.hides) << testing::PrintToString(frames);
    }
    // Without a cursor shown, a click draws just what it always did.
    board.solved = 0;
    app.cursor.shown = false;
    log().clear();
    press(100, 100);
    ASSERT_FALSE(fake::actions().empty());
    EXPECT_EQ(fake::actions().front().rfind("setMenuText", 0), 0u) << fake::actions().front();
    // Back after a mouse turn, the cursor starts again from the source.
    placeCursor(9, 9);
    press(100, 100);
    key(Key::kDown);
    EXPECT_EQ((Point{app.cursor.column, app.cursor.row}), kSource);
}

TEST_F(Keyboard, TheOutlineDrawsOnlyTheCellsItLeavesAndEnters) {
    struct Case {
        const char* name;
        BoardCursor from;
        unsigned key;
        Strings frames;
    };
    const Case cases[] = {
        {"a step right", {true, 5, 4}, Key::kRight, {cellsFrame(5, 4, 7, 5)}},
        {"a step up", {true, 5, 4}, Key::kUp, {cellsFrame(5, 3, 6, 5)}},
        {"appearing on the source", {false, 0, 0}, Key::kLeft, {cellsFrame(5, 4, 6, 5)}},
        {"appearing again on the cell it left", {false, 5, 4}, Key::kDown, {cellsFrame(5, 4, 6, 5)}},
        {"Home from far away: each cell alone",
         {true, 19, 9},
         Key::kHome,
         {cellsFrame(19, 9, 20, 10), cellsFrame(5, 4, 6, 5)}},
        {"held against an edge", {true, 0, 0}, Key::kLeft, {}},
    };
    app.render(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.cursor = c.from;
        log().clear();
        key(c.key);
        EXPECT_EQ(fake::events({"render"}), c.frames);
    }
}

TEST_F(Keyboard, KeysTheBoardDoesNotPlayWithGetTheSystemsHandling) {
    for (unsigned code : {kKeyA, kKeyTab, kKeyEnd}) {
        log().clear();
        EXPECT_EQ(key(code), fake::kDefaultAnswer) << code;
        EXPECT_EQ(fake::actions(), Strings{"defaultHandling 256"}) << code;
    }
    EXPECT_FALSE(app.cursor.shown);
}

TEST_F(Keyboard, ANewOrLoadedGameHidesTheCursorAndAFailedLoadKeepsIt) {
    placeCursor(3, 3);
    send(Msg::kCommand, CMD_START_GAME);
    EXPECT_FALSE(app.cursor.shown);

    placeCursor(3, 3);
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(app.titleStatus, TitleStatus::LoadFailed);
    EXPECT_TRUE(app.cursor.shown);

    send(Msg::kCommand, CMD_SAVE);
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(app.titleStatus, TitleStatus::Loaded);
    EXPECT_FALSE(app.cursor.shown);
}

TEST_F(Keyboard, EnterPlaysTheClickSoundAsAClickDoes) {
    const riff::Bytes click = riff::RiffBuilder()
                                  .chunk("fmt ", riff::pcmFormat(1, 44100, 8))
                                  .chunk("data", riff::samples(300))
                                  .build();
    app.clickSound = {click.data(), static_cast<std::uint32_t>(click.size())};
    app.soundOn = true;
    ASSERT_TRUE(app.prepareSound(app.clickSound));
    fakeaudio::clearLog();
    placeCursor(2, 7);
    key(Key::kReturn);
    EXPECT_TRUE(fakeaudio::waitFor("submit"));
    EXPECT_EQ(fakeaudio::count("submit"), 1);
    app.soundOn = false;
}

// The outline covers exactly the pixels on which the mouse finds its cell, at any scale and offset, so the
// cursor is drawn where Enter and a click agree.
TEST_F(Keyboard, TheOutlineCoversExactlyThePixelsOfItsCell) {
    struct Layout {
        int x, y, width, height;
    };
    for (Layout l : {Layout{0, 0, 1280, 640}, Layout{3, 2, 650, 325}, Layout{17, 40, 1000, 500},
                     Layout{0, 9, 333, 167}}) {
        SCOPED_TRACE(testing::Message() << l.width << " x " << l.height << " at " << l.x << ", " << l.y);
        app.drawX = l.x;
        app.drawY = l.y;
        app.drawWidth = l.width;
        app.drawHeight = l.height;
        std::int64_t area = 0;
        for (int column = 0; column < 20; ++column) {
            for (int row = 0; row < 10; ++row) {
                CursorOutline o{};
                ASSERT_TRUE(planCursorOutline({l.x, l.y, l.width, l.height, 20, 10, column, row}, o));
                area += static_cast<std::int64_t>(o.right - o.left) * (o.bottom - o.top);
                for (Point p : {Point{o.left, o.top}, Point{o.right - 1, o.bottom - 1}}) {
                    BoardCell cell{-1, -1};
                    ASSERT_TRUE(app.cellAtPoint(p.x, p.y, cell));
                    EXPECT_EQ(cell.column, column);
                    EXPECT_EQ(cell.row, row);
                }
            }
        }
        // Corners inside and no overlap in the sum: the outlines tile the board exactly.
        EXPECT_EQ(area, static_cast<std::int64_t>(l.width) * l.height);
    }
}

}  // namespace
