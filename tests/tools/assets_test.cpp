// The committed tile sheet, sounds and icon keep the formats and the picture rules the game relies on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the resource files byte by byte, reading them from TORVIX_RES_DIR and picking their
// headers apart by hand. The bitmap tests share one loaded copy of the sheet and address it by
// cell, while the sound and icon tests read their own files. The icon test follows the directory
// to each picture and passes the last one to a small PNG reader built on zlib. A file that cannot
// be opened reads as empty, so a size check has to come before any direct indexing.
Bytes readRes(const std::string& name) {
    std::ifstream in(std::string(TORVIX_RES_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian: the bytes 0x2C, 0x01 give 300. A read past the end throws from at(), which fails
// the test.
std::uint32_t u16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
// No bounds check here, unlike u16: the caller must know that four bytes remain.
std::string tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

constexpr int kWidth = 128;
constexpr int kHeight = 1024;
// File header, info header and 256 palette entries of four bytes put the pixels at 1078. Rows of
// 128 one-byte pixels are already a multiple of four, so there is no row padding to account for.
constexpr std::size_t kPixelsAt = 14 + 40 + 256 * 4;

// Palette indices as the sheet stores them, in this order.
enum Ink : std::uint8_t { kBlack, kGrey, kRed, kGreen, kYellow, kBlue, kInks };

class TileSheet : public ::testing::Test {
  protected:
    // Runs once for the whole suite; the tests only read the shared bytes.
    static void SetUpTestSuite() { sheet_ = readRes("tiles.bmp"); }
    // A fatal failure here skips the test body, so the bodies can index the sheet without checking
    // its size again.
    void SetUp() override { ASSERT_EQ(sheet_.size(), kPixelsAt + kWidth * kHeight) << "res/tiles.bmp"; }

    // Top-down coordinates; the file stores rows bottom-up.
    static std::uint8_t at(int x, int y) {
        // The top row is stored last: y = 0 starts 1023 * 128 = 130944 bytes into the pixels.
        return sheet_.at(kPixelsAt + static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x));
    }
    // Cells are 32 pixels square: column 1, row 2, x 15, y 1 is sheet pixel (47, 65).
    static std::uint8_t cellAt(int column, int row, int x, int y) {
        return at(column * 32 + x, row * 32 + y);
    }
    static bool isLink(std::uint8_t ink) { return ink == kRed || ink == kGreen; }

    static Bytes sheet_;
};
Bytes TileSheet::sheet_;

TEST_F(TileSheet, IsAnUncompressed8BitBottomUpBitmapWithTheSixColours) {
    EXPECT_EQ(tag(sheet_, 0).substr(0, 2), "BM");
    EXPECT_EQ(u32(sheet_, 2), sheet_.size());
    EXPECT_EQ(u32(sheet_, 10), kPixelsAt);
    EXPECT_EQ(u32(sheet_, 14), 40u);
    EXPECT_EQ(u32(sheet_, 18), std::uint32_t{kWidth});
    EXPECT_EQ(u32(sheet_, 22), std::uint32_t{kHeight}) << "positive height: bottom-up rows";
    EXPECT_EQ(u16(sheet_, 26), 1u);
    EXPECT_EQ(u16(sheet_, 28), 8u);
    EXPECT_EQ(u32(sheet_, 30), 0u) << "BI_RGB";
    EXPECT_EQ(u32(sheet_, 34), std::uint32_t{kWidth * kHeight});
    // In a BMP header, 0 colours used means the full palette for the bit depth, so both spellings
    // say 256.
    EXPECT_TRUE(u32(sheet_, 46) == 0 || u32(sheet_, 46) == 256);

    const std::uint8_t rgb[kInks][3] = {{0, 0, 0},   {128, 128, 128}, {255, 0, 0},
                                        {0, 255, 0}, {255, 255, 0},   {0, 0, 255}};
    for (int i = 0; i < kInks; ++i) {
        // The palette starts at 14 + 40 = 54, and an entry is stored as blue, green, red and a
        // spare byte, hence the reversed offsets below.
        const std::size_t entry = 54 + 4 * static_cast<std::size_t>(i);
        EXPECT_EQ(sheet_[entry + 2], rgb[i][0]) << "palette entry " << i;
        EXPECT_EQ(sheet_[entry + 1], rgb[i][1]) << "palette entry " << i;
        EXPECT_EQ(sheet_[entry + 0], rgb[i][2]) << "palette entry " << i;
    }
    std::set<std::uint8_t> used(sheet_.begin() + kPixelsAt, sheet_.end());
    // Equality works both ways: a stray index fails, and so does a colour that is never used.
    EXPECT_EQ(used, (std::set<std::uint8_t>{kBlack, kGrey, kRed, kGreen, kYellow, kBlue}));
}

// An empty cell is black, and the source columns have nothing for unpowered values.
TEST_F(TileSheet, CellsThatAreNeverShownLitAreBlack) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 16; ++row) {
            // Leaves row 0 to check in columns 0 and 1, and rows 0 to 15 in the source columns 2
            // and 3.
            if (row != 0 && column < 2) continue;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    ASSERT_EQ(cellAt(column, row, x, y), kBlack) << "column " << column << " row " << row;
                }
            }
        }
    }
}

