/*
 * Checks PCX encoding byte by byte: the run-length code, the header fields, the closing palette,
 * the padding of scan lines and the colour planes, then the refusals and the writing to disk.
 * Picture builds the input from rows of one byte per pixel, and EncodePcx turns it into a file
 * held in memory. Word and Rows then pick out the parts to compare, relying on the fixed sizes of
 * the header and the palette.
 */
#include "render/pcx_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t HeaderSize = 128;
// One marker byte, then 256 colours of three bytes: 1 + 768.
constexpr std::size_t PaletteSize = 769;

// A palette picture of one row per entry of rows, each row given as one
// byte per pixel (packed here to the picture's depth).
PcxBitmap Picture(int bits, const std::vector<Bytes>& rows, std::vector<PcxColour> palette = {})
{
    PcxBitmap bitmap;
    bitmap.bitsPerPixel = bits;
    // The first row sets the width, so the other rows must not be longer. An empty list makes at()
    // throw.
    bitmap.width = int(rows.at(0).size());
    bitmap.height = int(rows.size());
    // Rounds up to whole bytes only: 10 pixels of 1 bit give (10 + 7) / 8 = 2. Padding to an even
    // count is left to the encoder, which is what the padding test relies on.
    bitmap.stride = (bitmap.width * bits + 7) / 8;
    bitmap.palette = std::move(palette);
    for (const Bytes& row : rows) {
        Bytes packed(std::size_t(bitmap.stride), 0);
        for (std::size_t x = 0; x < row.size(); ++x) {
            // The leftmost pixel takes the highest bits. At 1 bit, pixel 9 goes to byte 1 shifted
            // left by 6; at 4 bits, the row 1, 2, 15 packs to 0x12 0xF0.
            if (bits == 1)
                packed[x / 8] = std::uint8_t(packed[x / 8] | ((row[x] & 1) << (7 - x % 8)));
            else if (bits == 4)
                packed[x / 2] = std::uint8_t(packed[x / 2] | ((row[x] & 15) << (x % 2 ? 0 : 4)));
            else
                packed[x] = row[x];
        }
        bitmap.pixels.insert(bitmap.pixels.end(), packed.begin(), packed.end());
    }
    return bitmap;
}

int Word(const Bytes& file, std::size_t at)
{
    // The header's words are stored low byte first.
    return file[at] | (file[at + 1] << 8);
}

// The encoded rows between the header and the palette.
Bytes Rows(const Bytes& file)
{
    EXPECT_GE(file.size(), HeaderSize + PaletteSize);
    // The header is cut from the front and the palette from the back, so the result is right only
    // while nothing follows the palette.
    return Bytes(file.begin() + HeaderSize, file.end() - PaletteSize);
}

const std::vector<PcxColour> BlackWhite = {{0, 0, 0}, {255, 255, 255}};

TEST(PcxWriter, RunLengthCodeOfOnePlane)
{
    struct Case {
        const char* what;
        Bytes plane;
        Bytes code;
    };
    // A count byte is 0xC0 plus the run length, so a run ends at 63 (0xFF), and 100 bytes split
    // into 63 and 37 (0xC0 + 37 = 0xE5). A single byte of 0xC0 or more needs a count of 1, or a
    // reader would take it for a count itself.
    const Case cases[] = {
        {"a single low byte as it is", {0x3A}, {0x3A}},
        {"the highest plain byte", {0xBF}, {0xBF}},
        {"a single byte of $C0 or more is counted", {0xC5}, {0xC1, 0xC5}},
        {"$C0 itself", {0xC0}, {0xC1, 0xC0}},
        {"$FF", {0xFF}, {0xC1, 0xFF}},
        {"two equal bytes", {0x00, 0x00}, {0xC2, 0x00}},
        {"different bytes", {0x01, 0x02, 0xC7}, {0x01, 0x02, 0xC1, 0xC7}},
        {"63 equal bytes in one run", Bytes(63, 7), {0xFF, 7}},
        {"64 equal bytes: 63 and 1", Bytes(64, 7), {0xFF, 7, 7}},
        {"64 high bytes: 63 and a counted 1", Bytes(64, 0xD0), {0xFF, 0xD0, 0xC1, 0xD0}},
        {"100 equal bytes: 63 and 37", Bytes(100, 9), {0xFF, 9, 0xE5, 9}},
        {"126 equal bytes: 63 and 63", Bytes(126, 9), {0xFF, 9, 0xFF, 9}},
    };
    for (const Case& c : cases) {
        Bytes code;
        EncodePcxPlane(c.plane.data(), c.plane.size(), code);
        EXPECT_EQ(code, c.code) << c.what;
    }
}

