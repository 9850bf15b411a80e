// The big-board view in the window: the option, the wheel, the scroll bars, zoom, the map and Tab, on a
// 1280 x 1024 screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/history.h"
#include "core/open_ends.h"
#include "render/board_map.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/dialogs.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

using ScrollCode::kBottom;
using ScrollCode::kLineDown;
using ScrollCode::kThumbTrack;

// Plays through the big-board view by sending the window the messages a user would cause, then
// reading the view, the map, the fake's scroll bars and the global board. The fixture sets the
// screen and the bar thickness before it starts a game, because the layout depends on both. Large
// boards must be switched on before a 127 x 127 game can be made, and zooming in past the client
// is what brings the bars. A bar takes room from the client, so tests ask for the client's size
// again after each step that may show or hide one.
LParam packed(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(y) & 0xFFFF) << 16 |
                               (static_cast<std::uint32_t>(x) & 0xFFFF));
}

// Right and bottom are exclusive, so a rectangle may end exactly at width or height; an empty one
// counts as outside.
bool inside(const PixelRect& r, int width, int height) {
    return !r.empty() && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

class View : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        fake::state().work = {0, 0, 1280, 1024};
        // Standard bars take their width from the client, as the system's do.
        fake::state().scrollBarPx = 17;
        std::srand(7);
        send(Msg::kCommand, CMD_START_GAME);
    }

    // Game Settings with this size typed and OK pressed.
    void newGameOfSize(int wide, int high) {
        // Has to be in place before CMD_NEW is sent, because the dialog opens, is filled in and
        // closes inside that send.
        fake::dialog().whileOpen = [&] {
            fake::dialog().editTexts[DialogItem::kWidthEdit] = std::to_string(wide);
            fake::dialog().editTexts[DialogItem::kHeightEdit] = std::to_string(high);
            fake::dialogCommand(DialogItem::kOk);
        };
        send(Msg::kCommand, CMD_NEW);
    }

    void largestGame() {
        // The command toggles the option, so sending it while the option is already on would turn
        // it off.
        if (!app.largeBoards) send(Msg::kCommand, CMD_LARGE_BOARDS);
        newGameOfSize(127, 127);
        ASSERT_EQ(board.tilesWide, 127);
        ASSERT_EQ(board.tilesHigh, 127);
    }

    LResult wheel(int delta, WParam keys, int x, int y, unsigned message = Msg::kMouseWheel) {
        // Wheel messages carry screen coordinates, whereas button messages carry client ones.
        const Point screen = fake::clientToScreen({x, y});
        // The cast to 16 bits keeps a negative delta inside its own half-word: -120 becomes
        // 0xFF88, and its sign can't spill into the bits above.
        return send(message, (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | keys,
                    packed(screen.x, screen.y));
    }

    LResult scrollBar(unsigned message, unsigned code, int thumb = 0) {
        // The thumb position shares the parameter with the code, in the upper half; it matters
        // only for codes such as kThumbTrack.
        return send(message, static_cast<WParam>(thumb) << 16 | code);
    }

    BoardCell cellAt(int x, int y) {
        BoardCell cell{-1, -1};
        // A point off the board fails the test but doesn't stop it.
        EXPECT_TRUE(app.cellAtPoint(x, y, cell)) << x << ", " << y;
        return cell;
    }

    Rect client() { return fake::client(); }
    // Index 0 is the horizontal bar and 1 the vertical. The reference is to the fake's live state,
    // so reading it again after a message shows the new position.
    const ScrollBarInfo& bar(int i) { return fake::state().scrollBars[i]; }
};

