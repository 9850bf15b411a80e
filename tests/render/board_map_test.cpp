// The overview map on a 127 x 127 board in a 1280 x 1024 client at 32 pixels a tile: its corner around the
// cursor, and the way between the map and the view.
#include "render/board_map.h"

#include <gtest/gtest.h>

namespace {

BoardView zoomedView(int clientWidth = 1280, int clientHeight = 1024, int steps = 1) {
    BoardView view;
    view.setMayShrink(true);
    view.setBoard(127, 127);
    view.setClient(clientWidth, clientHeight);
    view.zoomAboutCentre(steps);
    view.scrollBar(ViewAxis::Horizontal, ScrollAction::ToStart);
    view.scrollBar(ViewAxis::Vertical, ScrollAction::ToStart);
    return view;
}

// Two pixels a tile: 254 pixels of blocks in a 2-pixel border, 8 pixels in from the corner.
constexpr PixelRect kBottomRight = {1014, 758, 1272, 1016};

}  // namespace

TEST(BoardMap, SitsInACornerThatLeavesTheCursorsTileClear) {
    struct Case {
        const char* name;
        MapCorner current;
        int column, row;  // -1: no cursor
        MapCorner corner;
    };
    // In view at the start: columns 0..39, rows 0..31. The bottom-right map covers columns 31..39 and
    // rows 23..31.
    const Case cases[] = {
        {"no cursor", MapCorner::BottomRight, -1, -1, MapCorner::BottomRight},
        {"cursor elsewhere", MapCorner::BottomRight, 5, 5, MapCorner::BottomRight},
        {"cursor under it", MapCorner::BottomRight, 35, 28, MapCorner::BottomLeft},
        {"cursor touching its corner", MapCorner::BottomRight, 31, 23, MapCorner::BottomLeft},
        {"cursor just beside it", MapCorner::BottomRight, 30, 28, MapCorner::BottomRight},
        {"stays where it went", MapCorner::BottomLeft, 5, 5, MapCorner::BottomLeft},
        {"leaves it for the next corner", MapCorner::BottomLeft, 5, 28, MapCorner::BottomRight},
        {"stays when still clear", MapCorner::BottomLeft, 35, 28, MapCorner::BottomLeft},
        {"from the top right, cursor there", MapCorner::TopRight, 35, 2, MapCorner::BottomRight},
        {"cursor out of view", MapCorner::BottomRight, 100, 100, MapCorner::BottomRight},
    };
    const BoardView view = zoomedView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelRect cursor = c.column < 0 ? PixelRect{} : view.cellRect(c.column, c.row);
        const MapPlacement map = placeMap(view, c.current, cursor);
        ASSERT_TRUE(map.shown);
        EXPECT_EQ(map.corner, c.corner);
        EXPECT_EQ(map.blockPx, 2);
        EXPECT_EQ(map.frame.right - map.frame.left, 258);
        EXPECT_EQ(map.blocks.right - map.blocks.left, 254);
        if (c.corner == MapCorner::BottomRight) {
            EXPECT_EQ(map.frame, kBottomRight);
        }
    }
}

TEST(BoardMap, HiddenWhereItIsNotWantedOrHasNoRoom) {
    // The whole board in view.
    EXPECT_FALSE(placeMap(zoomedView(1280, 1024, 0), MapCorner::BottomRight, {}).shown);
    // A client that cannot hold 127 one-pixel blocks and the margins.
    EXPECT_FALSE(placeMap(zoomedView(140, 1024), MapCorner::BottomRight, {}).shown);
    // A 128-pixel tile across the middle of a small client meets every corner's map.
    const BoardView big = zoomedView(300, 300, 9);
    ASSERT_EQ(big.zoomTilePx(), 128);
    EXPECT_TRUE(placeMap(big, MapCorner::BottomRight, {}).shown);
    EXPECT_FALSE(placeMap(big, MapCorner::BottomRight, {86, 86, 214, 214}).shown);
}

TEST(BoardMap, APointOnTheMapCentresTheViewAndTheRectangleFollows) {
    BoardView view = zoomedView();
    const MapPlacement map = placeMap(view, MapCorner::BottomRight, {});
    ASSERT_TRUE(map.shown);
    // The view at the start covers 1280 x 1024 of 4064 x 4064: 80 x 64 of the 254 map pixels.
    EXPECT_EQ(mapViewRect(view, map), (PixelRect{1016, 760, 1096, 824}));

    // Tile (63, 63) has the blocks' pixels 126 and 127: the view centres on that tile.
    EXPECT_TRUE(mapContains(map, map.blocks.left + 126, map.blocks.top + 126));
    EXPECT_TRUE(centreViewOnMap(view, map, map.blocks.left + 126, map.blocks.top + 126));
    int column = -1, row = -1;
    ASSERT_TRUE(view.cellAt(640, 512, column, row));
    EXPECT_EQ(column, 63);
    EXPECT_EQ(row, 63);
    const PixelRect middle = mapViewRect(view, map);
    EXPECT_NEAR((middle.left + middle.right) / 2.0, map.blocks.left + 126.5, 1.0);

    // A drag past the map's far corner takes the view to the board's.
    EXPECT_FALSE(mapContains(map, map.frame.right + 40, map.frame.bottom + 40));
    EXPECT_TRUE(centreViewOnMap(view, map, map.frame.right + 40, map.frame.bottom + 40));
    EXPECT_EQ(view.scrollInfo(ViewAxis::Horizontal).pos, 4064 - 1280);
    EXPECT_EQ(view.scrollInfo(ViewAxis::Vertical).pos, 4064 - 1024);
    EXPECT_EQ(mapViewRect(view, map), (PixelRect{1190, 950, 1270, 1014}));

    // A changed tile redraws its own block only.
    CellBlock changed;
    changed.add(3, 4);
    EXPECT_EQ(mapCellsRect(map, changed), (PixelRect{1022, 768, 1024, 770}));
}
