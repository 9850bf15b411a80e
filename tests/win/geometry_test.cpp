// Window geometry: layout, window fit and placement, the aspect lock, snapping and DPI changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/geometry.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;
using Geometry = ShellTest;

// Builds the text of a logged move, which holds the position and the size, not the right and
// bottom edges: {312, 170, 1608, 869} becomes "moveWindow 312 170 1296 699".
std::string moveEvent(const char* kind, Rect r) {
    return std::string(kind) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.width()) + " " + std::to_string(r.height());
}

// The frame's 16 x 59 comes off before dividing by 32: 1904 / 32 gives 59 and 981 / 32 gives 30.
// The third area has the second's size at another position and must give the same answer. A 100 x
// 100 area would hold 2 x 1, raised to 3 x 3, and 8000 x 5000 would hold 249 x 154, lowered to 127
// x 127.
TEST_F(Geometry, MaxBoardTilesIsWhatFitsAt32PixelsClampedPerAxis) {
    struct Case {
        Rect work;
        Point tiles;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1040}, {59, 30}}, {{0, 0, 1280, 680}, {39, 19}},    {{1920, 40, 3200, 720}, {39, 19}},
        {{0, 0, 100, 100}, {3, 3}},     {{0, 0, 8000, 5000}, {127, 127}}, {{0, 0, 8000, 100}, {127, 3}},
    };
    for (const Case& c : cases) {
        fake::state().work = c.work;
        EXPECT_EQ(app.maxBoardTiles(), c.tiles) << testing::PrintToString(c.work);
    }
}

// Integer scaling takes whole multiples of 640 x 320: 1000 / 640 truncates to 1, leaving margins
// of 360 / 2 = 180 and 380 / 2 = 190. Free scaling fills the tighter axis, so 1920 x 700 gives
// 1400 x 700 at x = 260. A 500 x 200 client still gets 640 x 320 at the origin, and exactScale
// holds in free scaling too when the size happens to be a whole multiple.
TEST_F(Geometry, ComputeLayoutCentresTheLargestBoardAndNeverShrinksIt) {
    struct Case {
        bool integer;
        int clientW, clientH;
        int w, h, x, y;
        bool exact;
    };
    const Case cases[] = {
        {true, 1000, 700, 640, 320, 180, 190, true}, {false, 1000, 700, 1000, 500, 0, 100, false},
        {true, 1300, 700, 1280, 640, 10, 30, true},  {false, 1300, 700, 1300, 650, 0, 25, false},
        {true, 500, 200, 640, 320, 0, 0, true},      {false, 500, 200, 640, 320, 0, 0, true},
        {false, 1280, 640, 1280, 640, 0, 0, true},   {false, 1920, 700, 1400, 700, 260, 0, false},
    };
    for (const Case& c : cases) {
        app.integerScaling = c.integer;
        app.computeLayout(c.clientW, c.clientH);
        SCOPED_TRACE(testing::Message() << c.clientW << "x" << c.clientH << " integer " << c.integer);
        EXPECT_EQ(app.drawWidth, c.w);
        EXPECT_EQ(app.drawHeight, c.h);
        EXPECT_EQ(app.drawX, c.x);
        EXPECT_EQ(app.drawY, c.y);
        EXPECT_EQ(app.exactScale, c.exact);
    }
}

TEST_F(Geometry, ComputeLayoutIgnoresAnEmptyClient) {
    // Zero or negative on one side is enough to skip the layout. The fields get values no layout
    // of this board would give, so any write shows up.
    for (Point size : {Point{0, 700}, Point{700, 0}, Point{-5, 700}}) {
        app.drawWidth = 1;
        app.drawHeight = 2;
        app.drawX = 3;
        app.drawY = 4;
        app.exactScale = false;
        app.computeLayout(size.x, size.y);
        EXPECT_EQ(app.drawWidth, 1);
        EXPECT_EQ(app.drawHeight, 2);
        EXPECT_EQ(app.drawX, 3);
        EXPECT_EQ(app.drawY, 4);
        EXPECT_FALSE(app.exactScale);
    }
}

