// Test driver run in the game's Wine prefix: inspects and pokes the game window, one JSON line per command.
//
// Commands (one per line on stdin, or one given as the arguments of a single call):
//   window                  the main window: handle, pid, class, title, rectangles (window, client, menu
//                           bar, all in screen coordinates), menu, visibility, monitor and work area
//   workarea                the primary work area (SPI_GETWORKAREA) and the primary monitor's rectangles
//   command ID              post WM_COMMAND with ID to the main window
//   click X Y               post a left press and release at client coordinates of the main window
//   close                   post WM_CLOSE to the main window
//   answers                 whether the game's thread handles a message sent to the main window within 5 s;
//                           once it has, what it drew before is flushed to the X server
//   show CMD                ShowWindow on the main window with CMD (3 maximise, 6 minimise, 9 restore)
//   resize W H              give the main window a client area of W x H, keeping its top-left (as a program
//                           would, not as a drag: no WM_SIZING and no WM_EXITSIZEMOVE)
//   dialog TITLE            a dialog (#32770) of the game's thread by title: handle and rectangles
//   getitem HWND ID         text of a dialog control (WM_GETTEXT, which works across processes)
//   setitem HWND ID TEXT    set the text of a dialog control
//   post HWND MSG WP LP     post any message (numbers in decimal or 0x hex)
//   controls HWND           every child control of a window: id, class, text (WM_GETTEXT), screen rectangle
//                           and visibility, in z-order (a dialog's template order)
//   focus                   the game thread's focus and active windows (GetGUIThreadInfo), with the focused
//                           control's id
//   activate                SetForegroundWindow on the main window, as a window manager would on a click
//   menuref [TEXT]          show (or, without TEXT, remove) a reference window of the driver's own whose menu
//                           bar holds only TEXT, right-justified; drawn by the same system code and font as
//                           the game's bar, it lets a screenshot tell which text the game's bar shows
//   version PATH            the version resource of an exe (GetFileVersionInfoW): the fixed file and
//                           product versions and the US English strings
//   watch                   keep a handle to the main window's process, so that its exit code can be read
//                           once it has ended
//   exitcode                the watched process: whether it has ended and, if so, its exit code
//   clipboard               the text on the clipboard (CF_UNICODETEXT), with whether there is any
//   quit                    end the driver
// Every answer is one line: {"ok":true,...} or {"ok":false,"error":"..."}.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kMainClass[] = L"TorvixApp";

// The game's process as last watched. Wine's server kills a process whose threads have all ended but which
// has not left a second later (a loaded machine), so the exit status of the wine command can read SIGKILL;
// the exit code the game gave is still kept here.
HANDLE watched = nullptr;

std::string toUtf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring toWide(const std::string& text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonRect(const RECT& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
    return text;
}

std::string jsonHandle(HWND hwnd) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
    return text;
}

std::string failure(const std::string& why) { return "{\"ok\":false,\"error\":" + jsonString(why) + "}"; }

// Numbers arrive as decimal or 0x-prefixed hex; anything else is refused rather than read as 0.
bool parseNumber(const std::string& word, long long& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return end && *end == '\0';
}

std::vector<std::string> splitWords(const std::string& line, size_t maxWords, std::string& rest) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size() && words.size() < maxWords) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size()) break;
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    if (at < line.size() && line[at] == ' ') ++at;
    rest = at < line.size() ? line.substr(at) : std::string();
    return words;
}