TEST_F(View, GameSettingsTakeAnySizeOnlyWithLargeBoardsAndTheOptionIsRemembered) {
    // 1280 x 1024 holds 39 x 30 tiles at 32 pixels each beside the fake's frame.
    newGameOfSize(127, 127);
    // 39 tiles are 1248 pixels and the frame adds 16, giving 1264; a fortieth would need 1296. 30
    // rows are 960 plus 59 of frame and menu, 1019, and one more row would pass 1024.
    EXPECT_EQ(board.tilesWide, 39);
    EXPECT_EQ(board.tilesHigh, 30);
    // Still the default value, as no bar was touched while the option was off.
    EXPECT_EQ(fake::state().scrollBars[0], ScrollBarInfo{});

    send(Msg::kCommand, CMD_LARGE_BOARDS);
    EXPECT_TRUE(fake::state().menuChecks[CMD_LARGE_BOARDS]);
    for (unsigned id : {CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_FIT_BOARD, CMD_MAP})
        EXPECT_TRUE(fake::state().menuEnabled[id]) << id;
    newGameOfSize(127, 127);
    EXPECT_EQ(board.tilesWide, 127);
    EXPECT_EQ(board.tilesHigh, 127);
    // Fitted, the whole board is in view, scaled down, with no bar.
    EXPECT_TRUE(app.view.wholeBoardInView());
    EXPECT_FALSE(fake::scrollBarShown(bar(0)) || fake::scrollBarShown(bar(1)));

    // A second app built while the first still exists has only the stored settings to learn the
    // option from.
    TorvixApp next;
    EXPECT_TRUE(next.largeBoards) << "the player's file keeps the option";
    // Points the global back at the fixture's app before the local one is destroyed, so that
    // nothing later reaches a dead object.
    theApp = &app;
}

TEST_F(View, WithoutLargeBoardsTheWheelAndTheBarsAreTheSystemsAndNoBarIsEverSet) {
    newGameOfSize(30, 20);
    log().clear();
    EXPECT_EQ(wheel(120, kControlHeld, 300, 300), fake::kDefaultAnswer);
    EXPECT_EQ(wheel(-120, 0, 300, 300), fake::kDefaultAnswer);
    EXPECT_EQ(wheel(120, 0, 300, 300, Msg::kMouseHorizontalWheel), fake::kDefaultAnswer);
    EXPECT_EQ(scrollBar(Msg::kVerticalScroll, kLineDown), fake::kDefaultAnswer);
    EXPECT_EQ(scrollBar(Msg::kHorizontalScroll, kBottom), fake::kDefaultAnswer);
    // Both commands are sent directly, whatever the menu allows, and must still bring neither a
    // bar nor the map.
    send(Msg::kCommand, CMD_ZOOM_IN);
    send(Msg::kCommand, CMD_MAP);
    fake::userSetsWindow(windowWithClient(0, 0, 700, 400));
    // The one frame comes from the resize; a setScrollInfo event anywhere in the log would make
    // the lists differ.
    EXPECT_EQ(fake::events({"setScrollInfo", "render"}), Strings{"render glow=0"});
    EXPECT_FALSE(app.map.shown);
}

