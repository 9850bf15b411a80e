// The command line is words separated by spaces, a word in double quotes when it holds spaces.
#include "win/command_line.h"

#include <cwctype>

namespace {

constexpr int kLongestWord = 64;

bool isSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

// The next word at `at`, without its quotes, cut to what fits (`cut` says so); returns where it ends.
const wchar_t* nextWord(const wchar_t* at, wchar_t (&word)[kLongestWord], bool& cut) {
    while (isSpace(*at)) ++at;
    int length = 0;
    bool quoted = false;
    cut = false;
    for (; *at && (quoted || !isSpace(*at)); ++at) {
        if (*at == L'"') {
            quoted = !quoted;
            continue;
        }
        if (length < kLongestWord - 1)
            word[length++] = *at;
        else
            cut = true;
    }
    word[length] = L'\0';
    return at;
}

bool isPuzzleSwitch(const wchar_t* word) {
    if (*word != L'/' && *word != L'-') return false;
    const wchar_t* name = L"puzzle";
    for (++word; *name; ++word, ++name)
        if (std::towlower(static_cast<std::wint_t>(*word)) != static_cast<std::wint_t>(*name)) return false;
    return *word == L'\0';
}

}  // namespace

StartRequest readCommandLine(const wchar_t* arguments) {
    StartRequest request;
    if (!arguments) return request;
    wchar_t word[kLongestWord];
    bool cut = false;
    const wchar_t* at = arguments;
    while (*(at = nextWord(at, word, cut)) || word[0]) {
        if (cut || !isPuzzleSwitch(word)) continue;
        at = nextWord(at, word, cut);
        request.puzzleAsked = true;
        request.error = cut ? CodeError::Shape : parseCode(word, request.code);
        // The first code given is the one played.
        break;
    }
    return request;
}
