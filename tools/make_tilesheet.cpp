// Draws the tile sheet: every tile value in the pressed, rest, pressed-source and source looks. The game
// makes its other looks (locked, colour-blind, warning) from this sheet's colours.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/board.h"
#include "render/tile_drawing.h"
#include "tools/asset_writers.h"

namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kGrey = 1;
constexpr std::uint8_t kRed = 2;
constexpr std::uint8_t kGreen = 3;
constexpr std::uint8_t kYellow = 4;
constexpr std::uint8_t kBlue = 5;
// The colours the game's look rule recognises, in the order of the indices above.
constexpr Rgb rgb(SheetColour c) { return {c.r, c.g, c.b}; }
constexpr Rgb kPalette[] = {rgb(SheetInk::kBlack), rgb(SheetInk::kGrey),   rgb(SheetInk::kRed),
                            rgb(SheetInk::kGreen), rgb(SheetInk::kYellow), rgb(SheetInk::kBlue)};

constexpr int kSheetWidth = kSheetColumns * kTilePx;
constexpr int kSheetHeight = kSheetRows * kTilePx;

// Every shape is tested at pixel centres in doubled coordinates around the cell centre:
// u = 2x - 31 and v = 2y - 31 are odd, in -31..31, so each shape is exactly symmetric
// and all arithmetic stays in small integers. One pixel is 2 units.
struct Point {
    int u;
    int v;
};

// Rest look: the body covers pixels 2..29, so neighbours are parted by a 4-pixel gap.
constexpr int kBodyHalf = 27;
constexpr int kBodyCorner = 50;
// Pressed look: a wider octagon, its eight vertices rounded off by a circle.
constexpr int kPressedHalf = 29;
constexpr int kPressedCorner = 52;
constexpr int kPressedRound = 35 * 35;

// Straight links: pixels 14..17 across, 2 pixels of black on each side.
constexpr int kBarHalf = 3;
constexpr int kEdgeHalf = 7;
// Bars stop 1 pixel short of the cell edge, at the bottom 2, so facing bars line up across the gap.
constexpr int kReach[4] = {29, 29, 27, 29};

// Diagonal links: five pixel diagonals wide with three more of black each side; the black end
// stops 4 pixels in from the corner, inside the body. `along` grows by 2 per pixel step on each axis.
constexpr int kStubHalf = 4;
constexpr int kStubEdgeHalf = 10;
constexpr int kStubReach = 40;
constexpr int kStubEdgeReach = 46;

// Radii, squared: the one-link hub (12 pixels across, 2 pixels of black) and the source disc
// (22 pixels of blue, 1 of yellow, 1 of black).
constexpr int kHubRadius2 = 12 * 12;
constexpr int kHubEdgeRadius2 = 20 * 20;
constexpr int kSourceBlue2 = 22 * 22;
constexpr int kSourceYellow2 = 24 * 24;
constexpr int kSourceBlack2 = 26 * 26;

enum class Look { Rest, Pressed };

class Sheet {
  public:
    Sheet() : pixels_(static_cast<std::size_t>(kSheetWidth * kSheetHeight), kBlack) {}

    template <typename Inside>
    void paint(int column, int row, std::uint8_t colour, Inside inside) {
        for (int y = 0; y < kTilePx; ++y) {
            for (int x = 0; x < kTilePx; ++x) {
                if (!inside(Point{2 * x - 31, 2 * y - 31})) continue;
                int sx = column * kTilePx + x;
                int sy = row * kTilePx + y;
                pixels_[static_cast<std::size_t>(sy * kSheetWidth + sx)] = colour;
            }
        }
    }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  private:
    std::vector<std::uint8_t> pixels_;
};

int radius2(Point p) { return p.u * p.u + p.v * p.v; }

bool inBody(Look look, Point p) {
    int au = std::abs(p.u);
    int av = std::abs(p.v);
    if (look == Look::Rest) return au <= kBodyHalf && av <= kBodyHalf && au + av <= kBodyCorner;
    return au <= kPressedHalf && av <= kPressedHalf && au + av <= kPressedCorner &&
           radius2(p) <= kPressedRound;
}

