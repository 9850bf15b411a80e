// Plain window-system values shared by the shell logic and the Win32 layer, free of platform headers.
#pragma once

#include <cstdint>

// Same shape as the Win32 types they stand for; the Win32 layer static_asserts the layouts.
struct HWND__;
using WindowHandle = HWND__*;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Point&) const = default;
};

struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// The messages the window procedure handles, with their Win32 values.
namespace Msg {
constexpr unsigned kCreate = 0x0001;
constexpr unsigned kDestroy = 0x0002;
constexpr unsigned kSize = 0x0005;
constexpr unsigned kActivate = 0x0006;
constexpr unsigned kPaint = 0x000F;
constexpr unsigned kEraseBackground = 0x0014;
constexpr unsigned kGetMinMaxInfo = 0x0024;
constexpr unsigned kDisplayChange = 0x007E;
constexpr unsigned kKeyDown = 0x0100;
constexpr unsigned kInitDialog = 0x0110;
constexpr unsigned kCommand = 0x0111;
constexpr unsigned kTimer = 0x0113;
constexpr unsigned kInitMenuPopup = 0x0117;
constexpr unsigned kLeftButtonDown = 0x0201;
constexpr unsigned kRightButtonDown = 0x0204;
constexpr unsigned kMiddleButtonDown = 0x0207;
constexpr unsigned kSizing = 0x0214;
constexpr unsigned kExitSizeMove = 0x0232;
constexpr unsigned kDpiChanged = 0x02E0;
}  // namespace Msg

// The button-message flag of a Shift key held down (MK_SHIFT).
constexpr WParam kShiftHeld = 0x0004;

// The virtual-key codes the board plays with.
namespace Key {
constexpr unsigned kReturn = 0x0D;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kHome = 0x24;
constexpr unsigned kLeft = 0x25;
constexpr unsigned kUp = 0x26;
constexpr unsigned kRight = 0x27;
constexpr unsigned kDown = 0x28;
}  // namespace Key

// Edge codes of a sizing drag (the WMSZ_ values).
namespace SizingEdge {
constexpr unsigned kLeft = 1;
constexpr unsigned kRight = 2;
constexpr unsigned kTop = 3;
constexpr unsigned kTopLeft = 4;
constexpr unsigned kTopRight = 5;
constexpr unsigned kBottom = 6;
constexpr unsigned kBottomLeft = 7;
constexpr unsigned kBottomRight = 8;
}  // namespace SizingEdge

// Menu and command ids; the resource script uses the same numbers.
enum CommandId : unsigned {
    CMD_ABOUT = 104,
    CMD_EXIT = 105,
    CMD_START_GAME = 32771,
    CMD_MOVES = 32772,
    CMD_NEW = 32774,
    CMD_SAVE = 32775,
    CMD_LOAD = 32776,
    CMD_SOUND = 32777,
    CMD_INTEGER_SCALING = 32778,
    CMD_UNDO = 32779,
    CMD_REDO = 32780,
    CMD_RESTART = 32781,
    CMD_UNLOCK_ALL = 32782,
    CMD_SHOW_TIMER = 32790,
    // The time played, a right-justified item of the menu bar left of the move counter.
    CMD_TIMER = 32791,
    CMD_STATISTICS = 32792,
    CMD_COLOUR_BLIND = 32810,
    CMD_COPY_CODE = 32830,
    CMD_NEW_FROM_CODE = 32831,
    CMD_DAILY = 32832,
};

enum TimerId : unsigned {
    TIMER_GLOW = 1,
    TIMER_IDLE = 2,
    TIMER_SPIN = 3,
    // While the time played counts: due when its shown second changes.
    TIMER_CLOCK = 4,
};

constexpr unsigned kGlowMs = 250;
constexpr unsigned kIdleMs = 7000;
constexpr unsigned kSpinMs = 10;
constexpr unsigned kWinPauseMs = 250;

constexpr int kMenuId = 109;
constexpr int kAboutDialogId = 103;
constexpr int kSettingsDialogId = 132;
constexpr int kStatisticsDialogId = 140;
constexpr int kCodeDialogId = 141;
constexpr int kTileSheetId = 130;
constexpr int kIconId = 134;
// The menu's keys, numbered after the menu they stand for.
constexpr int kAcceleratorsId = 109;