// Unpowered links are red, powered ones green, the source always carries its disc, and each link
// of a rest look reaches the border of the cell.
TEST_F(TileSheet, EachCellShowsItsLinksInTheColourOfItsPower) {
    for (int column = 0; column < 4; ++column) {
        const bool source = column >= 2;
        // Starts after the black cells. Row 16 is included in all columns: powered, but without a
        // link.
        for (int row = source ? 16 : 1; row < 32; ++row) {
            std::set<std::uint8_t> inks;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) inks.insert(cellAt(column, row, x, y));
            }
            // The low four bits of the row are the links and bit 4 is the power, so rows 0x05 and
            // 0x15 have the same links in red and in green.
            const bool links = (row & 0x0F) != 0;
            SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row));
            // A set counts a value as 0 or 1, so it can be compared with the condition turned into
            // a number.
            EXPECT_EQ(inks.count(kRed), std::size_t{links && row < 16});
            EXPECT_EQ(inks.count(kGreen), std::size_t{links && row >= 16});
            EXPECT_EQ(inks.count(kBlue), std::size_t{source});
            EXPECT_EQ(inks.count(kYellow), std::size_t{source});
            EXPECT_EQ(inks.count(kGrey), 1u);
            // Only the odd columns are held to these fixed border points. Row 0x05 must show a
            // link colour at the north and south points and none at the east and west ones.
            if (column % 2 == 1) {
                EXPECT_EQ(isLink(cellAt(column, row, 15, 1)), (row & 0x01) != 0) << "north";
                EXPECT_EQ(isLink(cellAt(column, row, 30, 15)), (row & 0x02) != 0) << "east";
                EXPECT_EQ(isLink(cellAt(column, row, 15, 29)), (row & 0x04) != 0) << "south";
                EXPECT_EQ(isLink(cellAt(column, row, 1, 15)), (row & 0x08) != 0) << "west";
            }
        }
    }
}

// Two connected neighbours must read as one straight line: the bar ends facing each other across
// the gap cover the same four pixels, 14..17.
TEST_F(TileSheet, BarsOfConnectedNeighboursLineUpAcrossTheGap) {
    struct Case {
        int column;
        int nearRow;  // the tile linking east (or south)
        int farRow;   // the tile linking west (or north)
        bool horizontal;
    };
    // The pairs cover unpowered and powered links, tiles with every link, and the source column;
    // both tiles of a pair come from the same column.
    const Case cases[] = {
        {1, 0x02, 0x08, true},  {1, 0x12, 0x18, true},  {1, 0x1F, 0x1F, true},  {3, 0x12, 0x1A, true},
        {1, 0x04, 0x01, false}, {1, 0x14, 0x11, false}, {1, 0x0F, 0x0F, false}, {3, 0x14, 0x15, false},
    };
    const std::set<int> expected = {14, 15, 16, 17};
    for (const Case& c : cases) {
        std::set<int> nearEnd, farEnd;
        for (int i = 0; i < 32; ++i) {
            if (c.horizontal) {
                // The near tile's east end is read down x = 30 and the far tile's west end down x
                // = 1.
                if (isLink(cellAt(c.column, c.nearRow, 30, i))) nearEnd.insert(i);
                if (isLink(cellAt(c.column, c.farRow, 1, i))) farEnd.insert(i);
                // The outermost pixels must stay free of link colour, or the bars would touch and
                // the gap between the tiles would vanish.
                EXPECT_FALSE(isLink(cellAt(c.column, c.nearRow, 31, i)));
                EXPECT_FALSE(isLink(cellAt(c.column, c.farRow, 0, i)));
            } else {
                if (isLink(cellAt(c.column, c.nearRow, i, 29))) nearEnd.insert(i);
                if (isLink(cellAt(c.column, c.farRow, i, 1))) farEnd.insert(i);
                EXPECT_FALSE(isLink(cellAt(c.column, c.nearRow, i, 30)));
                EXPECT_FALSE(isLink(cellAt(c.column, c.farRow, i, 0)));
            }
        }
        SCOPED_TRACE("column " + std::to_string(c.column) + " rows " + std::to_string(c.nearRow) + "/" +
                     std::to_string(c.farRow));
        // Comparing whole sets catches a bar that is too thick or shifted as well as one that is
        // missing.
        EXPECT_EQ(nearEnd, expected);
        EXPECT_EQ(farEnd, expected);
    }
}

