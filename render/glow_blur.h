// The victory glow made on the CPU: a Gaussian blur of the board image, for systems without a blur effect.
#pragma once

#include <cstdint>

#include "render/tile_looks.h"

// The blurred copy has one pixel per 2 x 2 board-image pixels and reaches kGlowMargin of its pixels past
// every board edge, where the blur has faded below what 8 bits show.
constexpr int kGlowReduction = 2;
constexpr int kGlowMargin = 8;
constexpr int kGlowCellPx = 32 / kGlowReduction;
constexpr int kSheetWidthPx = 128;
constexpr int kSheetHeightPx = 1024;

// A rectangle of the blurred copy, in its own pixels; right and bottom are exclusive.
struct GlowRect {
    int left, top, right, bottom;
};

// Takes a finished block of the blurred copy: premultiplied B, G, R, A bytes, `pitch` bytes a row, the
// first byte being the block's top-left pixel.
using GlowSink = void (*)(void* context, const GlowRect& block, const std::uint8_t* pixels, int pitch);

// The blur is linear and everything outside the board is transparent, so the blurred board is the sum of
// its cells blurred one by one. Each tile picture a cell can show at rest is blurred once, when the sheet
// arrives; the copy is then made by adding up, for every pixel, the four cells whose blur reaches it.
// Everything is fixed-size, so one object made at start-up serves every board; it is large, so it lives in
// static storage.
class GlowBlur {
  public:
    // The sheet of one body look in the palette on the board, in pairs of rows from the top: `rows` (even)
    // rows of B, G, R, x bytes from sheet row `firstRow`. A won board shows no warnings, so only the plain
    // and the locked sheets are blurred; a warned cell is blurred as it is without its warning.
    void takeSheetRows(BodyLook body, int firstRow, int rows, const std::uint8_t* bgrx, int pitch);

    // Whether every picture has arrived: only then is the copy opaque wherever the blur covers the board.
    bool haveSheet() const { return rowsBlurred[0] == 0xFFFFFFFFu && rowsBlurred[1] == 0xFFFFFFFFu; }

    static int copyWidth(int tilesWide) { return tilesWide * kGlowCellPx + 2 * kGlowMargin; }
    static int copyHeight(int tilesHigh) { return tilesHigh * kGlowCellPx + 2 * kGlowMargin; }

    // The copy behind the sink was made anew: the next update redraws all of it.
    void forget() { upToDate = false; }

    // Brings the copy up to date with the board as drawTile draws it at rest: only the blocks a changed
    // cell reaches through the blur, or everything after forget().
    void update(GlowSink sink, void* context);

  private:
    static constexpr int kRadius = kGlowMargin;
    // A cell's blur covers its own pixels and kRadius more on every side.
    static constexpr int kReachPx = kGlowCellPx + 2 * kRadius;
    static constexpr int kBlockWidth = 128;
    static constexpr int kBlockRows = 32;
    // The sums run kReachPx past both sides of a block, so that every cell adds whole rows.
    static constexpr int kSumWidth = kBlockWidth + 2 * kReachPx;
    // Pictures at rest: the 32 rows of the Normal column, then the 32 of the Source column, plain and then
    // locked.
    static constexpr int kPicturesPerSheet = 64;
    static constexpr int kPictures = 2 * kPicturesPerSheet;

    void blurPictures(int sheet, int sheetRow);
    void blurRegion(const GlowRect& region, GlowSink sink, void* context);
    template <int Width>
    void blurBlock(const GlowRect& block, GlowSink sink, void* context);

    // One row of sheet cells reduced 2 x 2, opaque, while it arrives.
    std::uint8_t strip[kGlowCellPx][kSheetWidthPx / kGlowReduction * 4] = {};
    // Each picture at rest blurred alone: B, G, R, A in 1/256 steps over its kReachPx x kReachPx reach.
    std::uint16_t pictures[kPictures][kReachPx][kReachPx * 4] = {};
    // The picture the copy shows for each board cell.
    std::uint8_t shown[127 * 127] = {};
    std::uint32_t rowsBlurred[2] = {};
    bool upToDate = false;
    int shownWide = 0, shownHigh = 0;
    // Cells that changed since the last update, while they are few enough to blur one by one.
    std::uint16_t changed[127 * 127] = {};

    std::uint16_t sum[kBlockRows][kSumWidth * 4] = {};
    std::uint8_t out[kBlockRows][kBlockWidth * 4] = {};
};
