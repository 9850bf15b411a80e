// Tile encoding, addressing, neighbours and the quarter turn.
#include "core/board.h"

#include <gtest/gtest.h>

#include "core/generator.h"

// Checks the link rotations first against tables of expected values and then against each other,
// so that a mistake shared by both directions is still caught by the tables. The addressing and
// neighbour tests follow. The neighbour tests work on the shared global board, so each sets its
// own size and resets it before asking what lies inside.
TEST(RotateLinks, TurnsOneQuarterClockwiseAndKeepsOnlyPower) {
    struct Case {
        std::uint8_t in, out;
    };
    // For example, 0x18 is link 8 with power: the link wraps round to 1 and 0x10 stays, giving
    // 0x11. 0x21 loses its 0x20 and gives 0x02.
    const Case cases[] = {{0x01, 0x02}, {0x02, 0x04}, {0x04, 0x08}, {0x08, 0x01}, {0x05, 0x0A},
                          {0x09, 0x03}, {0x0F, 0x0F}, {0x13, 0x16}, {0x21, 0x02}, {0x00, 0x00},
                          {0x1F, 0x1F}, {0x30, 0x10}, {0x18, 0x11}, {0xEF, 0x0F}, {0xFF, 0x1F}};
    for (const Case& c : cases) EXPECT_EQ(rotateLinks(c.in), c.out) << "value " << int(c.in);
}

TEST(RotateLinks, FourTurnsGiveBackLinksAndPower) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int v = 0; v < 256; ++v) {
        std::uint8_t turned = static_cast<std::uint8_t>(v);
        for (int i = 0; i < 4; ++i) turned = rotateLinks(turned);
        EXPECT_EQ(turned, v & 0x1F) << "value " << v;
    }
}

TEST(RotateLinksBack, TurnsEveryLinkSetOneQuarterCounterClockwiseAndKeepsOnlyPower) {
    // Indexed by the links before the turn: N->W, E->N, S->E, W->S.
    const std::uint8_t turned[16] = {0x0, 0x8, 0x1, 0x9, 0x2, 0xA, 0x3, 0xB,
                                     0x4, 0xC, 0x5, 0xD, 0x6, 0xE, 0x7, 0xF};
    // Of these upper bits only POWERED may survive, so 0xF0 leaves 0x10 and 0xE0 leaves nothing.
    const std::uint8_t extras[] = {0, POWERED, SOURCE_MARK, SOURCE_MARK | POWERED, 0xE0, 0xF0};
    for (int links = 0; links < 16; ++links) {
        for (std::uint8_t extra : extras) {
            std::uint8_t v = static_cast<std::uint8_t>(links | extra);
            EXPECT_EQ(rotateLinksBack(v), turned[links] | (extra & POWERED)) << "value " << int(v);
        }
    }
}

TEST(RotateLinksBack, UndoesAClockwiseTurnEitherWayRound) {
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t kept = static_cast<std::uint8_t>(v & (kLinkMask | POWERED));
        EXPECT_EQ(rotateLinksBack(rotateLinks(static_cast<std::uint8_t>(v))), kept) << "value " << v;
        EXPECT_EQ(rotateLinks(rotateLinksBack(static_cast<std::uint8_t>(v))), kept) << "value " << v;
    }
}

TEST(CellIndex, IsColumnMajorWithStride127) {
    EXPECT_EQ(cellIndex(0, 0), 0);
    EXPECT_EQ(cellIndex(0, 1), 1);
    EXPECT_EQ(cellIndex(1, 0), 127);
    // 126 * 127 + 126 = 16128, the last cell of the grid.
    EXPECT_EQ(cellIndex(126, 126), 16128);
    EXPECT_EQ(cellIndex(126, 126), kGridCells - 1);
}

TEST(Neighbours, StepOffEveryBorderOfTheLargestBoard) {
    board.tilesWide = 127;
    board.tilesHigh = 127;
    resetBoard();
    struct Case {
        std::uint8_t x, y;
        int d;
        bool inside;
    };
    // Bounds must be judged on coordinates, not on the index: row 127 of column 5 would share
    // index 762 with (6, 0).
    const Case cases[] = {
        {126, 5, 1, false},   {5, 126, 2, false},   {0, 5, 3, false}, {5, 0, 0, false},
        {126, 126, 1, false}, {126, 126, 2, false}, {0, 0, 0, false}, {0, 0, 3, false},
        {125, 5, 1, true},    {5, 125, 2, true},    {1, 5, 3, true},  {5, 1, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insideBoard(neighbourX(c.x, c.d), neighbourY(c.y, c.d)), c.inside)
            << "(" << int(c.x) << ", " << int(c.y) << ") direction " << c.d;
    }
}

TEST(Neighbours, BoundsFollowTheBoardSize) {
    board.tilesWide = 20;
    board.tilesHigh = 10;
    resetBoard();
    EXPECT_TRUE(insideBoard(19, 9));
    // Column 20 still exists in the 127-wide grid, so only the board's size can rule it out.
    EXPECT_FALSE(insideBoard(neighbourX(19, 1), 9));
    EXPECT_FALSE(insideBoard(19, neighbourY(9, 2)));
}
