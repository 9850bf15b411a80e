// Entry point and message loop.
#include "win/torvix_app.h"
#include "win/win32.h"
#include "win/window_proc_win32.h"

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
            while (!mainWindowDestroyed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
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