// The client rectangle in screen coordinates, which is what a real mouse click needs.
RECT clientOnScreen(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(hwnd, &topLeft);
    ClientToScreen(hwnd, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

std::string windowText(HWND hwnd) {
    wchar_t title[512];
    int length = GetWindowTextW(hwnd, title, 512);
    return toUtf8(title, length);
}

std::string describeWindow(HWND hwnd) {
    wchar_t className[256];
    int classLength = GetClassNameW(hwnd, className, 256);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    RECT window{};
    GetWindowRect(hwnd, &window);
    std::string out = "{\"ok\":true,\"hwnd\":" + jsonHandle(hwnd) + ",\"pid\":" + std::to_string(pid);
    out += ",\"class\":" + jsonString(toUtf8(className, classLength));
    out += ",\"title\":" + jsonString(windowText(hwnd));
    RECT client = clientOnScreen(hwnd);
    out += ",\"window\":" + jsonRect(window) + ",\"client\":" + jsonRect(client);
    // The menu bar of another process can't be asked for its size (GetMenuBarInfo fails across processes
    // under Wine), but it is what lies between the caption and the client area: the frame without a menu
    // explains everything above the client except the bar.
    RECT bare = client;
    AdjustWindowRectExForDpi(&bare, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), GetDpiForWindow(hwnd));
    RECT menuBar{client.left, client.top - (bare.top - window.top), client.right, client.top};
    out += ",\"menubar\":" + jsonRect(menuBar);
    out += std::string(",\"visible\":") + (IsWindowVisible(hwnd) ? "true" : "false");
    out += std::string(",\"iconic\":") + (IsIconic(hwnd) ? "true" : "false");
    out += std::string(",\"menu\":") + (GetMenu(hwnd) ? "true" : "false");
    out += std::string(",\"zoomed\":") + (IsZoomed(hwnd) ? "true" : "false");
    // Whether the window's thread is inside the system's move-or-size loop (a held caption or edge).
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    bool inMoveSize = GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &thread) &&
                      (thread.flags & GUI_INMOVESIZE) != 0;
    out += std::string(",\"movesize\":") + (inMoveSize ? "true" : "false");
    out += ",\"style\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)));
    out += ",\"dpi\":" + std::to_string(GetDpiForWindow(hwnd));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        out += ",\"monitor\":" + jsonRect(monitor.rcMonitor) + ",\"work\":" + jsonRect(monitor.rcWork);
    }
    return out + "}";
}

HWND mainWindow() { return FindWindowW(kMainClass, nullptr); }

std::string primaryWorkArea() {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return failure("SPI_GETWORKAREA failed");
    std::string out = "{\"ok\":true,\"spi\":" + jsonRect(work);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        out += ",\"monitor\":" + jsonRect(monitor.rcMonitor) + ",\"work\":" + jsonRect(monitor.rcWork);
    }
    return out + "}";
}

std::string postTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageW(hwnd, message, wParam, lParam)) {
        return failure("PostMessageW failed: " + std::to_string(GetLastError()));
    }
    return "{\"ok\":true}";
}

// Dialogs of the game belong to the same thread as the main window; looking there avoids a stray
// window of another process with the same title.
struct DialogSearch {
    DWORD thread;
    std::wstring title;
    HWND found;
};

BOOL CALLBACK matchDialog(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<DialogSearch*>(data);
    wchar_t className[32];
    if (GetClassNameW(hwnd, className, 32) && std::wstring(className) == L"#32770") {
        wchar_t title[256];
        int length = GetWindowTextW(hwnd, title, 256);
        if (std::wstring(title, static_cast<size_t>(length)) == search->title) {
            search->found = hwnd;
            return FALSE;
        }
    }
    return TRUE;
}

std::string textOf(HWND control) {
    wchar_t text[512];
    LRESULT length = SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return toUtf8(text, static_cast<int>(length));
}

std::string describeControls(HWND parent) {
    std::string out = "{\"ok\":true,\"controls\":[";
    bool first = true;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64];
        int classLength = GetClassNameW(child, className, 64);
        RECT rect{};
        GetWindowRect(child, &rect);
        out += first ? "{" : ",{";
        first = false;
        out += "\"hwnd\":" + jsonHandle(child) + ",\"id\":" + std::to_string(GetDlgCtrlID(child));
        out += ",\"class\":" + jsonString(toUtf8(className, classLength)) +
               ",\"text\":" + jsonString(textOf(child));
        out += ",\"rect\":" + jsonRect(rect);
        out += std::string(",\"visible\":") + (IsWindowVisible(child) ? "true" : "false") + "}";
    }
    return out + "]}";
}

std::string describeFocus(HWND mainWindow) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(mainWindow, nullptr), &info)) {
        return failure("GetGUIThreadInfo failed: " + std::to_string(GetLastError()));
    }
    std::string out = "{\"ok\":true,\"focus\":" + jsonHandle(info.hwndFocus);
    out += ",\"focus_id\":" + std::to_string(info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
    out += ",\"active\":" + jsonHandle(info.hwndActive);
    out += ",\"active_title\":" + jsonString(info.hwndActive ? windowText(info.hwndActive) : std::string());
    return out + "}";
}

HWND referenceWindow = nullptr;

LRESULT CALLBACK referenceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Nothing else serves the reference window's messages, so it is given time to paint before the answer.
void pumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