// Link d as a band around the axis from the centre to `reach`; it starts `half` before the centre
// so that bars of one tile join in a solid square.
bool inStraightLink(int d, Point p, int half, int reach) {
    int along = p.u * kDirections[d].dx + p.v * kDirections[d].dy;
    int across = p.u * kDirections[d].dy - p.v * kDirections[d].dx;
    return std::abs(across) <= half && -half <= along && along <= reach;
}

// The pressed look shows the link halfway through the quarter turn that brought it to d, so it
// points at the corner 45 degrees counter-clockwise of d.
bool inDiagonalLink(int d, Point p, int half, int reach) {
    int cx = kDirections[d].dx + kDirections[d].dy;
    int cy = kDirections[d].dy - kDirections[d].dx;
    int along = p.u * cx + p.v * cy;
    int across = p.u * cy - p.v * cx;
    return std::abs(across) <= half && -half <= along && along <= reach;
}

bool inLink(Look look, int d, Point p, bool edge) {
    if (look == Look::Rest) return inStraightLink(d, p, edge ? kEdgeHalf : kBarHalf, kReach[d]);
    return edge ? inDiagonalLink(d, p, kStubEdgeHalf, kStubEdgeReach)
                : inDiagonalLink(d, p, kStubHalf, kStubReach);
}

bool inAnyLink(Look look, std::uint8_t links, Point p, bool edge) {
    for (int d = 0; d < 4; ++d) {
        if ((links & kDirections[d].link) && inLink(look, d, p, edge)) return true;
    }
    return false;
}

int linkCount(std::uint8_t links) {
    int n = 0;
    for (int d = 0; d < 4; ++d) n += (links & kDirections[d].link) ? 1 : 0;
    return n;
}

void drawCell(Sheet& sheet, int column, int row) {
    const bool source = column == static_cast<int>(SheetColumn::Source) ||
                        column == static_cast<int>(SheetColumn::SourcePressed);
    const Look look = column == static_cast<int>(SheetColumn::Pressed) ||
                              column == static_cast<int>(SheetColumn::SourcePressed)
                          ? Look::Pressed
                          : Look::Rest;
    // Value 0 is an empty cell, and the source is only ever drawn powered.
    if (row == 0 || (source && !(row & POWERED))) return;

    const auto links = static_cast<std::uint8_t>(row & kLinkMask);
    const std::uint8_t ink = (row & POWERED) ? kGreen : kRed;
    const bool hub = !source && linkCount(links) == 1;

    sheet.paint(column, row, kGrey, [&](Point p) { return inBody(look, p); });
    // All black edging goes down before any colour, so bars meeting at the centre stay unbroken.
    sheet.paint(column, row, kBlack, [&](Point p) {
        return inAnyLink(look, links, p, true) || (hub && radius2(p) <= kHubEdgeRadius2);
    });
    sheet.paint(column, row, ink, [&](Point p) {
        return inAnyLink(look, links, p, false) || (hub && radius2(p) <= kHubRadius2);
    });
    if (source) {
        sheet.paint(column, row, kBlack, [](Point p) { return radius2(p) <= kSourceBlack2; });
        sheet.paint(column, row, kYellow, [](Point p) { return radius2(p) <= kSourceYellow2; });
        sheet.paint(column, row, kBlue, [](Point p) { return radius2(p) <= kSourceBlue2; });
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s tiles.bmp\n", argv[0]);
        return 2;
    }
    Sheet sheet;
    for (int row = 0; row < kSheetRows; ++row) {
        for (int column = 0; column < kSheetColumns; ++column) drawCell(sheet, column, row);
    }
    return writeFile(argv[1], paletteBmp(kSheetWidth, kSheetHeight, kPalette, sheet.pixels())) ? 0 : 1;
}
