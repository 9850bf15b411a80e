// The looks a tile is drawn in, every one made from the one stored tile sheet by a rule over its colours.
#pragma once

#include <cstdint>

#include "core/board.h"

struct SheetColour {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    bool operator==(const SheetColour&) const = default;
};

// The six colours the stored sheet is drawn in; the rule recognises its pixels by these exact values.
namespace SheetInk {
constexpr SheetColour kBlack = {0, 0, 0};
constexpr SheetColour kGrey = {128, 128, 128};
constexpr SheetColour kRed = {255, 0, 0};
constexpr SheetColour kGreen = {0, 255, 0};
constexpr SheetColour kYellow = {255, 255, 0};
constexpr SheetColour kBlue = {0, 0, 255};
}  // namespace SheetInk

// Red and green are the pair that red-green deficient players confuse; the colour-blind pair differs in
// lightness as well as in hue, so it stays apart under protanopia, deuteranopia and tritanopia alike.
enum class LinkPalette : std::uint8_t { Standard, ColourBlind };
constexpr int kLinkPalettes = 2;

struct LinkColours {
    SheetColour lit;
    SheetColour unlit;
};
constexpr LinkColours kColourBlindLinks = {{0, 255, 136}, {192, 0, 240}};
constexpr LinkColours linkColours(LinkPalette palette) {
    return palette == LinkPalette::ColourBlind ? kColourBlindLinks
                                               : LinkColours{SheetInk::kGreen, SheetInk::kRed};
}

// What a tile's body says. A locked body is the picture's body at half brightness; a warning body, for a
// tile that is certainly wrong, is striped across in orange, which tells it apart by its pattern where a
// player cannot tell its colour.
enum class BodyLook : std::uint8_t { Plain, Locked, Warning, WarningLocked };
constexpr int kBodyLooks = 4;
constexpr SheetColour kWarningStripe = {255, 128, 0};
// Diagonal stripes, each this many pixels of x + y wide within a cell; a cell holds whole periods, so the
// stripes of neighbouring tiles line up.
constexpr int kWarningStripePx = 4;

constexpr BodyLook bodyLook(bool warning, bool locked) {
    return static_cast<BodyLook>((warning ? 2 : 0) + (locked ? 1 : 0));
}
constexpr bool isLockedBody(BodyLook body) {
    return body == BodyLook::Locked || body == BodyLook::WarningLocked;
}
constexpr bool isWarningBody(BodyLook body) {
    return body == BodyLook::Warning || body == BodyLook::WarningLocked;
}

// One look of the whole sheet: the links' palette and the body. The sheets made from the stored one are
// numbered by index().
struct TileLook {
    LinkPalette palette = LinkPalette::Standard;
    BodyLook body = BodyLook::Plain;
    constexpr int index() const { return static_cast<int>(palette) * kBodyLooks + static_cast<int>(body); }
    bool operator==(const TileLook&) const = default;
};
constexpr int kTileLooks = kLinkPalettes * kBodyLooks;
constexpr TileLook tileLookAt(int index) {
    return {static_cast<LinkPalette>(index / kBodyLooks), static_cast<BodyLook>(index % kBodyLooks)};
}

// The colour `look` gives the stored sheet's pixel at (x, y), in sheet pixels. A colour the sheet is not
// drawn in passes unchanged.
SheetColour lookColour(TileLook look, SheetColour stored, int x, int y);

// Makes one look of the whole sheet: `width` x `height` pixels of B, G, R, x bytes, `pitch` bytes a row, into
// `out` of the same layout (`outPitch` bytes a row). The fourth byte of each pixel is copied.
void makeLook(TileLook look, const std::uint8_t* bgrx, int width, int height, int pitch, std::uint8_t* out,
              int outPitch);

// What the board's looks depend on besides its tiles and locks: the links' palette the player chose, and
// the cells marked as certainly wrong. A change redraws the cells it touches.
struct BoardLooks {
    LinkPalette palette;
    std::uint8_t warning[kGridCells];
};
extern BoardLooks boardLooks;

inline bool hasWarning(int x, int y) { return boardLooks.warning[cellIndex(x, y)] != 0; }
