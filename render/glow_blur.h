// The victory glow made on the CPU: a Gaussian blur of the board image, for systems without a blur effect.
#pragma once

#include <cstdint>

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

// Everything is fixed-size, so one object made at start-up serves every board; it is large, so it lives
// in static storage.
class GlowBlur {
  public:
    // The tile sheet, in pairs of rows: `rows` (even) rows of B, G, R, x bytes from sheet row `firstRow`.
    void takeSheetRows(int firstRow, int rows, const std::uint8_t* bgrx, int pitch);

    static int copyWidth(int tilesWide) { return tilesWide * kGlowCellPx + 2 * kGlowMargin; }
    static int copyHeight(int tilesHigh) { return tilesHigh * kGlowCellPx + 2 * kGlowMargin; }

    // The copy behind the sink was made anew: the next update redraws all of it.
    void forget() { upToDate = false; }

    // Brings the copy up to date with the board as drawTile draws it at rest: only the blocks a changed
    // cell reaches through the blur, or everything after forget().
    void update(GlowSink sink, void* context);

  private:
    static constexpr int kRadius = 8;
    static constexpr int kBlockWidth = 128;
    static constexpr int kTurnWidth = kGlowCellPx + 2 * kRadius;
    static constexpr int kBlockRows = 64;

    void blurRegion(const GlowRect& region, GlowSink sink, void* context);
    void blurBlock(const GlowRect& block, GlowSink sink, void* context);
    template <int Width>
    void blurBlockOf(const GlowRect& block, GlowSink sink, void* context);
    void sourceRow(int v, int firstU, int count, float* out) const;

    // The sheet reduced 2 x 2 to 64 x 512, opaque.
    std::uint8_t sheet[kSheetHeightPx / kGlowReduction][kSheetWidthPx / kGlowReduction * 4] = {};
    // The sheet cell (column * 32 + row) the copy shows for each board cell.
    std::uint8_t shown[127 * 127] = {};
    // Cells that changed since the last update, while they are few enough to blur one by one.
    std::uint16_t changed[127 * 127] = {};
    bool upToDate = false;
    int shownWide = 0, shownHigh = 0;

    float line[(kBlockWidth + 2 * kRadius) * 4] = {};
    float across[kBlockRows + 2 * kRadius][kBlockWidth * 4] = {};
    float sum[kBlockWidth * 4] = {};
    std::uint8_t out[kBlockRows][kBlockWidth * 4] = {};
};