TEST(PcxWriter, HeaderOfAOneBitPicture)
{
    const std::vector<PcxColour> palette = {{255, 0, 0}, {128, 64, 3}, {255, 255, 255}};
    const Bytes file = EncodePcx(Picture(1, std::vector<Bytes>(3, Bytes(10, 1)), palette), pcxMono);
    ASSERT_GE(file.size(), HeaderSize);
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 1);              // bits per pixel
    EXPECT_EQ(Word(file, 4), 0);
    EXPECT_EQ(Word(file, 6), 0);
    EXPECT_EQ(Word(file, 8), 9);        // xmax
    EXPECT_EQ(Word(file, 10), 2);       // ymax
    EXPECT_EQ(Word(file, 12), 10);      // the resolution fields hold the size
    EXPECT_EQ(Word(file, 14), 3);
    // Channels go through 6 bits: 255 -> 63 -> 255, 128 -> 32 -> 129, 3 -> 0.
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 25), (Bytes{255, 0, 0, 129, 64, 0, 255, 255, 255}));
    // The header has room for 16 colours, 48 bytes; three are given, so the other 39 bytes must be
    // zero.
    EXPECT_EQ(Bytes(file.begin() + 25, file.begin() + 64), Bytes(39, 0));
    EXPECT_EQ(file[64], 0);
    EXPECT_EQ(file[65], 1);             // planes
    EXPECT_EQ(Word(file, 66), 2);       // bytes per line
    EXPECT_EQ(Word(file, 68), 1);
    EXPECT_EQ(Bytes(file.begin() + 70, file.begin() + 128), Bytes(58, 0));
    // Each row: ten set bits, then six bits that mean nothing, left clear.
    EXPECT_EQ(Rows(file), (Bytes{0xC1, 0xFF, 0xC1, 0xC0, 0xC1, 0xFF, 0xC1, 0xC0, 0xC1, 0xFF, 0xC1, 0xC0}));
}

TEST(PcxWriter, EveryFileEndsWithTheFullPalette)
{
    // Here too the channels pass through 6 bits and are scaled back by 255 / 63, rounding down:
    // 252 -> 63 -> 255, while 4 -> 1 -> 4 and 8 -> 2 -> 8 come back unchanged.
    const std::vector<PcxColour> palette = {{0, 0, 0}, {4, 8, 252}, {255, 255, 255}};
    for (int kind : {1, 2, 3, 4}) {
        const Bytes file = EncodePcx(Picture(8, {{0, 1, 2}}, palette), kind);
        ASSERT_GE(file.size(), HeaderSize + PaletteSize);
        const std::size_t end = file.size() - PaletteSize;
        EXPECT_EQ(file[end], 12) << kind;
        EXPECT_EQ(Bytes(file.begin() + long(end) + 1, file.begin() + long(end) + 10),
                  (Bytes{0, 0, 0, 4, 8, 255, 255, 255, 255}))
            << kind;
        // The 253 colours not given are written as zeros, 253 * 3 = 759 bytes, so the palette
        // keeps its full size.
        EXPECT_EQ(Bytes(file.begin() + long(end) + 10, file.end()), Bytes(759, 0)) << kind;
    }
}

