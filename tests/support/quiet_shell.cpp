// The quiet window system, file port and Direct2D half of TorvixApp: no log, no allocation.
#include "tests/support/quiet_shell.h"

#include <cstdint>
#include <cstring>

#include "core/board.h"
#include "render/glow_blur.h"
#include "render/image_store.h"
#include "save/file_port.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace quietshell {
const WindowHandle kWindow = reinterpret_cast<WindowHandle>(static_cast<std::uintptr_t>(0x1000));
Rect work = {0, 0, 1920, 1040};
}  // namespace quietshell

namespace {

Rect window = {0, 0, 1296, 699};

}  // namespace

// The window system as the game sees it during play, doing nothing that could allocate on its behalf.
namespace WindowSystem {
Rect workArea(WindowHandle) { return quietshell::work; }
Rect adjustWindowRect(Rect c, std::uint32_t, std::uint32_t) {
    return {c.left - 8, c.top - 51, c.right + 8, c.bottom + 8};
}
Rect windowRect(WindowHandle) { return window; }
Rect clientRect(WindowHandle) { return {0, 0, window.width() - 16, window.height() - 59}; }
void moveWindow(WindowHandle w, int x, int y, int width, int height) {
    window = {x, y, x + width, y + height};
    theApp->handleMessage(w, Msg::kSize, 0, static_cast<LParam>((height - 59) << 16 | (width - 16)));
}
void setWindowPos(WindowHandle w, int x, int y, int width, int height) { moveWindow(w, x, y, width, height); }
std::uint32_t dpiForWindow(WindowHandle) { return 96; }
bool isMaximised(WindowHandle) { return false; }
void setTitle(WindowHandle, const wchar_t*) {}
void setMenuText(WindowHandle, unsigned, const wchar_t*) {}
void insertMenuBarItem(WindowHandle, unsigned, unsigned, const wchar_t*) {}
void removeMenuBarItem(WindowHandle, unsigned) {}
void setMenuCheck(WindowHandle, unsigned, bool) {}
void setMenuEnabled(WindowHandle, unsigned, bool) {}
void startTimer(WindowHandle, unsigned, unsigned) {}
void stopTimer(WindowHandle, unsigned) {}
void invalidate(WindowHandle) {}
void invalidateRect(WindowHandle, const Rect&) {}
Rect beginPaint(WindowHandle) { return {0, 0, 0, 0}; }
void endPaint(WindowHandle) {}
void sleepMs(unsigned) {}
// A clock that moves a quarter second at every look, so that the time played grows and its text changes.
std::uint64_t tickMs() {
    static std::uint64_t now = 0;
    return now += 250;
}
// Held for every other Enter, so that keys turn tiles both ways.
bool shiftDown() {
    static bool held = false;
    return held = !held;
}
void destroyWindow(WindowHandle) {}
bool copyText(WindowHandle, const wchar_t*) { return true; }
void showMessage(WindowHandle, const wchar_t*) {}
std::int64_t unixTime() { return 0; }
LResult defaultHandling(WindowHandle, unsigned, WParam, LParam) { return 0; }
void runModalDialog(WindowHandle, int, DialogProcedure, LParam) {}
void endDialog(WindowHandle, int) {}
void setUserData(WindowHandle, void*) {}
void* userData(WindowHandle) { return nullptr; }
void setUpDownRange(WindowHandle, int, int, int) {}
void setUpDownPosition(WindowHandle, int, int) {}
void editText(WindowHandle, int, wchar_t* text, int capacity) {
    if (capacity > 0) text[0] = L'\0';
}
void setControlText(WindowHandle, int, const wchar_t*) {}
bool confirm(WindowHandle, const wchar_t*, const wchar_t*) { return true; }
LResult sendToOwner(WindowHandle, unsigned, WParam, LParam) { return 0; }
}  // namespace WindowSystem

// The save file and its replacement in fixed memory, so that saving and loading are counted too.
namespace {
struct QuietFile {
    std::uint8_t bytes[70000];
    std::int64_t size;
    std::int64_t position;
};
QuietFile quietFiles[kSaveFileNames];
QuietFile& fileOf(FileHandle f) { return quietFiles[static_cast<int>(f)]; }
}  // namespace

namespace FilePort {
bool findDocuments() { return true; }
FileHandle openForReading(SaveFileName name) {
    QuietFile& f = quietFiles[static_cast<int>(name)];
    f.position = 0;
    return f.size > 0 ? static_cast<FileHandle>(name) : kNoFile;
}
FileHandle openOrCreate(SaveFileName name) {
    quietFiles[static_cast<int>(name)].position = 0;
    return static_cast<FileHandle>(name);
}
FileHandle createForWriting(SaveFileName name) {
    quietFiles[static_cast<int>(name)] = {{}, 0, 0};
    return static_cast<FileHandle>(name);
}
bool read(FileHandle file, void* bytes, std::uint32_t count) {
    QuietFile& f = fileOf(file);
    if (f.position + count > f.size) return false;
    std::memcpy(bytes, f.bytes + f.position, count);
    f.position += count;
    return true;
}
bool write(FileHandle file, const void* bytes, std::uint32_t count) {
    QuietFile& f = fileOf(file);
    if (f.position + count > std::int64_t{sizeof f.bytes}) return false;
    std::memcpy(f.bytes + f.position, bytes, count);
    f.position += count;
    if (f.position > f.size) f.size = f.position;
    return true;
}
bool flush(FileHandle) { return true; }
std::int64_t length(FileHandle file) { return fileOf(file).size; }
bool seek(FileHandle file, std::int64_t offset) {
    fileOf(file).position = offset;
    return true;
}
void close(FileHandle) {}
bool replace(SaveFileName from, SaveFileName to) {
    quietFiles[static_cast<int>(to)] = quietFiles[static_cast<int>(from)];
    quietFiles[static_cast<int>(from)].size = 0;
    return true;
}
void remove(SaveFileName name) { quietFiles[static_cast<int>(name)].size = 0; }
}  // namespace FilePort

// The device half of TorvixApp: every part is made, and glow frames run the CPU blur, as where Direct2D
// has no blur effect: the win's whole copy, then a block for each spun tile.
namespace {
GlowBlur glowBlur;
void dropBlock(void*, const GlowRect&, const std::uint8_t*, int) {}
}  // namespace
void Direct2DObjectsDeleter::operator()(Direct2DObjects*) const {}
TorvixApp::~TorvixApp() = default;
std::int32_t TorvixApp::makeDevicePart(DevicePart part) {
    if (part == DevicePart::BoardBitmap) device.extras.glowCopy = true;
    return 0;
}
void TorvixApp::releaseDeviceObjects() {}
bool TorvixApp::replaceBoardBitmap() {
    device.extras.glowCopy = true;
    return true;
}
bool TorvixApp::windowOccluded() { return false; }
std::int32_t TorvixApp::presentFrame(const FramePlan& plan, const PixelRect*, int) {
    if (plan.drawGlowCopy) glowBlur.update(dropBlock, nullptr);
    return 0;
}
void TorvixApp::resizeRenderTarget(int, int) {}
void copySheetCell(int, int, int, int, TileLook) {}