// The path a player takes on the largest board: zoom in with Ctrl+wheel, scroll to the far corner with
// the wheel and the bar, turn a tile there, save and load it back, with the map following the view.
TEST_F(View, TheLargestBoardIsPlayedInItsFarCorner) {
    largestGame();
    const Rect fitted = client();
    // Noted before the zoom, to check later that the tile under the pointer stays under it.
    const BoardCell under = cellAt(600, 400);
    log().clear();
    wheel(120, kControlHeld, 600, 400);
    EXPECT_EQ(app.view.zoomTilePx(), 32);
    // 4064 pixels each way, more than the 1280 x 1024 screen in both directions, so both bars are
    // needed.
    EXPECT_EQ(app.drawWidth, 127 * 32);
    // Both bars came, and took their room from the client, which the layout followed.
    EXPECT_TRUE(fake::scrollBarShown(bar(0)) && fake::scrollBarShown(bar(1)));
    // Only the vertical bar narrows the client; the horizontal one takes its 17 pixels from the
    // height.
    EXPECT_EQ(client().width(), fitted.width() - 17);
    EXPECT_EQ(app.view.clientWidth(), client().width());
    EXPECT_EQ(
        fake::events({"resizeRenderTarget"}).back(),
        "resizeRenderTarget " + std::to_string(client().width()) + " " + std::to_string(client().height()));
    const BoardCell after = cellAt(600, 400);
    EXPECT_EQ(after.column, under.column);
    EXPECT_EQ(after.row, under.row);

    send(Msg::kCommand, CMD_MAP);
    ASSERT_TRUE(app.map.shown);
    const PixelRect viewOnMap = mapViewRect(app.view, app.map);

    // The wheel down to the bottom, notch by notch, then the bar to the right end.
    for (int i = 0; i < 200 && bar(1).pos + bar(1).page <= bar(1).max; ++i) wheel(-120, 0, 600, 400);
    EXPECT_EQ(bar(1).pos + bar(1).page, bar(1).max + 1);
    // Halfway is short of the end, so the kBottom that follows still has a distance to cover.
    scrollBar(Msg::kHorizontalScroll, kThumbTrack, bar(0).max / 2);
    EXPECT_EQ(bar(0).pos, bar(0).max / 2);
    scrollBar(Msg::kHorizontalScroll, kBottom);
    EXPECT_EQ(bar(0).pos + bar(0).page, bar(0).max + 1);
    EXPECT_NE(mapViewRect(app.view, app.map), viewOnMap) << "the map's rectangle follows the view";

    // The far corner is in view; the bottom row's last tile the map leaves clear takes a press.
    ASSERT_TRUE(inside(app.view.cellRect(126, 126), client().width(), client().height()));
    int column = 126;
    // Steps left from the corner while the map covers the tile's centre, 16 being half of a
    // 32-pixel tile, since a press there would go to the map.
    while (mapContains(app.map, app.view.cellRect(column, 126).left + 16,
                       app.view.cellRect(column, 126).top + 16))
        --column;
    // Allows the map to hide at most 15 columns, 126 down to 112.
    ASSERT_GT(column, 110);
    const PixelRect corner = app.view.cellRect(column, 126);
    const std::uint8_t before = board.tiles[cellIndex(column, 126)];
    log().clear();
    press(corner.left + 16, corner.top + 16);
    const std::uint8_t turned = board.tiles[cellIndex(column, 126)];
    EXPECT_EQ(turned & kLinkMask, rotateLinks(before) & kLinkMask);
    const Strings frames = fake::events({"render"});
    ASSERT_FALSE(frames.empty());
    // A match at position 0 means the text starts with it, so every frame of this press must be a
    // clipped one.
    for (const std::string& f : frames) EXPECT_EQ(f.rfind("render clip", 0), 0u) << f;
    // The map's blocks of the turned tile are drawn in the same frame.
    const PixelRect blocks = mapCellsRect(app.map, {column, 126, column + 1, 127});
    EXPECT_NE(frames.front().find(std::to_string(blocks.left) + " " + std::to_string(blocks.top)),
              std::string::npos)
        << frames.front();

    send(Msg::kCommand, CMD_SAVE);
    // Turns the tile once more after saving, so that the load has something to undo and can't pass
    // by leaving the board alone.
    press(corner.left + 16, corner.top + 16);
    send(Msg::kCommand, CMD_LOAD);
    EXPECT_EQ(app.titleStatus, TitleStatus::Loaded);
    EXPECT_EQ(board.tiles[cellIndex(column, 126)] & kLinkMask, turned & kLinkMask);
}

TEST_F(View, AResizeThatBringsABarLeavesTheTargetAndTheLayoutAtTheClientLeft) {
    send(Msg::kCommand, CMD_LARGE_BOARDS);
    // 60 x 12 tiles at 32 pixels are 1920 x 384: too wide for the 900-pixel client but low enough
    // for 600, even less 17 for the bar, so only the horizontal bar shows.
    newGameOfSize(60, 12);
    fake::userSetsWindow(windowWithClient(0, 0, 900, 600));
    send(Msg::kCommand, CMD_ZOOM_IN);
    ASSERT_EQ(app.view.zoomTilePx(), 32);
    ASSERT_TRUE(fake::scrollBarShown(bar(0)));
    ASSERT_FALSE(fake::scrollBarShown(bar(1)));
    // Too low for the board's 384 pixels beside the horizontal bar: the vertical one comes too.
    fake::userSetsWindow(windowWithClient(0, 0, 900, 380));
    EXPECT_TRUE(fake::scrollBarShown(bar(1)));
    // The bar shrinks the client after the resize that brought it, so the view and the last target
    // size must match 883 wide and not the 900 first asked for.
    EXPECT_EQ(client().width(), 900 - 17);
    EXPECT_EQ(app.view.clientWidth(), client().width());
    EXPECT_EQ(app.view.clientHeight(), client().height());
    EXPECT_EQ(
        fake::events({"resizeRenderTarget"}).back(),
        "resizeRenderTarget " + std::to_string(client().width()) + " " + std::to_string(client().height()));
}

