// The recording window system, the platform half of TorvixApp and the image store of the shell tests.
#include "tests/win/fake_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/board.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace fake {
namespace {

// Distinct addresses for the window and the dialog; nothing ever dereferences them.
unsigned char windowObject;
unsigned char dialogObject;

// The top bit makes this negative as a signed number, which is how an HRESULT marks a failure.
constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80004005u);

// Keeps the low byte of each character, which is exact for ASCII and lossy beyond it: U+2026 would
// come out as 0x26, an ampersand. The text must be non-null and terminated.
std::string narrow(const wchar_t* text) {
    std::string s;
    for (; *text; ++text) s += static_cast<char>(*text);
    return s;
}

// Builds the log format the filters rely on, a name and then values split by single spaces:
// "moveWindow" with 10 and 20 gives "moveWindow 10 20".
std::string joined(std::string_view name, std::initializer_list<int> values) {
    std::string s(name);
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap for " " + std::to_string(v).
    for (int v : values) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}

void record(std::string event) { state().log.push_back(std::move(event)); }

// ADD_FAILURE marks the test as failed without stopping it, so the event is still logged and the
// later comparisons still run.
void record(WindowHandle window, std::string event) {
    if (window != windowHandle()) ADD_FAILURE() << event << " named another window";
    record(std::move(event));
}

void recordDialog(WindowHandle dialog, std::string event) {
    if (dialog != dialogHandle()) ADD_FAILURE() << event << " named a window other than the dialog";
    record(std::move(event));
}

// The up-down's buddy is the edit before it in the template.
int buddyOf(int upDownId) { return upDownId == 1000 ? 1005 : upDownId == 1007 ? 1006 : 0; }

// Compares the first word of the event. Without a space, find gives npos and substr takes the
// whole string. A new read-only call belongs in this list, or it will appear among the actions()
// that tests compare exactly.
bool isQuery(std::string_view event) {
    std::string_view kind = event.substr(0, event.find(' '));
    return kind == "workArea" || kind == "adjustWindowRect" || kind == "windowRect" || kind == "clientRect" ||
           kind == "dpiForWindow" || kind == "userData" || kind == "editText" || kind == "isMaximised";
}

// The frame's width is its left and right borders together: with 8 on both sides, an outer width
// of 800 leaves 784. A wrapped menu takes height as well. Clamping at 0 also keeps negative sizes
// out of the packed size message.
Rect clientOf(Rect outer) {
    Rect f = frameAt(state().dpi);
    return {0, 0, std::max(outer.width() - f.width(), 0),
            std::max(outer.height() - f.height() - state().menuWrapExtra, 0)};
}

// As the system does inside the move call: the size message reaches the window before the move returns.
void deliverSize() {
    // The height goes into the high 16 bits and the width into the low 16. Callers must update the
    // window state first, because the app may ask for the new sizes while it handles the message.
    Rect c = client();
    theApp->handleMessage(windowHandle(), Msg::kSize, 0, (static_cast<LParam>(c.height()) << 16) | c.width());
}

// The sizes are compared before the assignment, since window refers to the stored rectangle
// itself. A move that keeps the size sends no message, which also ends the recursion when the size
// handler moves the window to the size it already has.
void move(int x, int y, int width, int height) {
    Rect& window = state().window;
    bool resized = window.width() != width || window.height() != height;
    window = {x, y, x + width, y + height};
    if (resized) deliverSize();
}

// Where a restore puts the window back.
Rect restoredWindow;

}  // namespace

WindowSystemState& state() {
    static WindowSystemState s;
    return s;
}

// Both states live in function-level statics shared by all tests of the process, so whatever one
// test sets stays until this puts the defaults back.
void reset() {
    state() = WindowSystemState{};
    dialog() = DialogState{};
}

WindowHandle windowHandle() { return reinterpret_cast<WindowHandle>(&windowObject); }

