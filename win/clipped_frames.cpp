// Frames that draw only the cells a click changed, and the paint message that follows them.
#include "core/board.h"
#include "render/frame_plan.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

PixelRect pixelRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void TorvixApp::invalidateCells(const CellBlock& cells) {
    const PixelRect area = screenRectOfCells(frameInput(false), cells);
    // Without a board on screen there is nothing to limit the repaint to.
    if (area.empty()) {
        WindowSystem::invalidate(hwnd);
        return;
    }
    pendingPaint = unite(pendingPaint, area);
    WindowSystem::invalidateRect(hwnd, {area.left, area.top, area.right, area.bottom});
}

void TorvixApp::onPaint(const Rect& area) {
    const PixelRect asked = pixelRect(area);
    // Only a paint of what clicks changed is drawn in part. Anything else the system asks for (a window
    // uncovered, a resize, a repaint of its own) may reach beyond, and gets a whole frame.
    const bool clicksOnly = !pendingPaint.empty() && !asked.empty() && contains(pendingPaint, asked);
    pendingPaint = {};
    if (clicksOnly)
        render(false, &asked);
    else
        render(false);
}
