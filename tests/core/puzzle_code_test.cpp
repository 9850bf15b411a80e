// Puzzle codes as text, their refusal of typing mistakes, the boards they stand for and the daily seed.
#include "core/puzzle_code.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "core/board.h"
#include "core/generator.h"
#include "tests/support/property_seed.h"

namespace {

std::wstring format(const PuzzleCode& code) {
    wchar_t text[kCodeCapacity];
    formatCode(code, text);
    return text;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

CodeError parse(const std::wstring& text, PuzzleCode& code) { return parseCode(text.c_str(), code); }

const PuzzleCode kExample{20, 10, 0x7F3A21C9};

}  // namespace

void PrintTo(CodeError error, std::ostream* os) {
    const char* const names[] = {"None", "Empty", "Shape", "Check", "Side"};
    *os << names[static_cast<int>(error)];
}

TEST(PuzzleCode, ShowsSizeSeedAndCheckDigitAndReadsThemBackInAnyCase) {
    const PuzzleCode fixed[] = {kExample, {3, 3, 0}, {127, 127, 0xFFFFFFFF}, {9, 100, 0x00000001}};
    EXPECT_EQ(format(kExample), L"20x10-7F3A21C9-8");
    EXPECT_EQ(format({3, 3, 0}), L"3x3-00000000-5");
    std::mt19937 rng(propertySeed());
    std::uniform_int_distribution<int> side(3, 127);
    std::vector<PuzzleCode> codes(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 200; ++i)
        codes.push_back({static_cast<std::uint8_t>(side(rng)), static_cast<std::uint8_t>(side(rng)),
                         static_cast<std::uint32_t>(rng())});
    for (const PuzzleCode& code : codes) {
        const std::wstring text = format(code);
        SCOPED_TRACE(narrow(text));
        std::wstring lower = text;
        for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
        for (const std::wstring& typed : {text, lower, L"  " + text + L"\r\n"}) {
            PuzzleCode read{};
            ASSERT_EQ(parse(typed, read), CodeError::None) << narrow(typed);
            EXPECT_EQ(read, code);
        }
    }
}

TEST(PuzzleCode, RefusesMalformedTextAndSaysWhy) {
    struct Case {
        const wchar_t* typed;
        CodeError error;
    };
    // One mistake a row, each made to the example 20x10-7F3A21C9-8.
    const Case cases[] = {
        {L"", CodeError::Empty},
        {L" \t ", CodeError::Empty},
        {L"20x10-7F3A21C9", CodeError::Shape},      // no check digit
        {L"20x10-7F3A21C9-", CodeError::Shape},     // the check digit left out
        {L"20x10-7F3A21C96", CodeError::Shape},     // the last dash left out
        {L"20x10-7F3A21C-8", CodeError::Shape},     // a seed digit left out
        {L"20x10-7F3A21C99-8", CodeError::Shape},   // a seed digit typed twice
        {L"20x10-7F3A2lC9-8", CodeError::Shape},    // a letter l for a one
        {L"20x10-7F3A21C9-G", CodeError::Shape},    // a check digit past F
        {L"20x10-7F3A21C9-88", CodeError::Shape},   // the check digit typed twice
        {L"20x10-7F3A21C9-8 x", CodeError::Shape},  // something after the code
        {L"20*10-7F3A21C9-8", CodeError::Shape},    // another sign between the sides
        {L"20 x 10-7F3A21C9-8", CodeError::Shape},  // spaces inside the code
        {L"x10-7F3A21C9-8", CodeError::Shape},      // no width
        {L"20x-7F3A21C9-8", CodeError::Shape},      // no height
        {L"0020x10-7F3A21C9-8", CodeError::Shape},  // a side of four digits
        {L"20x10_7F3A21C9-8", CodeError::Shape},    // another sign before the seed
        {L"20x10-7F3A21C8-8", CodeError::Check},    // one seed digit mistyped
        {L"20x10-F73A21C9-8", CodeError::Check},    // two seed digits swapped
        {L"20x10-7F3A21C9-7", CodeError::Check},    // the check digit mistyped
        {L"21x10-7F3A21C9-8", CodeError::Check},    // the width mistyped
        {L"20x16-7F3A21C9-8", CodeError::Check},    // the height mistyped
        {L"02x10-7F3A21C9-8", CodeError::Check},    // the width's digits swapped
        {L"201x0-7F3A21C9-8", CodeError::Check},    // the x typed one place off
        {L"2x010-7F3A21C9-8", CodeError::Check},    // the x typed one place off the other way
    };
    for (const Case& c : cases) {
        PuzzleCode read{1, 2, 3};
        EXPECT_EQ(parseCode(c.typed, read), c.error) << narrow(c.typed);
        EXPECT_EQ(read, (PuzzleCode{1, 2, 3})) << narrow(c.typed) << ": a refused code writes nothing";
        EXPECT_NE(std::wstring(codeErrorMessage(c.error)), L"") << narrow(c.typed);
    }
    // Codes the game never makes, with a matching check digit: sides outside 3..127.
    for (const PuzzleCode& code :
         {PuzzleCode{2, 10, 1}, PuzzleCode{20, 0, 1}, PuzzleCode{128, 10, 1}, PuzzleCode{20, 255, 1}}) {
        PuzzleCode read{};
        EXPECT_EQ(parse(format(code), read), CodeError::Side) << narrow(format(code));
    }
}

TEST(PuzzleCode, NoSingleMistypedDigitOrSwapOfNeighboursNamesAnotherPuzzle) {
    const std::wstring digits = L"0123456789ABCDEF";
    std::mt19937 rng(propertySeed());
    std::uniform_int_distribution<int> side(3, 127);
    for (int round = 0; round < 50; ++round) {
        const PuzzleCode code{static_cast<std::uint8_t>(side(rng)), static_cast<std::uint8_t>(side(rng)),
                              static_cast<std::uint32_t>(rng())};
        const std::wstring text = format(code);
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (digits.find(text[at]) == std::wstring::npos) continue;
            for (wchar_t typed : digits) {
                if (typed == text[at]) continue;
                std::wstring mistyped = text;
                mistyped[at] = typed;
                PuzzleCode read{};
                EXPECT_NE(parse(mistyped, read), CodeError::None)
                    << narrow(text) << " as " << narrow(mistyped);
            }
            const wchar_t next = at + 1 < text.size() ? text[at + 1] : L'-';
            // Luhn's one blind spot: 0 and F change places unseen.
            const bool blind = (text[at] == L'0' && next == L'F') || (text[at] == L'F' && next == L'0');
            if (digits.find(next) == std::wstring::npos || next == text[at] || blind) continue;
            std::wstring swapped = text;
            std::swap(swapped[at], swapped[at + 1]);
            PuzzleCode read{};
            EXPECT_NE(parse(swapped, read), CodeError::None) << narrow(text) << " as " << narrow(swapped);
        }
    }
}

