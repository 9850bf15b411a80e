// Text put together piece by piece in a fixed buffer, without printf: the C runtime's wide printf and its
// float formatting would add some 20 KB to the player's exe for a few numbers.
#pragma once

#include <cstddef>
#include <cstdint>

class TextOut {
  public:
    TextOut(wchar_t* text, std::size_t capacity);

    // A piece that does not fit whole is left out, and so is everything after it: the text ends cleanly.
    TextOut& operator<<(const wchar_t* part);
    TextOut& operator<<(std::uint64_t n) { return number(n, 1, false); }
    TextOut& operator<<(std::uint32_t n) { return number(n, 1, false); }
    TextOut& operator<<(int n);
    // At least `digits` digits, with leading zeros; with `sign`, a plus before it.
    TextOut& number(std::uint64_t n, int digits, bool sign);
    // With its sign, a plus for one that is not negative.
    TextOut& signedNumber(int n);

    std::size_t size() const { return used_; }

  private:
    TextOut& put(const wchar_t* part, std::size_t n);

    wchar_t* text_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool full_ = false;
};
