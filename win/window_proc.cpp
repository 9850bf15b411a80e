// The window procedure proper: each message becomes one call on the application object.
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

// Unpacks the packed message parameters into plain integers, flags and structure references and
// passes them to the application object's handlers. The frame in win/window_proc_win32.cpp calls
// in here once the object's pointer is stored on the window, and answers creation, destruction and
// background erasing itself. A case that returns ends the message there, while one that breaks
// hands it to the system's default handling after the switch. The members largeBoards and
// mapDragging decide whether wheel, scroll bar, mouse move and button release messages are taken
// at all.
unsigned lowWord(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
// The mask after the shift drops bits 32 and up of a 64-bit parameter. A size of 0x02580320 gives
// 600 here and 800 from lowWord.
unsigned highWord(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
// Client positions are signed: a press can lie left of or above a captured window.
int signedLowWord(LParam v) { return static_cast<std::int16_t>(lowWord(static_cast<std::uintptr_t>(v))); }
// Narrowing to 16 bits restores the sign: 0xFFFB is 65531 as an unsigned word and becomes -5, five
// pixels above the client area.
int signedHighWord(LParam v) { return static_cast<std::int16_t>(highWord(static_cast<std::uintptr_t>(v))); }

}  // namespace

// Can be entered again before it returns: a handler that moves the window gets the size message
// inside that call, so members must be consistent before it.
LResult TorvixApp::handleMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
        case Msg::kSize:
            onSize(static_cast<int>(lowWord(static_cast<std::uintptr_t>(lParam))),
                   static_cast<int>(highWord(static_cast<std::uintptr_t>(lParam))));
            return 0;
        case Msg::kPaint:
            onPaint(WindowSystem::beginPaint(hwnd));
            WindowSystem::endPaint(hwnd);
            return 0;
        case Msg::kActivate:
            // Minimised windows are told they are active too; the clock does not count for them.
            onActivate(lowWord(wParam) != 0 && highWord(wParam) == 0);
            // The system's handling gives the window the keyboard focus.
            return WindowSystem::defaultHandling(window, message, wParam, lParam);
        case Msg::kGetMinMaxInfo:
            // The handler gets the system's own structure by reference, so the limits it writes
            // there are the answer. The cast relies on the layout checks in
            // win/window_system_win32.cpp.
            onGetMinMaxInfo(*reinterpret_cast<MinMaxInfo*>(lParam));
            return 0;
        case Msg::kDisplayChange:
            onDisplayChange();
            return 0;
        case Msg::kCommand: {
            // Menu choices and keyboard accelerators both carry the id in the low word; the high
            // word tells them apart and is dropped here.
            unsigned id = lowWord(wParam);
            switch (id) {
                case CMD_EXIT:
                case CMD_START_GAME:
                case CMD_SOUND:
                case CMD_INTEGER_SCALING:
                case CMD_NEW:
                case CMD_ABOUT:
                case CMD_SAVE:
                case CMD_LOAD:
                case CMD_UNDO:
                case CMD_REDO:
                case CMD_RESTART:
                case CMD_UNLOCK_ALL:
                case CMD_COLOUR_BLIND:
                case CMD_SHOW_TIMER:
                case CMD_STATISTICS:
                case CMD_COPY_CODE:
                case CMD_NEW_FROM_CODE:
                case CMD_DAILY:
                case CMD_HINT:
                case CMD_SHOW_MISTAKES:
                case CMD_LARGE_BOARDS:
                case CMD_ZOOM_IN:
                case CMD_ZOOM_OUT:
                case CMD_FIT_BOARD:
                case CMD_MAP:
                    onCommand(id);
                    return 0;
            }
            // An id outside the list, such as CMD_MOVES of the move counter, ends here and never
            // reaches onCommand.
            return WindowSystem::defaultHandling(window, message, wParam, lParam);
        }
        case Msg::kInitMenuPopup:
            // This message comes before the popup is shown, so the items are brought up to date
            // just in time to be seen.
            updateHistoryMenu();
            updateCodeMenu();
            return 0;
        case Msg::kTimer:
            onTimer(static_cast<unsigned>(wParam));
            return 0;
        case Msg::kLeftButtonDown:
        case Msg::kRightButtonDown:
        case Msg::kMiddleButtonDown: {
            const MouseButton button = message == Msg::kLeftButtonDown    ? MouseButton::Left
                                       : message == Msg::kRightButtonDown ? MouseButton::Right
                                                                          : MouseButton::Middle;
            // A press that onPress declines still gets the default handling.
            if (onPress(signedLowWord(lParam), signedHighWord(lParam), button, (wParam & kShiftHeld) != 0))
                return 0;
            break;
        }
        case Msg::kMouseWheel:
        case Msg::kMouseHorizontalWheel:
            if (!largeBoards) break;
            // The wheel distance is signed, so 0xFF88 means -120, one notch back. Unlike the
            // button messages, wheel messages give the pointer in screen coordinates.
            onMouseWheel(static_cast<std::int16_t>(highWord(wParam)), lowWord(wParam),
                         {signedLowWord(lParam), signedHighWord(lParam)},
                         message == Msg::kMouseHorizontalWheel);
            return 0;
        case Msg::kHorizontalScroll:
        case Msg::kVerticalScroll:
            if (!largeBoards) break;
            onScrollBar(message == Msg::kHorizontalScroll ? ViewAxis::Horizontal : ViewAxis::Vertical,
                        lowWord(wParam), static_cast<int>(highWord(wParam)));
            return 0;
        case Msg::kMouseMove:
            if (!mapDragging) break;
            onMouseMove(signedLowWord(lParam), signedHighWord(lParam));
            return 0;
        case Msg::kLeftButtonUp:
            if (!mapDragging) break;
            onLeftButtonUp();
            return 0;
        case Msg::kCaptureChanged:
            // Another window took the mouse: the drag is over without its button's release.
            mapDragging = false;
            break;
        case Msg::kKeyDown:
            // The low word counts the repeats of a held key that arrived as one message.
            if (onKeyDown(static_cast<unsigned>(wParam), lowWord(static_cast<std::uintptr_t>(lParam))))
                return 0;
            break;
        case Msg::kSizing:
            // The drag rectangle is corrected in place, and returning 1 tells the system that it
            // was processed.
            constrainSizing(static_cast<unsigned>(wParam), *reinterpret_cast<Rect*>(lParam));
            return 1;
        case Msg::kExitSizeMove:
            onExitSizeMove();
            return 0;
        case Msg::kDpiChanged:
            // Both words of wParam hold the same DPI, so either would do; lParam points to the
            // window rectangle the system suggests for it.
            onDpiChanged(highWord(wParam), *reinterpret_cast<const Rect*>(lParam));
            return 0;
    }
    return WindowSystem::defaultHandling(window, message, wParam, lParam);
}
