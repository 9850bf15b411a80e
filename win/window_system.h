// What the shell logic asks of the window system; Win32 in the game, a recording fake in the tests.
#pragma once

#include "win/window_types.h"

namespace WindowSystem {

// The work rectangle of the window's monitor; the primary one without a window or monitor.
Rect workArea(WindowHandle window);
// The outer rectangle of a window whose client rectangle is `client`, menu bar included.
Rect adjustWindowRect(Rect client, std::uint32_t style, std::uint32_t dpi);
Rect windowRect(WindowHandle window);
Rect clientRect(WindowHandle window);
// Both deliver the size message synchronously when the size changes.
void moveWindow(WindowHandle window, int x, int y, int width, int height);
void setWindowPos(WindowHandle window, int x, int y, int width, int height);
std::uint32_t dpiForWindow(WindowHandle window);
// A maximised window belongs to the system's placement: the game lays out inside it and moves nothing.
bool isMaximised(WindowHandle window);

void setTitle(WindowHandle window, const wchar_t* text);
void setMenuText(WindowHandle window, unsigned commandId, const wchar_t* text);
// A right-justified command item of the menu bar put in before the item `beforeId`, or taken off the bar;
// both redraw the bar. Taking off an item that is not there does nothing.
void insertMenuBarItem(WindowHandle window, unsigned commandId, unsigned beforeId, const wchar_t* text);
void removeMenuBarItem(WindowHandle window, unsigned commandId);
void setMenuCheck(WindowHandle window, unsigned commandId, bool checked);
// Greys a menu item, or makes it choosable again.
void setMenuEnabled(WindowHandle window, unsigned commandId, bool enabled);
void startTimer(WindowHandle window, unsigned timerId, unsigned periodMs);
void stopTimer(WindowHandle window, unsigned timerId);
void invalidate(WindowHandle window);
// Asks for a repaint of only this part of the client area, without erasing.
void invalidateRect(WindowHandle window, const Rect& area);
// Bracket the drawing of a paint message; they mark the whole window painted. beginPaint returns the
// bounds of what the system wants painted.
Rect beginPaint(WindowHandle window);
void endPaint(WindowHandle window);
void sleepMs(unsigned ms);
// Milliseconds of a clock that only goes forward, from an arbitrary start.
std::uint64_t tickMs();
// Whether Shift was held when the key message being handled was sent.
bool shiftDown();
void destroyWindow(WindowHandle window);
// Puts the text on the clipboard as the only thing there; false when the clipboard could not take it.
bool copyText(WindowHandle owner, const wchar_t* text);
// A message box over `owner` (the window or a dialog) with an OK button; returns when it is closed.
void showMessage(WindowHandle owner, const wchar_t* text);
// The time now, in seconds since 1970-01-01 UTC.
std::int64_t unixTime();
LResult defaultHandling(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// Dialogs. A procedure answers true for a message it handled, false for the system's default handling.
using DialogProcedure = bool (*)(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);
// Returns when the dialog has ended; `parameter` reaches the procedure with the dialog's first message.
void runModalDialog(WindowHandle owner, int templateId, DialogProcedure procedure, LParam parameter);
void endDialog(WindowHandle dialog, int result);
void setUserData(WindowHandle window, void* data);
void* userData(WindowHandle window);
void setUpDownRange(WindowHandle dialog, int upDownId, int low, int high);
// Also writes the position into the control's buddy edit.
void setUpDownPosition(WindowHandle dialog, int upDownId, int position);
// The edit's text, cut to `capacity` - 1 characters and always terminated.
void editText(WindowHandle dialog, int editId, wchar_t* text, int capacity);
void setControlText(WindowHandle dialog, int controlId, const wchar_t* text);
// A question over `owner` with OK and Cancel, Cancel the default; true for OK.
bool confirm(WindowHandle owner, const wchar_t* text, const wchar_t* caption);
// Delivered before it returns.
LResult sendToOwner(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);

}  // namespace WindowSystem
