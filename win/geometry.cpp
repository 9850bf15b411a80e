// Window geometry in device pixels: layout, window fit, aspect lock, snapping, DPI changes and dialog places.
#include "win/geometry.h"

#include <algorithm>
#include <cstdint>

#include "core/board.h"
#include "render/board_view.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

constexpr int kMinTilePx = kTilePx;
constexpr int kUnpreferredTilePx = 64;

int bitmapWidth() { return board.tilesWide * kTilePx; }
int bitmapHeight() { return board.tilesHigh * kTilePx; }

// The scale at which the board bitmap just fits the work area beside the frame, as the exact fraction
// num / den: below 1 when the work area cannot hold the board at 32 pixels per tile (a game loaded from a
// larger screen), 1 without a board.
struct Scale {
    std::int64_t num, den;
    bool belowOne() const { return num < den; }
};

Scale workAreaScale(const TorvixApp& app) {
    const std::int64_t bw = bitmapWidth(), bh = bitmapHeight();
    if (bw == 0 || bh == 0) return {1, 1};
    const Rect work = WindowSystem::workArea(app.hwnd);
    const Rect f = WindowSystem::adjustWindowRect({0, 0, 0, 0}, app.windowStyle, app.dpi);
    const std::int64_t roomW = work.width() - f.width(), roomH = work.height() - f.height();
    return roomW * bh <= roomH * bw ? Scale{roomW, bw} : Scale{roomH, bh};
}

// The board as large as the work area holds it beside the frame, but never above 32 pixels per tile: the
// smallest client the window needs. Scaled down, it is what computeLayout draws in the room the work area
// leaves, so the board fills it and keeps its ratio up to the truncation of one side.
Point smallestBoard(const TorvixApp& app) {
    const Scale scale = workAreaScale(app);
    if (!scale.belowOne()) return {bitmapWidth(), bitmapHeight()};
    auto room = [&](std::int64_t px) { return std::max<std::int64_t>(px * scale.num / scale.den, 1); };
    const double s = std::min(static_cast<double>(room(bitmapWidth())) / bitmapWidth(),
                              static_cast<double>(room(bitmapHeight())) / bitmapHeight());
    return {std::max(static_cast<int>(s * bitmapWidth()), 1),
            std::max(static_cast<int>(bitmapHeight() * s), 1)};
}

}  // namespace

Point centredDialogOrigin(const Rect& dialog, const Rect& window, const Rect& work) {
    int x = window.left + (window.width() - dialog.width()) / 2;
    int y = window.top + (window.height() - dialog.height()) / 2;
    // The far edges first, so that where both cannot hold, the near ones win.
    x = std::max(std::min(x, work.right - dialog.width()), work.left);
    y = std::max(std::min(y, work.bottom - dialog.height()), work.top);
    return {x, y};
}

Rect TorvixApp::frame() const { return WindowSystem::adjustWindowRect({0, 0, 0, 0}, windowStyle, dpi); }

int TorvixApp::wholeMultipleTilePx(int clientWidth, int clientHeight) const {
    if (board.tilesWide == 0 || board.tilesHigh == 0 || clientWidth <= 0 || clientHeight <= 0) return 0;
    int k = std::min(clientWidth / bitmapWidth(), clientHeight / bitmapHeight());
    return k >= 1 ? kTilePx * k : 0;
}

Point TorvixApp::maxBoardTiles() const {
    // The view shows any board, whatever the screen holds.
    if (largeBoards) return {kGridStride, kGridStride};
    Rect work = WindowSystem::workArea(hwnd);
    Rect f = frame();
    int columns = (work.width() - f.width()) / kTilePx;
    int rows = (work.height() - f.height()) / kTilePx;
    columns = std::max(std::min(columns, kGridStride), 3);
    rows = std::max(std::min(rows, kGridStride), 3);
    return {columns, rows};
}

