// Text put together in a fixed buffer; kept out of line, since every piece inlined would weigh more than
// printf.
#include "win/text_out.h"

#include <charconv>
#include <iterator>

TextOut::TextOut(wchar_t* text, std::size_t capacity) : text_(text), capacity_(capacity) {
    // With a capacity of 0 there is no room even for the terminator, and put then refuses every
    // piece.
    if (capacity_ > 0) text_[0] = L'\0';
}

TextOut& TextOut::operator<<(const wchar_t* part) {
    std::size_t n = 0;
    while (part[n]) ++n;
    return put(part, n);
}

TextOut& TextOut::operator<<(int n) {
    if (n >= 0) return number(static_cast<std::uint64_t>(n), 1, false);
    // Widened before it is negated, since the lowest int has no positive int: -2147483648 gives
    // 2147483648 in 64 bits.
    return put(L"-", 1).number(0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(n)), 1, false);
}

TextOut& TextOut::signedNumber(int n) {
    return n < 0 ? *this << n : number(static_cast<std::uint64_t>(n), 1, true);
}

TextOut& TextOut::number(std::uint64_t n, int digits, bool sign) {
    char ascii[24];
    const char* end = std::to_chars(std::begin(ascii), std::end(ascii), n).ptr;
    wchar_t wide[48];
    std::size_t count = 0;
    if (sign) wide[count++] = L'+';
    // With digits 2, 7 becomes 07; stopping at 24 leaves room in wide for the 20 digits a 64-bit
    // number can have.
    for (int pad = digits - static_cast<int>(end - ascii); pad > 0 && count < 24; --pad) wide[count++] = L'0';
    for (const char* c = ascii; c != end; ++c) wide[count++] = static_cast<wchar_t>(*c);
    return put(wide, count);
}

TextOut& TextOut::put(const wchar_t* part, std::size_t n) {
    // The 1 is the terminator's place: with capacity 16 and 10 used, 5 more characters fit and 6
    // do not.
    if (full_ || used_ + n + 1 > capacity_) {
        full_ = true;
        return *this;
    }
    for (std::size_t i = 0; i < n; ++i) text_[used_++] = part[i];
    text_[used_] = L'\0';
    return *this;
}
