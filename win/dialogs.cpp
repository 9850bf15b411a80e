// The About, Game Settings and Statistics dialogs: what each does with its messages, through the window
// system.
#include "win/dialogs.h"

#include <cassert>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/board.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

unsigned commandId(WParam wParam) { return static_cast<unsigned>(wParam & 0xFFFF); }
unsigned notification(WParam wParam) { return static_cast<unsigned>((wParam >> 16) & 0xFFFF); }

// One side of the board: its edit field, the up-down that holds its number, and its limit.
struct Side {
    int edit;
    int upDown;
    std::uint32_t largest;
};

Side widthSide(const Point& fits) {
    return {DialogItem::kWidthEdit, DialogItem::kWidthUpDown, static_cast<std::uint32_t>(fits.x)};
}
Side heightSide(const Point& fits) {
    return {DialogItem::kHeightEdit, DialogItem::kHeightUpDown, static_cast<std::uint32_t>(fits.y)};
}

void showSide(WindowHandle dialog, const Side& side, std::uint8_t current) {
    WindowSystem::setUpDownRange(dialog, side.upDown, static_cast<int>(kSmallestBoardSide),
                                 static_cast<int>(side.largest));
    std::uint32_t shown = current < side.largest ? current : side.largest;
    WindowSystem::setUpDownPosition(dialog, side.upDown, static_cast<int>(shown));
}

// The leading run of digits after any spaces, or 0 without one. A number beyond 32 bits stays the
// largest one, so whatever the player typed too large clamps to the largest side, never round to a small one.
std::uint32_t typedNumber(const wchar_t* text) {
    constexpr std::uint32_t kLargestNumber = std::numeric_limits<std::uint32_t>::max();
    while (*text == L' ') ++text;
    std::uint32_t n = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        const auto digit = static_cast<std::uint32_t>(*text - L'0');
        if (n > (kLargestNumber - digit) / 10) return kLargestNumber;
        n = n * 10 + digit;
    }
    return n;
}

std::uint32_t typedSide(WindowHandle dialog, const Side& side) {
    // Longer than any number that fits 32 bits: a longer run of digits is cut but still too large.
    wchar_t text[24];
    WindowSystem::editText(dialog, side.edit, text, static_cast<int>(std::size(text)));
    return clampBoardSide(typedNumber(text), side.largest);
}

TorvixApp* dialogApp(WindowHandle dialog) { return static_cast<TorvixApp*>(WindowSystem::userData(dialog)); }

void startChosenGame(WindowHandle dialog) {
    TorvixApp* app = dialogApp(dialog);
    assert(app && "the settings dialog keeps its TorvixApp from its first message on");
    Point fits = app->maxBoardTiles();
    // Both at most 127, so each fits the board's byte.
    board.tilesWide = static_cast<std::uint8_t>(typedSide(dialog, widthSide(fits)));
    board.tilesHigh = static_cast<std::uint8_t>(typedSide(dialog, heightSide(fits)));
    // The owner runs the whole new game before this returns, so the dialog closes on the new board.
    WindowSystem::sendToOwner(dialog, Msg::kCommand, CMD_START_GAME, 0);
    WindowSystem::endDialog(dialog, DialogItem::kOk);
}

bool clampLeftField(WindowHandle dialog, int edit) {
    TorvixApp* app = dialogApp(dialog);
    if (!app) return false;
    Point fits = app->maxBoardTiles();
    Side side = edit == DialogItem::kWidthEdit ? widthSide(fits) : heightSide(fits);
    WindowSystem::setUpDownPosition(dialog, side.upDown, static_cast<int>(typedSide(dialog, side)));
    return false;
}

}  // namespace

std::uint32_t clampBoardSide(std::uint32_t typed, std::uint32_t largest) {
    if (typed < kSmallestBoardSide) return kSmallestBoardSide;
    if (typed > largest) return largest;
    return typed;
}

bool aboutDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam) {
    // True for the first message lets the system focus the first tab stop, the OK button.
    if (message == Msg::kInitDialog) return true;
    if (message != Msg::kCommand) return false;
    unsigned id = commandId(wParam);
    if (id != DialogItem::kOk && id != DialogItem::kCancel) return false;
    WindowSystem::endDialog(dialog, static_cast<int>(id));
    return true;
}

bool gameSettingsDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    if (message == Msg::kInitDialog) {
        auto* app = reinterpret_cast<TorvixApp*>(lParam);
        assert(app && "the settings dialog is opened for a TorvixApp");
        WindowSystem::setUserData(dialog, app);
        Point fits = app->maxBoardTiles();
        showSide(dialog, widthSide(fits), board.tilesWide);
        showSide(dialog, heightSide(fits), board.tilesHigh);
        return true;
    }
    if (message != Msg::kCommand) return false;
    switch (commandId(wParam)) {
        case DialogItem::kOk:
            startChosenGame(dialog);
            return true;
        case DialogItem::kCancel:
            WindowSystem::endDialog(dialog, DialogItem::kCancel);
            return true;
        case DialogItem::kWidthEdit:
        case DialogItem::kHeightEdit:
            if (notification(wParam) == kEditLostFocus)
                return clampLeftField(dialog, static_cast<int>(commandId(wParam)));
            return false;
    }
    return false;
}

bool statisticsDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    if (message == Msg::kInitDialog) {
        auto* app = reinterpret_cast<TorvixApp*>(lParam);
        assert(app && "the statistics dialog is opened for a TorvixApp");
        WindowSystem::setUserData(dialog, app);
        WindowSystem::setControlText(dialog, DialogItem::kRecordsText, app->statisticsText());
        // The first tab stop is Close, so Enter closes at once, as in the other dialogs.
        return true;
    }
    if (message != Msg::kCommand) return false;
    switch (commandId(wParam)) {
        case DialogItem::kOk:
        case DialogItem::kCancel:
            WindowSystem::endDialog(dialog, static_cast<int>(commandId(wParam)));
            return true;
        case DialogItem::kResetRecords: {
            TorvixApp* app = dialogApp(dialog);
            if (!app) return false;
            if (WindowSystem::confirm(dialog,
                                      L"Reset every record of every board size? This cannot be undone.",
                                      L"Reset statistics")) {
                app->resetPlayerRecords();
                WindowSystem::setControlText(dialog, DialogItem::kRecordsText, app->statisticsText());
            }
            return true;
        }
    }
    return false;
}
