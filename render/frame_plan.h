// The arithmetic of one frame: which path draws the board, at which scales, and where the glow goes.
#pragma once

#include <cstdint>

struct FrameInput {
    std::int32_t drawX, drawY, drawWidth, drawHeight;
    bool exactScale;
    std::int32_t bitmapWidth, bitmapHeight;
    bool haveBoardBitmap;
    bool haveLinearScale;
    bool haveGlowEffect;  // the blur effect and the device context it draws through
    bool glow;
    bool haveGlowCopy = false;  // the bitmap the CPU blur fills where the blur effect is missing
};

enum class FramePath : std::uint8_t { Skip, Direct, TwoStage };

struct FramePlan {
    FramePath path;
    float destLeft, destTop, destRight, destBottom;
    // Two-stage path: nearest neighbour up to k times the bitmap, then linear down to the rectangle.
    int k;
    float linearScaleX, linearScaleY;
    // Glow pass: the blurred bitmap drawn through scale (glowScaleX, glowScaleY), then the offset.
    bool drawGlow;
    // Without the effect, the CPU's blurred copy is drawn instead, through the same scales.
    bool drawGlowCopy;
    float glowScaleX, glowScaleY;
};

FramePlan planFrame(const FrameInput& in);