TEST(PuzzleCode, ComesFromTheSeedOfAGameAndNotFromAGameOfAnOlderSave) {
    GameExtras extras = kUnknownExtras;
    PuzzleCode code{1, 1, 1};
    EXPECT_FALSE(codeOfGame(extras, 20, 10, code));
    extras.seed = 0x7F3A21C9;
    extras.seedKnown = true;
    ASSERT_TRUE(codeOfGame(extras, 20, 10, code));
    EXPECT_EQ(code, kExample);
}

// The boards that codes stand for, pinned for good: the same code must bring back the same puzzle in every
// later version. The tiles are the scrambled links, one hex digit a cell, a row of the board a string.
TEST(PuzzleCode, StandsForTheSameBoardOnEveryMachine) {
#ifndef _WIN32
    GTEST_SKIP()
        << "codes stand for what the Microsoft C runtime's rand() draws, which this C library's rand() "
           "does not; the Windows build runs this table";
#else
    // The generator the codes name: the Microsoft C runtime's linear congruential rand().
    for (std::uint32_t seed : {0u, 1u, 0x7F3A21C9u, 0xFFFFFFFFu}) {
        std::srand(seed);
        std::uint32_t state = seed;
        for (int i = 0; i < 8; ++i) {
            state = state * 214013u + 2531011u;
            ASSERT_EQ(std::rand(), static_cast<int>(state >> 16 & 0x7FFF))
                << "draw " << i << " after srand(" << seed << ")";
        }
    }
    struct Case {
        const wchar_t* code;
        int sourceX, sourceY;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {L"3x3-00000000-5", 1, 1, {"4D8", "6F3", "281"}},
        {L"5x4-0000002A-A", 2, 1, {"15EB8", "85D28", "22B87", "6AD56"}},
        {L"7x3-DEADBEEF-D", 3, 1, {"894C9A8", "375BEE2", "21A7CC2"}},
        {L"20x10-7F3A21C9-8",
         17,
         1,
         {"3BC88553864912241631", "452355CCA7DF5EFE6FF6", "9FB944F66EA69569EA8A", "8243B28E349AE4139911",
          "3325FFBC8C24147FB7A9", "87486416AE2BEFD4A74A", "2B82C15BCFAFB5A8EB4A", "4771B5EB4D6A5A722B85",
          "BB7F64751BA8A5E22F82", "11828A31192464352C58"}},
    };
    for (const Case& c : cases) {
        PuzzleCode code{};
        ASSERT_EQ(parseCode(c.code, code), CodeError::None) << narrow(c.code);
        board.tilesWide = code.wide;
        board.tilesHigh = code.high;
        resetBoard();
        GameExtras extras = kUnknownExtras;
        generateFromSeed(code.seed, extras);
        std::vector<std::string> rows;
        std::string shown = "{L\"" + narrow(c.code) + "\", " + std::to_string(board.sourceX) + ", " +
                            std::to_string(board.sourceY) + ", {";
        for (int y = 0; y < code.high; ++y) {
            std::string row;
            for (int x = 0; x < code.wide; ++x)
                row += "0123456789ABCDEF"[board.tiles[cellIndex(x, y)] & kLinkMask];
            rows.push_back(row);
            shown += (y ? ", \"" : "\"") + row + "\"";
        }
        shown += "}},";
        EXPECT_EQ((std::pair{static_cast<int>(board.sourceX), static_cast<int>(board.sourceY)}),
                  (std::pair{c.sourceX, c.sourceY}))
            << shown;
        EXPECT_EQ(rows, c.rows) << shown;
    }
#endif
}