TEST(Sounds, ArePlainMono8BitPcmOfTheExpectedLengthThatStartAndEndInSilence) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint32_t dataBytes;
    };
    const Case cases[] = {{"click.wav", 44100, 2872}, {"victory.wav", 11025, 31744}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes wav = readRes(c.name);
        // The header is 12 bytes of RIFF, 24 of format chunk and 8 of data chunk head. Being
        // fatal, this check also keeps the fixed offsets below inside the file.
        ASSERT_EQ(wav.size(), 44u + c.dataBytes);
        EXPECT_EQ(tag(wav, 0), "RIFF");
        // The RIFF length leaves out its own first 8 bytes: 36 + 2872 = 2908 for the click.
        EXPECT_EQ(u32(wav, 4), 36u + c.dataBytes);
        EXPECT_EQ(tag(wav, 8), "WAVE");
        EXPECT_EQ(tag(wav, 12), "fmt ");
        EXPECT_EQ(u32(wav, 16), 16u);
        EXPECT_EQ(u16(wav, 20), 1u) << "PCM";
        EXPECT_EQ(u16(wav, 22), 1u) << "channels";
        EXPECT_EQ(u32(wav, 24), c.rate);
        // One channel of one byte per sample makes the byte rate equal to the sample rate.
        EXPECT_EQ(u32(wav, 28), c.rate) << "bytes per second";
        EXPECT_EQ(u16(wav, 32), 1u) << "block align";
        EXPECT_EQ(u16(wav, 34), 8u) << "bits per sample";
        EXPECT_EQ(tag(wav, 36), "data");
        EXPECT_EQ(u32(wav, 40), c.dataBytes);

        // A step at either end would be heard as a pop on top of the sound.
        EXPECT_NEAR(wav[44], 128, 2);
        // Unsigned 8-bit samples rest at 128, not at 0. The first sample may be off by 2, but the
        // last must be exact.
        EXPECT_EQ(wav.back(), 128);
        int loudest = 0;
        for (std::size_t i = 44; i < wav.size(); ++i) loudest = std::max(loudest, std::abs(wav[i] - 128));
        EXPECT_GT(loudest, 64) << "too quiet to hear";
        // The distance from 128 is 128 for a sample of 0 and 127 for 1 or 255, so those three
        // values count as clipping.
        EXPECT_LT(loudest, 127) << "clipped";
    }
}