std::string showReference(const std::string& text) {
    if (referenceWindow) {
        DestroyWindow(referenceWindow);
        referenceWindow = nullptr;
        pumpFor(50);
    }
    if (text.empty()) return "{\"ok\":true}";
    static ATOM referenceClass = 0;
    if (!referenceClass) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = referenceProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = L"TorvixE2EReference";
        referenceClass = RegisterClassExW(&windowClass);
    }
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING | MF_RIGHTJUSTIFY, 1, toWide(text).c_str());
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Bottom left, where the centred game window does not reach; never activated, so the game keeps the
    // focus.
    referenceWindow = CreateWindowExW(WS_EX_NOACTIVATE, L"TorvixE2EReference", L"Torvix e2e reference",
                                      WS_OVERLAPPEDWINDOW, work.left, work.bottom - 100, 220, 100, nullptr,
                                      bar, GetModuleHandleW(nullptr), nullptr);
    if (!referenceWindow) {
        DestroyMenu(bar);
        return failure("CreateWindowExW failed: " + std::to_string(GetLastError()));
    }
    ShowWindow(referenceWindow, SW_SHOWNOACTIVATE);
    UpdateWindow(referenceWindow);
    pumpFor(150);
    return describeWindow(referenceWindow);
}

// The version resource as Explorer reads it: the fixed numbers, then the strings of the first translation.
std::string versionInfo(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return failure("GetFileVersionInfoSizeW failed: " + std::to_string(GetLastError()));
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        return failure("GetFileVersionInfoW failed: " + std::to_string(GetLastError()));
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        return failure("no fixed file information");
    }
    auto dotted = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    std::string out =
        "{\"ok\":true,\"fileVersion\":" + jsonString(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS)) +
        ",\"productVersion\":" + jsonString(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof *translation) {
        return out + ",\"strings\":{}}";
    }
    out += ",\"strings\":{";
    const wchar_t* const names[] = {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                                    L"OriginalFilename"};
    bool first = true;
    for (const wchar_t* name : names) {
        wchar_t key[96];
        std::swprintf(key, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
                      translation->codePage, name);
        wchar_t* value = nullptr;
        if (!VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&value), &length) || length == 0)
            continue;
        // Whether the length counts the terminating zero differs between systems.
        int chars = 0;
        while (chars < static_cast<int>(length) && value[chars]) ++chars;
        out += (first ? "" : ",") + jsonString(toUtf8(name, static_cast<int>(std::wcslen(name)))) + ":" +
               jsonString(toUtf8(value, chars));
        first = false;
    }
    return out + "}}";
}

