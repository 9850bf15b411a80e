// The rule that makes every look from the stored sheet: a swap of its exact colours.
#include "render/tile_looks.h"

// Static storage zeroes this before any code runs, so it starts with the Standard palette and no
// cell warned.
BoardLooks boardLooks;

namespace {

SheetColour halved(SheetColour c) {
    return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
            static_cast<std::uint8_t>(c.b / 2)};
}

SheetColour bodyColour(BodyLook body, int x, int y) {
    // Taken within the cell, so every cell repeats one pattern: sheet pixel (35, 6) gives 3 + 6 =
    // 9, and 9 / 4 = 2 is even, so a warning body is orange there.
    const int within = x % kTilePx + y % kTilePx;
    const bool stripe = isWarningBody(body) && (within / kWarningStripePx) % 2 == 0;
    const SheetColour colour = stripe ? kWarningStripe : SheetInk::kGrey;
    // Halving comes after the stripe is chosen, so a locked warning keeps its pattern, in {127,
    // 64, 0} and {64, 64, 64}.
    return isLockedBody(body) ? halved(colour) : colour;
}

}  // namespace

SheetColour lookColour(TileLook look, SheetColour stored, int x, int y) {
    const LinkColours links = linkColours(look.palette);
    // Matches are exact: a grey even one step off 128 falls through to the end unchanged.
    if (stored == SheetInk::kGrey) return bodyColour(look.body, x, y);
    if (stored == SheetInk::kGreen) return links.lit;
    if (stored == SheetInk::kRed) return links.unlit;
    return stored;
}

void makeLook(TileLook look, const std::uint8_t* bgrx, int width, int height, int pitch, std::uint8_t* out,
              int outPitch) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bgrx + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint8_t* to = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            // Bytes lie B, G, R in memory, so red is read from index 2.
            const SheetColour c = lookColour(look, {from[2], from[1], from[0]}, x, y);
            to[0] = c.b;
            to[1] = c.g;
            to[2] = c.r;
            to[3] = from[3];
        }
    }
}
