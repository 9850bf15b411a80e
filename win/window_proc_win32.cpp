// The frame of the window procedure, shared by the game and the frame benchmark: the application object
// from the creation parameters, and the two messages answered before it sees them.
#include "win/window_proc_win32.h"
#include "win/torvix_app.h"
#include "win/win32.h"

namespace {

bool destroyed = false;

}  // namespace

bool mainWindowDestroyed() { return destroyed; }

LRESULT CALLBACK torvixWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 1;
    }
    auto* app = reinterpret_cast<TorvixApp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!app) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            destroyed = true;
            PostQuitMessage(0);
            return 1;
        case WM_ERASEBKGND:
            // Every frame clears the client area itself.
            return 1;
    }
    return app->handleMessage(window, message, wParam, lParam);
}
