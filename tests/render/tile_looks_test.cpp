// Every look made from the stored tile sheet, pixel for pixel, and the colours' distances under colour-blind
// vision.
#include "render/tile_looks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/glow_blur.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// res/tiles.bmp as the game receives it from the system: B, G, R, x, top row first.
Bytes storedSheet() {
    std::ifstream in(std::string(TORVIX_RES_DIR) + "/tiles.bmp", std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    constexpr std::size_t kPalette = 54, kPixels = 54 + 256 * 4;
    Bytes sheet(kSheetWidthPx * kSheetHeightPx * 4);
    if (file.size() != kPixels + kSheetWidthPx * kSheetHeightPx) return {};
    for (int y = 0; y < kSheetHeightPx; ++y) {
        for (int x = 0; x < kSheetWidthPx; ++x) {
            const std::size_t index =
                file[kPixels + static_cast<std::size_t>(kSheetHeightPx - 1 - y) * kSheetWidthPx + x];
            std::uint8_t* p = &sheet[static_cast<std::size_t>(y * kSheetWidthPx + x) * 4];
            std::copy_n(&file[kPalette + 4 * index], 3, p);
            // Junk where the system leaves the fourth byte undefined; a look passes it on untouched.
            p[3] = static_cast<std::uint8_t>(x * 7 + y);
        }
    }
    return sheet;
}

SheetColour at(const Bytes& sheet, int x, int y) {
    const std::uint8_t* p = &sheet[static_cast<std::size_t>(y * kSheetWidthPx + x) * 4];
    return {p[2], p[1], p[0]};
}

// Formatted in one piece: GCC 12 at -O3 warns falsely (-Wrestrict) about a chain of string additions.
std::string name(SheetColour c) {
    char text[24];
    std::snprintf(text, sizeof text, "(%u, %u, %u)", unsigned{c.r}, unsigned{c.g}, unsigned{c.b});
    return text;
}

// What each look must show, written out colour by colour: links by palette, and the body plain, at half
// brightness when locked, striped orange across when warned.
struct Expected {
    SheetColour lit, unlit;
    SheetColour body, stripe;
};
Expected expected(TileLook look) {
    const bool colourBlind = look.palette == LinkPalette::ColourBlind;
    const SheetColour lit = colourBlind ? SheetColour{0, 255, 136} : SheetColour{0, 255, 0};
    const SheetColour unlit = colourBlind ? SheetColour{192, 0, 240} : SheetColour{255, 0, 0};
    switch (look.body) {
        case BodyLook::Plain:
            return {lit, unlit, {128, 128, 128}, {128, 128, 128}};
        case BodyLook::Locked:
            return {lit, unlit, {64, 64, 64}, {64, 64, 64}};
        case BodyLook::Warning:
            return {lit, unlit, {128, 128, 128}, {255, 128, 0}};
        case BodyLook::WarningLocked:
            return {lit, unlit, {64, 64, 64}, {127, 64, 0}};
    }
    return {};
}

}  // namespace

TEST(TileLooks, EveryLookIsTheStoredSheetWithItsColoursSwapped) {
    const Bytes stored = storedSheet();
    ASSERT_FALSE(stored.empty()) << "res/tiles.bmp is not the 128 x 1024 8-bit sheet";
    Bytes made(stored.size());
    for (int i = 0; i < kTileLooks; ++i) {
        const TileLook look = tileLookAt(i);
        ASSERT_EQ(look.index(), i);
        SCOPED_TRACE("look " + std::to_string(i));
        makeLook(look, stored.data(), kSheetWidthPx, kSheetHeightPx, kSheetWidthPx * 4, made.data(),
                 kSheetWidthPx * 4);
        const Expected want = expected(look);
        int stripes = 0, bodies = 0;
        for (int y = 0; y < kSheetHeightPx; ++y) {
            for (int x = 0; x < kSheetWidthPx; ++x) {
                const SheetColour from = at(stored, x, y);
                SheetColour to = from;
                if (from == SheetInk::kGreen) to = want.lit;
                if (from == SheetInk::kRed) to = want.unlit;
                if (from == SheetInk::kGrey) {
                    const bool stripe = (x % 32 + y % 32) % 8 < 4;
                    to = stripe ? want.stripe : want.body;
                    ++bodies;
                    stripes += stripe;
                }
                const SheetColour got = at(made, x, y);
                ASSERT_EQ(got, to) << "pixel (" << x << ", " << y << ") of " << name(from) << " became "
                                   << name(got) << ", not " << name(to);
                const std::size_t alpha = static_cast<std::size_t>(y * kSheetWidthPx + x) * 4 + 3;
                ASSERT_EQ(made[alpha], stored[alpha]);
            }
        }
        // About half of a warned body is stripe: enough to see at a glance, and the body still shows.
        EXPECT_GT(stripes * 5, bodies * 2);
        EXPECT_LT(stripes * 5, bodies * 3);
    }
}