// Opening a dialog replaces this state but closing one leaves it alone, so tests can still read
// the fields afterwards.
DialogState& dialog() {
    static DialogState d;
    return d;
}

WindowHandle dialogHandle() { return reinterpret_cast<WindowHandle>(&dialogObject); }

// Needs a procedure in the state, put there by runModalDialog or by the test itself.
bool toDialog(unsigned message, WParam wParam, LParam lParam) {
    return dialog().procedure(dialogHandle(), message, wParam, lParam);
}

bool dialogCommand(int controlId, unsigned notificationCode) {
    return toDialog(Msg::kCommand,
                    static_cast<WParam>(notificationCode) << 16 | static_cast<WParam>(controlId));
}

// Left and top come out negative, so adding the result to a client rectangle grows it outwards.
// Division drops the fraction: an inset of 7 at 120 dpi is 840 / 96, giving 8. The 64-bit step
// keeps the product signed, where int times the unsigned dpi would not be.
Rect frameAt(std::uint32_t dpi) {
    auto scaled = [dpi](int v) { return static_cast<int>(static_cast<std::int64_t>(v) * dpi / 96); };
    const Rect& i = state().inset;
    return {-scaled(i.left), -scaled(i.top), scaled(i.right), scaled(i.bottom)};
}

Rect client() { return clientOf(state().window); }

// Sends the size message even when the size is unchanged, unlike move, and logs nothing of its own
// because the user acts here and not the app.
void userSetsWindow(Rect outer) {
    state().window = outer;
    deliverSize();
}

// The old rectangle is saved before it is overwritten, and the flag is set before the size message
// so that isMaximised already answers true inside the handler. A second call without a restore
// would save the maximised rectangle.
void userMaximises() {
    restoredWindow = state().window;
    state().maximised = true;
    state().window = state().work;
    deliverSize();
}

void userRestores() {
    state().maximised = false;
    state().window = restoredWindow;
    deliverSize();
}

std::vector<std::string> actions() {
    std::vector<std::string> out;
    for (const std::string& e : state().log)
        if (!isQuery(e)) out.push_back(e);
    return out;
}

// Matches whole first words and returns the events in the order they were logged, whatever the
// order of the kinds.
std::vector<std::string> events(std::initializer_list<std::string_view> kinds) {
    std::vector<std::string> out;
    for (const std::string& e : state().log) {
        std::string_view kind = std::string_view(e).substr(0, e.find(' '));
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) out.push_back(e);
    }
    return out;
}

}  // namespace fake

