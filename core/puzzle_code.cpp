// Puzzle codes are plain text with a Luhn mod 16 check digit; daily seeds are an invertible mix of the day.
#include "core/puzzle_code.h"

#include "core/board.h"

namespace {
// Only parseCode enforces this limit; formatCode writes whatever sides it is given.
constexpr unsigned kSmallestSide = 3;
}

namespace {

constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
// Width digits, height digits and the seed's: 3 + 3 + 8, and the width's count in front.
constexpr int kMostCheckedDigits = 15;
constexpr int kSeedDigits = 8;
// dailySeed and dailyDayOf must use the same value. Changing it gives every day another seed, and
// seeds already stored would decode to wrong days.
constexpr std::uint32_t kDailySalt = 0x5EED1DA7;

// Takes either letter case. Anything else gives -1, the terminating null included, which is what
// stops parseCode at the end of a short text.
int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool isSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The digits the check covers, in order, with room for the check digit behind them.
struct CheckedDigits {
    int value[kMostCheckedDigits + 1];
    int count = 0;
    // Does not check for room: callers stay within it because each side has at most three digits
    // and the seed exactly eight.
    void add(int v) { value[count++] = v; }
};

// Luhn mod 16: from the right, every second digit doubled and its two base-16 digits added.
int luhnSum(const CheckedDigits& digits, bool withCheck) {
    int sum = 0;
    // The check digit is the rightmost and is not doubled. While it is still missing, the last
    // digit present already stands second from the right, so doubling starts with it.
    bool doubled = !withCheck;
    for (int i = digits.count - 1; i >= 0; --i) {
        int addend = digits.value[i] * (doubled ? 2 : 1);
        // Adds the two base-16 digits of the addend: 15 doubled is 30, or 1E, which adds 1 + 14 =
        // 15.
        sum += addend / 16 + addend % 16;
        doubled = !doubled;
    }
    return sum % 16;
}

// The digit that brings the full sum to a multiple of 16. For 20x10-7F3A21C9 the digits 2, 2, 0,
// 1, 0, 7, F, 3, A, 2, 1, C, 9 sum to 56, which leaves 8, so the check digit is 8. The outer
// remainder turns 16 into 0.
int checkDigitOf(const CheckedDigits& digits) { return (16 - luhnSum(digits, false)) % 16; }

// Writes the decimal digits of `n` (1 to 3 of them) at `out`; returns how many.
int writeSide(unsigned n, wchar_t* out) {
    wchar_t reversed[3];
    int count = 0;
    do {
        reversed[count++] = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    } while (n != 0 && count < 3);
    for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}

// Reads 1 to 3 decimal digits at `at` into `side` and `digits`; returns where they end, or null.
const wchar_t* readSide(const wchar_t* at, unsigned& side, CheckedDigits& digits) {
    side = 0;
    int count = 0;
    for (; *at >= L'0' && *at <= L'9'; ++at) {
        // Stops before a fourth digit is added, which keeps `digits` within its array.
        if (++count > 3) return nullptr;
        side = side * 10 + static_cast<unsigned>(*at - L'0');
        digits.add(*at - L'0');
    }
    return count == 0 ? nullptr : at;
}

// Each step can be undone: a shift-xor loses no bits, and multiplying by an odd number is
// reversible modulo 2^32. Different days therefore get different seeds.
std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Undoes the steps of mix in reverse order. The multipliers are the inverses of mix's modulo 2^32,
// so a change to one function needs the matching change in the other. A shift-xor by 16 is its own
// inverse; the one by 15 also needs the `x >> 30` term.
std::uint32_t unmix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x43021123u;
    x ^= x >> 15 ^ x >> 30;
    x *= 0x1D69E2A5u;
    x ^= x >> 16;
    return x;
}

}  // namespace

