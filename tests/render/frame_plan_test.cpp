// Which path a frame takes and at which scales, for the layouts a 20 x 10 board meets.
#include "render/frame_plan.h"

#include <gtest/gtest.h>

namespace {

constexpr int kBw = 640;
constexpr int kBh = 320;

FrameInput layout(int x, int y, int w, int h, bool exact) {
    return {x, y, w, h, exact, kBw, kBh, true, true, true, false};
}

FrameInput without(FrameInput in, bool FrameInput::*what) {
    in.*what = false;
    return in;
}

}  // namespace

TEST(FramePlan, PathAndScalesFollowTheLayout) {
    struct Case {
        const char* name;
        FrameInput in;
        FramePath path;
        int k;
        float linearX, linearY;
    };
    const Case cases[] = {
        {"exact double", layout(10, 30, 1280, 640, true), FramePath::Direct, 0, 0, 0},
        {"fractional 1.5625", layout(0, 100, 1000, 500, false), FramePath::TwoStage, 2, 0.78125f, 0.78125f},
        {"just over double", layout(0, 25, 1300, 650, false), FramePath::TwoStage, 3, float(1300.0 / 1920.0),
         float(650.0 / 960.0)},
        // A client smaller than the bitmap, when the work area holds it whole: 1:1, cut off by the window.
        {"client smaller than bitmap", layout(0, 0, 640, 320, true), FramePath::Direct, 0, 0, 0},
        // A board the work area cannot hold at 32 pixels per tile is scaled down whole.
        {"board larger than the client", layout(0, 10, 480, 240, false), FramePath::TwoStage, 1, 0.75f,
         0.75f},
        {"board larger than the client, no linear scale",
         without(layout(0, 10, 480, 240, false), &FrameInput::haveLinearScale), FramePath::Direct, 0, 0, 0},
        {"fractional, no linear scale",
         without(layout(0, 100, 1000, 500, false), &FrameInput::haveLinearScale), FramePath::Direct, 0, 0, 0},
        {"no layout", layout(0, 0, 0, 0, true), FramePath::Skip, 0, 0, 0},
        {"no height", layout(0, 0, 640, 0, true), FramePath::Skip, 0, 0, 0},
        {"no bitmap", without(layout(0, 0, 1280, 640, true), &FrameInput::haveBoardBitmap), FramePath::Skip,
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePlan plan = planFrame(c.in);
        EXPECT_EQ(plan.path, c.path);
        if (c.path == FramePath::Skip) continue;
        EXPECT_FLOAT_EQ(plan.destLeft, float(c.in.drawX));
        EXPECT_FLOAT_EQ(plan.destTop, float(c.in.drawY));
        EXPECT_FLOAT_EQ(plan.destRight, float(c.in.drawX + c.in.drawWidth));
        EXPECT_FLOAT_EQ(plan.destBottom, float(c.in.drawY + c.in.drawHeight));
        if (c.path == FramePath::TwoStage) {
            EXPECT_EQ(plan.k, c.k);
            EXPECT_EQ(plan.linearScaleX, c.linearX);
            EXPECT_EQ(plan.linearScaleY, c.linearY);
            // The two stages together land exactly on the layout's size.
            EXPECT_NEAR(kBw * plan.k * plan.linearScaleX, c.in.drawWidth, 1e-3);
            EXPECT_NEAR(kBh * plan.k * plan.linearScaleY, c.in.drawHeight, 1e-3);
        }
    }
}

TEST(FramePlan, GlowScalesTheBlurOntoTheBoardAndNeedsTheEffect) {
    FrameInput in = layout(0, 25, 1300, 650, false);
    in.glow = true;
    FramePlan plan = planFrame(in);
    ASSERT_TRUE(plan.drawGlow);
    EXPECT_FLOAT_EQ(plan.glowScaleX, 1300.0f / 640.0f);
    EXPECT_FLOAT_EQ(plan.glowScaleY, 650.0f / 320.0f);

    // Without the blur the won board is still drawn, only sharp.
    in.haveGlowEffect = false;
    plan = planFrame(in);
    EXPECT_FALSE(plan.drawGlow);
    EXPECT_EQ(plan.path, FramePath::TwoStage);

    in.glow = false;
    in.haveGlowEffect = true;
    EXPECT_FALSE(planFrame(in).drawGlow);
}

TEST(FramePlan, TheGlowComesFromTheEffectWhereItExistsElseFromTheCpuCopy) {
    struct Case {
        bool effect, copy, glow;
        bool drawEffect, drawCopy;
    };
    const Case cases[] = {
        {true, false, true, true, false},   {true, true, true, true, false},
        {false, true, true, false, true},   {false, false, true, false, false},
        {false, true, false, false, false}, {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " copy " << c.copy << " glow " << c.glow);
        FrameInput in = layout(0, 25, 1300, 650, false);
        in.haveGlowEffect = c.effect;
        in.haveGlowCopy = c.copy;
        in.glow = c.glow;
        const FramePlan plan = planFrame(in);
        EXPECT_EQ(plan.drawGlow, c.drawEffect);
        EXPECT_EQ(plan.drawGlowCopy, c.drawCopy);
        // Either way the board itself is drawn as without glow, and the glow lands on it at the same scale.
        EXPECT_EQ(plan.path, FramePath::TwoStage);
        if (c.drawCopy) {
            EXPECT_FLOAT_EQ(plan.glowScaleX, 1300.0f / 640.0f);
        }
    }
}
TEST(FramePlan, ChangedCellsCoverTheirPixelsAndWhatTheFilterReaches) {
    struct Case {
        const char* name;
        FrameInput in;
        CellBlock cells;
        PixelRect want;
    };
    FrameInput direct = layout(5, 7, 1010, 505, false);
    direct.haveLinearScale = false;
    const Case cases[] = {
        // Whole multiples put every cell edge on a pixel boundary, and nearest neighbour reaches nowhere.
        {"exact double", layout(10, 30, 1280, 640, true), {3, 2, 5, 4}, {202, 158, 330, 286}},
        {"one cell at 1:1", layout(0, 0, 640, 320, true), {19, 9, 20, 10}, {608, 288, 640, 320}},
        // 50.5 pixels per cell: edges at 50.5 and 151.5 are rounded outwards.
        {"fractional, nearest neighbour", direct, {1, 2, 3, 3}, {55, 108, 157, 159}},
        // The linear stage blends one pixel across each edge.
        {"fractional, linear", layout(5, 7, 1010, 505, false), {1, 2, 3, 3}, {54, 107, 158, 160}},
        // Scaled down to 24 pixels per cell: the linear stage still reaches one pixel.
        {"board larger than the client", layout(0, 10, 480, 240, false), {2, 1, 3, 2}, {47, 33, 73, 59}},
        {"fractional, linear, edge on a pixel",
         layout(0, 100, 1000, 500, false),
         {2, 1, 3, 2},
         {99, 149, 151, 201}},
        // The ring stops at the board: outside it there is only background.
        {"whole board, linear", layout(5, 7, 1010, 505, false), {0, 0, 20, 10}, {5, 7, 1015, 512}},
        {"no cells", layout(10, 30, 1280, 640, true), {}, {}},
        {"no layout", layout(0, 0, 0, 0, true), {0, 0, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenRectOfCells(c.in, c.cells), c.want);
    }
}

TEST(FramePlan, BlocksAndRectanglesGrowToHoldWhatIsAdded) {
    CellBlock block;
    EXPECT_TRUE(block.empty());
    block.add(4, 3);
    EXPECT_EQ((PixelRect{block.left, block.top, block.right, block.bottom}), (PixelRect{4, 3, 5, 4}));
    block.add(CellBlock{});
    block.add(CellBlock{1, 6, 3, 9});
    EXPECT_EQ((PixelRect{block.left, block.top, block.right, block.bottom}), (PixelRect{1, 3, 5, 9}));

    const PixelRect a{10, 10, 20, 20}, b{15, 5, 30, 12};
    EXPECT_EQ(unite(a, b), (PixelRect{10, 5, 30, 20}));
    EXPECT_EQ(unite(PixelRect{}, b), b);
    EXPECT_TRUE(contains(unite(a, b), a));
    EXPECT_TRUE(contains(a, PixelRect{}));
    EXPECT_FALSE(contains(a, b));
    EXPECT_FALSE(contains(PixelRect{}, a));
}