namespace WindowSystem {

using fake::record;
using fake::state;

Rect workArea(WindowHandle window) {
    record(window, "workArea");
    return state().work;
}

// A style other than the expected one shows up in the log as "style?". The height of a wrapped
// menu is not added here although clientOf subtracts it, so a window sized from this answer has a
// shorter client area while the menu wraps.
Rect adjustWindowRect(Rect client, std::uint32_t style, std::uint32_t dpi) {
    record("adjustWindowRect dpi=" + std::to_string(dpi) +
           (style == kOverlappedWindowStyle ? "" : " style?"));
    Rect f = fake::frameAt(dpi);
    return {client.left + f.left, client.top + f.top, client.right + f.right, client.bottom + f.bottom};
}

Rect windowRect(WindowHandle window) {
    record(window, "windowRect");
    return state().window;
}

Rect clientRect(WindowHandle window) {
    record(window, "clientRect");
    return fake::client();
}

// Logged before the move, so that events caused by the size message come after it in the log.
void moveWindow(WindowHandle window, int x, int y, int width, int height) {
    record(window, fake::joined("moveWindow", {x, y, width, height}));
    fake::move(x, y, width, height);
}

void setWindowPos(WindowHandle window, int x, int y, int width, int height) {
    record(window, fake::joined("setWindowPos", {x, y, width, height}));
    fake::move(x, y, width, height);
}

std::uint32_t dpiForWindow(WindowHandle window) {
    record(window, "dpiForWindow");
    return state().dpi;
}

bool isMaximised(WindowHandle window) {
    record(window, "isMaximised");
    return state().maximised;
}

void setTitle(WindowHandle window, const wchar_t* text) {
    state().title = fake::narrow(text);
    record(window, "setTitle " + state().title);
}

void setMenuText(WindowHandle window, unsigned commandId, const wchar_t* text) {
    const std::string& shown = state().menuTexts[commandId] = fake::narrow(text);
    record(window, "setMenuText " + std::to_string(commandId) + " " + shown);
    if (state().menuWrapsAtLength == 0) return;
    // With a wrap length of 10, "Moves: 99" has 9 characters and stays on one row, while "Moves:
    // 100" wraps. A size message goes out when the extra height changes, and the new height is
    // stored first because the client size depends on it. A length of 0 turns wrapping off.
    const int extra = shown.size() >= state().menuWrapsAtLength ? state().menuWrapHeight : 0;
    if (extra == state().menuWrapExtra) return;
    state().menuWrapExtra = extra;
    fake::deliverSize();
}

void insertMenuBarItem(WindowHandle window, unsigned commandId, unsigned beforeId, const wchar_t* text) {
    state().offTheBar.erase(commandId);
    const std::string& shown = state().menuTexts[commandId] = fake::narrow(text);
    record(window, "insertMenuBarItem " + std::to_string(commandId) + " before " + std::to_string(beforeId) +
                       " " + shown);
}

// The item's text stays in menuTexts; offTheBar is what tells that it was taken off, until
// insertMenuBarItem puts it back.
void removeMenuBarItem(WindowHandle window, unsigned commandId) {
    state().offTheBar.insert(commandId);
    record(window, fake::joined("removeMenuBarItem", {static_cast<int>(commandId)}));
}

void setMenuCheck(WindowHandle window, unsigned commandId, bool checked) {
    state().menuChecks[commandId] = checked;
    record(window, fake::joined("setMenuCheck", {static_cast<int>(commandId), checked ? 1 : 0}));
}

void setMenuEnabled(WindowHandle window, unsigned commandId, bool enabled) {
    state().menuEnabled[commandId] = enabled;
    record(window, fake::joined("setMenuEnabled", {static_cast<int>(commandId), enabled ? 1 : 0}));
}

void startTimer(WindowHandle window, unsigned timerId, unsigned periodMs) {
    state().timers.insert(timerId);
    record(window, fake::joined("startTimer", {static_cast<int>(timerId), static_cast<int>(periodMs)}));
}

void stopTimer(WindowHandle window, unsigned timerId) {
    state().timers.erase(timerId);
    record(window, fake::joined("stopTimer", {static_cast<int>(timerId)}));
}

void invalidate(WindowHandle window) {
    state().toPaint = fake::client();
    record(window, "invalidate");
}

void invalidateRect(WindowHandle window, const Rect& area) {
    Rect& r = state().toPaint;
    // Grows to the box around both areas: {0, 0, 32, 32} and {64, 0, 96, 32} give {0, 0, 96, 32}.
    // An empty area is replaced outright, since merging with its zeros would stretch the box to
    // the origin.
    r = r.width() <= 0 || r.height() <= 0
            ? area
            : Rect{std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
                   std::max(r.bottom, area.bottom)};
    record(window, fake::joined("invalidateRect", {area.left, area.top, area.right, area.bottom}));
}

// Hands over the pending area and empties it, so an invalidation made during painting starts a new
// one.
Rect beginPaint(WindowHandle window) {
    record(window, "beginPaint");
    const Rect area = state().toPaint;
    state().toPaint = {};
    return area;
}
void endPaint(WindowHandle window) { record(window, "endPaint"); }
// Neither waits nor advances the time that tickMs reports.
void sleepMs(unsigned ms) { record(fake::joined("sleep", {static_cast<int>(ms)})); }

// Queries that change nothing, so the log leaves them out.
std::uint64_t tickMs() { return state().now; }
bool shiftDown() { return state().shiftDown; }

// The attempt is logged even when it is set to fail, and a failure leaves the old clipboard text
// in place.
bool copyText(WindowHandle owner, const wchar_t* text) {
    record(owner, "copyText " + fake::narrow(text));
    if (state().failClipboard) return false;
    state().clipboard = fake::narrow(text);
    return true;
}

// Owned by the window, or by the running dialog.
void showMessage(WindowHandle owner, const wchar_t* text) {
    if (owner != fake::windowHandle() && owner != fake::dialogHandle())
        ADD_FAILURE() << "a message box over a window that is neither the game's nor its dialog's";
    record(std::string("showMessage ") + (owner == fake::dialogHandle() ? "dialog " : "window ") +
           fake::narrow(text));
}

// A query that changes nothing, so the log leaves it out.
std::int64_t unixTime() { return state().unixTime; }

void destroyWindow(WindowHandle window) {
    state().destroyed = true;
    record(window, "destroyWindow");
}

// The fixed answer lets a test see that the app passed on the result of this call.
LResult defaultHandling(WindowHandle window, unsigned message, WParam, LParam) {
    record(window, fake::joined("defaultHandling", {static_cast<int>(message)}));
    return fake::kDefaultAnswer;
}

void runModalDialog(WindowHandle owner, int templateId, DialogProcedure procedure, LParam parameter) {
    // The parameter is logged as a word because a pointer's value would differ from run to run.
    const char* given = parameter == 0                                  ? " none"
                        : parameter == reinterpret_cast<LParam>(theApp) ? " app"
                                                                        : " other";
    record(owner, fake::joined("runModalDialog", {templateId}) + given);
    fake::DialogState& d = fake::dialog();
    // Taken out before the next line resets the state, which would otherwise destroy the callback.
    std::function<void()> whileOpen = std::move(d.whileOpen);
    d = fake::DialogState{};
    d.procedure = procedure;
    // The init message carries the parameter as its lParam. Answering true asks the system to
    // focus the first tab stop.
    bool focusFirstTabStop = procedure(fake::dialogHandle(), Msg::kInitDialog, 0, parameter);
    record(focusFirstTabStop ? "dialogOpened focus=first" : "dialogOpened focus=kept");
    // There is no message loop: the dialog is open for as long as the callback runs. endDialog
    // just logs its result, so this returns even if the callback never ends the dialog.
    if (whileOpen) whileOpen();
}

void endDialog(WindowHandle dialog, int result) {
    fake::recordDialog(dialog, fake::joined("endDialog", {result}));
}

void setUserData(WindowHandle window, void* data) {
    fake::recordDialog(window, "setUserData");
    fake::dialog().userData = data;
}

// Logged as a query, so actions() drops it, while setUserData remains as an action.
void* userData(WindowHandle window) {
    fake::recordDialog(window, "userData");
    return fake::dialog().userData;
}

void setUpDownRange(WindowHandle dialog, int upDownId, int low, int high) {
    fake::recordDialog(dialog, fake::joined("setUpDownRange", {upDownId, low, high}));
}

void setUpDownPosition(WindowHandle dialog, int upDownId, int position) {
    fake::recordDialog(dialog, fake::joined("setUpDownPosition", {upDownId, position}));
    // Written as given, unclamped, so that a test sees the number the dialog chose.
    fake::dialog().editTexts[fake::buddyOf(upDownId)] = std::to_string(position);
}

void editText(WindowHandle dialog, int editId, wchar_t* text, int capacity) {
    fake::recordDialog(dialog, fake::joined("editText", {editId}));
    // As the system does: the text cut to what fits, terminated.
    const std::string& typed = fake::dialog().editTexts[editId];
    // The capacity includes the terminator: 8 leaves room for 7 characters, so "99999999999" is
    // read as "9999999". No length is returned, so the caller can't tell a cut text from one that
    // just fits. The cast through unsigned char keeps bytes from 0x80 up from turning negative.
    int n = 0;
    for (; n + 1 < capacity && n < static_cast<int>(typed.size()); ++n)
        text[n] = static_cast<unsigned char>(typed[static_cast<std::size_t>(n)]);
    if (capacity > 0) text[n] = L'\0';
}

void setControlText(WindowHandle dialog, int controlId, const wchar_t* text) {
    fake::recordDialog(dialog, fake::joined("setControlText", {controlId}));
    fake::dialog().editTexts[controlId] = fake::narrow(text);
}

bool confirm(WindowHandle owner, const wchar_t* text, const wchar_t*) {
    fake::recordDialog(owner, "confirm " + fake::narrow(text));
    return state().confirmed;
}

// Runs the app's handler before returning, so the events it causes follow this one in the log and
// come before anything the dialog does next. lParam is passed on but not logged.
LResult sendToOwner(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    fake::recordDialog(dialog,
                       fake::joined("sendToOwner", {static_cast<int>(message), static_cast<int>(wParam)}));
    return theApp->handleMessage(fake::windowHandle(), message, wParam, lParam);
}

}  // namespace WindowSystem