// The pixels of a PNG holding one 8-bit RGBA picture with unfiltered rows, after checking every chunk's
// checksum; empty when it is anything else.
Bytes pngPixels(const Bytes& png, int size) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) return {};
    // PNG numbers are big-endian, unlike those of the other formats here. Widening before the
    // shift keeps a high top byte out of an int's sign bit.
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{png.at(at)} << 24 | std::uint32_t{png.at(at + 1)} << 16 |
               std::uint32_t{png.at(at + 2)} << 8 | png.at(at + 3);
    };
    Bytes deflated;
    bool header = false, end = false;
    for (std::size_t at = 8; at < png.size() && !end;) {
        const std::uint32_t length = be32(at);
        // A chunk is its length, type and checksum, four bytes each, around the body. This check
        // must precede the body and checksum reads below, as the length comes from the file.
        if (at + 12 + length > png.size()) return {};
        const std::string type = tag(png, at + 4);
        const std::uint8_t* body = png.data() + at + 8;
        // The checksum covers the type and the body but not the length, so it starts at at + 4 and
        // spans length + 4 bytes. The inner call yields zlib's starting value.
        if (crc32(crc32(0L, Z_NULL, 0), png.data() + at + 4, length + 4) != be32(at + 8 + length)) return {};
        if (type == "IHDR") {
            const Bytes want = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, standard filters, no interlace
            // Width and height fill the first 8 body bytes and the five settings follow. The
            // length is tested first, so the comparison stays inside the body.
            header = length == 13 && be32(at + 8) == std::uint32_t(size) &&
                     be32(at + 12) == std::uint32_t(size) && std::equal(want.begin(), want.end(), body + 8);
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, so they are joined before anything is
            // inflated.
            deflated.insert(deflated.end(), body, body + length);
        }
        end = type == "IEND";
        at += 12 + length;
    }
    if (!header || !end) return {};
    // Each row has a filter byte ahead of its pixels: 1025 bytes for a width of 256.
    const std::size_t rowBytes = static_cast<std::size_t>(size) * 4 + 1;
    // The spare byte exposes a stream that is too long: it either fills that byte or makes
    // uncompress fail. At size 256 exactly 262400 of the 262401 bytes must be used.
    Bytes rows(rowBytes * static_cast<std::size_t>(size) + 1);
    uLongf rowsLength = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &rowsLength, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK ||
        rowsLength != rows.size() - 1) {
        return {};
    }
    Bytes pixels;
    for (int y = 0; y < size; ++y) {
        const auto row = rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        // Filter 0 means the bytes are stored as they are; any other would have to be undone from
        // neighbouring pixels.
        if (*row != 0) return {};
        pixels.insert(pixels.end(), row + 1, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return pixels;
}

TEST(Icon, HoldsThreeSmall32BitDibsWithMasksMatchingAlphaAndA256PixelPng) {
    const Bytes ico = readRes("torvix.ico");
    ASSERT_GE(ico.size(), 6u + 4 * 16);
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u) << "icon";
    ASSERT_EQ(u16(ico, 4), 4u);
    const int sizes[] = {16, 32, 48};
    // The first picture must follow the 6-byte head and four 16-byte entries, at 70. Each later
    // one must begin where the previous ends, so gaps and overlaps fail.
    std::size_t expectedOffset = 6 + 4 * 16;
    for (int i = 0; i < 3; ++i) {
        const int size = sizes[i];
        SCOPED_TRACE("size " + std::to_string(size));
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        EXPECT_EQ(ico[entry], size % 256);
        EXPECT_EQ(ico[entry + 1], size % 256);
        EXPECT_EQ(u16(ico, entry + 6), 32u);
        // The mask has one bit per pixel in rows padded to four bytes: 4 bytes for widths 16 and
        // 32, 8 for 48.
        const std::size_t maskRow = static_cast<std::size_t>((size + 31) / 32 * 4);
        const std::size_t colourBytes = static_cast<std::size_t>(size * size * 4);
        // For size 16 this is 40 + 1024 + 64 = 1128 bytes. It is fatal because the pixel loop
        // relies on this layout.
        ASSERT_EQ(u32(ico, entry + 8), 40 + colourBytes + maskRow * size);
        ASSERT_EQ(u32(ico, entry + 12), expectedOffset);
        const std::size_t dib = expectedOffset;
        expectedOffset += u32(ico, entry + 8);
        ASSERT_LE(expectedOffset, ico.size());

        EXPECT_EQ(u32(ico, dib), 40u);
        EXPECT_EQ(u32(ico, dib + 4), std::uint32_t(size));
        EXPECT_EQ(u32(ico, dib + 8), std::uint32_t(2 * size)) << "colour rows plus mask rows";
        EXPECT_EQ(u16(ico, dib + 14), 32u);
        EXPECT_EQ(u32(ico, dib + 16), 0u) << "BI_RGB";

        // Readers that ignore alpha draw through the mask, so both must agree on the shape.
        int opaque = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Pixels are stored as blue, green, red, alpha. Colour and mask rows share the
                // same order, so y needs no flipping for either.
                const std::uint8_t alpha = ico[dib + 40 + static_cast<std::size_t>((y * size + x) * 4 + 3)];
                const std::uint8_t maskByte = ico[dib + 40 + colourBytes + y * maskRow + x / 8];
                // The leftmost pixel is the highest bit: x = 10 is bit 5 of the second byte.
                const bool masked = (maskByte >> (7 - x % 8)) & 1;
                // Only fully clear pixels are masked out; a partly transparent one must stay
                // unmasked.
                ASSERT_EQ(masked, alpha == 0) << "pixel " << x << "," << y;
                opaque += alpha == 255;
            }
        }
        EXPECT_GT(opaque, size * size / 2);
    }

    const std::size_t entry = 6 + 16 * 3;
    EXPECT_EQ(ico[entry], 0) << "256 is written as 0";
    EXPECT_EQ(ico[entry + 1], 0);
    EXPECT_EQ(u16(ico, entry + 6), 32u);
    ASSERT_EQ(u32(ico, entry + 12), expectedOffset);
    const std::size_t pngBytes = u32(ico, entry + 8);
    // The PNG is the last picture and must end exactly at the end of the file.
    ASSERT_EQ(expectedOffset + pngBytes, ico.size());
    const Bytes pixels =
        pngPixels(Bytes(ico.begin() + static_cast<std::ptrdiff_t>(expectedOffset), ico.end()), 256);
    // pngPixels returns nothing for a picture it rejects, so this has to stop the test before
    // pixels[3] is read.
    ASSERT_EQ(pixels.size(), 256u * 256 * 4) << "not a valid 256 x 256 RGBA PNG";
    int opaque = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4) opaque += pixels[i] == 255;
    EXPECT_GT(opaque, 256 * 256 / 2);
    EXPECT_EQ(pixels[3], 0) << "the rounded corner is clear";
}

}  // namespace
