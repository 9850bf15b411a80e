// The cursor outline's place and stroke: the cell's own pixels, and a stroke over the tile's black border.
#include <gtest/gtest.h>

#include "render/cursor_outline.h"

namespace {

TEST(CursorOutline, SitsOnTheCellsEdgesWithAStrokeOfTwoTilePixels) {
    struct Case {
        CursorOutlineInput in;
        int left, top, right, bottom, stroke;
    };
    const Case cases[] = {
        // Whole multiples: the stroke is the tile sheet's two-pixel border, scaled.
        {{0, 0, 640, 320, 20, 10, 0, 0}, 0, 0, 32, 32, 2},
        {{10, 20, 1280, 640, 20, 10, 2, 1}, 138, 84, 202, 148, 4},
        {{60, 30, 1920, 960, 20, 10, 19, 9}, 60 + 1824, 30 + 864, 60 + 1920, 30 + 960, 6},
        // A fraction: 50 pixels per tile, and cells that start where the hit test's floor starts them.
        {{0, 50, 1000, 500, 20, 10, 3, 2}, 150, 150, 200, 200, 3},
        {{3, 2, 650, 325, 20, 10, 1, 1}, 3 + 33, 2 + 33, 3 + 65, 2 + 65, 2},
        // Small tiles keep at least two pixels of stroke, until a quarter of the tile is all there is.
        {{0, 0, 320, 160, 20, 10, 0, 0}, 0, 0, 16, 16, 2},
        {{0, 0, 120, 60, 20, 10, 0, 0}, 0, 0, 6, 6, 1},
        {{0, 0, 60, 30, 20, 10, 0, 0}, 0, 0, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.drawWidth << " x " << c.in.drawHeight << " cell "
                                        << c.in.column << ", " << c.in.row);
        CursorOutline o{};
        ASSERT_TRUE(planCursorOutline(c.in, o));
        EXPECT_EQ(o.left, c.left);
        EXPECT_EQ(o.top, c.top);
        EXPECT_EQ(o.right, c.right);
        EXPECT_EQ(o.bottom, c.bottom);
        EXPECT_EQ(o.strokeWidth, c.stroke);
        // The stroke, centred on the line it is drawn along, covers whole pixels inside the cell.
        EXPECT_FLOAT_EQ(o.centreLeft() - o.strokeWidth / 2.0f, static_cast<float>(c.left));
        EXPECT_FLOAT_EQ(o.centreBottom() + o.strokeWidth / 2.0f, static_cast<float>(c.bottom));
    }
}

TEST(CursorOutline, NothingIsOutlinedOffTheBoardOrWithoutOne) {
    const CursorOutlineInput cases[] = {
        {0, 0, 640, 320, 20, 10, 20, 0}, {0, 0, 640, 320, 20, 10, 0, 10}, {0, 0, 640, 320, 20, 10, -1, 0},
        {0, 0, 640, 320, 20, 10, 0, -1}, {0, 0, 0, 320, 20, 10, 0, 0},    {0, 0, 640, 0, 20, 10, 0, 0},
        {0, 0, 640, 320, 0, 10, 0, 0},
    };
    for (const CursorOutlineInput& in : cases) {
        CursorOutline o{};
        EXPECT_FALSE(planCursorOutline(in, o))
            << in.drawWidth << " x " << in.drawHeight << " cell " << in.column << ", " << in.row;
    }
}

}  // namespace
