// The view over a large board: the option, zoom and scrolling, the scroll bars and the overview map.
#include <algorithm>
#include <cstdint>

#include "core/board.h"
#include "core/history.h"
#include "render/board_map.h"
#include "render/board_view.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

// The map's looks as 0xAARRGGBB, which is B, G, R, A in memory: a lit tile, a dark one and a locked one,
// lit or not.
constexpr std::uint32_t kMapLit = 0xFFF0C040;
constexpr std::uint32_t kMapDark = 0xFF303848;
constexpr std::uint32_t kMapLocked = 0xFF9068C0;

// One pixel a tile, row by row, kGridStride pixels a row whatever the board's width; filled only for the
// blocks being uploaded, never allocated.
std::uint32_t mapPixels[kGridCells];

bool scrollActionOf(unsigned code, ScrollAction& action) {
    using namespace ScrollCode;
    switch (code) {
        case kLineUp:
            action = ScrollAction::LineBack;
            return true;
        case kLineDown:
            action = ScrollAction::LineForward;
            return true;
        case kPageUp:
            action = ScrollAction::PageBack;
            return true;
        case kPageDown:
            action = ScrollAction::PageForward;
            return true;
        case kThumbPosition:
        case kThumbTrack:
            action = ScrollAction::Thumb;
            return true;
        case kTop:
            action = ScrollAction::ToStart;
            return true;
        case kBottom:
            action = ScrollAction::ToEnd;
            return true;
    }
    return false;
}

// A bar whose page holds its whole range is hidden; every hidden bar is told the same, so that it is told
// once.
ScrollBarInfo normalised(const ScrollBarInfo& info) {
    return info.page > info.max - info.min ? ScrollBarInfo{} : info;
}

}  // namespace

void TorvixApp::setLargeBoards(bool on) {
    largeBoards = on;
    WindowSystem::setMenuCheck(hwnd, CMD_LARGE_BOARDS, on);
    for (unsigned id : {CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_FIT_BOARD, CMD_MAP})
        WindowSystem::setMenuEnabled(hwnd, id, on);
    mapDragging = false;
    if (!hwnd || board.tilesWide == 0 || board.tilesHigh == 0 || !device.has(DevicePart::BoardBitmap)) return;
    view.setBoard(board.tilesWide, board.tilesHigh);
    if (on) {
        const Rect client = WindowSystem::clientRect(hwnd);
        computeLayout(client.width(), client.height());
        render(false);
        return;
    }
    // Without the view the window fits the board as it always has: a board the screen cannot hold is shown
    // whole, scaled down, as a loaded larger game is.
    placeMapNow();
    updateScrollBars();
    fitWindow(preferredTilePx);
    const Rect client = WindowSystem::clientRect(hwnd);
    computeLayout(client.width(), client.height());
    render(false);
}

void TorvixApp::onViewCommand(unsigned id) {
    if (!largeBoards) return;
    switch (id) {
        case CMD_ZOOM_IN:
            if (view.zoomAboutCentre(1)) showViewChange();
            break;
        case CMD_ZOOM_OUT:
            if (view.zoomAboutCentre(-1)) showViewChange();
            break;
        case CMD_FIT_BOARD:
            if (view.fit()) showViewChange();
            break;
        case CMD_MAP:
            mapShown = !mapShown;
            WindowSystem::setMenuCheck(hwnd, CMD_MAP, mapShown);
            placeMapNow();
            render(false);
            break;
    }
}

void TorvixApp::takeViewLayout() {
    const BoardLayout& l = view.layout();
    drawX = l.drawX;
    drawY = l.drawY;
    drawWidth = l.drawWidth;
    drawHeight = l.drawHeight;
    exactScale = l.exactScale;
    device.layoutChanged();
    placeMapNow();
    updateScrollBars();
}

void TorvixApp::showViewChange() {
    takeViewLayout();
    render(false);
}