TEST(PcxWriter, ScanLinesArePaddedToAnEvenNumberOfBytes)
{
    struct Case {
        const char* what;
        int bits;
        int kind;
        Bytes row;
        int bytesPerLine;
        Bytes code;
    };
    // The zero pad byte is added before run coding, so it can join a run: 7, 0, 0 becomes 7, 0, 0,
    // 0 and is coded as 7, 0xC3, 0. In the indexed kind each 4-bit pixel widens to a byte of its
    // own.
    const Case cases[] = {
        {"1 pixel wide, 1 bit", 1, pcxMono, {1}, 2, {0x80, 0x00}},
        {"16 pixels of white", 1, pcxMono, Bytes(16, 1), 2, {0xC2, 0xFF}},
        {"17 pixels: three bytes and a pad", 1, pcxMono, Bytes(17, 1), 4, {0xC2, 0xFF, 0x80, 0x00}},
        {"3 pixels of 8 bits", 8, pcxIndexed, {0xC5, 0x3A, 0x3A}, 4, {0xC1, 0xC5, 0xC2, 0x3A, 0x00}},
        {"1 pixel of 8 bits", 8, pcxIndexed, {0xC0}, 2, {0xC1, 0xC0, 0x00}},
        {"63 pixels: a full run, then the pad", 8, pcxIndexed, Bytes(63, 5), 64, {0xFF, 5, 0}},
        {"64 pixels: runs of 63 and 1", 8, pcxIndexed, Bytes(64, 5), 64, {0xFF, 5, 5}},
        {"a zero run swallows the pad", 8, pcxIndexed, {7, 0, 0}, 4, {7, 0xC3, 0}},
        {"4-bit pixels, high nibble first", 4, pcxIndexed, {1, 2, 15}, 4, {1, 2, 15, 0}},
    };
    for (const Case& c : cases) {
        const Bytes file = EncodePcx(Picture(c.bits, {c.row}, BlackWhite), c.kind);
        EXPECT_EQ(Word(file, 66), c.bytesPerLine) << c.what;
        EXPECT_EQ(Rows(file), c.code) << c.what;
    }
    EXPECT_EQ(PcxBytesPerLine(1, pcxMono), 2);
    // The count is for one plane, not for all four together.
    EXPECT_EQ(PcxBytesPerLine(16, pcxPlanes16), 2);
    // The result may be larger than the header's 16-bit field can hold; refusing such a picture is
    // left to EncodePcx.
    EXPECT_EQ(PcxBytesPerLine(65535, pcxTrueColour), 65536);
}

TEST(PcxWriter, PlanesOfTheColourKinds)
{
    const std::vector<PcxColour> palette = {{0, 0, 0}, {255, 128, 4}, {0, 0, 0}, {10, 20, 30}};
    // Kind 2: plane k holds bit k of each index.
    Bytes file = EncodePcx(Picture(8, {{1, 2, 3, 0, 15, 8, 0, 0}}, palette), pcxPlanes16);
    EXPECT_EQ(file[3], 1);
    EXPECT_EQ(file[65], 4);
    EXPECT_EQ(Word(file, 66), 2);
    // Bit 0 of the eight indexes reads 1, 0, 1, 0, 1, 0, 0, 0, which is 0xA8; bits 1 to 3 give
    // 0x68, 0x08 and 0x0C. Each plane is padded to two bytes on its own.
    EXPECT_EQ(Rows(file), (Bytes{0xA8, 0x00, 0x68, 0x00, 0x08, 0x00, 0x0C, 0x00}));

    // Kind 4 from a palette: red, green and blue planes of 6-bit values
    // brought back to 8 bits by shifting.
    file = EncodePcx(Picture(8, {{1, 3}}, palette), pcxTrueColour);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(file[65], 3);
    EXPECT_EQ(Word(file, 66), 2);
    // Shifting differs from the scaling used for the stored palettes: red 255 -> 63 -> 252 here,
    // not 255. As 252 is 0xFC, it also needs a count byte.
    EXPECT_EQ(Rows(file), (Bytes{0xC1, 0xFC, 8, 128, 20, 4, 28}));

    // Kind 4 from red, green, blue triples; a 24-bit picture has no palette.
    PcxBitmap rgb;
    rgb.bitsPerPixel = 24;
    rgb.width = 3;
    rgb.height = 1;
    rgb.stride = 9;
    rgb.pixels = {1, 2, 3, 4, 5, 6, 200, 200, 200};
    file = EncodePcx(rgb, pcxTrueColour);
    EXPECT_EQ(Word(file, 66), 4);
    // Triples keep all 8 bits, since 1, 2 and 3 would become 0 if cut to 6. Each plane of three
    // bytes gets a pad, and 200 is above 0xC0, so it is counted.
    EXPECT_EQ(Rows(file), (Bytes{1, 4, 0xC1, 200, 0, 2, 5, 0xC1, 200, 0, 3, 6, 0xC1, 200, 0}));
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 64), Bytes(48, 0));
}

