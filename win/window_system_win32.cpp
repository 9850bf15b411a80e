// The window-system operations of the shell logic, each a Win32 call or two.
#include "win/window_system.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "win/win32.h"

// Carries out the shell logic's window requests through Win32 and converts between the system's
// rectangles and the program's own. The checks at the top tie the portable types and constants to
// the system's at compile time, which lets the window procedure cast message parameters and switch
// on message numbers without the system headers. The functions keep no state of their own except
// the paint structure, which beginPaint fills and endPaint needs again. Menu functions find their
// item by command id, not by position.
static_assert(sizeof(Rect) == sizeof(RECT) && offsetof(Rect, right) == offsetof(RECT, right));
// The total size and the offset of the minimum track size must agree, because the window procedure
// writes through a MinMaxInfo reference into the system's structure.
static_assert(sizeof(MinMaxInfo) == sizeof(MINMAXINFO) &&
              offsetof(MinMaxInfo, minTrackSize) == offsetof(MINMAXINFO, ptMinTrackSize));
// A wrong number would otherwise go unnoticed: the message would miss its case and fall to the
// default handling.
static_assert(Msg::kCreate == WM_CREATE && Msg::kDestroy == WM_DESTROY && Msg::kSize == WM_SIZE &&
              Msg::kActivate == WM_ACTIVATE && Msg::kPaint == WM_PAINT &&
              Msg::kEraseBackground == WM_ERASEBKGND && Msg::kGetMinMaxInfo == WM_GETMINMAXINFO &&
              Msg::kDisplayChange == WM_DISPLAYCHANGE && Msg::kCommand == WM_COMMAND &&
              Msg::kTimer == WM_TIMER && Msg::kLeftButtonDown == WM_LBUTTONDOWN &&
              Msg::kSizing == WM_SIZING && Msg::kExitSizeMove == WM_EXITSIZEMOVE &&
              Msg::kDpiChanged == WM_DPICHANGED);
static_assert(Msg::kRightButtonDown == WM_RBUTTONDOWN && Msg::kInitMenuPopup == WM_INITMENUPOPUP &&
              Msg::kMiddleButtonDown == WM_MBUTTONDOWN && kShiftHeld == MK_SHIFT);
// Key codes arrive unconverted in wParam, so these must equal the system's virtual key codes.
static_assert(Msg::kKeyDown == WM_KEYDOWN && Key::kReturn == VK_RETURN && Key::kSpace == VK_SPACE &&
              Key::kHome == VK_HOME && Key::kLeft == VK_LEFT && Key::kUp == VK_UP &&
              Key::kRight == VK_RIGHT && Key::kDown == VK_DOWN);
static_assert(SizingEdge::kLeft == WMSZ_LEFT && SizingEdge::kBottomRight == WMSZ_BOTTOMRIGHT &&
              SizingEdge::kTopRight == WMSZ_TOPRIGHT && SizingEdge::kBottom == WMSZ_BOTTOM);

namespace {

Rect toRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Only the UI thread paints, and paint messages do not nest.
PAINTSTRUCT paintState;

}  // namespace

