// The dialog operations of the window system: modal dialogs, their user data, edits and up-down controls.
#include "win/win32.h"

#include <commctrl.h>

#include "win/dialogs.h"
#include "win/geometry.h"
#include "win/window_system.h"

static_assert(Msg::kInitDialog == WM_INITDIALOG && kEditLostFocus == EN_KILLFOCUS);
static_assert(DialogItem::kOk == IDOK && DialogItem::kCancel == IDCANCEL);

namespace {

// Lives on the stack of runModalDialog, which outlasts the modal dialog it runs.
struct DialogStart {
    WindowSystem::DialogProcedure procedure;
    LParam parameter;
};

// The templates place a dialog at the owner's top-left corner, over its caption and menu; a player looks
// for it over the middle of the game.
void centreOnOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) return;
    Point at = centredDialogOrigin(WindowSystem::windowRect(dialog), WindowSystem::windowRect(owner),
                                   WindowSystem::workArea(owner));
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every dialog runs through this frame, which keeps its procedure in the dialog's own slot (DWLP_USER),
// so the window's user data stays the procedure's.
INT_PTR CALLBACK dialogFrame(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* start = reinterpret_cast<DialogStart*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(start));
        // Still hidden: the system shows the dialog after this message, already in its place.
        centreOnOwner(dialog);
        return start->procedure(dialog, message, wParam, start->parameter) ? TRUE : FALSE;
    }
    // The font and the controls are set up with messages that come before WM_INITDIALOG.
    auto* start = reinterpret_cast<DialogStart*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!start) return FALSE;
    return start->procedure(dialog, message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace

namespace WindowSystem {

void runModalDialog(WindowHandle owner, int templateId, DialogProcedure procedure, LParam parameter) {
    // Windows creates the up-down class only once asked to (Wine always does); asking again costs nothing.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    DialogStart start{procedure, parameter};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, dialogFrame,
                    reinterpret_cast<LPARAM>(&start));
}

void endDialog(WindowHandle dialog, int result) { EndDialog(dialog, result); }

void setUserData(WindowHandle window, void* data) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void* userData(WindowHandle window) {
    return reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void setUpDownRange(WindowHandle dialog, int upDownId, int low, int high) {
    SendDlgItemMessageW(dialog, upDownId, UDM_SETRANGE32, static_cast<WPARAM>(low),
                        static_cast<LPARAM>(high));
}

void setUpDownPosition(WindowHandle dialog, int upDownId, int position) {
    SendDlgItemMessageW(dialog, upDownId, UDM_SETPOS32, 0, static_cast<LPARAM>(position));
}

void editText(WindowHandle dialog, int editId, wchar_t* text, int capacity) {
    if (capacity <= 0) return;
    text[0] = L'\0';
    GetDlgItemTextW(dialog, editId, text, capacity);
}

void setControlText(WindowHandle dialog, int controlId, const wchar_t* text) {
    SetDlgItemTextW(dialog, controlId, text);
}

bool confirm(WindowHandle owner, const wchar_t* text, const wchar_t* caption) {
    return MessageBoxW(owner, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}

LResult sendToOwner(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    return SendMessageW(GetParent(dialog), message, wParam, lParam);
}

}  // namespace WindowSystem