void TorvixApp::updateScrollBars() {
    // Showing a bar shrinks the client, whose size message lays out again and would come back here.
    if (settingScrollBars) return;
    settingScrollBars = true;
    // Each bar that appears or goes changes the other's page, so the two settle within a few rounds.
    for (int round = 0; round < 3; ++round) {
        bool changed = false;
        for (ViewAxis axis : {ViewAxis::Horizontal, ViewAxis::Vertical}) {
            const ScrollBarInfo info = normalised(largeBoards ? view.scrollInfo(axis) : ScrollBarInfo{});
            ScrollBarInfo& shown = shownScroll[axis == ViewAxis::Horizontal ? 0 : 1];
            if (info == shown) continue;
            shown = info;
            changed = true;
            WindowSystem::setScrollInfo(hwnd, axis, info);
        }
        if (!changed) break;
    }
    settingScrollBars = false;
}

void TorvixApp::placeMapNow() {
    const PixelRect keepClear = cursor.shown ? view.cellRect(cursor.column, cursor.row) : PixelRect{};
    map = largeBoards && mapShown ? placeMap(view, mapCorner, keepClear) : MapPlacement{};
    if (map.shown) mapCorner = map.corner;
}

PixelRect TorvixApp::insideClient(const PixelRect& area) const {
    if (!largeBoards || area.empty()) return area;
    const PixelRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, view.clientWidth()),
                      std::min(area.bottom, view.clientHeight())};
    return r.empty() ? PixelRect{} : r;
}

bool TorvixApp::keepCursorInView() {
    if (!largeBoards || !cursor.shown || !view.keepCellInView(cursor.column, cursor.row)) return false;
    showViewChange();
    return true;
}

void TorvixApp::updateMapBlocks() {
    if (!map.shown) return;
    CellBlock cells = mapPending;
    if (mapStale) cells = {0, 0, board.tilesWide, board.tilesHigh};
    cells.right = std::min<int>(cells.right, board.tilesWide);
    cells.bottom = std::min<int>(cells.bottom, board.tilesHigh);
    mapPending = {};
    mapStale = false;
    if (cells.empty()) return;
    for (int row = cells.top; row < cells.bottom; ++row)
        for (int column = cells.left; column < cells.right; ++column) {
            const bool lit = (board.tiles[cellIndex(column, row)] & POWERED) != 0;
            mapPixels[row * kGridStride + column] = isLocked(column, row) ? kMapLocked
                                                    : lit                 ? kMapLit
                                                                          : kMapDark;
        }
    uploadMapBlocks(cells, &mapPixels[cells.top * kGridStride + cells.left], kGridStride * 4);
}

void TorvixApp::onMouseWheel(int delta, WParam keys, Point screen, bool horizontal) {
    if (!largeBoards) return;
    bool moved;
    if (horizontal) {
        moved = view.scrollWheel(ViewAxis::Horizontal, delta, WindowSystem::wheelScrollLines());
    } else if (keys & kControlHeld) {
        const Point at = WindowSystem::screenToClient(hwnd, screen);
        moved = view.zoomWheel(delta, at.x, at.y);
    } else {
        // Turned forward, away from the player, the wheel shows more of the board's top, or its left with
        // Shift.
        moved = view.scrollWheel(keys & kShiftHeld ? ViewAxis::Horizontal : ViewAxis::Vertical, -delta,
                                 WindowSystem::wheelScrollLines());
    }
    if (moved) showViewChange();
}

void TorvixApp::onScrollBar(ViewAxis axis, unsigned code, int thumb) {
    ScrollAction action;
    if (!largeBoards || !scrollActionOf(code, action)) return;
    if (view.scrollBar(axis, action, thumb)) showViewChange();
}

bool TorvixApp::onMapPress(int x, int y) {
    if (!mapContains(map, x, y)) return false;
    mapDragging = true;
    WindowSystem::captureMouse(hwnd);
    if (centreViewOnMap(view, map, x, y)) showViewChange();
    return true;
}

void TorvixApp::onMouseMove(int x, int y) {
    if (mapDragging && centreViewOnMap(view, map, x, y)) showViewChange();
}

void TorvixApp::onLeftButtonUp() {
    if (!mapDragging) return;
    mapDragging = false;
    WindowSystem::releaseMouse();
}
