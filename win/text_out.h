// Text put together piece by piece in a fixed buffer, without printf: the C runtime's wide printf and its
// float formatting would add some 20 KB to the player's exe for a few numbers.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>

class TextOut {
  public:
    TextOut(wchar_t* text, std::size_t capacity) : text_(text), capacity_(capacity) {
        if (capacity_ > 0) text_[0] = L'\0';
    }

    // A piece that does not fit whole is left out, and so is everything after it: the text ends cleanly.
    TextOut& operator<<(const wchar_t* part) {
        std::size_t n = 0;
        while (part[n]) ++n;
        return put(part, n);
    }
    TextOut& operator<<(std::uint64_t n) { return number(n, 1, false); }
    TextOut& operator<<(std::uint32_t n) { return number(n, 1, false); }
    TextOut& operator<<(int n) {
        return n < 0 ? put(L"-", 1).number(0 - static_cast<std::uint64_t>(n), 1, false) : number(n, 1, false);
    }
    // At least `digits` digits, with leading zeros; with `sign`, a plus before a number that is not negative.
    TextOut& number(std::uint64_t n, int digits, bool sign) {
        char ascii[24];
        const char* end = std::to_chars(std::begin(ascii), std::end(ascii), n).ptr;
        wchar_t wide[26];
        std::size_t count = 0;
        if (sign) wide[count++] = L'+';
        for (int pad = digits - static_cast<int>(end - ascii); pad > 0; --pad) wide[count++] = L'0';
        for (const char* c = ascii; c != end; ++c) wide[count++] = static_cast<wchar_t>(*c);
        return put(wide, count);
    }
    TextOut& signedNumber(int n) {
        return n < 0 ? *this << n : number(static_cast<std::uint64_t>(n), 1, true);
    }

    std::size_t size() const { return used_; }

  private:
    TextOut& put(const wchar_t* part, std::size_t n) {
        if (full_ || used_ + n + 1 > capacity_) {
            full_ = true;
            return *this;
        }
        for (std::size_t i = 0; i < n; ++i) text_[used_++] = part[i];
        text_[used_] = L'\0';
        return *this;
    }

    wchar_t* text_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool full_ = false;
};
