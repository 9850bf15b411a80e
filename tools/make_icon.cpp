// Draws the application icon, a powered source tile with four links, at the sizes the shell asks for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/asset_writers.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 256};

// Each pixel is sampled on a 4 x 4 grid; coverage becomes alpha and averaged colour, so the small
// sizes keep their shape without any floating point.
constexpr int kSamples = 4;

struct Bgra {
    int b;
    int g;
    int r;
    int a;
};
constexpr Bgra kClear = {0, 0, 0, 0};
constexpr Bgra kBlack = {0, 0, 0, 255};
constexpr Bgra kGrey = {128, 128, 128, 255};
constexpr Bgra kGreen = {0, 255, 0, 255};
constexpr Bgra kYellow = {0, 255, 255, 255};
constexpr Bgra kBlue = {255, 0, 0, 255};

// Lengths in eighths of a pixel, measured from the icon centre. Proportions follow the game's tile,
// with a floor of whole pixels so that the rings and bars survive at 16 x 16.
struct Layout {
    int outer;
    int outerRadius;
    int body;
    int bodyRadius;
    int barHalf;
    int edgeHalf;
    int barReach;
    int blue;
    int yellow;
    int black;
};

int atLeast(int value, int floor) { return value > floor ? value : floor; }

Layout layoutFor(int size) {
    const int eighths = 8 * size;
    auto part = [&](int perMille) { return perMille * eighths / 1000; };
    Layout l{};
    l.outer = eighths / 2;
    l.outerRadius = part(150);
    l.body = l.outer - atLeast(part(45), 8);
    l.bodyRadius = part(100);
    l.barHalf = atLeast(part(62), 6);
    l.edgeHalf = l.barHalf + atLeast(part(45), 8);
    l.barReach = l.outer - atLeast(part(20), 4);
    l.blue = part(185);
    l.yellow = l.blue + atLeast(part(30), 8);
    l.black = l.yellow + atLeast(part(30), 8);
    return l;
}

bool inRoundedSquare(int x, int y, int half, int radius) {
    x = std::abs(x);
    y = std::abs(y);
    if (x > half || y > half) return false;
    const int inner = half - radius;
    if (x <= inner || y <= inner) return true;
    return (x - inner) * (x - inner) + (y - inner) * (y - inner) <= radius * radius;
}

bool inCross(int x, int y, int half, int reach) {
    return (std::abs(x) <= half && std::abs(y) <= reach) || (std::abs(y) <= half && std::abs(x) <= reach);
}

// The topmost shape at a sample point, painted the way the tile sheet paints a source tile.
Bgra colourAt(const Layout& l, int x, int y) {
    const int r2 = x * x + y * y;
    if (r2 <= l.blue * l.blue) return kBlue;
    if (r2 <= l.yellow * l.yellow) return kYellow;
    if (r2 <= l.black * l.black) return kBlack;
    if (inCross(x, y, l.barHalf, l.barReach)) return kGreen;
    if (inCross(x, y, l.edgeHalf, l.barReach)) return kBlack;
    if (inRoundedSquare(x, y, l.body, l.bodyRadius)) return kGrey;
    if (inRoundedSquare(x, y, l.outer, l.outerRadius)) return kBlack;
    return kClear;
}

IconImage drawIcon(int size) {
    const Layout layout = layoutFor(size);
    IconImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4), 0)};
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int b = 0, g = 0, r = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample centres at odd eighths: 1, 3, 5, 7 within the pixel.
                    const int x = 8 * px + 2 * sx + 1 - 4 * size;
                    const int y = 8 * py + 2 * sy + 1 - 4 * size;
                    const Bgra c = colourAt(layout, x, y);
                    if (c.a == 0) continue;
                    b += c.b;
                    g += c.g;
                    r += c.r;
                    ++covered;
                }
            }
            if (covered == 0) continue;
            std::uint8_t* out = &image.bgra[static_cast<std::size_t>((py * size + px) * 4)];
            out[0] = static_cast<std::uint8_t>((b + covered / 2) / covered);
            out[1] = static_cast<std::uint8_t>((g + covered / 2) / covered);
            out[2] = static_cast<std::uint8_t>((r + covered / 2) / covered);
            out[3] =
                static_cast<std::uint8_t>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s torvix.ico\n", argv[0]);
        return 2;
    }
    std::vector<IconImage> images;
    for (int size : kSizes) images.push_back(drawIcon(size));
    return writeFile(argv[1], iconFile(images)) ? 0 : 1;
}