TEST(DailyPuzzle, SeedsEachUtcDayWithItsOwnFixedSeed) {
    using namespace std::chrono;
    struct Case {
        year_month_day date;
        std::uint32_t day;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {1970y / January / 1, 0, 0x57104F70},       {2000y / February / 29, 11016, 0x9011AD2C},
        {2026y / December / 26, 20813, 0xBF13B555}, {2026y / December / 27, 20814, 0xE24500FE},
        {2038y / January / 20, 24856, 0x9D2BD505},
    };
    for (const Case& c : cases) {
        const std::int64_t midnight = sys_seconds{sys_days{c.date}}.time_since_epoch().count();
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.date.year()) << "-" << static_cast<unsigned>(c.date.month()) << "-"
                     << static_cast<unsigned>(c.date.day()));
        // The day runs from midnight to midnight UTC.
        EXPECT_EQ(dayOfUnixTime(midnight), c.day);
        EXPECT_EQ(dayOfUnixTime(midnight + 86399), c.day);
        EXPECT_EQ(dayOfUnixTime(midnight + 86400), c.day + 1);
        EXPECT_EQ(dailySeed(c.day), c.seed) << std::hex << dailySeed(c.day);
        GameExtras extras = kUnknownExtras;
        extras.seed = c.seed;
        extras.seedKnown = true;
        std::uint32_t day = 0;
        EXPECT_FALSE(dailyDayOf(extras, day)) << "a game with that seed is not a daily one by itself";
        extras.daily = true;
        ASSERT_TRUE(dailyDayOf(extras, day));
        EXPECT_EQ(day, c.day);
    }
    EXPECT_EQ(dayOfUnixTime(-1), 0u) << "before 1970 is the first day";
}

TEST(DailyPuzzle, TellsItsDayBackFromItsSeed) {
    std::mt19937 rng(propertySeed());
    GameExtras extras = kUnknownExtras;
    extras.seedKnown = true;
    extras.daily = true;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t day = i < 500 ? static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(rng());
        extras.seed = dailySeed(day);
        std::uint32_t back = 0;
        ASSERT_TRUE(dailyDayOf(extras, back));
        ASSERT_EQ(back, day);
    }
    EXPECT_NE(dailySeed(20813), dailySeed(20814));
}
