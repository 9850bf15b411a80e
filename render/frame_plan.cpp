// Frame arithmetic, kept apart from Direct2D so every path can be checked without a device.
#include "render/frame_plan.h"

#include <cmath>

FramePlan planFrame(const FrameInput& in) {
    FramePlan plan{};
    if (!in.haveBoardBitmap || in.drawWidth <= 0 || in.drawHeight <= 0 || in.bitmapWidth <= 0 ||
        in.bitmapHeight <= 0) {
        plan.path = FramePath::Skip;
        return plan;
    }
    // The sums are formed in integers first, so a far edge is exact before it becomes a float.
    plan.destLeft = static_cast<float>(in.drawX);
    plan.destTop = static_cast<float>(in.drawY);
    plan.destRight = static_cast<float>(in.drawX + in.drawWidth);
    plan.destBottom = static_cast<float>(in.drawY + in.drawHeight);

    if (!in.exactScale && in.haveLinearScale) {
        plan.path = FramePath::TwoStage;
        double s = static_cast<double>(in.drawWidth) / in.bitmapWidth;
        plan.k = static_cast<int>(std::ceil(s));
        // k follows the width alone, so the height factor carries the layout's truncation.
        plan.linearScaleX = static_cast<float>(static_cast<double>(in.drawWidth) /
                                               static_cast<double>(in.bitmapWidth * plan.k));
        plan.linearScaleY = static_cast<float>(static_cast<double>(in.drawHeight) /
                                               static_cast<double>(in.bitmapHeight * plan.k));
    } else {
        plan.path = FramePath::Direct;
    }

    // Without the blur effect the CPU's copy stands in; without either a won board is shown sharp.
    plan.drawGlow = in.glow && in.haveGlowEffect;
    plan.drawGlowCopy = in.glow && !in.haveGlowEffect && in.haveGlowCopy;
    if (plan.drawGlow || plan.drawGlowCopy) {
        plan.glowScaleX = static_cast<float>(in.drawWidth) / static_cast<float>(in.bitmapWidth);
        plan.glowScaleY = static_cast<float>(in.drawHeight) / static_cast<float>(in.bitmapHeight);
    }
    return plan;
}