namespace WindowSystem {

// A null window, or a failed monitor query, falls through to the primary monitor's work area.
Rect workArea(WindowHandle window) {
    if (window) {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is set first.
        info.cbSize = sizeof info;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (monitor && GetMonitorInfoW(monitor, &info)) return toRect(info.rcWork);
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return toRect(work);
}

Rect adjustWindowRect(Rect client, std::uint32_t style, std::uint32_t dpi) {
    RECT r{client.left, client.top, client.right, client.bottom};
    // TRUE adds one menu line. The system does not allow for a bar wrapped onto more lines;
    // keepClientHeight in win/window_states.cpp makes up for that height.
    AdjustWindowRectExForDpi(&r, style, TRUE, 0, dpi);
    return toRect(r);
}

Rect windowRect(WindowHandle window) {
    RECT r{};
    GetWindowRect(window, &r);
    return toRect(r);
}

Rect clientRect(WindowHandle window) {
    RECT r{};
    GetClientRect(window, &r);
    return toRect(r);
}

void moveWindow(WindowHandle window, int x, int y, int width, int height) {
    MoveWindow(window, x, y, width, height, TRUE);
}

void setWindowPos(WindowHandle window, int x, int y, int width, int height) {
    // SWP_NOZORDER makes the null insert-after handle ignored, and SWP_NOACTIVATE keeps the focus
    // where it is.
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::uint32_t dpiForWindow(WindowHandle window) { return GetDpiForWindow(window); }

bool isMaximised(WindowHandle window) { return IsZoomed(window) != FALSE; }

void setTitle(WindowHandle window, const wchar_t* text) { SetWindowTextW(window, text); }

void setMenuText(WindowHandle window, unsigned commandId, const wchar_t* text) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    // With the string alone in the mask, the item's id, check mark and greying stay as they are.
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<wchar_t*>(text);
    SetMenuItemInfoW(GetMenu(window), commandId, FALSE, &item);
    // A changed bar is not redrawn by itself. The new text can alter the number of menu lines and
    // so the client height, which is why setMoveCounterText notes the height beforehand.
    DrawMenuBar(window);
}

void insertMenuBarItem(WindowHandle window, unsigned commandId, unsigned beforeId, const wchar_t* text) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.fType = MFT_STRING | MFT_RIGHTJUSTIFY;
    item.wID = commandId;
    item.dwTypeData = const_cast<wchar_t*>(text);
    InsertMenuItemW(GetMenu(window), beforeId, FALSE, &item);
    DrawMenuBar(window);
}

void removeMenuBarItem(WindowHandle window, unsigned commandId) {
    // The bar is redrawn only if an item was really taken off, so repeated calls cost no repaint.
    if (RemoveMenu(GetMenu(window), commandId, MF_BYCOMMAND)) DrawMenuBar(window);
}

void setMenuCheck(WindowHandle window, unsigned commandId, bool checked) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    // The state is written whole, and unchecked is zero, so this also makes a greyed item
    // choosable; greying has to come after it.
    item.fState = checked ? MFS_CHECKED : MFS_UNCHECKED;
    SetMenuItemInfoW(GetMenu(window), commandId, FALSE, &item);
}

void setMenuEnabled(WindowHandle window, unsigned commandId, bool enabled) {
    EnableMenuItem(GetMenu(window), commandId, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void startTimer(WindowHandle window, unsigned timerId, unsigned periodMs) {
    // Without a callback the ticks arrive as timer messages. Starting an id that is already
    // running replaces that timer.
    SetTimer(window, timerId, periodMs, nullptr);
}

// A tick already in the message queue can still arrive after this.
void stopTimer(WindowHandle window, unsigned timerId) { KillTimer(window, timerId); }

void invalidate(WindowHandle window) { InvalidateRect(window, nullptr, FALSE); }

void invalidateRect(WindowHandle window, const Rect& area) {
    const RECT r{area.left, area.top, area.right, area.bottom};
    InvalidateRect(window, &r, FALSE);
}

// BeginPaint rather than ValidateRect: some systems leave the caption and menu bar unpainted otherwise.
Rect beginPaint(WindowHandle window) {
    // The structure has to outlive this call, since endPaint passes the same one back; the two
    // must be paired.
    BeginPaint(window, &paintState);
    return toRect(paintState.rcPaint);
}
void endPaint(WindowHandle window) { EndPaint(window, &paintState); }

void sleepMs(unsigned ms) { Sleep(ms); }

// The 64-bit count does not wrap after 49.7 days as the 32-bit one does, but it advances in steps
// of roughly 10 to 16 ms.
std::uint64_t tickMs() { return GetTickCount64(); }

// The high bit of the 16-bit result means held, which makes the value negative.
bool shiftDown() { return GetKeyState(VK_SHIFT) < 0; }

void destroyWindow(WindowHandle window) { DestroyWindow(window); }

bool copyText(WindowHandle owner, const wchar_t* text) {
    // Counts the terminator, which the clipboard's text format requires: two characters take (2 +
    // 1) * 2 = 6 bytes.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    // The clipboard demands movable memory, hence the lock to get a pointer for the copy.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* copy = GlobalLock(memory);
    if (!copy) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(copy, text, bytes);
    GlobalUnlock(memory);
    // Fails while another program has the clipboard open. The memory is still ours then and must
    // be freed.
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    // Besides clearing the old contents, this makes `owner` the clipboard's owner.
    EmptyClipboard();
    // Once the clipboard has taken the memory it is the clipboard's to free.
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken) GlobalFree(memory);
    return taken;
}

void showMessage(WindowHandle owner, const wchar_t* text) {
    // Runs its own message loop, so the window procedure keeps getting messages, such as paints
    // and timers, until the box closes.
    MessageBoxW(owner, text, L"Torvix", MB_OK | MB_ICONEXCLAMATION);
}

std::int64_t unixTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

LResult defaultHandling(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace WindowSystem
