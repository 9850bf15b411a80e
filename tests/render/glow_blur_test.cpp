// The CPU glow against a plain two-dimensional Gaussian of the board image, and its updates after a turn.
#include "render/glow_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/generator.h"
#include "core/history.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"

namespace {

// A sheet that is hard to blur: every cell is a pattern of the sheet's six colours, at its own grain from
// single pixels to whole 32 x 32 blocks, so it has fine noise, thin lines and wide steps from black to
// full colour.
std::vector<std::uint8_t> makeSheet() {
    static const std::uint8_t kColours[6][3] = {{0, 0, 0},   {128, 128, 128}, {0, 0, 255},
                                                {0, 255, 0}, {0, 255, 255},   {255, 0, 0}};
    std::vector<std::uint8_t> sheet(kSheetWidthPx * kSheetHeightPx * 4);
    for (int y = 0; y < kSheetHeightPx; ++y) {
        for (int x = 0; x < kSheetWidthPx; ++x) {
            const int column = x / kTilePx, row = y / kTilePx;
            const int grain = 1 << ((column + row) % 6);
            const unsigned h = static_cast<unsigned>(x / grain) * 73856093u ^
                               static_cast<unsigned>(y / grain) * 19349663u ^
                               static_cast<unsigned>(row) * 83492791u;
            const std::uint8_t* colour = kColours[h % 6];
            std::uint8_t* p = &sheet[(y * kSheetWidthPx + x) * 4];
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            // The sheet's alpha is ignored; junk here must not show.
            p[3] = static_cast<std::uint8_t>(h);
        }
    }
    return sheet;
}

const std::vector<std::uint8_t>& sheet() {
    static const std::vector<std::uint8_t> s = makeSheet();
    return s;
}

// The same sheet in the locked look, as the game makes it.
const std::vector<std::uint8_t>& lockedSheet() {
    static const std::vector<std::uint8_t> s = [] {
        std::vector<std::uint8_t> locked(sheet().size());
        makeLook({LinkPalette::Standard, BodyLook::Locked}, sheet().data(), kSheetWidthPx, kSheetHeightPx,
                 kSheetWidthPx * 4, locked.data(), kSheetWidthPx * 4);
        return locked;
    }();
    return s;
}

// The board image as the game's drawing builds it, through the image store below.
std::vector<std::uint8_t> boardImage;
int boardImageWidth = 0;

// A copy of the blurred image as the sinks receive it, with the blocks they were given.
struct Copy {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<GlowRect> blocks;
};

void intoCopy(void* context, const GlowRect& block, const std::uint8_t* pixels, int pitch) {
    Copy& copy = *static_cast<Copy*>(context);
    copy.blocks.push_back(block);
    for (int y = block.top; y < block.bottom; ++y) {
        const std::uint8_t* from = pixels + (y - block.top) * pitch;
        std::copy(from, from + 4 * (block.right - block.left),
                  &copy.pixels[(y * copy.width + block.left) * 4]);
    }
}

Copy emptyCopy() {
    Copy copy;
    copy.width = GlowBlur::copyWidth(board.tilesWide);
    copy.height = GlowBlur::copyHeight(board.tilesHigh);
    copy.pixels.assign(static_cast<std::size_t>(copy.width) * copy.height * 4, 0);
    return copy;
}

// A 4 x 3 board of every kind of tile, the source among them and one tile locked, drawn whole.
void layBoard() {
    clearLocks();
    toggleLock(2, 1);
    board.tilesWide = 4;
    board.tilesHigh = 3;
    resetBoard();
    board.sourceX = 1;
    board.sourceY = 1;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            board.scratch[cellIndex(x, y)] =
                static_cast<std::uint8_t>((x * 11 + y * 5) % 32 | 16 * (x == 1 && y == 1));
    boardImageWidth = 4 * kTilePx;
    boardImage.assign(static_cast<std::size_t>(boardImageWidth) * 3 * kTilePx * 4, 0);
    markAllDirty();
    flushDirtyTiles();
}

GlowBlur& glowWithSheet() {
    static GlowBlur* blur = [] {
        static GlowBlur b;
        b.takeSheetRows(BodyLook::Plain, 0, kSheetHeightPx, sheet().data(), kSheetWidthPx * 4);
        b.takeSheetRows(BodyLook::Locked, 0, kSheetHeightPx, lockedSheet().data(), kSheetWidthPx * 4);
        return &b;
    }();
    return *blur;
}

// What a straightforward Gaussian of deviation 5 makes of the board image at board pixel (x, y), with
// everything outside the board transparent: premultiplied B, G, R, A from 0 to 255.
void reference(int x, int y, double result[4]) {
    constexpr int kReach = 20;
    const int bw = board.tilesWide * kTilePx, bh = board.tilesHigh * kTilePx;
    double total = 0;
    for (int c = 0; c < 4; ++c) result[c] = 0;
    for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const double w = std::exp(-(dx * dx + dy * dy) / 50.0);
            total += w;
            const int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= bw || sy >= bh) continue;
            const std::uint8_t* p = &boardImage[(sy * bw + sx) * 4];
            for (int c = 0; c < 3; ++c) result[c] += w * p[c];
            result[3] += w * 255;
        }
    }
    for (int c = 0; c < 4; ++c) result[c] /= total;
}