TEST_F(View, APressOnTheMapMovesTheViewAndTurnsNoTile) {
    largestGame();
    send(Msg::kCommand, CMD_ZOOM_IN);
    send(Msg::kCommand, CMD_MAP);
    ASSERT_TRUE(app.map.shown);
    // Copies the whole grid and not just the visible part, so a turn in any cell would be noticed.
    const std::vector<std::uint8_t> tiles(board.tiles, board.tiles + kGridCells);
    // A copy, so the points sent below come from one placement even as the view moves.
    const MapPlacement map = app.map;
    // Its far corner, then a drag past its top-left.
    for (unsigned button : {Msg::kLeftButtonDown, Msg::kRightButtonDown, Msg::kMiddleButtonDown})
        send(button, 0, packed(map.blocks.right - 1, map.blocks.bottom - 1));
    EXPECT_TRUE(fake::state().captured);
    EXPECT_EQ(bar(0).pos + bar(0).page, bar(0).max + 1);
    EXPECT_EQ(bar(1).pos + bar(1).page, bar(1).max + 1);
    // The captured mouse goes on steering the view from outside the map, and a point past the
    // corner is held at position 0.
    send(Msg::kMouseMove, 0, packed(map.frame.left - 50, map.frame.top - 50));
    EXPECT_EQ(bar(0).pos, 0);
    EXPECT_EQ(bar(1).pos, 0);
    send(Msg::kLeftButtonUp, 0, packed(map.frame.left - 50, map.frame.top - 50));
    EXPECT_FALSE(fake::state().captured);
    EXPECT_EQ(std::vector<std::uint8_t>(board.tiles, board.tiles + kGridCells), tiles);
    EXPECT_EQ(board.moveCount, 0u);
    // Together with the unchanged tiles and move count, this shows that none of the three buttons
    // got through to the board beneath.
    EXPECT_EQ(locks.count, 0);
}

TEST_F(View, TheKeyboardsCursorStaysInViewAndTabFindsOpenEnds) {
    largestGame();
    send(Msg::kCommand, CMD_ZOOM_IN);
    send(Msg::kCommand, CMD_ZOOM_IN);
    send(Msg::kCommand, CMD_MAP);
    ASSERT_EQ(app.view.zoomTilePx(), 64);
    // The cursor's tile must lie wholly in the client, and its centre must not be under the map.
    auto cursorInView = [&] {
        const PixelRect r = app.view.cellRect(app.cursor.column, app.cursor.row);
        return inside(r, client().width(), client().height()) &&
               !mapContains(app.map, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    send(Msg::kKeyDown, Key::kHome, 1);
    for (unsigned key : {Key::kRight, Key::kDown, Key::kLeft, Key::kUp}) {
        // The last argument is the message's repeat count. Sixty tiles at 64 pixels are 3840, more
        // than the client can show, so the view has to follow the cursor.
        send(Msg::kKeyDown, key, 60);
        EXPECT_TRUE(cursorInView()) << key;
    }
    for (bool shift : {false, true}) {
        fake::state().shiftDown = shift;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(send(Msg::kKeyDown, Key::kTab, 1), 0);
            // The checks below read the cursor's cell, which says where Tab went only if the
            // cursor is shown.
            ASSERT_TRUE(app.cursor.shown);
            EXPECT_TRUE(hasOpenEnd(board, app.cursor.column, app.cursor.row));
            EXPECT_TRUE(cursorInView()) << "Tab to " << app.cursor.column << ", " << app.cursor.row;
        }
    }
}

TEST_F(View, TurningTheOptionOffShowsALargerGameWholeAsALoadedOneIs) {
    largestGame();
    send(Msg::kCommand, CMD_ZOOM_IN);
    send(Msg::kCommand, CMD_MAP);
    // The second toggle, after the one in largestGame, so it turns the option off during the game.
    send(Msg::kCommand, CMD_LARGE_BOARDS);
    EXPECT_FALSE(app.largeBoards);
    EXPECT_EQ(board.tilesWide, 127);
    EXPECT_FALSE(fake::scrollBarShown(bar(0)) || fake::scrollBarShown(bar(1)));
    EXPECT_FALSE(app.map.shown);
    // With no bars left to scroll by, the whole board has to lie between 0 and the client's edges,
    // though it is larger than a new game could be.
    EXPECT_LE(app.drawX + app.drawWidth, client().width());
    EXPECT_LE(app.drawY + app.drawHeight, client().height());
    EXPECT_GE(app.drawX, 0);
    EXPECT_GE(app.drawY, 0);
}

}  // namespace
