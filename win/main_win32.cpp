// Entry point, message loop and the frame of the window procedure.
#include "win/torvix_app.h"
#include "win/win32.h"

namespace {

// A modal loop of the system (moving or sizing on some systems) can swallow the quit message that the
// destruction posts, so the main loop also ends on the destruction itself.
bool mainWindowDestroyed = false;

}  // namespace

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
            mainWindowDestroyed = true;
            PostQuitMessage(0);
            return 1;
        case WM_ERASEBKGND:
            // Every frame clears the client area itself.
            return 1;
    }
    return app->handleMessage(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    if (FAILED(CoInitialize(nullptr))) return 0;
    {
        TorvixApp app;
        theApp = &app;
        app.startRequest = readCommandLine(arguments);
        if (SUCCEEDED(app.initialize())) {
            // Resources of the program's own image live as long as the process; nothing to free.
            HACCEL accelerators =
                LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAcceleratorsId));
            MSG message;
            while (!mainWindowDestroyed && GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (accelerators && message.hwnd == app.hwnd &&
                    TranslateAcceleratorW(app.hwnd, accelerators, &message))
                    continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // COM goes first; the object's Direct2D and audio objects do not depend on the apartment.
        CoUninitialize();
    }
    return 0;
}