// The copy as a linear scale shows it at board pixel (x, y): sampled at the pixel's centre between the
// four nearest copy pixels, the edge ones repeated.
void shownAt(const Copy& copy, int x, int y, double result[4]) {
    const double gx = (x + 0.5) / kGlowReduction - 0.5 + kGlowMargin;
    const double gy = (y + 0.5) / kGlowReduction - 0.5 + kGlowMargin;
    const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
    const double fx = gx - x0, fy = gy - y0;
    auto at = [&](int px, int py, int c) {
        px = std::clamp(px, 0, copy.width - 1);
        py = std::clamp(py, 0, copy.height - 1);
        return static_cast<double>(copy.pixels[(py * copy.width + px) * 4 + c]);
    };
    for (int c = 0; c < 4; ++c)
        result[c] = (1 - fy) * ((1 - fx) * at(x0, y0, c) + fx * at(x0 + 1, y0, c)) +
                    fy * ((1 - fx) * at(x0, y0 + 1, c) + fx * at(x0 + 1, y0 + 1, c));
}

}  // namespace

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look) {
    const std::vector<std::uint8_t>& source = isLockedBody(look.body) ? lockedSheet() : sheet();
    for (int y = 0; y < kTilePx; ++y) {
        const std::uint8_t* from = &source[((sheetY + y) * kSheetWidthPx + sheetX) * 4];
        std::copy(from, from + 4 * kTilePx, &boardImage[((destY + y) * boardImageWidth + destX) * 4]);
    }
}

TEST(GlowBlur, MatchesATwoDimensionalGaussianOnAndAroundTheBoard) {
    layBoard();
    GlowBlur& blur = glowWithSheet();
    blur.forget();
    Copy copy = emptyCopy();
    blur.update(intoCopy, &copy);
    const int bw = board.tilesWide * kTilePx, bh = board.tilesHigh * kTilePx;
    const int margin = kGlowMargin * kGlowReduction;
    double worst = 0;
    int worstX = 0, worstY = 0;
    for (int y = -margin; y < bh + margin; ++y) {
        for (int x = -margin; x < bw + margin; ++x) {
            double want[4], got[4];
            reference(x, y, want);
            shownAt(copy, x, y, got);
            for (int c = 0; c < 4; ++c) {
                if (std::abs(want[c] - got[c]) > worst) {
                    worst = std::abs(want[c] - got[c]);
                    worstX = x;
                    worstY = y;
                }
            }
        }
    }
    EXPECT_LE(worst, 4.0) << "at board pixel (" << worstX << ", " << worstY << ")";
    // Past the copy the glow is gone: the reference has faded to nothing a pixel shows.
    double past[4];
    reference(-margin - 1, bh / 2, past);
    EXPECT_LT(past[3], 0.5);
}

