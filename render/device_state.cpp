// The device's bookkeeping: its parts, the frame its target keeps, and the glow of a won board.
#include "render/device_state.h"

bool DeviceState::whole(bool boardHasSize) const {
    for (int i = 0; i < kDevicePartCount; ++i) {
        const auto part = static_cast<DevicePart>(i);
        if (!has(part) && (part != DevicePart::BoardBitmap || boardHasSize)) return false;
    }
    return true;
}

void DeviceState::made(DevicePart part) {
    parts_[static_cast<int>(part)] = true;
    // A new target holds no picture yet.
    if (part == DevicePart::Target) kept_ = false;
}

void DeviceState::dropBoardBitmap() {
    parts_[static_cast<int>(DevicePart::BoardBitmap)] = false;
    extras.glowCopy = false;
    // The kept frame shows the old bitmap.
    kept_ = false;
}

void DeviceState::discarded() {
    for (bool& part : parts_) part = false;
    extras = {};
    kept_ = false;
}

FrameDecision DeviceState::decide(const FrameAsk& ask) {
    // The glow lasts from the win to the end of the board's celebration, so that a repaint the system asks
    // for, or one after a menu closed, does not show the won board sharp.
    if (!ask.solved) glowing_ = false;
    if (ask.glow && ask.solved) glowing_ = true;
    const bool glow = ask.glow || glowing_;
    // A hidden window gets no frame; what this one would have changed is then missing from the target.
    if (ask.occluded) {
        kept_ = false;
        return {FrameKind::None, glow};
    }
    // A glow spreads over the whole board, and a sharp part drawn into a glowing frame would not match it.
    if (!ask.clip || glow || !kept_ || keptGlow_) return {FrameKind::Whole, glow};
    if (ask.clip->empty()) return {FrameKind::None, glow};
    return {FrameKind::Clipped, glow};
}

bool DeviceState::ended(const FrameDecision& frame, std::int32_t status) {
    if (status == kDeviceLost) return true;
    // A frame that failed leaves the target's picture unknown; one drawn in part leaves the kept one kept.
    if (status < 0) {
        kept_ = false;
    } else if (frame.kind == FrameKind::Whole) {
        kept_ = true;
        keptGlow_ = frame.glow;
    }
    return false;
}

BoardBeneathGlow boardBeneathGlowCopy(const FramePlan& plan, bool copyWhole) {
    // The two-stage path scales the whole board through its effects in one draw anyway.
    return plan.drawGlowCopy && copyWhole && plan.path == FramePath::Direct ? BoardBeneathGlow::EdgeBand
                                                                            : BoardBeneathGlow::WholeBoard;
}
