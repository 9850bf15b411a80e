// The fewest quarter turns that bring one tile's links onto another's, shared by the hint and the par.
#pragma once

#include <cstdint>

#include "core/board.h"

enum class Rotation : std::uint8_t {
    None,              // the links already look the same
    Clockwise,         // the way a click turns
    CounterClockwise,  // the way a turn back goes
    Impossible,        // a different shape: no number of turns gives those links
};

struct TileTurns {
    Rotation rotation;
    // 0 for None and Impossible, otherwise 1 or 2.
    std::uint8_t count;
};

// A straight or a four-way tile may match in more than one way; the fewest turns win. Of two ways with one
// turn (a straight a quarter off) clockwise wins, and a half turn is always made clockwise, so the answer
// never depends on more than the two values. Only the link bits are compared.
constexpr TileTurns fewestTurns(std::uint8_t from, std::uint8_t to) {
    const std::uint8_t want = to & kLinkMask;
    const std::uint8_t once = rotateLinks(from & kLinkMask);
    if ((from & kLinkMask) == want) return {Rotation::None, 0};
    if (once == want) return {Rotation::Clockwise, 1};
    if (rotateLinksBack(from & kLinkMask) == want) return {Rotation::CounterClockwise, 1};
    if (rotateLinks(once) == want) return {Rotation::Clockwise, 2};
    return {Rotation::Impossible, 0};
}