// The origin is the window's origin plus half the leftover, then limited to the work area: 100 +
// (1000 - 240) / 2 = 480 and 100 + (600 - 150) / 2 = 325. The function needs no app, so this is a
// plain test without the fixture.
TEST(DialogPlace, CentredOnTheWindowAndMovedIntoTheWorkArea) {
    // A dialog of 240 x 150 unless the case says otherwise.
    struct Case {
        const char* what;
        Rect window;
        Rect work;
        Point origin;
        Rect dialog = {0, 0, 240, 150};
    };
    // In the third case the leftover is negative: (199 - 240) / 2 truncates towards zero to -20,
    // giving 1980, where rounding down would give 1979. In the case larger than the work area the
    // far limit is 210 - 240 = -30, so the near limit of 10 has to win over it.
    const Case cases[] = {
        {"centred", {100, 100, 1100, 700}, {0, 0, 1920, 1040}, {480, 325}},
        {"odd leftover halves truncated", {0, 0, 1001, 701}, {0, 0, 1920, 1040}, {380, 275}},
        {"on a monitor to the right, wider than the window",
         {2000, 60, 2199, 200},
         {1920, 40, 3200, 1024},
         {1980, 55}},
        {"maximised, frame past the work area", {-8, -8, 1928, 1048}, {0, 0, 1920, 1040}, {840, 445}},
        {"kept off the far edges",
         {1500, 900, 1900, 1100},
         {0, 0, 1920, 1040},
         {1320, 740},
         {0, 0, 600, 300}},
        {"kept off the near edges", {-500, -200, 100, 200}, {0, 40, 1920, 1040}, {0, 40}},
        {"larger than the work area: the top-left stays in", {0, 0, 200, 100}, {10, 20, 210, 120}, {10, 20}},
        // Where the template sits does not matter, only its size.
        {"placed anywhere", {100, 100, 1100, 700}, {0, 0, 1920, 1040}, {480, 325}, {-300, 900, -60, 1050}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredDialogOrigin(c.dialog, c.window, c.work), c.origin) << c.what;
}

// The width sets the limit: (1920 - 16) / 20 = 95, while the height would allow 98. A preferred
// size of 0 stands for 64. Integer scaling rounds down to a multiple of 32, so 45 gives 32 and
// 100, first limited to 95, gives 64.
TEST_F(Geometry, FitWindowCentresTheWantedTileSizeLimitedByTheWorkArea) {
    // The work area holds at most 95 pixels per tile.
    struct Case {
        bool integer;
        int preferred;
        int tilePx;
    };
    const Case cases[] = {
        {true, 0, 64},  {true, 40, 32},  {true, 45, 32},  {true, 100, 64},
        {false, 0, 64}, {false, 40, 40}, {false, 45, 45}, {false, 100, 95},
    };
    for (const Case& c : cases) {
        app.integerScaling = c.integer;
        app.fitWindow(c.preferred);
        // At 64 pixels this is 1296 x 699 at (312, 170). The halves truncate just as the app's do,
        // which the odd height needs.
        const int ow = 20 * c.tilePx + kFrameWidth;
        const int oh = 10 * c.tilePx + kFrameHeight;
        const int x = (1920 - ow) / 2;
        const int y = (1040 - oh) / 2;
        EXPECT_EQ(fake::state().window, (Rect{x, y, x + ow, y + oh}))
            << "preferred " << c.preferred << " integer " << c.integer;
    }
}

// For 60 x 45 the client width of 1264 leads and gives 1264 * 45 / 60 = 948, so the window is 1280
// x 1007 at y = 8. For 127 x 127 the height leads with 1024 - 59 = 965. These are the boards for
// which the 32-pixel minimum gives way.
TEST_F(Geometry, ABoardTheWorkAreaCannotHoldAt32PixelsIsScaledDownToFitItCentred) {
    struct Case {
        int wide, high;
        Rect work;
        Rect window;
        Rect board;  // drawX, drawY, drawWidth, drawHeight
    };
    // In the 127 x 3 case the client is first 1264 * 3 / 127 = 29 high, then 29 * 127 / 3 = 1227
    // wide. The layout computes the height again from that width, 1227 * 3 / 127 = 28, and so ends
    // one pixel short. In the last case the same truncation leaves 1896 of 1898 pixels used, hence
    // drawX = 1.
    const Case cases[] = {
        // A game saved on a big screen, loaded on a 1280 x 1024 one: 21 pixels per tile.
        {60, 45, {0, 0, 1280, 1024}, {0, 8, 1280, 1015}, {0, 0, 1264, 948}},
        {127, 127, {0, 0, 1280, 1024}, {149, 0, 1130, 1024}, {0, 0, 965, 965}},
        {127, 127, {0, 0, 1920, 1040}, {461, 0, 1458, 1040}, {0, 0, 981, 981}},
        // On a second monitor; the low side's truncation costs the layout a pixel.
        {127, 3, {1920, 40, 3200, 1064}, {1938, 508, 3181, 596}, {0, 0, 1227, 28}},
        {3, 127, {0, 0, 1280, 1024}, {621, 17, 659, 1007}, {0, 0, 21, 931}},
        // Only just too large for 32 pixels per tile.
        {60, 31, {0, 0, 1920, 1040}, {3, 0, 1917, 1039}, {1, 0, 1896, 980}},
    };
    for (const Case& c : cases) {
        // Neither the scaling mode nor the preferred size may change the result here, so all four
        // combinations share one expected window.
        for (bool integer : {true, false}) {
            for (int preferred : {0, 64}) {
                SCOPED_TRACE(testing::Message()
                             << c.wide << "x" << c.high << " on " << testing::PrintToString(c.work)
                             << " integer " << integer << " preferred " << preferred);
                board.tilesWide = static_cast<std::uint8_t>(c.wide);
                board.tilesHigh = static_cast<std::uint8_t>(c.high);
                fake::state().work = c.work;
                // Clears what the previous combination left, so that a fitWindow which moved
                // nothing could not pass on the old rectangle.
                fake::state().window = {0, 0, 0, 0};
                app.integerScaling = integer;
                app.preferredTilePx = preferred;
                app.fitWindow(preferred);
                EXPECT_EQ(fake::state().window, c.window);
                // The Rect only carries four numbers to compare: its last two are the drawn width
                // and height, not edges.
                EXPECT_EQ((Rect{app.drawX, app.drawY, app.drawWidth, app.drawHeight}), c.board);
                EXPECT_FALSE(app.exactScale);

                // The system may keep the window that small, and a drag's end remembers no tile size from it.
                MinMaxInfo info{};
                send(Msg::kGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
                EXPECT_EQ(info.minTrackSize, (Point{c.window.width(), c.window.height()}));
                // An ordinary drag end stores a tile size and may snap the window. Here both must
                // stay as they are, or the preference would be lost to a size the monitor forced.
                send(Msg::kExitSizeMove);
                EXPECT_EQ(app.preferredTilePx, preferred);
                EXPECT_EQ(fake::state().window, c.window);
            }
        }
    }
}

// The size asked for is used even when the work area cannot hold it. For 127 x 127 at 32 pixels
// the window is 4080 x 4123; centring would put its left edge at (1920 - 4080) / 2 = -1080, which
// is raised to 0. On the second area the origin (1920, 40) is added to the same centred offset of
// (312, 170).
TEST_F(Geometry, ResizeForTileSizeCentresOnTheWorkAreaButKeepsItsTopLeftInside) {
    struct Case {
        int wide, high;
        Rect work;
        int tilePx;
        Rect window;
    };
    const Case cases[] = {
        {20, 10, {0, 0, 1920, 1040}, 64, {312, 170, 1608, 869}},
        {20, 10, {1920, 40, 3840, 1080}, 64, {2232, 210, 3528, 909}},
        // Larger than the work area: it starts at the top-left and runs past the far edges.
        {127, 127, {0, 0, 1920, 1040}, 32, {0, 0, 4080, 4123}},
    };
    for (const Case& c : cases) {
        board.tilesWide = static_cast<std::uint8_t>(c.wide);
        board.tilesHigh = static_cast<std::uint8_t>(c.high);
        fake::state().work = c.work;
        log().clear();
        app.resizeForTileSize(c.tilePx, true);
        // The list holds exactly one entry, so a second, correcting move would fail here even if
        // the window ended up in the right place.
        EXPECT_EQ(fake::events({"moveWindow"}), (Strings{moveEvent("moveWindow", c.window)}));
        EXPECT_EQ(fake::state().window, c.window);
    }
}

// Only the top-left corner is brought inside. From (1800, 900) the 656 x 379 window runs past the
// right and bottom edges and is left there. The old 100 x 100 size plays no part in the result.
TEST_F(Geometry, ResizeForTileSizeInPlaceKeepsTheTopLeftInsideTheWorkArea) {
    struct Case {
        Point from;
        Point to;
    };
    for (Case c : {Case{{300, 200}, {300, 200}}, Case{{-40, -10}, {0, 0}}, Case{{1800, 900}, {1800, 900}}}) {
        fake::state().window = {c.from.x, c.from.y, c.from.x + 100, c.from.y + 100};
        app.resizeForTileSize(32, false);
        EXPECT_EQ(fake::state().window, windowWithClient(c.to.x, c.to.y, 640, 320));
    }
}

// The wrapped bar takes 19 pixels, so after the first move the client is 621 high instead of 640.
// The second move adds them, 699 + 19 = 718. When centring, y is worked out again, (1040 - 718) /
// 2 = 161, while x stays because the width does not change.
TEST_F(Geometry, WrappedMenuBarIsMadeUpByOneTallerMoveOfTheSameWidth) {
    fake::state().menuWrapExtra = 19;
    struct Case {
        bool centre;
        Strings moves;
    };
    const Case cases[] = {
        {true, {"moveWindow 312 170 1296 699", "moveWindow 312 161 1296 718"}},
        {false, {"moveWindow 300 200 1296 699", "moveWindow 300 200 1296 718"}},
    };
    for (const Case& c : cases) {
        // The in-place case needs a known corner to keep, and the centred one must not depend on
        // it. This also undoes the previous case's move.
        fake::state().window = {300, 200, 400, 300};
        log().clear();
        app.resizeForTileSize(64, c.centre);
        EXPECT_EQ(fake::events({"moveWindow"}), c.moves);
        EXPECT_EQ(fake::client(), (Rect{0, 0, 1280, 640}));
        EXPECT_EQ(app.drawHeight, 640);
    }
}

// The frame comes off before the 2:1 ratio is applied. Dragging the right edge to a width of 1016
// leaves 1000, so the client is 500 high and the bottom is 100 + 559 = 659. Top and bottom edges
// let the height lead and move the right side; a corner follows whichever axis asks for the larger
// board.
TEST_F(Geometry, SizingKeepsTheBoardRatioAndTheOppositeSidesInPlace) {
    using namespace SizingEdge;
    struct Case {
        unsigned edge;
        Rect proposed;
        Rect result;
    };
    // In the tie 1001 / 2 truncates to 500, equal to the proposed height. Were the height to lead,
    // the right edge would drop from 1117 to 1116. In the last case one client pixel gives a
    // height of 0, so only the 59 of the frame remains.
    const Case cases[] = {
        {kRight, {100, 100, 1116, 600}, {100, 100, 1116, 659}},
        {kLeft, {300, 100, 1116, 600}, {300, 100, 1116, 559}},
        {kBottomRight, {100, 100, 700, 800}, {100, 100, 1398, 800}},
        {kTopLeft, {100, 100, 700, 800}, {-598, 100, 700, 800}},
        {kTop, {100, 100, 700, 800}, {100, 100, 1398, 800}},
        {kBottom, {100, 100, 700, 800}, {100, 100, 1398, 800}},
        // A wide, low corner drag: the width leads.
        {kBottomLeft, {100, 100, 1116, 400}, {100, 100, 1116, 659}},
        {kTopRight, {100, 100, 1116, 400}, {100, -159, 1116, 400}},
        // A tie after truncation: the width leads.
        {kBottomRight, {100, 100, 1117, 659}, {100, 100, 1117, 659}},
        // Narrower than the frame: one client pixel wide.
        {kRight, {100, 100, 110, 120}, {100, 100, 117, 159}},
    };
    for (const Case& c : cases) {
        // The handler changes the rectangle it is given through the message parameter, so it gets
        // a copy; the answer 1 tells the system that it was changed.
        Rect r = c.proposed;
        EXPECT_EQ(send(Msg::kSizing, c.edge, reinterpret_cast<LParam>(&r)), 1);
        EXPECT_EQ(r, c.result) << "edge " << c.edge << " from " << testing::PrintToString(c.proposed);
    }
}

TEST_F(Geometry, MinimumTrackSizeHolds32PixelTilesAndTheRestIsUntouched) {
    // The sevens mark the fields the system filled in. Only minTrackSize may be replaced, by 640 +
    // 16 and 320 + 59.
    MinMaxInfo info = {{7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 7}};
    EXPECT_EQ(send(Msg::kGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info)), 0);
    EXPECT_EQ(info.minTrackSize, (Point{656, 379}));
    EXPECT_EQ(info.reserved, (Point{7, 7}));
    EXPECT_EQ(info.maxSize, (Point{7, 7}));
    EXPECT_EQ(info.maxPosition, (Point{7, 7}));
    EXPECT_EQ(info.maxTrackSize, (Point{7, 7}));
}

TEST_F(Geometry, SizeMessageLaysOutResizesTheTargetAndDrawsUnlessMinimised) {
    // With a device already made, the size message resizes its target. Otherwise the log would
    // show a new device instead, as the end of this test does.
    app.createDeviceResources();
    log().clear();
    // The message packs the client's width in the low half and its height in the high half, here
    // 1000 x 700.
    EXPECT_EQ(send(Msg::kSize, 0, 700 << 16 | 1000), 0);
    EXPECT_EQ(log(), (Strings{"resizeRenderTarget 1000 700", "render glow=0"}));
    EXPECT_EQ(app.drawX, 180);

    // One empty side hides the client as both do: nothing is drawn until a size message shows it again.
    for (LParam hidden : {LParam{0}, LParam{700 << 16}, LParam{1000}}) {
        // drawX must keep 180 from the last visible size, so a hidden client does not reach the
        // layout. The paint message may still begin and end a paint, so only render events are
        // ruled out.
        SCOPED_TRACE(testing::Message() << "size message 0x" << std::hex << hidden);
        log().clear();
        send(Msg::kSize, 0, hidden);
        EXPECT_TRUE(log().empty());
        send(Msg::kPaint);
        EXPECT_TRUE(fake::events({"render"}).empty());
        EXPECT_EQ(app.drawX, 180);
    }

    // Without a device the frame makes one, at the new size.
    app.discardDeviceResources();
    log().clear();
    send(Msg::kSize, 0, 640 << 16 | 1300);
    EXPECT_EQ(log(), (Strings{"createDeviceResources", "render glow=0"}));
    EXPECT_EQ(app.drawX, 10);
}

// A 1000 x 700 client snaps to 32-pixel tiles with its corner kept at (100, 50). The second window
// starts off the work area, so its corner is moved to (0, 0) as it snaps. Free scaling moves
// nothing and only remembers 1000 / 20 = 50.
TEST_F(Geometry, EndOfDragSnapsInPlaceAndRemembersTheTileSize) {
    struct Case {
        bool integer;
        Point topLeft;
        Point client;
        Strings actions;
        Rect window;
        int preferred;
    };
    const Case cases[] = {
        {true,
         {100, 50},
         {1000, 700},
         {"moveWindow 100 50 656 379", "resizeRenderTarget 640 320", "render glow=0"},
         windowWithClient(100, 50, 640, 320),
         32},
        {true,
         {-300, -20},
         {1300, 700},
         {"moveWindow 0 0 1296 699", "resizeRenderTarget 1280 640", "render glow=0"},
         windowWithClient(0, 0, 1280, 640),
         64},
        {false, {100, 50}, {1000, 700}, {}, windowWithClient(100, 50, 1000, 700), 50},
    };
    for (const Case& c : cases) {
        app.integerScaling = c.integer;
        // Cleared so that the expected size can come only from this drag's end and not from the
        // case before.
        app.preferredTilePx = 0;
        dragTo(c.topLeft.x, c.topLeft.y, c.client.x, c.client.y);
        EXPECT_EQ(send(Msg::kExitSizeMove), 0);
        EXPECT_EQ(fake::actions(), c.actions);
        EXPECT_EQ(fake::state().window, c.window);
        EXPECT_EQ(app.preferredTilePx, c.preferred);
    }
}

// Switching integer scaling on shrinks the window from 1300 x 700 to the 1280 x 640 board.
// Switching it off leaves the window alone and lets the board grow to 1300 x 650, which is 65
// pixels per tile. A 500 x 200 client cannot hold 640 x 320, so snapping would have to enlarge the
// window; it keeps its size instead.
TEST_F(Geometry, IntegerScalingToggleSnapsOrRelaysOutAndRemembersTheTileSize) {
    struct Case {
        bool before;
        Point client;
        Strings actions;
        Point drawn;
        int preferred;
    };
    const Case cases[] = {
        {false,
         {1300, 700},
         {"setMenuCheck 32778 1", "moveWindow 100 50 1296 699", "resizeRenderTarget 1280 640",
          "render glow=0"},
         {1280, 640},
         64},
        {true, {1300, 700}, {"setMenuCheck 32778 0", "render glow=0"}, {1300, 650}, 65},
        // Not even one whole multiple fits: laid out in place.
        {false, {500, 200}, {"setMenuCheck 32778 1", "render glow=0"}, {640, 320}, 32},
    };
    app.createDeviceResources();
    for (const Case& c : cases) {
        app.integerScaling = c.before;
        app.preferredTilePx = 0;
        dragTo(100, 50, c.client.x, c.client.y);
        EXPECT_EQ(send(Msg::kCommand, CMD_INTEGER_SCALING), 0);
        EXPECT_EQ(app.integerScaling, !c.before);
        EXPECT_EQ(fake::actions(), c.actions);
        EXPECT_EQ((Point{app.drawWidth, app.drawHeight}), c.drawn);
        EXPECT_EQ(app.preferredTilePx, c.preferred);
    }
}

// Nothing has been laid out, so there is no tile size to read back: the preferred 48 must survive,
// and no move or frame may follow.
TEST_F(Geometry, IntegerScalingToggleBeforeAnyBoardOnlySetsTheCheck) {
    app.preferredTilePx = 48;
    send(Msg::kCommand, CMD_INTEGER_SCALING);
    EXPECT_EQ(fake::actions(), (Strings{"setMenuCheck 32778 0"}));
    EXPECT_EQ(app.preferredTilePx, 48);
}

// At 120 DPI the sides of 8 become 10 and the top of 51 becomes 63, so 1280 x 640 needs 1300 x
// 713. With a reported DPI of 0 the app falls back to 96, but the fake's own frame scales to
// nothing, which is why the target becomes 656 x 379, the full outer size.
TEST_F(Geometry, DisplayChangeRereadsTheDpiAndRefitsWithTheCurrentTileSize) {
    struct Case {
        std::uint32_t systemDpi;
        bool laidOut;
        std::uint32_t dpi;
        Strings actions;
    };
    const Case cases[] = {
        // 64-pixel tiles in a 120 DPI frame of 20 x 73.
        {120,
         true,
         120,
         {"moveWindow 310 163 1300 713", "resizeRenderTarget 1280 640", "render glow=0", "invalidate"}},
        // No tile size yet: 32.
        {0,
         false,
         96,
         {"moveWindow 632 330 656 379", "resizeRenderTarget 656 379", "render glow=0", "invalidate"}},
    };
    for (const Case& c : cases) {
        // Only the fake is reset here. The app keeps its fields from the case before, so its DPI
        // and drawn width are put back by hand.
        fake::reset();
        app.drawWidth = 0;
        app.dpi = 96;
        // The drag has to come before the system's DPI changes, so that the 64-pixel layout
        // belongs to the old DPI.
        if (c.laidOut) dragTo(0, 0, 1280, 640);
        fake::state().dpi = c.systemDpi;
        EXPECT_EQ(send(Msg::kDisplayChange), 0);
        EXPECT_EQ(app.dpi, c.dpi);
        EXPECT_EQ(fake::actions(), c.actions);
    }
}

// The tile size is scaled by new over old DPI, 64 * 144 / 96 = 96, and then goes through the usual
// rounding: 80 drops to 64 with integer scaling but stays 80 without, and 32 * 96 / 120 = 25 is
// raised to 32.
TEST_F(Geometry, DpiChangeTakesTheSuggestedRectThenRefitsForTheRescaledTileSize) {
    struct Case {
        bool integer;
        std::uint32_t oldDpi, newDpi;
        int tilePx;
        std::uint32_t dpi;
        Point client;
    };
    const Case cases[] = {
        {true, 96, 144, 64, 144, {1920, 960}},   // asks for 96
        {true, 96, 120, 64, 120, {1280, 640}},   // asks for 80, lowered to 64
        {false, 96, 120, 64, 120, {1600, 800}},  // asks for 80
        {true, 120, 96, 32, 96, {640, 320}},     // 25 is raised to 32
        {true, 144, 0, 96, 96, {1280, 640}},     // 0 stands for 96: asks for 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldDpi << " -> " << c.newDpi << " at " << c.tilePx);
        fake::reset();
        // The default work area is too small for the first case: 96-pixel tiles need 1920 plus a
        // frame of 24, so the tile size would be lowered.
        fake::state().work = {0, 0, 3840, 2160};
        fake::state().dpi = c.oldDpi;
        app.integerScaling = c.integer;
        app.dpi = c.oldDpi;
        app.resizeForTileSize(c.tilePx, true);
        // The rescaling starts from the drawn size, so the rest of the case means nothing unless
        // the old layout really has this tile size.
        ASSERT_EQ(app.drawWidth, 20 * c.tilePx);

        // What the system suggests: the same window scaled to the new DPI.
        const Rect w = fake::state().window;
        const int scaledW = static_cast<int>(w.width() * c.dpi / c.oldDpi);
        const int scaledH = static_cast<int>(w.height() * c.dpi / c.oldDpi);
        Rect suggested = {w.left, w.top, w.left + scaledW, w.top + scaledH};
        // The fake works out the client from this value, so it has to change before the message,
        // as it has on a real system by the time the message arrives.
        fake::state().dpi = c.dpi;
        log().clear();
        EXPECT_EQ(send(Msg::kDpiChanged, c.newDpi << 16 | c.newDpi, reinterpret_cast<LParam>(&suggested)), 0);

        EXPECT_EQ(app.dpi, c.dpi);
        const Strings moves = fake::events({"setWindowPos", "moveWindow"});
        // Exactly two moves, the suggested rectangle first and the refit second. The count is
        // asserted because the next line reads an entry.
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves[0], moveEvent("setWindowPos", suggested));
        EXPECT_EQ(fake::client(), (Rect{0, 0, c.client.x, c.client.y}));
        const Rect end = fake::state().window;
        EXPECT_EQ((Point{end.left, end.top}), (Point{(3840 - end.width()) / 2, (2160 - end.height()) / 2}));
        // The app's DPI must be updated before any frame is worked out; one query with the old
        // value would size the window for the wrong frame.
        for (const std::string& e : fake::events({"adjustWindowRect"}))
            EXPECT_EQ(e, "adjustWindowRect dpi=" + std::to_string(c.dpi));
    }
}

}  // namespace