void formatCode(const PuzzleCode& code, wchar_t (&text)[kCodeCapacity]) {
    CheckedDigits digits;
    wchar_t* out = text;
    const int wideDigits = writeSide(code.wide, out);
    // The check does not cover the x itself, so the width's digit count stands in for its place:
    // 12x3 and 1x23 have the same digits but start with 2 and 1.
    digits.add(wideDigits);
    for (int i = 0; i < wideDigits; ++i) digits.add(out[i] - L'0');
    out += wideDigits;
    *out++ = L'x';
    const int highDigits = writeSide(code.high, out);
    for (int i = 0; i < highDigits; ++i) digits.add(out[i] - L'0');
    out += highDigits;
    *out++ = L'-';
    // Highest four bits first, with leading zeros kept, since parseCode expects exactly eight
    // digits.
    for (int shift = 28; shift >= 0; shift -= 4) {
        const int v = static_cast<int>(code.seed >> shift & 0xF);
        digits.add(v);
        *out++ = kHexDigits[v];
    }
    *out++ = L'-';
    *out++ = kHexDigits[checkDigitOf(digits)];
    *out = L'\0';
}

// `code` is written only on success; after an error it keeps its old value.
CodeError parseCode(const wchar_t* text, PuzzleCode& code) {
    while (isSpace(*text)) ++text;
    if (*text == L'\0') return CodeError::Empty;
    CheckedDigits digits;
    // The width's digit count goes first; it is known once the width is read.
    digits.add(0);
    unsigned wide = 0;
    unsigned high = 0;
    const wchar_t* at = readSide(text, wide, digits);
    if (!at || (*at != L'x' && *at != L'X')) return CodeError::Shape;
    // Less one for the placeholder itself: a width of 20 leaves three entries, so 2 is stored.
    digits.value[0] = digits.count - 1;
    at = readSide(at + 1, high, digits);
    if (!at || *at != L'-') return CodeError::Shape;
    std::uint32_t seed = 0;
    for (int i = 0; i < kSeedDigits; ++i) {
        // Steps before reading, so the first pass moves off the dash. A failed digit returns at
        // once, and the text is never read past its end.
        const int v = hexValue(*++at);
        if (v < 0) return CodeError::Shape;
        seed = seed << 4 | static_cast<std::uint32_t>(v);
        digits.add(v);
    }
    if (*++at != L'-') return CodeError::Shape;
    const int check = hexValue(*++at);
    if (check < 0) return CodeError::Shape;
    for (++at; isSpace(*at); ++at) {
    }
    if (*at != L'\0') return CodeError::Shape;
    digits.add(check);
    if (luhnSum(digits, true) != 0) return CodeError::Check;
    // Tested after the check digit, so a mistyped side is reported as a typing mistake, and before
    // the casts below, which would cut 300 down to 44.
    if (wide < kSmallestSide || high < kSmallestSide || wide > kGridStride || high > kGridStride)
        return CodeError::Side;
    code = {static_cast<std::uint8_t>(wide), static_cast<std::uint8_t>(high), seed};
    return CodeError::None;
}

const wchar_t* codeErrorMessage(CodeError error) {
    switch (error) {
        case CodeError::None:
            return L"";
        case CodeError::Empty:
            return L"Type or paste a puzzle code, such as 20x10-7F3A21C9-8.";
        case CodeError::Shape:
            return L"That is not a puzzle code. A code is the width, an x and the height in tiles, a dash, "
                   L"eight "
                   L"characters 0-9 or A-F, a dash and one more of them, such as 20x10-7F3A21C9-8.";
        case CodeError::Check:
            return L"This code has a typing mistake: its last character does not match the rest. Check each "
                   L"character against the code you were given.";
        case CodeError::Side:
            return L"A puzzle's sides are 3 to 127 tiles.";
    }
    return L"";
}

bool codeOfGame(const GameExtras& extras, int wide, int high, PuzzleCode& code) {
    if (!extras.seedKnown) return false;
    code = {static_cast<std::uint8_t>(wide), static_cast<std::uint8_t>(high), extras.seed};
    return true;
}

std::uint32_t dayOfUnixTime(std::int64_t seconds) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    // Whole days since the epoch: second 86399 is still day 0 and 86400 is day 1. Times before the
    // epoch count as day 0.
    return seconds < 0 ? 0 : static_cast<std::uint32_t>(seconds / kSecondsPerDay);
}

std::uint32_t dailySeed(std::uint32_t day) { return mix(day ^ kDailySalt); }

bool dailyDayOf(const GameExtras& extras, std::uint32_t& day) {
    if (!extras.daily || !extras.seedKnown) return false;
    // Reverses dailySeed, so the day need not be kept beside the seed.
    day = unmix(extras.seed) ^ kDailySalt;
    return true;
}
