// Frames and the device they are drawn with: the device's rules applied, the Direct2D layer's half called.
#include "core/board.h"
#include "render/device_state.h"
#include "render/frame_plan.h"
#include "render/tile_drawing.h"
#include "win/torvix_app.h"

std::int32_t TorvixApp::createDeviceResources() {
    return makeDevice(
        device, board.tilesWide != 0 && board.tilesHigh != 0,
        [this](DevicePart part) {
            const std::int32_t status = makeDevicePart(part);
            // Its content is undefined until every cell is drawn into it from the board.
            if (status >= 0 && part == DevicePart::BoardBitmap) {
                markAllDirty();
                flushDirtyTiles();
            }
            return status;
        },
        [this] { discardDeviceResources(); });
}

void TorvixApp::discardDeviceResources() {
    releaseDeviceObjects();
    device.discarded();
}

bool TorvixApp::remakeBoardBitmap() {
    device.dropBoardBitmap();
    if (!replaceBoardBitmap()) return false;
    device.made(DevicePart::BoardBitmap);
    return true;
}

FrameInput TorvixApp::frameInput(bool glow) const {
    return {drawX,
            drawY,
            drawWidth,
            drawHeight,
            exactScale,
            board.tilesWide * kTilePx,
            board.tilesHigh * kTilePx,
            device.has(DevicePart::BoardBitmap),
            device.extras.linearScale,
            device.extras.glowEffect,
            glow,
            device.extras.glowCopy};
}

std::int32_t TorvixApp::render(bool glow) { return render(glow, nullptr); }

std::int32_t TorvixApp::render(const CellBlock& cells) {
    const PixelRect area = screenRectOfCells(frameInput(false), cells);
    return render(false, &area);
}

std::int32_t TorvixApp::render(bool glow, const PixelRect* clip) {
    // Nobody sees a minimised window, and drawing into its empty target is where some systems fall over.
    // The board image still follows every turn, so the size message that shows the window again draws the
    // current board.
    if (clientHidden) return 0;
    std::int32_t status = createDeviceResources();
    // A lost device was discarded by its making; the next frame makes it anew.
    if (status < 0) return status == kDeviceLost ? 0 : status;
    const FrameDecision frame = device.decide({glow, board.solved != 0, windowOccluded(), clip});
    if (frame.kind == FrameKind::None) return status;
    const FramePlan plan = planFrame(frameInput(frame.glow));
    // Without a board image or a layout the window keeps its old picture.
    if (plan.path == FramePath::Skip) return status;
    PixelRect clips[2];
    int clipCount = 0;
    if (frame.kind == FrameKind::Clipped) {
        clips[clipCount++] = *clip;
        if (!contains(*clip, outlineLeft)) clips[clipCount++] = outlineLeft;
    }
    status = presentFrame(plan, clips, clipCount);
    // A whole frame draws the outline's old cell too.
    outlineLeft = {};
    if (device.ended(frame, status)) {
        discardDeviceResources();
        return 0;
    }
    return status;
}