std::string run(const std::string& line) {
    std::string rest;
    std::vector<std::string> words = splitWords(line, 4, rest);
    if (words.empty()) return failure("empty command");
    const std::string& verb = words[0];

    if (verb == "workarea") return primaryWorkArea();
    if (verb == "menuref") {
        splitWords(line, 1, rest);
        return showReference(rest);
    }
    if (verb == "post") {
        long long hwnd = 0, message = 0, wParam = 0, lParam = 0;
        std::vector<std::string> all = splitWords(line, 5, rest);
        if (all.size() != 5 || !parseNumber(all[1], hwnd) || !parseNumber(all[2], message) ||
            !parseNumber(all[3], wParam) || !parseNumber(all[4], lParam)) {
            return failure("usage: post HWND MSG WPARAM LPARAM");
        }
        return postTo(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwnd)), static_cast<UINT>(message),
                      static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }
    if (verb == "controls") {
        long long parent = 0;
        if (words.size() != 2 || !parseNumber(words[1], parent)) return failure("usage: controls HWND");
        return describeControls(reinterpret_cast<HWND>(static_cast<INT_PTR>(parent)));
    }
    if (verb == "getitem" || verb == "setitem") {
        std::vector<std::string> all = splitWords(line, 3, rest);
        long long dialog = 0, item = 0;
        if (all.size() != 3 || !parseNumber(all[1], dialog) || !parseNumber(all[2], item)) {
            return failure("usage: getitem HWND ID | setitem HWND ID TEXT");
        }
        HWND control =
            GetDlgItem(reinterpret_cast<HWND>(static_cast<INT_PTR>(dialog)), static_cast<int>(item));
        if (!control) return failure("no such control");
        if (verb == "setitem") {
            std::wstring text = toWide(rest);
            if (!SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()))) {
                return failure("WM_SETTEXT failed");
            }
            return "{\"ok\":true}";
        }
        wchar_t text[512];
        LRESULT length = SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
        return "{\"ok\":true,\"text\":" + jsonString(toUtf8(text, static_cast<int>(length))) + "}";
    }

    if (verb == "version") {
        splitWords(line, 1, rest);
        return versionInfo(toWide(rest));
    }

    if (verb == "clipboard") {
        if (!OpenClipboard(nullptr))
            return failure("OpenClipboard failed: " + std::to_string(GetLastError()));
        std::string out = "{\"ok\":true,\"found\":false}";
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                out = "{\"ok\":true,\"found\":true,\"text\":" +
                      jsonString(toUtf8(text, static_cast<int>(std::wcslen(text)))) + "}";
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return out;
    }

    if (verb == "exitcode") {
        if (!watched) return failure("no process watched");
        if (WaitForSingleObject(watched, 0) != WAIT_OBJECT_0) return "{\"ok\":true,\"ended\":false}";
        DWORD code = 0;
        if (!GetExitCodeProcess(watched, &code)) {
            return failure("GetExitCodeProcess failed: " + std::to_string(GetLastError()));
        }
        return "{\"ok\":true,\"ended\":true,\"code\":" + std::to_string(code) + "}";
    }

    HWND hwnd = mainWindow();
    if (verb == "window") {
        if (!hwnd) return "{\"ok\":true,\"found\":false}";
        std::string out = describeWindow(hwnd);
        return out.insert(out.size() - 1, ",\"found\":true");
    }
    if (!hwnd) return failure("no window of class TorvixApp");
    if (verb == "command") {
        long long id = 0;
        if (words.size() != 2 || !parseNumber(words[1], id)) return failure("usage: command ID");
        return postTo(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    }
    if (verb == "click") {
        long long x = 0, y = 0;
        if (words.size() != 3 || !parseNumber(words[1], x) || !parseNumber(words[2], y)) {
            return failure("usage: click X Y");
        }
        LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        std::string down = postTo(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        if (down != "{\"ok\":true}") return down;
        return postTo(hwnd, WM_LBUTTONUP, 0, at);
    }
    if (verb == "close") return postTo(hwnd, WM_CLOSE, 0, 0);
    if (verb == "answers") {
        DWORD_PTR result = 0;
        bool answered = SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
        return std::string("{\"ok\":true,\"answers\":") + (answered ? "true" : "false") + "}";
    }
    if (verb == "watch") {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) return failure("OpenProcess failed: " + std::to_string(GetLastError()));
        if (watched) CloseHandle(watched);
        watched = process;
        return "{\"ok\":true,\"pid\":" + std::to_string(pid) + "}";
    }
    if (verb == "focus") return describeFocus(hwnd);
    if (verb == "activate") {
        if (!SetForegroundWindow(hwnd)) return failure("SetForegroundWindow failed");
        return describeFocus(hwnd);
    }
    if (verb == "show") {
        long long command = 0;
        if (words.size() != 2 || !parseNumber(words[1], command)) return failure("usage: show CMD");
        ShowWindow(hwnd, static_cast<int>(command));
        return describeWindow(hwnd);
    }
    if (verb == "resize") {
        long long width = 0, height = 0;
        if (words.size() != 3 || !parseNumber(words[1], width) || !parseNumber(words[2], height)) {
            return failure("usage: resize W H");
        }
        RECT outer{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), TRUE,
                                 static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)),
                                 GetDpiForWindow(hwnd));
        if (!SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
            return failure("SetWindowPos failed: " + std::to_string(GetLastError()));
        }
        return describeWindow(hwnd);
    }
    if (verb == "dialog") {
        splitWords(line, 1, rest);
        DialogSearch search{GetWindowThreadProcessId(hwnd, nullptr), toWide(rest), nullptr};
        EnumThreadWindows(search.thread, matchDialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found) return "{\"ok\":true,\"found\":false}";
        std::string out = describeWindow(search.found);
        return out.insert(out.size() - 1, ",\"found\":true");
    }
    return failure("unknown command: " + verb);
}

void answer(const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Binary mode keeps answers free of carriage returns, so the harness can split on "\n" alone.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);

    if (argc > 1) {
        std::string line = argv[1];
        for (int i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
        std::string result = run(line);
        answer(result);
        return result.rfind("{\"ok\":true", 0) == 0 ? 0 : 1;
    }

    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c != '\n') {
            if (c != '\r') line += static_cast<char>(c);
            continue;
        }
        if (line == "quit") {
            answer("{\"ok\":true}");
            return 0;
        }
        answer(run(line));
        line.clear();
    }
    return 0;
}