void TorvixApp::computeLayout(int clientWidth, int clientHeight) {
    device.layoutChanged();
    if (largeBoards) {
        if (clientWidth <= 0 || clientHeight <= 0 || board.tilesWide == 0 || board.tilesHigh == 0) return;
        if (view.tilesWide() != board.tilesWide || view.tilesHigh() != board.tilesHigh)
            view.setBoard(board.tilesWide, board.tilesHigh);
        view.setIntegerScaling(integerScaling);
        // Fitted always means the whole board in view, however small that makes its tiles.
        view.setMayShrink(true);
        const int wasWidth = view.clientWidth(), wasHeight = view.clientHeight();
        view.setClient(clientWidth, clientHeight);
        // A scroll bar takes its room from the client's far edge, under which the board stays put, so that
        // a zoom keeps the tile under the pointer.
        if (settingScrollBars)
            view.scrollBy(clientWidth / 2 - wasWidth / 2, clientHeight / 2 - wasHeight / 2);
        takeViewLayout();
        return;
    }
    // A minimised window reports 0 x 0, and without a board there is no scale to find: the layout stays.
    // A board the work area cannot hold at 32 pixels per tile is always shown whole, scaled down; the work
    // area is asked only when the client is too small for the bitmap.
    const bool bitmapCutOff =
        clientWidth > 0 && clientHeight > 0 && (clientWidth < bitmapWidth() || clientHeight < bitmapHeight());
    const bool mayShrink = bitmapCutOff && workAreaScale(*this).belowOne();
    BoardLayout fitted;
    if (!fitBoardLayout(clientWidth, clientHeight, board.tilesWide, board.tilesHigh, integerScaling,
                        mayShrink, fitted))
        return;
    drawX = fitted.drawX;
    drawY = fitted.drawY;
    drawWidth = fitted.drawWidth;
    drawHeight = fitted.drawHeight;
    exactScale = fitted.exactScale;
}

void TorvixApp::resizeForTileSize(int tilePx, bool centre) {
    if (WindowSystem::isMaximised(hwnd)) {
        layOutInMaximisedWindow(centre);
        return;
    }
    const int cw = board.tilesWide * tilePx;
    const int ch = board.tilesHigh * tilePx;
    Rect outer = WindowSystem::adjustWindowRect({0, 0, cw, ch}, windowStyle, dpi);
    const int ow = outer.width();
    int oh = outer.height();
    Rect work = WindowSystem::workArea(hwnd);
    int x, y;
    if (centre) {
        x = work.left + (work.width() - ow) / 2;
        y = work.top + (work.height() - oh) / 2;
    } else {
        Rect current = WindowSystem::windowRect(hwnd);
        x = current.left;
        y = current.top;
    }
    // Only the top-left is kept on the work area; a window too large for it runs past the far edges.
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    WindowSystem::moveWindow(hwnd, x, y, ow, oh);

    // A narrow window wraps its menu bar onto more lines, which the frame size did not count.
    int shortfall = ch - WindowSystem::clientRect(hwnd).height();
    if (shortfall > 0) {
        oh += shortfall;
        if (centre) y = work.top + (work.height() - oh) / 2;
        y = std::max(y, work.top);
        WindowSystem::moveWindow(hwnd, x, y, ow, oh);
    }
}

void TorvixApp::fitWindow(int preferredPx) {
    Rect work = WindowSystem::workArea(hwnd);
    Rect f = frame();
    int fitW = (work.width() - f.width()) / board.tilesWide;
    int fitH = (work.height() - f.height()) / board.tilesHigh;
    int fit = std::min(fitW, fitH);
    if (fit < kMinTilePx) {
        // Not even 32 pixels per tile fit: the window fills the work area with the tiles scaled down as
        // far as needed, whatever the scaling option, so that every tile can be reached.
        if (WindowSystem::isMaximised(hwnd)) {
            layOutInMaximisedWindow(true);
            return;
        }
        const Point client = smallestBoard(*this);
        const Rect outer = WindowSystem::adjustWindowRect({0, 0, client.x, client.y}, windowStyle, dpi);
        // Centred, so inside the work area. A menu bar that wraps takes its lines from the client, and the
        // layout shrinks the board into what is left: a taller window would run off the screen.
        WindowSystem::moveWindow(hwnd, std::max(work.left + (work.width() - outer.width()) / 2, work.left),
                                 std::max(work.top + (work.height() - outer.height()) / 2, work.top),
                                 outer.width(), outer.height());
        return;
    } else if (integerScaling) {
        fit &= ~(kTilePx - 1);
    }
    int want = preferredPx != 0 ? preferredPx : kUnpreferredTilePx;
    if (want <= fit) fit = integerScaling ? want & ~(kTilePx - 1) : want;
    if (static_cast<unsigned>(fit) < static_cast<unsigned>(kMinTilePx)) fit = kMinTilePx;
    resizeForTileSize(fit, true);
}

