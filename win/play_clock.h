// How the time played reads: "m:ss", or "h:mm:ss" from an hour on.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the time into `text`, always terminated; hours past 99,999 show as 99999:59:59.
void formatPlayedTime(std::uint64_t ms, wchar_t* text, std::size_t capacity);
