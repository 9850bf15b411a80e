// Tile encoding, addressing and the quarter turn.
#include "core/board.h"

#include <gtest/gtest.h>

TEST(RotateLinks, TurnsOneQuarterClockwiseAndKeepsOnlyPower) {
    struct Case {
        std::uint8_t in, out;
    };
    const Case cases[] = {{0x01, 0x02}, {0x08, 0x01}, {0x05, 0x0A}, {0x09, 0x03}, {0x0F, 0x0F},
                          {0x13, 0x16}, {0x21, 0x02}, {0x00, 0x00}, {0x1F, 0x1F}, {0x30, 0x10}};
    for (const Case& c : cases) EXPECT_EQ(rotateLinks(c.in), c.out) << "value " << int(c.in);
}
