// The zoomable view over the board: cells under points, zoom steps and anchors, edges, scroll bars and
// the cursor, mostly on a 127 x 127 board in a 1280 x 1024 client.
#include "render/board_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/property_seed.h"

namespace {

// Checks BoardView through tables of hand-computed cases and one long random run. Each scene gives
// the board in tiles, the client in pixels and the scaling mode; makeView turns it into a view,
// thumbTo scrolls it, and the tests read back the layout, cells and scroll positions.
// coversOrCentres holds the rule shared by the scrolling, random and integer scaling tests: no gap
// beside a board that is too large, and equal margins around one that fits. Most expected numbers
// follow from tile size times tile count, less the client size.
struct Scene {
    int tilesWide, tilesHigh, clientWidth, clientHeight;
    bool integerScaling;
};

// At 32 pixels a tile this board is 4064 x 4064, too large for the client on both axes. Fitted, it
// shrinks to 1024 x 1024, about 8 pixels a tile, so the first zoom step already scrolls both ways.
constexpr Scene kHuge = {127, 127, 1280, 1024, true};

// A view as the game keeps one while zooming is on: fitting may shrink the board.
BoardView makeView(const Scene& s, int zoomSteps = 0) {
    // The zoom comes last because its steps start from the fitted layout, which depends on the
    // scaling mode, the board and the client. Zero steps leave the view fitted, and steps past the
    // largest zoom stop there.
    BoardView view;
    view.setIntegerScaling(s.integerScaling);
    view.setMayShrink(true);
    view.setBoard(s.tilesWide, s.tilesHigh);
    view.setClient(s.clientWidth, s.clientHeight);
    view.zoomAboutCentre(zoomSteps);
    return view;
}

// Positions past the range stop at its end, so the tests pass 99999 to mean the far edge.
void thumbTo(BoardView& view, int x, int y) {
    view.scrollBar(ViewAxis::Horizontal, ScrollAction::Thumb, x);
    view.scrollBar(ViewAxis::Vertical, ScrollAction::Thumb, y);
}

int pos(const BoardView& view, ViewAxis axis) { return view.scrollInfo(axis).pos; }

// What the view must hold after anything: a board larger than the client on an axis covers it edge to
// edge and its scroll bar agrees; a smaller one is centred, without a bar.
testing::AssertionResult coversOrCentres(const BoardView& view) {
    const BoardLayout& l = view.layout();
    struct Axis {
        const char* name;
        int draw, extent, client;
        ViewAxis axis;
    };
    // Both axes obey the same rule, so they go through one loop and the name tells which of them
    // failed.
    const Axis axes[] = {{"x", l.drawX, l.drawWidth, view.clientWidth(), ViewAxis::Horizontal},
                         {"y", l.drawY, l.drawHeight, view.clientHeight(), ViewAxis::Vertical}};
    for (const Axis& a : axes) {
        const ScrollBarInfo bar = view.scrollInfo(a.axis);
        // A bar is needed only while a page is smaller than the range. At 32 pixels a tile, 1280
        // against 4063 shows it; a page larger than max - min means hidden.
        const bool barShown = bar.page <= bar.max - bar.min;
        // A fitted view is left out here: without shrinking, a small client cuts the board off at
        // the right and bottom, and such a board has no scroll bar.
        if (a.extent > a.client && !view.fitted()) {
            // A positive draw would leave a gap before the board, and an end short of the client a
            // gap after it. At the right edge, -2784 + 4064 is exactly 1280 and the bar stands at
            // 2784.
            if (a.draw > 0 || a.draw + a.extent < a.client || !barShown || bar.pos != -a.draw)
                return testing::AssertionFailure()
                       << a.name << ": board at " << a.draw << " size " << a.extent << " in " << a.client
                       << " with bar pos " << bar.pos << (barShown ? "" : " hidden");
        } else if (a.draw != (a.client - a.extent) / 2 && !(view.fitted() && a.draw == 0)) {
            // Centred means half the spare room on each side: 1024 pixels in 1280 start at 128. A
            // fitted board drawn at 0 is accepted as well, which covers the one cut off by a small
            // client.
            return testing::AssertionFailure() << a.name << ": not centred, at " << a.draw;
        } else if (barShown) {
            return testing::AssertionFailure() << a.name << ": bar shown for a board that does not scroll";
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace

TEST(BoardView, FittedIsTheWindowsOwnLayoutAndMayShrinkOnlyWhenAsked) {
    struct Case {
        const char* name;
        Scene setup;
        bool mayShrink;
        BoardLayout expected;
    };
    // The expected layouts are x, y, width and height, then whether the tiles are drawn at a whole
    // multiple of 32. For 20 x 10 tiles in 1000 x 700, integer scaling gives 32 pixels a tile, so
    // 640 x 320 at (180, 190); free scaling gives 50, so 1000 x 500 at (0, 100). Shrinking into
    // 500 x 200 takes the smaller of 25 and 20 pixels, so 400 x 200 at (50, 0).
    const Case cases[] = {
        {"whole multiple", {20, 10, 1000, 700, true}, false, {180, 190, 640, 320, true}},
        {"fractional", {20, 10, 1000, 700, false}, false, {0, 100, 1000, 500, false}},
        {"twice, centred", {20, 10, 1300, 700, true}, false, {10, 30, 1280, 640, true}},
        {"small client cuts the board off", {20, 10, 500, 200, true}, false, {0, 0, 640, 320, true}},
        {"small client with shrinking", {20, 10, 500, 200, true}, true, {50, 0, 400, 200, false}},
        {"huge board shrunk", kHuge, true, {128, 0, 1024, 1024, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardLayout fitted;
        // The free function and the view must give the same layout, so each case is run through
        // both.
        ASSERT_TRUE(fitBoardLayout(c.setup.clientWidth, c.setup.clientHeight, c.setup.tilesWide,
                                   c.setup.tilesHigh, c.setup.integerScaling, c.mayShrink, fitted));
        EXPECT_EQ(fitted, c.expected);
        BoardView view;
        view.setIntegerScaling(c.setup.integerScaling);
        view.setMayShrink(c.mayShrink);
        view.setBoard(c.setup.tilesWide, c.setup.tilesHigh);
        view.setClient(c.setup.clientWidth, c.setup.clientHeight);
        EXPECT_EQ(view.layout(), c.expected);
        EXPECT_TRUE(view.fitted());
    }
    // With no client width or no board there is nothing to fit: the call returns false and must
    // leave the output alone. The distinct values make a stray write visible.
    BoardLayout untouched{1, 2, 3, 4, false};
    EXPECT_FALSE(fitBoardLayout(0, 700, 20, 10, true, true, untouched));
    EXPECT_FALSE(fitBoardLayout(1000, 700, 0, 0, true, true, untouched));
    EXPECT_EQ(untouched, (BoardLayout{1, 2, 3, 4, false}));
}

TEST(BoardView, ZoomStepsRunFromFittedToTheLargestAndWholeMultiplesWithIntegerScaling) {
    struct Case {
        const char* name;
        Scene setup;
        std::vector<int> in;
    };
    // The lists hold the sizes above the fitted one. A board fitted at 50 pixels goes on to 56,
    // the next free step, and one fitted at 200 is already past the largest step of 128, so it
    // cannot zoom in at all.
    const Case cases[] = {
        {"huge, integer", kHuge, {32, 64, 96, 128}},
        {"huge, free",
         {127, 127, 1280, 1024, false},
         {10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128}},
        {"fitted at 32, integer", {20, 10, 1000, 700, true}, {64, 96, 128}},
        {"fitted at 50, free", {20, 10, 1000, 700, false}, {56, 64, 80, 96, 112, 128}},
        {"fitted above the largest", {20, 10, 4000, 2000, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(c.setup);
        // zoomAboutCentre returns false when the zoom cannot change further, which ends the loop
        // inwards at the largest size and the loop outwards at the fitted view.
        std::vector<int> in;
        while (view.zoomAboutCentre(1)) in.push_back(view.zoomTilePx());
        EXPECT_EQ(in, c.in);
        std::vector<int> out;
        while (view.zoomAboutCentre(-1)) out.push_back(view.zoomTilePx());
        // The way out visits the same sizes in reverse, without the largest, where the view
        // already stands, and with a final 0, which is what zoomTilePx gives while fitted. So 32,
        // 64, 96, 128 becomes 96, 64, 32, 0. An empty list stays empty, as no step is possible
        // either way.
        std::vector<int> back(c.in.rbegin(), c.in.rend());
        if (!back.empty()) {
            back.erase(back.begin());
            back.push_back(0);
        }
        EXPECT_EQ(out, back);
        EXPECT_TRUE(view.fitted());
    }
    // Several steps at once end where as many single steps would.
    EXPECT_EQ(makeView(kHuge, 3).zoomTilePx(), 96);
    EXPECT_EQ(makeView(kHuge, 9).zoomTilePx(), 128);
}

TEST(BoardView, PointsFindTheirCellsAtEveryZoomAndScroll) {
    struct Case {
        const char* name;
        Scene setup;
        int zoomSteps, scrollX, scrollY;
        int x, y;
        bool onBoard;
        int column, row;
    };
    constexpr Scene kFree = {127, 127, 1280, 1024, false};
    // A cell is the scroll position plus the point, divided by the tile size and rounded down. At
    // 64 pixels, (1000 + 10) / 64 gives column 15 and (2000 + 20) / 64 gives row 31. Where the
    // board is centred, its margin is taken off first: at 10 pixels a tile the left margin is 5,
    // so x 1274 is board pixel 1269, in column 126.
    const Case cases[] = {
        // Fitted: 1024 pixels for 127 tiles, centred across.
        {"fitted, first pixel", kHuge, 0, 0, 0, 128, 0, true, 0, 0},
        {"fitted, left margin", kHuge, 0, 0, 0, 127, 500, false, 0, 0},
        {"fitted, last pixel", kHuge, 0, 0, 0, 1151, 1023, true, 126, 126},
        {"fitted, right margin", kHuge, 0, 0, 0, 1152, 0, false, 0, 0},
        {"32, top-left", kHuge, 1, 0, 0, 31, 31, true, 0, 0},
        {"32, next tile", kHuge, 1, 0, 0, 32, 0, true, 1, 0},
        {"32, far corner of the client", kHuge, 1, 0, 0, 1279, 1023, true, 39, 31},
        {"32, scrolled to the end", kHuge, 1, 99999, 99999, 1279, 1023, true, 126, 126},
        {"32, scrolled to the end, top-left", kHuge, 1, 99999, 99999, 0, 0, true, 87, 95},
        {"64, scrolled", kHuge, 2, 1000, 2000, 10, 20, true, 15, 31},
        {"128, scrolled", kHuge, 4, 128 * 100, 5, 127, 122, true, 100, 0},
        {"128, scrolled, next", kHuge, 4, 128 * 100, 5, 128, 123, true, 101, 1},
        // 10 pixels a tile: 1270 across is centred in 1280, 1270 down scrolls within 1024.
        {"10, left of the board", kFree, 1, 0, 246, 4, 0, false, 0, 0},
        {"10, first column, last row", kFree, 1, 0, 246, 5, 1023, true, 0, 126},
        {"10, last column", kFree, 1, 0, 246, 1274, 0, true, 126, 24},
        {"10, right of the board", kFree, 1, 0, 246, 1275, 0, false, 0, 0},
        {"14, scrolled", kFree, 3, 100, 100, 11, 12, true, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(c.setup, c.zoomSteps);
        if (c.zoomSteps != 0) thumbTo(view, c.scrollX, c.scrollY);
        // Starting from -1 keeps a call that never sets the outputs from passing as cell 0.
        int column = -1, row = -1;
        ASSERT_EQ(view.cellAt(c.x, c.y, column, row), c.onBoard);
        if (!c.onBoard) continue;
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        // And back: the cell's rectangle holds the point.
        const PixelRect r = view.cellRect(column, row);
        // Right and bottom are exclusive, so neighbouring cells share no pixel.
        EXPECT_TRUE(r.left <= c.x && c.x < r.right && r.top <= c.y && c.y < r.bottom);
    }
}

TEST(BoardView, EveryVisibleCellsRectangleHitsItselfAndNoOtherCell) {
    // The odd client sizes give fitted tiles that are not a whole number of pixels: 1001 pixels
    // over 20 tiles is 50.05 each. There cellAt and cellRect must round the same way, or a pixel
    // at a tile's border would belong to the wrong cell.
    const Scene setups[] = {
        kHuge, {127, 127, 1280, 1024, false}, {20, 10, 1001, 703, false}, {37, 90, 777, 555, true}};
    for (const Scene& s : setups) {
        for (int steps : {0, 1, 3}) {
            BoardView view = makeView(s, steps);
            thumbTo(view, 333, 777);
            SCOPED_TRACE(testing::Message() << s.tilesWide << "x" << s.tilesHigh << " in " << s.clientWidth
                                            << "x" << s.clientHeight << " at " << view.zoomTilePx());
            // The right and bottom of the block are exclusive, so the loops stop before them.
            const CellBlock shown = view.visibleCells();
            ASSERT_FALSE(shown.empty());
            for (int column = shown.left; column < shown.right; ++column) {
                for (int row = shown.top; row < shown.bottom; ++row) {
                    const PixelRect r = view.cellRect(column, row);
                    // Some pixel of each visible cell is in the client.
                    ASSERT_TRUE(r.left < view.clientWidth() && r.right > 0 && r.top < view.clientHeight() &&
                                r.bottom > 0)
                        << column << "," << row;
                    // The corners are where a rounding error shows first. For a cell cut by the
                    // client's edge some of them lie outside the client, and cellAt must still
                    // name the cell there.
                    const int corners[4][2] = {{r.left, r.top},
                                               {r.right - 1, r.top},
                                               {r.left, r.bottom - 1},
                                               {r.right - 1, r.bottom - 1}};
                    for (const auto& p : corners) {
                        int c = -1, w = -1;
                        ASSERT_TRUE(view.cellAt(p[0], p[1], c, w));
                        ASSERT_TRUE(c == column && w == row)
                            << column << "," << row << " hit as " << c << "," << w;
                    }
                }
            }
            // The cells just outside the range are out of view.
            if (shown.left > 0) {
                // The edge is exclusive, so a right of 0 puts the column's last pixel at -1, just
                // out of sight.
                EXPECT_LE(view.cellRect(shown.left - 1, shown.top).right, 0);
            }
            // Being exclusive, shown.right is itself the first column out of view, and
            // shown.bottom the first such row.
            if (shown.right < s.tilesWide) {
                EXPECT_GE(view.cellRect(shown.right, shown.top).left, view.clientWidth());
            }
            if (shown.bottom < s.tilesHigh) {
                EXPECT_GE(view.cellRect(shown.left, shown.bottom).top, view.clientHeight());
            }
        }
    }
}

TEST(BoardView, VisibleCellsAreWhatTheClientShows) {
    struct Case {
        const char* name;
        int zoomSteps, scrollX, scrollY;
        CellBlock cells;
    };
    // A partly visible cell counts. Scrolled by 16 at 32 pixels a tile, the client ends at board
    // pixel 1296, halfway through column 40, so the exclusive right is 41. At 128 pixels and
    // position 1000, 1000 / 128 rounds down to 7 and 2280 / 128 rounds up to 18.
    const Case cases[] = {
        {"fitted", 0, 0, 0, {0, 0, 127, 127}},
        {"32 at the start", 1, 0, 0, {0, 0, 40, 32}},
        {"32 half a tile in", 1, 16, 16, {0, 0, 41, 33}},
        {"32 at the end", 1, 99999, 99999, {87, 95, 127, 127}},
        {"128 inside", 4, 1000, 1000, {7, 7, 18, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(kHuge, c.zoomSteps);
        thumbTo(view, c.scrollX, c.scrollY);
        const CellBlock shown = view.visibleCells();
        EXPECT_EQ(shown.left, c.cells.left);
        EXPECT_EQ(shown.top, c.cells.top);
        EXPECT_EQ(shown.right, c.cells.right);
        EXPECT_EQ(shown.bottom, c.cells.bottom);
        EXPECT_EQ(view.wholeBoardInView(), c.zoomSteps == 0);
    }
}

TEST(BoardView, ZoomAboutThePointerKeepsTheTileUnderIt) {
    struct Case {
        const char* name;
        Scene setup;
        int startSteps, steps, x, y;
    };
    // The points are chosen so that no edge stops the zoom, since a stop would move the tile away
    // from the pointer. From fitted, x 300 is board pixel 172 of 1024, which becomes about 683 of
    // 4064; the view then starts near 383, well within 0 to 2784.
    const Case cases[] = {
        {"fitted to 32 at the centre", kHuge, 0, 1, 640, 512},
        {"fitted to 32 off the centre", kHuge, 0, 1, 300, 100},
        {"32 to 128", kHuge, 1, 3, 1000, 900},
        {"128 back to 32", kHuge, 4, -3, 77, 1000},
        {"free steps", {127, 127, 1280, 1024, false}, 2, 5, 300, 700},
        {"last pixel of a tile", kHuge, 1, 1, 654, 526},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(c.setup, c.startSteps);
        int column = -1, row = -1;
        ASSERT_TRUE(view.cellAt(c.x, c.y, column, row));
        ASSERT_TRUE(view.zoomAbout(c.steps, c.x, c.y));
        int after = -1, afterRow = -1;
        ASSERT_TRUE(view.cellAt(c.x, c.y, after, afterRow));
        EXPECT_EQ(after, column);
        EXPECT_EQ(afterRow, row);
    }
}

// Random zooms, scrolls, wheels and resizes: the board always covers the client or is centred, and a
// zoom keeps the tile under the pointer on each axis where no edge stops it.
TEST(BoardView, AnySequenceKeepsTheBoardOnTheClientAndTheAnchoredTile) {
    // The seed is printed with each failure, so that the failing sequence can be run again.
    const unsigned seed = propertySeed();
    std::srand(seed);
    // Both ends are included: pick(0, 1) gives 0 or 1.
    auto pick = [](int lo, int hi) { return lo + std::rand() % (hi - lo + 1); };
    for (int round = 0; round < 60; ++round) {
        const Scene s = {pick(3, 127), pick(3, 127), pick(200, 2000), pick(200, 1400), pick(0, 1) == 1};
        BoardView view = makeView(s);
        for (int step = 0; step < 80; ++step) {
            const int x = pick(0, view.clientWidth() - 1), y = pick(0, view.clientHeight() - 1);
            // Kept to tell later whether the action changed the layout at all.
            const BoardLayout before = view.layout();
            int column = -1, row = -1;
            const bool onBoard = view.cellAt(x, y, column, row);
            const int action = pick(0, 6);
            switch (action) {
                case 0:
                    // Multiples of 60 are half notches, so turns often leave a remainder for a
                    // later wheel action to complete or to reverse.
                    view.zoomWheel(pick(-3, 3) * 60, x, y);
                    break;
                case 1:
                    view.zoomAbout(pick(-2, 2), x, y);
                    break;
                case 2:
                    // Thumb positions go past both ends on purpose: the largest board is 127 x 128
                    // = 16256 pixels, so 20000 is always too far.
                    view.scrollBar(ViewAxis::Horizontal, static_cast<ScrollAction>(pick(0, 6)),
                                   pick(-50, 20000));
                    break;
                case 3:
                    view.scrollBar(ViewAxis::Vertical, static_cast<ScrollAction>(pick(0, 6)),
                                   pick(-50, 20000));
                    break;
                case 4:
                    view.scrollWheel(pick(0, 1) ? ViewAxis::Horizontal : ViewAxis::Vertical, pick(-240, 240),
                                     3);
                    break;
                case 5:
                    // Later points are drawn from the view's own client size, so they stay inside
                    // the new client.
                    view.setClient(pick(200, 2000), pick(200, 1400));
                    break;
                case 6:
                    view.keepCellInView(pick(0, s.tilesWide - 1), pick(0, s.tilesHigh - 1));
                    break;
            }
            ASSERT_TRUE(coversOrCentres(view)) << "seed " << seed << " round " << round << " step " << step;
            // Only actions 0 and 1 zoom. Without a tile under the pointer, or when the view is
            // fitted or unchanged, there is no anchor to check.
            if (action > 1 || !onBoard || view.fitted() || view.layout() == before) continue;
            // Per axis: where the zoomed board fills the client and the view is off both edges there, the
            // pointer is still over the same column (row).
            const BoardLayout& l = view.layout();
            // Only the left and right of the first and the top and bottom of the second are read,
            // so the other index can be 0.
            const PixelRect columnNow = view.cellRect(column, 0), rowNow = view.cellRect(0, row);
            // Both comparisons are strict because a view resting on an edge may have been stopped
            // there, and the tile under the pointer may then have changed.
            if (l.drawX < 0 && l.drawX + l.drawWidth > view.clientWidth()) {
                ASSERT_TRUE(columnNow.left <= x && x < columnNow.right)
                    << "seed " << seed << " round " << round << " step " << step;
            }
            if (l.drawY < 0 && l.drawY + l.drawHeight > view.clientHeight()) {
                ASSERT_TRUE(rowNow.top <= y && y < rowNow.bottom)
                    << "seed " << seed << " round " << round << " step " << step;
            }
        }
    }
}

TEST(BoardView, ScrollingStopsAtEveryEdge) {
    // 32 pixels a tile: 4064 x 4064 in 1280 x 1024, so the positions run to 2784 across and 3040 down.
    struct Case {
        const char* name;
        ViewAxis axis;
        ScrollAction action;
        int thumb;
        int from, to;
        bool moved;
    };
    constexpr ViewAxis H = ViewAxis::Horizontal, V = ViewAxis::Vertical;
    // A line is one tile, 32 pixels, and a page is the whole client: from 100, a page right ends
    // at 1380. From 2000 it would reach 3280 and stops at 2784. The last column is false where the
    // position was already at the edge.
    const Case cases[] = {
        {"line left at the left edge", H, ScrollAction::LineBack, 0, 0, 0, false},
        {"line left near it", H, ScrollAction::LineBack, 0, 10, 0, true},
        {"page up at the top", V, ScrollAction::PageBack, 0, 0, 0, false},
        {"line right", H, ScrollAction::LineForward, 0, 0, 32, true},
        {"page right", H, ScrollAction::PageForward, 0, 100, 1380, true},
        {"page right to the right edge", H, ScrollAction::PageForward, 0, 2000, 2784, true},
        {"line right at the right edge", H, ScrollAction::LineForward, 0, 2784, 2784, false},
        {"page down to the bottom", V, ScrollAction::PageForward, 0, 2500, 3040, true},
        {"line down at the bottom", V, ScrollAction::LineForward, 0, 3040, 3040, false},
        {"thumb past the end", V, ScrollAction::Thumb, 5000, 0, 3040, true},
        {"thumb before the start", H, ScrollAction::Thumb, -5, 700, 0, true},
        {"to the end", H, ScrollAction::ToEnd, 0, 0, 2784, true},
        {"to the start", V, ScrollAction::ToStart, 0, 3040, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(kHuge, 1);
        view.scrollBar(c.axis, ScrollAction::Thumb, c.from);
        // The start is checked first, so that a failed set-up is not taken for a fault of the
        // action.
        ASSERT_EQ(pos(view, c.axis), c.from);
        EXPECT_EQ(view.scrollBar(c.axis, c.action, c.thumb), c.moved);
        EXPECT_EQ(pos(view, c.axis), c.to);
        EXPECT_TRUE(coversOrCentres(view));
    }
    // The scroll bars as SetScrollInfo takes them, and hidden (a page past the range) while fitted.
    BoardView view = makeView(kHuge, 1);
    thumbTo(view, 2784, 17);
    // The range is inclusive, 0 to 4063 for 4064 pixels. The last position is max - page + 1, so
    // 4063 - 1280 + 1 = 2784 across.
    EXPECT_EQ(view.scrollInfo(H), (ScrollBarInfo{0, 4063, 1280, 2784}));
    EXPECT_EQ(view.scrollInfo(V), (ScrollBarInfo{0, 4063, 1024, 17}));
    view.fit();
    EXPECT_GT(view.scrollInfo(H).page, view.scrollInfo(H).max - view.scrollInfo(H).min);
    EXPECT_FALSE(view.scrollBy(100, 100));
}

TEST(BoardView, WheelsScrollALineATileAndZoomANotchAStep) {
    BoardView view = makeView(kHuge, 1);
    // Zooming about the centre leaves the view in the middle of the board, so it is moved to 0 to
    // make the positions below plain sums.
    thumbTo(view, 0, 0);
    // Three lines a notch, 32 pixels a line; half notches add up.
    EXPECT_TRUE(view.scrollWheel(ViewAxis::Vertical, 120, 3));
    EXPECT_EQ(pos(view, ViewAxis::Vertical), 96);
    EXPECT_TRUE(view.scrollWheel(ViewAxis::Vertical, 60, 3));
    EXPECT_TRUE(view.scrollWheel(ViewAxis::Vertical, 60, 3));
    EXPECT_EQ(pos(view, ViewAxis::Vertical), 192);
    // kWheelPageScroll in place of a line count moves by the client's width, 1280, for each notch.
    EXPECT_TRUE(view.scrollWheel(ViewAxis::Horizontal, 120, kWheelPageScroll));
    EXPECT_EQ(pos(view, ViewAxis::Horizontal), 1280);
    // A third of a notch at three lines a notch is one line back: 1280 - 32 = 1248.
    EXPECT_TRUE(view.scrollWheel(ViewAxis::Horizontal, -40, 3));
    EXPECT_EQ(pos(view, ViewAxis::Horizontal), 1248);
    EXPECT_FALSE(view.scrollWheel(ViewAxis::Horizontal, 120, 0));

    // Unlike scrolling, zooming waits for a whole notch of 120: the first 60 is only stored and
    // the second completes the step from 32 to 64.
    EXPECT_FALSE(view.zoomWheel(60, 640, 512));
    EXPECT_TRUE(view.zoomWheel(60, 640, 512));
    EXPECT_EQ(view.zoomTilePx(), 64);
    // A turn back starts its own notch.
    EXPECT_FALSE(view.zoomWheel(-100, 640, 512));
    EXPECT_TRUE(view.zoomWheel(-20, 640, 512));
    EXPECT_EQ(view.zoomTilePx(), 32);
    // Two notches, but a single step leads from 32 to fitted, and the view stays there.
    EXPECT_TRUE(view.zoomWheel(-240, 640, 512));
    EXPECT_TRUE(view.fitted());
}

TEST(BoardView, TheCursorsCellIsScrolledIntoView) {
    struct Case {
        const char* name;
        int zoomSteps, scrollX, scrollY;
        int column, row;
        bool moved;
        int toX, toY;
    };
    // The view moves no further than it must. Column 40 ends at pixel 1312, so a 1280-pixel client
    // moves by 32, while column 3, which lies before the view, is brought to its left edge at 3 x
    // 32 = 96.
    const Case cases[] = {
        {"already in view, last whole column and row", 1, 0, 0, 39, 31, false, 0, 0},
        {"one column past the right edge", 1, 0, 0, 40, 0, true, 32, 0},
        {"one row past the bottom", 1, 0, 0, 0, 32, true, 0, 32},
        {"half out at the left", 1, 16, 0, 0, 0, true, 0, 0},
        {"far before", 1, 2000, 2000, 3, 5, true, 96, 160},
        {"the far corner", 1, 0, 0, 126, 126, true, 2784, 3040},
        {"fitted never scrolls", 0, 0, 0, 126, 126, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(kHuge, c.zoomSteps);
        thumbTo(view, c.scrollX, c.scrollY);
        EXPECT_EQ(view.keepCellInView(c.column, c.row), c.moved);
        EXPECT_EQ(pos(view, ViewAxis::Horizontal), c.toX);
        EXPECT_EQ(pos(view, ViewAxis::Vertical), c.toY);
        const PixelRect r = view.cellRect(c.column, c.row);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1280 && r.bottom <= 1024);
    }
    // A tile larger than the client shows its top-left part.
    BoardView small = makeView({127, 127, 100, 90, true}, 9);
    ASSERT_EQ(small.zoomTilePx(), 128);
    // The tile is 128 pixels and the client 100 x 90, so both sides cannot fit; left and top take
    // precedence.
    small.keepCellInView(50, 60);
    EXPECT_EQ(small.cellRect(50, 60).left, 0);
    EXPECT_EQ(small.cellRect(50, 60).top, 0);
}

TEST(BoardView, ResizingKeepsTheCentreTileAndFitsWhenTheBoardFits) {
    struct Case {
        const char* name;
        int width, height;
    };
    // The board's 4064 pixels exceed each of these clients on both axes, so the view stays zoomed
    // and has a centre tile to keep.
    const Case cases[] = {
        {"narrower", 900, 1024}, {"shorter", 1280, 500}, {"larger", 1900, 1300}, {"tiny", 101, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView view = makeView(kHuge, 1);
        // The centre is then board pixel (2140, 1712), in tile (66, 53), far enough from the edges
        // that none of the new sizes is stopped by one.
        thumbTo(view, 1500, 1200);
        int column = -1, row = -1;
        ASSERT_TRUE(view.cellAt(640, 512, column, row));
        view.setClient(c.width, c.height);
        int after = -1, afterRow = -1;
        ASSERT_TRUE(view.cellAt(c.width / 2, c.height / 2, after, afterRow));
        EXPECT_EQ(after, column);
        EXPECT_EQ(afterRow, row);
    }
    // A minimised window changes nothing.
    BoardView view = makeView(kHuge, 1);
    const BoardLayout before = view.layout();
    EXPECT_FALSE(view.setClient(0, 0));
    EXPECT_EQ(view.layout(), before);
    // A client that holds the zoomed board whole shows it fitted.
    EXPECT_TRUE(view.setClient(4200, 4100));
    EXPECT_TRUE(view.fitted());
}

TEST(BoardView, IntegerScalingTakesAZoomDownToAWholeMultiple) {
    struct Case {
        int freeSteps, expected;
    };
    // Free steps above a 7.x fitted size: 10, 12, 14, 16, 20, 24, 28, 32, 40, ...
    const Case cases[] = {{12, 64}, {9, 32}, {8, 32}, {7, 0}, {1, 0}};
    // The twelfth free step is 64, already a whole multiple, and stays. The ninth is 40 and drops
    // to 32. The seventh and first are 28 and 10, below the smallest multiple, so the view goes
    // back to fitted, shown as 0.
    for (const Case& c : cases) {
        BoardView view = makeView({127, 127, 1280, 1024, false}, c.freeSteps);
        view.setIntegerScaling(true);
        EXPECT_EQ(view.zoomTilePx(), c.expected) << c.freeSteps;
        EXPECT_TRUE(coversOrCentres(view));
    }
}