TEST(PcxWriter, RefusesWhatItCannotWrite)
{
    // Each refusal starts again from this accepted shape, so an earlier change cannot be the cause
    // of a later throw.
    const PcxBitmap good = Picture(8, {{1, 2}});
    EXPECT_THROW(EncodePcx(good, 0), std::invalid_argument);
    EXPECT_THROW(EncodePcx(good, 5), std::invalid_argument);
    PcxBitmap bad = good;
    bad.bitsPerPixel = 16;
    EXPECT_THROW(EncodePcx(bad, pcxTrueColour), std::invalid_argument);
    bad = good;
    bad.bitsPerPixel = 24;
    bad.stride = 6;
    // Two pixels of three bytes fill the stride, so the picture itself is sound. Only its pairing
    // with the indexed kind is refused, as the accepted true colour call shows.
    bad.pixels.resize(6);
    EXPECT_THROW(EncodePcx(bad, pcxIndexed), std::invalid_argument);
    EXPECT_NO_THROW(EncodePcx(bad, pcxTrueColour));
    bad = good;
    bad.width = 0;
    EXPECT_THROW(EncodePcx(bad, pcxIndexed), std::invalid_argument);
    bad = good;
    bad.height = 2;   // the pixels hold one row
    EXPECT_THROW(EncodePcx(bad, pcxIndexed), std::invalid_argument);
    bad = good;
    bad.width = 65536;
    EXPECT_THROW(EncodePcx(bad, pcxIndexed), std::invalid_argument);
    // 65535 pixels of 8 bits would need 65536 bytes per line, more than
    // the header's field holds; as one bit each they fit.
    bad = Picture(8, {Bytes(65535, 1)});
    EXPECT_THROW(EncodePcx(bad, pcxIndexed), std::invalid_argument);
    // 65535 bits round up to 8192 bytes, which is already even.
    EXPECT_EQ(Word(EncodePcx(bad, pcxMono), 66), 8192);
}

TEST(PcxWriter, WritesTheFileWholeOrNotAtAll)
{
    // SCORVANE_DATA_DIR must be set, because getenv returns null otherwise and no path can be
    // built from that. The folder is emptied first so that leftovers of an earlier run cannot
    // affect the result.
    const fs::path folder = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "pcx_writer";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "page.pcx";
    {
        // The inner block closes the old file before it is written over.
        std::ofstream old(path, std::ios::binary);
        old << "an older picture that is longer than nothing";
    }
    const PcxBitmap picture = Picture(1, {Bytes(16, 1), Bytes(16, 0)}, BlackWhite);
    WritePCXFile(path.string(), picture, pcxMono);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The whole file
    // is read, so any remains of the old text would show in the comparison.
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, EncodePcx(picture, pcxMono));

    // The parent folder does not exist, so the write must fail with a system error and leave no
    // file behind.
    const fs::path missing = folder / "no such folder" / "page.pcx";
    EXPECT_THROW(WritePCXFile(missing.string(), picture, pcxMono), std::system_error);
    EXPECT_FALSE(fs::exists(missing));
    fs::remove_all(folder);
}

} // namespace
