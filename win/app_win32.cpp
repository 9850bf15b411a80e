// Start-up and teardown of the application object: the factory, the window and the sound resources.
#include <d2d1_1.h>

#include <cstdlib>
#include <ctime>

#include "core/board.h"
#include "render/device_objects_win32.h"
#include "win/torvix_app.h"
#include "win/win32.h"
#include "win/window_proc_win32.h"
#include "win/window_system.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TorvixApp";

SoundResource findSound(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name, L"WAVE");
    if (!info) return {nullptr, 0};
    DWORD size = SizeofResource(module, info);
    if (size == 0) return {nullptr, 0};
    HGLOBAL loaded = LoadResource(module, info);
    if (!loaded) return {nullptr, 0};
    return {static_cast<const std::uint8_t*>(LockResource(loaded)), size};
}

}  // namespace

std::int32_t TorvixApp::initialize() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    d2d.reset(new Direct2DObjects);
    HRESULT status = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d->factory.GetAddressOf());
    if (SUCCEEDED(status)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = torvixWindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
        windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszMenuName = MAKEINTRESOURCEW(kMenuId);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassExW(&windowClass);

        // Created hidden at a provisional size; the first game fits it before it is shown.
        HWND window = CreateWindowExW(0, kWindowClass, L"Torvix", windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                      board.tilesWide * kTilePx, board.tilesHigh * kTilePx, nullptr, nullptr,
                                      instance, this);
        hwnd = window;
        if (!hwnd) status = E_FAIL;
    }

    WindowSystem::setMenuCheck(hwnd, CMD_SOUND, soundOn);
    setColourBlind(colourBlind);
    // The menu comes with the timer's item on the bar.
    if (!showTimer) setShowTimer(false);
    WindowSystem::setMenuCheck(hwnd, CMD_SHOW_TIMER, showTimer);
    WindowSystem::setMenuCheck(hwnd, CMD_SHOW_MISTAKES, showMistakes);
    setLargeBoards(largeBoards);
    setIntegerScaling(integerScaling);
    clickSound = findSound(L"CLICK");
    victorySound = findSound(L"VICTORY");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Clicks are ignored until a puzzle exists.
    board.solved = 1;
    if (FAILED(status)) return status;

    UINT windowDpi = GetDpiForWindow(hwnd);
    dpi = windowDpi != 0 ? windowDpi : kDefaultDpi;
    SendMessageW(hwnd, WM_COMMAND, CMD_START_GAME, 0);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    reportStartRefusal();
    return S_OK;
}

// The sound player goes last, as a member after this body: its thread is joined before its voices and
// engine go.
TorvixApp::~TorvixApp() {
    discardDeviceResources();
    if (d2d) d2d->factory.Reset();
}
