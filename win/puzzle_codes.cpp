// Puzzle codes in play: the dialog that takes one, the command line's, Copy puzzle code and the daily puzzle.
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cwchar>
#include <iterator>

#include "core/board.h"
#include "core/history.h"
#include "core/puzzle_code.h"
#include "win/dialogs.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

// Longer than any code with spaces round it: a longer text is cut, and still refused.
constexpr int kTypedCodeCapacity = 48;

unsigned commandId(WParam wParam) { return static_cast<unsigned>(wParam & 0xFFFF); }

// Text and numbers put together by hand: printf would bring the C runtime's wide printf into the exe.
class Sentence {
  public:
    Sentence(wchar_t* text, std::size_t capacity) : text_(text), capacity_(capacity) { text_[0] = L'\0'; }
    Sentence& operator<<(const wchar_t* part) {
        for (; *part && length_ + 1 < capacity_; ++part) text_[length_++] = *part;
        text_[length_] = L'\0';
        return *this;
    }
    Sentence& operator<<(int n) {
        char digits[12];
        const char* end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
        wchar_t wide[12];
        std::size_t count = 0;
        for (const char* c = digits; c != end; ++c) wide[count++] = static_cast<wchar_t>(*c);
        wide[count] = L'\0';
        return *this << wide;
    }

  private:
    wchar_t* text_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

void startTypedCode(WindowHandle dialog) {
    auto* app = static_cast<TorvixApp*>(WindowSystem::userData(dialog));
    assert(app && "the code dialog keeps its TorvixApp from its first message on");
    wchar_t typed[kTypedCodeCapacity];
    WindowSystem::editText(dialog, DialogItem::kCodeEdit, typed, static_cast<int>(std::size(typed)));
    PuzzleCode code{};
    // A text that fills the field's copy may have been cut: whatever was cut off makes it no code.
    const CodeError error =
        std::wcslen(typed) + 1 >= std::size(typed) ? CodeError::Shape : parseCode(typed, code);
    const wchar_t* refusal = error != CodeError::None ? codeErrorMessage(error) : app->startPuzzle(code);
    // A refused code leaves the dialog open, with the text as typed, for the player to correct.
    if (refusal) {
        WindowSystem::showMessage(dialog, refusal);
        return;
    }
    WindowSystem::endDialog(dialog, DialogItem::kOk);
}

}  // namespace

bool puzzleCodeDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    if (message == Msg::kInitDialog) {
        auto* app = reinterpret_cast<TorvixApp*>(lParam);
        assert(app && "the code dialog is opened for a TorvixApp");
        WindowSystem::setUserData(dialog, app);
        return true;
    }
    if (message != Msg::kCommand) return false;
    switch (commandId(wParam)) {
        case DialogItem::kOk:
            startTypedCode(dialog);
            return true;
        case DialogItem::kCancel:
            WindowSystem::endDialog(dialog, DialogItem::kCancel);
            return true;
    }
    return false;
}

const wchar_t* TorvixApp::startPuzzle(const PuzzleCode& code, bool daily) {
    const Point fits = maxBoardTiles();
    if (!largeBoards && (code.wide > fits.x || code.high > fits.y)) {
        Sentence(refusalText, std::size(refusalText))
            << L"This puzzle is " << code.wide << L" by " << code.high
            << L" tiles, and this screen holds at most " << fits.x << L" by " << fits.y
            << L". Turn on Large boards in the Options menu to play larger boards.";
        return refusalText;
    }
    if (!newGameFromSeed(code.seed, code.wide, code.high, daily))
        return L"The puzzle could not be started: the game could not make a board of its size.";
    render(false);
    return nullptr;
}

void TorvixApp::startDailyPuzzle() {
    const std::uint32_t day = dayOfUnixTime(WindowSystem::unixTime());
    if (const wchar_t* refusal = startPuzzle({kDailyWide, kDailyHigh, dailySeed(day)}, true))
        WindowSystem::showMessage(hwnd, refusal);
}

void TorvixApp::copyPuzzleCode() {
    PuzzleCode code{};
    if (!codeOfGame(currentExtras(), board.tilesWide, board.tilesHigh, code)) return;
    wchar_t text[kCodeCapacity];
    formatCode(code, text);
    WindowSystem::copyText(hwnd, text);
}

void TorvixApp::updateCodeMenu() {
    PuzzleCode code{};
    WindowSystem::setMenuEnabled(hwnd, CMD_COPY_CODE,
                                 codeOfGame(currentExtras(), board.tilesWide, board.tilesHigh, code));
}

bool TorvixApp::startRequestedPuzzle() {
    if (!startRequest.puzzleAsked) return false;
    // Only the first game; Game Settings sends the same command later.
    startRequest.puzzleAsked = false;
    startRefusal = startRequest.error != CodeError::None ? codeErrorMessage(startRequest.error)
                                                         : startPuzzle(startRequest.code);
    return startRefusal == nullptr;
}

void TorvixApp::reportStartRefusal() {
    if (!startRefusal) return;
    wchar_t report[320];
    Sentence(report, std::size(report))
        << L"The puzzle code after /puzzle was not played: a new puzzle was started instead. "
        << startRefusal;
    startRefusal = nullptr;
    WindowSystem::showMessage(hwnd, report);
}
