// What the game's command line asks for, read without the platform: torvix.exe /puzzle CODE.
#pragma once

#include "core/puzzle_code.h"

struct StartRequest {
    // "/puzzle" (or "-puzzle", any case) was given; `error` says whether the code after it was read.
    bool puzzleAsked = false;
    CodeError error = CodeError::None;
    PuzzleCode code{};
};

// The arguments after the program's name, as the system passes them; words it does not know are ignored.
StartRequest readCommandLine(const wchar_t* arguments);
