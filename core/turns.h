// Which way and how far to turn one tile onto another's links, for the hint; par counts the same turns.
#pragma once

#include <cstdint>

#include "core/game_extras.h"

enum class Rotation : std::uint8_t {
    None,              // the links already look the same
    Clockwise,         // the way a click turns
    CounterClockwise,  // the way a turn back goes
    Impossible,        // a different shape: no number of turns gives those links
};

struct TileTurns {
    Rotation rotation;
    // 0 for None and Impossible, otherwise 1 or 2; for one shape, the fewestTurns that par adds up.
    std::uint8_t count;
};

// The fewest clockwise turns decide, so a straight or a four-way tile that already looks right needs none,
// a straight a quarter off turns clockwise, a half turn is made clockwise, and three clockwise turns are
// one turn back. Only the link bits are compared.
inline TileTurns turnsToward(std::uint8_t from, std::uint8_t to) {
    switch (clockwiseTurns(from, to)) {
        case 0:
            return {Rotation::None, 0};
        case 1:
            return {Rotation::Clockwise, 1};
        case 2:
            return {Rotation::Clockwise, 2};
        case 3:
            return {Rotation::CounterClockwise, 1};
        default:
            return {Rotation::Impossible, 0};
    }
}
