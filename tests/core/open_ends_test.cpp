// Open ends on hand-drawn boards: which lit links count, and the order Tab visits them in.
#include "core/open_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.h"

namespace {

// One hex digit of links per cell, rows top to bottom, and '#' where the tile is lit.
void loadPicture(const std::vector<std::string>& links, const std::vector<std::string>& lit) {
    board = {};
    board.tilesWide = static_cast<std::uint8_t>(links[0].size());
    board.tilesHigh = static_cast<std::uint8_t>(links.size());
    for (int y = 0; y < board.tilesHigh; ++y)
        for (int x = 0; x < board.tilesWide; ++x)
            board.tiles[cellIndex(x, y)] = static_cast<std::uint8_t>(
                std::stoi(links[y].substr(x, 1), nullptr, 16) | (lit[y][x] == '#' ? POWERED : 0));
}

// A lit ring down the left with three loose ends: (2,0) points north off the board, (2,1) east at an
// empty cell, (1,2) south off the board. The unlit tiles on the right point off the board and at a
// neighbour that does not link back, which does not count while they are dark.
const std::vector<std::string> kLinks = {"6AD00", "50702", "3E901"};
const std::vector<std::string> kLit = {"###..", "#.#..", "###.."};

struct Cell {
    int column, row;
};

}  // namespace

TEST(OpenEnds, OnlyLitLinksWithoutALinkBackCount) {
    loadPicture(kLinks, kLit);
    std::string found;
    for (int y = 0; y < board.tilesHigh; ++y) {
        for (int x = 0; x < board.tilesWide; ++x) found += hasOpenEnd(board, x, y) ? 'o' : '.';
        found += '/';
    }
    EXPECT_EQ(found, "..o../..o../.o.../");
}

TEST(OpenEnds, TabVisitsThemInReadingOrderAndWraps) {
    loadPicture(kLinks, kLit);
    struct Case {
        Cell from;
        bool backwards;
        Cell to;
    };
    const Case cases[] = {
        {{0, 0}, false, {2, 0}},
        {{2, 0}, false, {2, 1}},
        {{3, 0}, false, {2, 1}},
        {{2, 1}, false, {1, 2}},
        {{1, 2}, false, {2, 0}},
        {{4, 2}, false, {2, 0}},
        {{0, 0}, true, {1, 2}},
        {{2, 1}, true, {2, 0}},
        {{2, 0}, true, {1, 2}},
        {{0, 2}, true, {2, 1}},
        // A cursor left over from a larger board starts from the nearest cell on this one.
        {{90, 90}, false, {2, 0}},
        {{90, 0}, false, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.from.column << "," << c.from.row << ")"
                                        << (c.backwards ? " back" : ""));
        int column = c.from.column, row = c.from.row;
        ASSERT_TRUE(findOpenEnd(board, c.backwards, column, row));
        EXPECT_EQ(column, c.to.column);
        EXPECT_EQ(row, c.to.row);
    }
}

TEST(OpenEnds, WithoutOneTheCursorStaysAndAloneItIsFoundAgain) {
    // The same ring closed: every link has its partner.
    loadPicture({"6AC00", "50500", "3A900"}, kLit);
    int column = 1, row = 1;
    EXPECT_FALSE(findOpenEnd(board, false, column, row));
    EXPECT_FALSE(findOpenEnd(board, true, column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);

    // One loose end, under the cursor: the search comes round to it.
    loadPicture({"6AC00", "50500", "3E900"}, kLit);
    column = 1;
    row = 2;
    for (bool backwards : {false, true}) {
        ASSERT_TRUE(findOpenEnd(board, backwards, column, row));
        EXPECT_EQ(column, 1);
        EXPECT_EQ(row, 2);
    }
}
