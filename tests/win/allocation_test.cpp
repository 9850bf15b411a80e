// Play allocates nothing but the playback threads' start records: a new game, hundreds of clicks, a win,
// the celebration, a save and a load, with new counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/board.h"
#include "render/image_store.h"
#include "save/file_port.h"
#include "tests/support/quiet_audio_engine.h"
#include "tests/win/one_click_from_win.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

std::atomic<long> allocations{0};
std::atomic<bool> counting{false};

// The window system as the game sees it during play, doing nothing that could allocate on its behalf.
WindowHandle const kWindow = reinterpret_cast<WindowHandle>(static_cast<std::uintptr_t>(0x1000));
Rect window = {0, 0, 1296, 699};
std::uint8_t bitmapStandIn;

}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Through a pointer, so the compiler does not pair this free with the new expression it sees inlined.
void (*volatile releaseMemory)(void*) = std::free;
void operator delete(void* p) noexcept { releaseMemory(p); }
void operator delete(void* p, std::size_t) noexcept { releaseMemory(p); }

namespace WindowSystem {
Rect workArea(WindowHandle) { return {0, 0, 1920, 1040}; }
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
void setMenuCheck(WindowHandle, unsigned, bool) {}
void startTimer(WindowHandle, unsigned, unsigned) {}
void stopTimer(WindowHandle, unsigned) {}
void invalidate(WindowHandle) {}
void invalidateRect(WindowHandle, const Rect&) {}
Rect beginPaint(WindowHandle) { return {0, 0, 0, 0}; }
void endPaint(WindowHandle) {}
void sleepMs(unsigned) {}
void destroyWindow(WindowHandle) {}
LResult defaultHandling(WindowHandle, unsigned, WParam, LParam) { return 0; }
void runModalDialog(WindowHandle, int, DialogProcedure, LParam) {}
void endDialog(WindowHandle, int) {}
void setUserData(WindowHandle, void*) {}
void* userData(WindowHandle) { return nullptr; }
void setUpDownRange(WindowHandle, int, int, int) {}
void setUpDownPosition(WindowHandle, int, int) {}
std::uint32_t editNumber(WindowHandle, int) { return 0; }
LResult sendToOwner(WindowHandle, unsigned, WParam, LParam) { return 0; }
}  // namespace WindowSystem

// The save file and its replacement in fixed memory, so that saving and loading are counted too.
namespace {
struct QuietFile {
    std::uint8_t bytes[70000];
    std::int64_t size;
    std::int64_t position;
};
QuietFile quietFiles[2];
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

namespace {

// A WAVE image of eight 8-bit mono samples, standing in for both sounds.
const std::uint8_t kSound[] = {'R', 'I', 'F',  'F',  44, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',
                               'm', 't', ' ',  16,   0,  0,    0,    1,    0,    1,    0,    0x44, 0xAC,
                               0,   0,   0x44, 0xAC, 0,  0,    1,    0,    8,    0,    'd',  'a',  't',
                               'a', 8,   0,    0,    0,  0x80, 0x90, 0xA0, 0x90, 0x80, 0x70, 0x60, 0x70};

// A new game, clicks all over the board, a win and the celebration, counted; gives the clicks that turned
// a tile.
std::uint32_t playAGame(TorvixApp& app) {
    app.hwnd = kWindow;
    app.clickSound = app.victorySound = {kSound, sizeof kSound};
    counting = true;
    app.handleMessage(kWindow, Msg::kCommand, CMD_START_GAME, 0);
    // Clicks all over the board, the margins included, until it happens to be solved or the clicks run out.
    for (int i = 0; i < 20000 && !board.solved; ++i) {
        int x = std::rand() % 1400, y = std::rand() % 700;
        app.handleMessage(kWindow, Msg::kLeftButtonDown, 0, static_cast<LParam>(y << 16 | x));
    }
    // Random clicks seldom solve a board; the win is played out on one that a click solves.
    std::uint32_t moves = board.moveCount;
    if (!board.solved) {
        const BoardCell leaf = layOneClickFromWin();
        app.clickCell(leaf.column, leaf.row);
        moves += 1;
    }
    app.handleMessage(kWindow, Msg::kTimer, TIMER_GLOW, 0);
    app.handleMessage(kWindow, Msg::kTimer, TIMER_IDLE, 0);
    for (int i = 0; i < 1000; ++i) app.handleMessage(kWindow, Msg::kTimer, TIMER_SPIN, 0);
    app.handleMessage(kWindow, Msg::kPaint, 0, 0);
    app.handleMessage(kWindow, Msg::kCommand, CMD_INTEGER_SCALING, 0);
    counting = false;
    return moves;
}

}  // namespace

TorvixApp::~TorvixApp() = default;
std::int32_t TorvixApp::createDeviceResources() {
    renderTarget = reinterpret_cast<ID2D1HwndRenderTarget*>(&bitmapStandIn);
    return 0;
}
void TorvixApp::discardDeviceResources() {}
std::int32_t TorvixApp::drawFrame(bool, const PixelRect* clip) {
    // A whole frame is kept for later clicks to draw over in part, as the device layer keeps it.
    if (!clip) frameKept = true;
    return 0;
}
bool TorvixApp::replaceBoardBitmap() {
    boardBitmap = reinterpret_cast<ID2D1Bitmap*>(&bitmapStandIn);
    return true;
}
void TorvixApp::resizeRenderTarget(int, int) {}
void copySheetCell(int, int, int, int) {}

TEST(Play, AllocatesNothingFromTheFirstGameThroughTheCelebration) {
    std::srand(7);
    allocations = 0;
    {
        TorvixApp app;
        theApp = &app;
        app.soundOn = false;
        playAGame(app);
        // Then the game goes to the save file and comes back from it.
        counting = true;
        app.handleMessage(kWindow, Msg::kCommand, CMD_SAVE, 0);
        app.handleMessage(kWindow, Msg::kCommand, CMD_SOUND, 0);
        app.handleMessage(kWindow, Msg::kCommand, CMD_LOAD, 0);
        counting = false;
        EXPECT_EQ(app.titleStatus, kTitleLoaded);
    }
    EXPECT_GT(board.moveCount, 0u);
    EXPECT_EQ(allocations.load(), 0);
}

// The standard library keeps a thread's start record on the heap, one for each thread started; every
// click and the win start one. Nothing else is allocated.
TEST(Play, WithSoundOnAllocatesOnlyOneStartRecordPerPlaybackThread) {
    std::srand(7);
    allocations = 0;
    quietaudio::buffersSubmitted() = 0;
    std::uint32_t moves = 0;
    {
        TorvixApp app;
        theApp = &app;
        moves = playAGame(app);
    }
    // Every click counted a move and played; a win played once more.
    EXPECT_TRUE(board.solved);
    EXPECT_EQ(quietaudio::buffersSubmitted().load(), static_cast<int>(moves) + 1);
    EXPECT_EQ(allocations.load(), quietaudio::buffersSubmitted().load());
}