TEST(GlowBlur, ATurnedTileRedrawsOnlyWhatItReachesAndMatchesAWholeBlur) {
    struct Case {
        const char* name;
        int x, y;
        bool lock;
    };
    const Case cases[] = {
        {"corner", 0, 0, false}, {"source", 1, 1, false}, {"far edge", 3, 2, false}, {"locked", 3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layBoard();
        GlowBlur& blur = glowWithSheet();
        blur.forget();
        Copy copy = emptyCopy();
        blur.update(intoCopy, &copy);

        std::uint8_t& v = board.tiles[cellIndex(c.x, c.y)];
        if (c.lock)
            toggleLock(c.x, c.y);
        else
            v = rotateLinks(v) ^ 0x01;
        drawTile(static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), v, false);
        copy.blocks.clear();
        blur.update(intoCopy, &copy);
        ASSERT_FALSE(copy.blocks.empty());
        for (const GlowRect& b : copy.blocks) {
            EXPECT_GE(b.left, c.x * kGlowCellPx);
            EXPECT_GE(b.top, c.y * kGlowCellPx);
            EXPECT_LE(b.right, (c.x + 2) * kGlowCellPx);
            EXPECT_LE(b.bottom, (c.y + 2) * kGlowCellPx);
        }

        blur.forget();
        Copy whole = emptyCopy();
        blur.update(intoCopy, &whole);
        EXPECT_EQ(copy.pixels, whole.pixels);

        // Nothing changed since: nothing is redrawn.
        copy.blocks.clear();
        blur.update(intoCopy, &copy);
        EXPECT_TRUE(copy.blocks.empty());
    }
}

TEST(GlowBlur, ANewBoardSizeOrManyChangesRedrawEverything) {
    layBoard();
    GlowBlur& blur = glowWithSheet();
    blur.forget();
    Copy copy = emptyCopy();
    blur.update(intoCopy, &copy);

    // Every cell changed: one pass over the whole copy, block by block.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) board.tiles[cellIndex(x, y)] = rotateLinks(board.tiles[cellIndex(x, y)]);
    copy.blocks.clear();
    blur.update(intoCopy, &copy);
    long area = 0;
    for (const GlowRect& b : copy.blocks) area += static_cast<long>(b.right - b.left) * (b.bottom - b.top);
    EXPECT_EQ(area, static_cast<long>(copy.width) * copy.height);

    board.tilesWide = 5;
    Copy wider = emptyCopy();
    blur.update(intoCopy, &wider);
    area = 0;
    for (const GlowRect& b : wider.blocks) area += static_cast<long>(b.right - b.left) * (b.bottom - b.top);
    EXPECT_EQ(area, static_cast<long>(wider.width) * wider.height);
}

TEST(GlowBlur, TheWidestAndTallestBoardsGlowOutToTheirFarEdges) {
    for (const auto& [wide, high] : {std::pair{127, 3}, std::pair{3, 127}}) {
        SCOPED_TRACE(testing::Message() << wide << " x " << high);
        board.tilesWide = static_cast<std::uint8_t>(wide);
        board.tilesHigh = static_cast<std::uint8_t>(high);
        resetBoard();
        for (int x = 0; x < wide; ++x)
            for (int y = 0; y < high; ++y)
                board.tiles[cellIndex(x, y)] = static_cast<std::uint8_t>((x + y) % 32);
        GlowBlur& blur = glowWithSheet();
        blur.forget();
        Copy copy = emptyCopy();
        blur.update(intoCopy, &copy);
        long area = 0;
        for (const GlowRect& b : copy.blocks)
            area += static_cast<long>(b.right - b.left) * (b.bottom - b.top);
        EXPECT_EQ(area, static_cast<long>(copy.width) * copy.height);
        // The far corner's cell is covered by the opaque glow, as every other cell is.
        const int x = kGlowMargin + (wide - 1) * kGlowCellPx + kGlowCellPx / 2;
        const int y = kGlowMargin + (high - 1) * kGlowCellPx + kGlowCellPx / 2;
        EXPECT_GT(copy.pixels[(static_cast<std::size_t>(y) * copy.width + x) * 4 + 3], 250);
    }
}