// The device half of TorvixApp: the device's rules run as in the game, and each part they ask for is made
// here, failing where the test says.
std::int32_t TorvixApp::makeDevicePart(DevicePart part) {
    // The device's making is logged once, by its first part.
    if (part == DevicePart::Target) fake::record("createDeviceResources");
    // The creation is already logged at this point, so a failed attempt can be counted too.
    if (part == DevicePart::Target && fake::state().failDeviceResources) return fake::kFailure;
    if (part == DevicePart::BoardBitmap && fake::state().failBoardBitmap) return fake::kFailure;
    if (part == DevicePart::Effects) device.extras = fake::state().deviceExtras;
    return 0;
}

void TorvixApp::releaseDeviceObjects() { fake::record("discardDeviceResources"); }

bool TorvixApp::replaceBoardBitmap() {
    fake::record("replaceBoardBitmap " + std::to_string(board.tilesWide) + "x" +
                 std::to_string(board.tilesHigh));
    // Refreshed from the test's setting even when the result below reports a failure.
    device.extras.glowCopy = fake::state().deviceExtras.glowCopy;
    return !fake::state().failBoardBitmap;
}

bool TorvixApp::windowOccluded() { return fake::state().occluded; }

std::int32_t TorvixApp::presentFrame(const FramePlan& plan, const PixelRect* clips, int clipCount) {
    if (clipCount > 0) {
        // Two clips give one event, such as "render clip 0 0 32 32 + 64 0 96 32". The glow is
        // logged for frames without clips.
        std::string event = "render clip";
        for (int i = 0; i < clipCount; ++i) {
            const PixelRect& c = clips[i];
            event = fake::joined(i == 0 ? event : event + " +", {c.left, c.top, c.right, c.bottom});
        }
        fake::record(event);
    } else
        fake::record(plan.drawGlow || plan.drawGlowCopy ? "render glow=1" : "render glow=0");
    return fake::state().endDrawStatus;
}

void TorvixApp::resizeRenderTarget(int width, int height) {
    fake::record(fake::joined("resizeRenderTarget", {width, height}));
}

// This platform half creates no Direct2D objects, so there is nothing to free.
void Direct2DObjectsDeleter::operator()(Direct2DObjects*) const {}

TorvixApp::~TorvixApp() = default;

// Suffixes appear in a fixed order and mark the special looks; a plain tile logs its two positions
// alone, as in "copy dest=(0,0) sheet=(32,64)".
void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look) {
    fake::record("copy dest=(" + std::to_string(destX) + "," + std::to_string(destY) + ") sheet=(" +
                 std::to_string(sheetX) + "," + std::to_string(sheetY) + ")" +
                 (look.palette == LinkPalette::ColourBlind ? " colour-blind" : "") +
                 (isWarningBody(look.body) ? " warning" : "") + (isLockedBody(look.body) ? " locked" : ""));
}