namespace {

// Colour vision as Machado, Oliveira and Fernandes (2009) simulate it at full severity: a matrix on linear
// RGB, the result clamped to the displayable range.
using Matrix = std::array<std::array<double, 3>, 3>;
struct Vision {
    const char* name;
    Matrix m;
};
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

struct Lab {
    double l, a, b;
};

// sRGB with its D65 white to CIE L*a*b*, through the simulated vision.
Lab seen(const Vision& vision, SheetColour c) {
    auto linear = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double rgb[3] = {linear(c.r), linear(c.g), linear(c.b)};
    double sim[3];
    for (int i = 0; i < 3; ++i)
        sim[i] =
            std::clamp(vision.m[i][0] * rgb[0] + vision.m[i][1] * rgb[1] + vision.m[i][2] * rgb[2], 0.0, 1.0);
    const double x = 0.4124564 * sim[0] + 0.3575761 * sim[1] + 0.1804375 * sim[2];
    const double y = 0.2126729 * sim[0] + 0.7151522 * sim[1] + 0.0721750 * sim[2];
    const double z = 0.0193339 * sim[0] + 0.1191920 * sim[1] + 0.9503041 * sim[2];
    auto f = [](double t) {
        constexpr double kDelta = 6.0 / 29.0;
        return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
    };
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deltaE(const Vision& vision, SheetColour p, SheetColour q) {
    const Lab a = seen(vision, p), b = seen(vision, q);
    return std::hypot(a.l - b.l, a.a - b.a, a.b - b.b);
}

}  // namespace

// The standard pair is the row that fails: red and green are 171 apart to normal eyes and 28 to deuteranopes.
TEST(TileLooks, ColourBlindLinksStayApartFromEachOtherAndFromTheBodyUnderEveryVision) {
    struct Case {
        LinkPalette palette;
        bool apartForAll;
    };
    for (const Case c : {Case{LinkPalette::ColourBlind, true}, Case{LinkPalette::Standard, false}}) {
        const LinkColours links = linkColours(c.palette);
        bool apart = true;
        for (const Vision& vision : kVisions) {
            const double pair = deltaE(vision, links.lit, links.unlit);
            const double lit = deltaE(vision, links.lit, SheetInk::kGrey);
            const double unlit = deltaE(vision, links.unlit, SheetInk::kGrey);
            apart = apart && pair >= 80 && lit >= 35 && unlit >= 35;
            if (c.apartForAll) {
                SCOPED_TRACE(vision.name);
                EXPECT_GE(pair, 80) << "lit " << name(links.lit) << " against unlit " << name(links.unlit);
                EXPECT_GE(lit, 35) << "lit against the grey body";
                EXPECT_GE(unlit, 35) << "unlit against the grey body";
            }
        }
        EXPECT_EQ(apart, c.apartForAll) << "palette " << static_cast<int>(c.palette);
    }
}

// A warned body, locked or not, must not pass for a plain or a locked one, whatever the player's vision.
TEST(TileLooks, EveryBodyColourStaysApartFromTheOthersUnderEveryVision) {
    const SheetColour bodies[] = {{128, 128, 128}, {64, 64, 64}, kWarningStripe, {127, 64, 0}};
    for (const Vision& vision : kVisions) {
        for (const SheetColour& p : bodies) {
            for (const SheetColour& q : bodies) {
                if (p == q) continue;
                EXPECT_GE(deltaE(vision, p, q), 25) << vision.name << " " << name(p) << " " << name(q);
            }
        }
    }
}
