// Window states a player reaches: minimised, maximised, and a menu bar that changes height mid-game.
#include <algorithm>

#include "win/torvix_app.h"
#include "win/window_system.h"

void TorvixApp::layOutInMaximisedWindow(bool centred) {
    // A centred fit redoes everything an in-place snap would.
    if (centred)
        restoreFit = RestoreFit::Centred;
    else if (restoreFit == RestoreFit::None)
        restoreFit = RestoreFit::InPlace;
    Rect client = WindowSystem::clientRect(hwnd);
    computeLayout(client.width(), client.height());
    render(false);
}

void TorvixApp::fitAfterRestore() {
    if (restoreFit == RestoreFit::None || WindowSystem::isMaximised(hwnd)) return;
    const RestoreFit fit = restoreFit;
    restoreFit = RestoreFit::None;
    // The restored window is the one from before the maximise; it now gets the fit it missed.
    if (fit == RestoreFit::Centred)
        fitWindow(preferredTilePx);
    else
        onExitSizeMove();
}

void TorvixApp::setMoveCounterText(const wchar_t* text) {
    const int before = clientHeightSeen;
    WindowSystem::setMenuText(hwnd, CMD_MOVES, text);
    keepClientHeight(before);
}

void TorvixApp::keepClientHeight(int before) {
    // A longer counter can wrap the menu bar onto another line, which it takes from the client area (the
    // size message comes before the text call returns), and a shorter one can give the line back. One
    // move of the same width restores the client height, so the whole board stays in view; the width is
    // kept, so the menu bar keeps its lines and nothing follows.
    const int change = before - clientHeightSeen;
    if (before <= 0 || change == 0 || clientHidden || WindowSystem::isMaximised(hwnd)) return;
    const Rect outer = WindowSystem::windowRect(hwnd);
    const int height = outer.height() + change;
    int top = outer.top;
    // A client that was on the screen before the bar grew keeps its bottom, and so the board, on it: the
    // window moves up by what now runs past the work area, never by more than the bar grew. The client is
    // what counts, not the window: a bottom border just past the screen still leaves every tile in view.
    const int workBottom = WindowSystem::workArea(hwnd).bottom;
    const int overrun = top + height - workBottom;
    if (change > 0 && overrun > 0 && outer.bottom - frame().bottom <= workBottom)
        top -= std::min(overrun, change);
    WindowSystem::moveWindow(hwnd, outer.left, top, outer.width(), height);
}
