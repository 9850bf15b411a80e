// The puzzles that codes stand for, made by the game's own generator: what the end-to-end cases expect to see
// and what their codes were chosen from. Run in the game's Wine prefix, so that rand() is the game's.
//
//   board CODE              the puzzle of a code
//   daily                   the puzzle of today (UTC)
//   boards W H FIRST COUNT  the W x H puzzles of the seeds FIRST (hex) to FIRST + COUNT - 1, one a line
// Each puzzle is one JSON line: {"code":..., "source":[x,y], "tiles":[...], "solution":[...]}, the scrambled
// and the generator's links as one string of hex digits per row.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/board.h"
#include "core/generator.h"
#include "core/puzzle_code.h"

namespace {

std::string narrow(const wchar_t* text) {
    std::string s;
    for (; *text; ++text) s += static_cast<char>(*text);
    return s;
}

std::string rows(const std::uint8_t* grid) {
    std::string out;
    for (int y = 0; y < board.tilesHigh; ++y) {
        out += y ? ",\"" : "\"";
        for (int x = 0; x < board.tilesWide; ++x)
            out += "0123456789ABCDEF"[grid[cellIndex(x, y)] & kLinkMask];
        out += "\"";
    }
    return out;
}

void printPuzzle(const PuzzleCode& code) {
    board.tilesWide = code.wide;
    board.tilesHigh = code.high;
    resetBoard();
    static GameExtras extras;
    extras = kUnknownExtras;
    generateFromSeed(code.seed, extras);
    wchar_t text[kCodeCapacity];
    formatCode(code, text);
    std::printf("{\"code\":\"%s\",\"source\":[%d,%d],\"tiles\":[%s],\"solution\":[%s]}\n",
                narrow(text).c_str(), board.sourceX, board.sourceY, rows(board.tiles).c_str(),
                rows(extras.solution).c_str());
}

int usage() {
    std::fprintf(stderr, "usage: board CODE | daily | boards W H FIRST COUNT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "board" && argc == 3) {
        const std::string typed = argv[2];
        const std::wstring wide(typed.begin(), typed.end());
        PuzzleCode code{};
        if (parseCode(wide.c_str(), code) != CodeError::None) {
            std::fprintf(stderr, "%s\n", narrow(codeErrorMessage(parseCode(wide.c_str(), code))).c_str());
            return 1;
        }
        printPuzzle(code);
        return 0;
    }
    if (verb == "daily" && argc == 2) {
        printPuzzle({kDailyWide, kDailyHigh, dailySeed(dayOfUnixTime(std::time(nullptr)))});
        return 0;
    }
    if (verb == "boards" && argc == 6) {
        const int wide = std::atoi(argv[2]);
        const int high = std::atoi(argv[3]);
        const auto first = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 16));
        const long count = std::atol(argv[5]);
        if (wide < 3 || high < 3 || wide > 127 || high > 127 || count < 0) return usage();
        for (long i = 0; i < count; ++i)
            printPuzzle({static_cast<std::uint8_t>(wide), static_cast<std::uint8_t>(high),
                         first + static_cast<std::uint32_t>(i)});
        return 0;
    }
    return usage();
}
