// The window procedure of the game's window class.
#pragma once

#include "win/win32.h"

LRESULT CALLBACK torvixWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A modal loop of the system (moving or sizing on some systems) can swallow the quit message that the
// destruction posts, so the main loop also ends on the destruction itself.
bool mainWindowDestroyed();