void TorvixApp::constrainSizing(unsigned edge, Rect& rect) const {
    // The view scrolls over whatever the client does not hold, so the window takes any shape.
    if (largeBoards) return;
    const Rect f = frame();
    const int fw = f.width();
    const int fh = f.height();
    const int w = board.tilesWide;
    const int h = board.tilesHigh;
    const int cw = std::max(rect.right - rect.left - fw, 1);
    const int ch = std::max(rect.bottom - rect.top - fh, 1);
    int newW, newH;
    switch (edge) {
        case SizingEdge::kLeft:
        case SizingEdge::kRight:
            newW = fw + cw;
            newH = fh + cw * h / w;
            break;
        case SizingEdge::kTop:
        case SizingEdge::kBottom:
            newH = fh + ch;
            newW = fw + ch * w / h;
            break;
        default: {
            // A corner follows whichever side gives the larger board; a tie goes to the width.
            int heightForWidth = cw * h / w;
            if (heightForWidth >= ch) {
                newW = fw + cw;
                newH = fh + heightForWidth;
            } else {
                newH = fh + ch;
                newW = fw + ch * w / h;
            }
        }
    }
    if (edge == SizingEdge::kLeft || edge == SizingEdge::kTopLeft || edge == SizingEdge::kBottomLeft)
        rect.left = rect.right - newW;
    else
        rect.right = rect.left + newW;
    if (edge == SizingEdge::kTop || edge == SizingEdge::kTopLeft || edge == SizingEdge::kTopRight)
        rect.top = rect.bottom - newH;
    else
        rect.bottom = rect.top + newH;
}

void TorvixApp::toggleIntegerScaling() { setIntegerScaling(!integerScaling); }

void TorvixApp::setIntegerScaling(bool on) {
    integerScaling = on;
    WindowSystem::setMenuCheck(hwnd, CMD_INTEGER_SCALING, integerScaling);
    if (!hwnd || board.tilesWide == 0 || board.tilesHigh == 0 || !device.has(DevicePart::BoardBitmap)) return;
    Rect client = WindowSystem::clientRect(hwnd);
    if (integerScaling) {
        if (int tilePx = wholeMultipleTilePx(client.width(), client.height())) {
            // The move's size message lays out and draws.
            resizeForTileSize(tilePx, false);
            return;
        }
    }
    computeLayout(client.width(), client.height());
    render(false);
}

void TorvixApp::onSize(int clientWidth, int clientHeight) {
    // Minimised: the layout and the target keep the last size anyone saw, until the window shows again.
    const bool wasHidden = clientHidden;
    clientHidden = clientWidth <= 0 || clientHeight <= 0;
    // The clock does not count for a minimised window.
    if (clientHidden != wasHidden) updateClock();
    if (clientHidden) return;
    clientHeightSeen = clientHeight;
    const unsigned seen = ++sizeMessages;
    computeLayout(clientWidth, clientHeight);
    // Scroll bars that came or went meanwhile sized the client again, and that message drew the frame.
    if (sizeMessages != seen) return;
    if (device.has(DevicePart::Target)) resizeRenderTarget(clientWidth, clientHeight);
    render(false);
    fitAfterRestore();
}

void TorvixApp::onGetMinMaxInfo(MinMaxInfo& info) const {
    Rect f = frame();
    // A board larger than the work area holds at 32 pixels per tile may be as small as the fitted window.
    // With the view any size will do; the system's own least size stands.
    if (largeBoards) return;
    const Point smallest = smallestBoard(*this);
    info.minTrackSize = {smallest.x + f.width(), smallest.y + f.height()};
}

void TorvixApp::onExitSizeMove() {
    // The user sized nothing; the tile size a maximised window shows is not one to come back to.
    if (WindowSystem::isMaximised(hwnd)) return;
    // Nor is a zoom: only a board fitted to the window says what size its tiles should be.
    if (largeBoards && !view.fitted()) return;
    const std::int32_t before = preferredTilePx;
    if (integerScaling && !largeBoards && board.tilesWide != 0 && board.tilesHigh != 0) {
        Rect client = WindowSystem::clientRect(hwnd);
        if (int tilePx = wholeMultipleTilePx(client.width(), client.height()))
            resizeForTileSize(tilePx, false);
    }
    if (int px = onScreenTilePx()) preferredTilePx = px;
    if (preferredTilePx != before) writeSettings(kNoFile);
}

void TorvixApp::onDisplayChange() {
    std::uint32_t d = hwnd ? WindowSystem::dpiForWindow(hwnd) : 0;
    dpi = d != 0 ? d : kDefaultDpi;
    int px = onScreenTilePx();
    fitWindow(px != 0 ? px : kMinTilePx);
    WindowSystem::invalidate(hwnd);
}

void TorvixApp::onDpiChanged(std::uint32_t newDpi, const Rect& suggested) {
    const std::uint32_t oldDpi = dpi != 0 ? dpi : kDefaultDpi;
    int px = onScreenTilePx();
    const std::uint64_t oldPx = px != 0 ? static_cast<std::uint64_t>(px) : kMinTilePx;
    if (newDpi == 0) newDpi = kDefaultDpi;
    dpi = newDpi;
    WindowSystem::setWindowPos(hwnd, suggested.left, suggested.top, suggested.width(), suggested.height());
    std::uint64_t newPx = oldPx * newDpi / oldDpi;
    if (newPx < kMinTilePx) newPx = kMinTilePx;
    fitWindow(static_cast<int>(newPx));
}
