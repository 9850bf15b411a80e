// Puzzle codes (size, seed and a check digit as text a player can type) and the seed of the daily puzzle.
#pragma once

#include <cstdint>

#include "core/game_extras.h"

// What a code names: the board's size and the seed its game was made from.
struct PuzzleCode {
    std::uint8_t wide;
    std::uint8_t high;
    std::uint32_t seed;
    bool operator==(const PuzzleCode&) const = default;
};

// Why a typed code was refused.
enum class CodeError {
    None,
    // Nothing but spaces.
    Empty,
    // Not "width x height - eight hex digits - check digit".
    Shape,
    // The check digit does not match the rest: a character was mistyped, left out or swapped.
    Check,
    // A well-formed code whose side lies outside 3..127.
    Side,
};

// "127x127-FFFFFFFF-F" and its terminator, the longest code.
constexpr int kCodeCapacity = 19;

// The code as the game shows it: decimal sides, upper-case hex seed, then the check digit, e.g.
// 20x10-7F3A21C9-8. The check digit is the Luhn mod 16 digit of the width's digit count, the digits of both
// sides and the seed's hex digits, so that any one mistyped character, any swap of two neighbouring digits
// but 0 and F, and an x typed one place off are refused rather than read as another puzzle.
void formatCode(const PuzzleCode& code, wchar_t (&text)[kCodeCapacity]);
// Any case; spaces around the code are ignored. `code` is written only when the answer is None.
CodeError parseCode(const wchar_t* text, PuzzleCode& code);
// A sentence for the player that says what is wrong with a refused code.
const wchar_t* codeErrorMessage(CodeError error);

// The code of a game, when its seed is known; false for a game of an older save.
bool codeOfGame(const GameExtras& extras, int wide, int high, PuzzleCode& code);

// The daily puzzle: one board for everyone on the same day in UTC, always this size.
constexpr std::uint8_t kDailyWide = 20;
constexpr std::uint8_t kDailyHigh = 10;
// Days since 1970-01-01 of a time in seconds since then (UTC); 0 before it.
std::uint32_t dayOfUnixTime(std::int64_t seconds);
// A fixed scrambling of the day number, so that neighbouring days get unrelated puzzles; one to one, so the
// seed tells its day back.
std::uint32_t dailySeed(std::uint32_t day);
// Whether the game is a daily puzzle, and then which day's.
bool dailyDayOf(const GameExtras& extras, std::uint32_t& day);
