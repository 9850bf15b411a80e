// A window system for the shell tests: plain state and one ordered log of every call the shell makes.
// A call that names a window other than the app's fails the running test on the spot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "render/device_state.h"
#include "win/window_system.h"
#include "win/window_types.h"

namespace fake {

// What default handling answers, so a test can tell it from the handlers' own answers.
constexpr LResult kDefaultAnswer = 0xDEF;

struct WindowSystemState {
    Rect work = {0, 0, 1920, 1040};
    // How far the outer window reaches past each client edge at 96 DPI; other DPIs scale it.
    Rect inset = {8, 51, 8, 8};
    // Client height a wrapped menu bar takes beyond the one line the frame counts.
    int menuWrapExtra = 0;
    Rect window = {0, 0, 0, 0};
    // The window's DPI as the system reports it; the client size follows this one, not the app's field.
    std::uint32_t dpi = 96;
    // Counter texts at least this long wrap the menu bar by menuWrapHeight, as a narrow window does;
    // 0 never wraps. The change reaches the window as a size message, as a redrawn menu bar's does.
    std::size_t menuWrapsAtLength = 0;
    int menuWrapHeight = 18;
    bool maximised = false;
    // Shift as the key messages find it.
    bool shiftDown = false;
    // The device: a target that cannot be made, a board bitmap that cannot be made, what it has of the
    // optional effects (the blur but not the Scale effect, so that clips keep the direct path's exact edges),
    // whether the system reports the window hidden, and what every frame's EndDraw reports.
    bool failDeviceResources = false;
    bool failBoardBitmap = false;
    DeviceExtras deviceExtras = {false, true, false};
    bool occluded = false;
    std::int32_t endDrawStatus = 0;

    // What copyText put on the clipboard, and the time unixTime answers.
    std::string clipboard;
    bool failClipboard = false;
    std::int64_t unixTime = 0;

    std::set<unsigned> timers;
    std::string title;
    std::map<unsigned, std::string> menuTexts;
    // Bar items taken off the bar; an item put back is in menuTexts with its text.
    std::set<unsigned> offTheBar;
    // The clock the game reads; tests move it.
    std::uint64_t now = 1000000;
    // What the player answers a question with.
    bool confirmed = true;
    std::map<unsigned, bool> menuChecks;
    std::map<unsigned, bool> menuEnabled;
    bool destroyed = false;
    // The bounds of what the window has been asked to repaint since the last paint.
    Rect toPaint = {0, 0, 0, 0};
    std::vector<std::string> log;
};

// The one dialog a test runs: its procedure, its user data and the texts of its edit fields.
struct DialogState {
    WindowSystem::DialogProcedure procedure = nullptr;
    void* userData = nullptr;
    std::map<int, std::string> editTexts;
    // What the player does while the modal dialog runs, after its first message.
    std::function<void()> whileOpen;
};

WindowSystemState& state();
void reset();
WindowHandle windowHandle();

DialogState& dialog();
WindowHandle dialogHandle();
// A message to the running dialog's procedure, and its answer.
bool toDialog(unsigned message, WParam wParam = 0, LParam lParam = 0);
// A command from a dialog control with its notification code, as the system packs it.
bool dialogCommand(int controlId, unsigned notificationCode = 0);

// The frame as (left, top, right, bottom) offsets around an empty client rectangle.
Rect frameAt(std::uint32_t dpi);
Rect client();
// The user leaves the window at this outer rectangle; the size message follows as after a drag.
void userSetsWindow(Rect outer);

// The user maximises the window to the work area, or restores it to where it was, as the caption
// buttons do: the state changes first, then the size message arrives.
void userMaximises();
void userRestores();

// The log without the queries (work area, frame, rectangles, DPI): what the shell did, in order.
std::vector<std::string> actions();
// The logged events whose first word is one of `kinds`, in order.
std::vector<std::string> events(std::initializer_list<std::string_view> kinds);

}  // namespace fake
