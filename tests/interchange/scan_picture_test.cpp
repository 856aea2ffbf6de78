/*
 * Checks how scanned pictures are read, written and reshaped as BMP data. Most tests build a small
 * picture in memory, encode it, pass the bytes through a turn, crop or decode, and compare single
 * pixels or header fields with values worked out by hand. Pictures hold their rows from the top,
 * while the encoded files store the bottom row first, so many expectations depend on which end a
 * row is counted from. Other tests cover refusal of damaged or unsuitable input, the choice of a
 * black and white threshold, pages coming from a scanner and placement on a printed sheet.
 */
#include "interchange/scan_picture.h"

#include "support/refused_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the raw bit of a 1-bit picture without consulting the palette, so a set bit counts as ink
// whatever colour it stands for. The leftmost pixel is the highest bit: x = 9 is byte 1, shifted
// right by 6. Coordinates are not checked and must lie inside the picture.
bool Ink(const ScanPicture& p, int x, int y)
{
    const std::uint8_t* row = &p.pixels[std::size_t(y) * std::size_t(BmpRowBytes(p.width, 1))];
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Uses the same bit order as Ink, so the two must change together. It only sets bits, which is why
// callers start from a blank picture.
void SetInk(ScanPicture& p, int x, int y)
{
    std::uint8_t* row = &p.pixels[std::size_t(y) * std::size_t(BmpRowBytes(p.width, 1))];
    row[x / 8] = std::uint8_t(row[x / 8] | (0x80 >> (x % 8)));
}

// A 1-bit picture with ink where (x * 7 + y * 3) % 11 == 0: no two pixels
// of a row or column alike by chance.
ScanPicture Pattern(int width, int height)
{
    ScanPicture p = BlankPicture(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * 7 + y * 3) % 11 == 0)
                SetInk(p, x, y);
    return p;
}

std::uint32_t Field(const Bytes& file, std::size_t at)
{
    // BMP numbers are little-endian. The top byte is widened to unsigned before the shift, since a
    // value of 128 or more moved by 24 would not fit a signed int. The caller must leave four
    // bytes from the offset on.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24;
}

TEST(ScanPicture, BmpFilesReadBackAsWritten)
{
    for (int bits : {1, 4, 8, 24})
        for (int width : {1, 7, 33}) {
            ScanPicture p = BlankPicture(width, 5, bits);
            for (std::size_t i = 0; i < p.pixels.size(); ++i)
                p.pixels[i] = std::uint8_t(i * 37 + 11);
            if (bits == 4)
                p.palette.assign(16, {1, 2, 3});
            // 11811 pixels per metre times 0.0254 is 299.9994 per inch, so PictureDpi has to
            // round, not truncate, to give 300.
            p.xPixelsPerMetre = p.yPixelsPerMetre = 11811;
            const Bytes file = EncodeBmp(p);
            // Offset 2 of a BMP header holds the size of the whole file.
            EXPECT_EQ(Field(file, 2), file.size());
            const ScanPicture back = DecodeBmp(file);
            EXPECT_EQ(back.width, width);
            EXPECT_EQ(back.height, 5);
            EXPECT_EQ(back.bitsPerPixel, bits);
            EXPECT_EQ(PictureDpi(back), 300);
            // Only the bits of pixels survive: padding is the writer's own.
            const int used = (width * bits + 7) / 8;
            const int stride = BmpRowBytes(width, bits);
            // The last used byte of a row is left out because it may share its bits with padding:
            // 33 pixels at 1 bit use 5 bytes, and of the fifth only the top bit is a pixel.
            for (int y = 0; y < 5; ++y)
                for (int i = 0; i + 1 < used; ++i)
                    EXPECT_EQ(back.pixels[std::size_t(y * stride + i)], p.pixels[std::size_t(y * stride + i)])
                        << bits << " bits, width " << width;
        }
}

TEST(ScanPicture, TopDownThirtyTwoBitAndOldHeaderFilesAreRead)
{
    // 2 x 2 pixels at 32 bits, rows stored from the top.
    Bytes top(54 + 16, 0);
    // The 54 bytes are a 14-byte file header and a 40-byte information header; the other 16 are
    // two rows of two 4-byte pixels. Offset 10 says where pixels start, 14 gives the header size,
    // 18 the width, 22 the height and 28 the bits per pixel.
    top[0] = 'B';
    top[1] = 'M';
    top[10] = 54;
    top[14] = 40;
    top[18] = 2;
    top[22] = 0xFE, top[23] = 0xFF, top[24] = 0xFF, top[25] = 0xFF;   // height -2
    top[26] = 1;
    top[28] = 32;
    top[54] = 10, top[55] = 20, top[56] = 30;   // first pixel of the top row
    const ScanPicture p = DecodeBmp(top);
    EXPECT_EQ(p.height, 2);
    // The fourth byte of each pixel is dropped on reading, while the order of the other three
    // stays. With a negative height the first stored row is already the top one and must not be
    // flipped.
    EXPECT_EQ(p.bitsPerPixel, 24);
    EXPECT_EQ(p.pixels[0], 10);
    EXPECT_EQ(p.pixels[2], 30);

    // 12-byte header, 1 bit, 3-byte palette entries, bottom row stored first.
    Bytes core(14 + 12 + 6 + 8, 0);
    // In this short header width and height are 16-bit fields at offsets 18 and 20, with the bit
    // depth at 24. Pixels start at 14 + 12 + 6 = 32, and each 8-pixel row is padded from one byte
    // to four.
    core[0] = 'B';
    core[1] = 'M';
    core[10] = 32;
    core[14] = 12;
    core[18] = 8;
    core[20] = 2;
    core[22] = 1;
    core[24] = 1;
    core[29] = core[30] = core[31] = 255;   // index 1 white
    core[32] = 0x80;                        // bottom row: first pixel 1
    const ScanPicture old = DecodeBmp(core);
    EXPECT_EQ(old.palette.size(), 2u);
    EXPECT_EQ(old.palette[1].red, 255);
    // The first stored row is the bottom one, so its set bit appears at y = 1.
    EXPECT_TRUE(Ink(old, 0, 1));
    EXPECT_FALSE(Ink(old, 0, 0));
}

TEST(ScanPicture, DamagedBmpFilesAreRefused)
{
    const Bytes good = EncodeBmp(Pattern(16, 4));
    struct Case {
        const char* what;
        std::size_t at;   // byte changed (size: file cut there)
        int value;
    };
    // Offsets 11 and 21 are upper bytes of wider fields: 0x40 adds 16384 to the pixel offset, and
    // 0x7F turns the width of 16 into 2130706448, which the size arithmetic must survive. Rows
    // here have two pixel bytes and two of padding, so cutting three bytes reaches into the
    // pixels.
    const Case cases[] = {
        {"not BMP", 0, 'X'},
        {"compressed", 30, 1},
        {"16 bits", 28, 16},
        {"no width", 18, 0},
        {"no height", 22, 0},
        {"pixel offset past the end", 11, 0x40},
        {"enormous width", 21, 0x7F},
        {"unknown header size", 14, 20},
        {"cut in the pixels", std::size_t(-1), int(good.size() - 3)},
        {"cut in the header", std::size_t(-1), 20},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so a refusal can only come from the one change
        // made.
        Bytes file = good;
        if (c.at == std::size_t(-1))
            file.resize(std::size_t(c.value));
        else
            file[c.at] = std::uint8_t(c.value);
        EXPECT_THROW(DecodeBmp(file), PictureFormatError) << c.what;
    }
    EXPECT_THROW(ReadBmpFile("/nonexistent/OMRin.BMP"), PictureFormatError);
}

TEST(ScanPicture, PipesDevicesFoldersAndHugeFilesAreRefusedByName)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "scan_picture_refused";
    std::filesystem::remove_all(folder);
    const RefusedInputs bad(folder, ".BMP", PictureFileSizeLimit);
    for (const RefusedInput& input : bad.inputs()) {
        SCOPED_TRACE(input.what);
        // The callback reports success only if reading throws PictureFormatError with a message
        // holding the path followed by " is ". A read that succeeds returns false.
        EXPECT_EQ(RunRefusal([&] {
                      try {
                          ReadBmpFile(input.path);
                      } catch (const PictureFormatError& e) {
                          return std::string(e.what()).find(input.path + " is ") != std::string::npos;
                      }
                      return false;
                  }),
                  "refused");
    }
    std::filesystem::remove_all(folder);
}

TEST(ScanPicture, QuarterTurnsCutBothSidesToMultiplesOfEight)
{
    // The sides swap and are cut: 2203 becomes a width of 2200 and 1700 a height of 1696. The size
    // fields at offsets 2 and 34 must describe the cut picture. Its rows take 275 bytes padded to
    // 276, giving 276 * 1696 = 468096 bytes of pixels.
    const Bytes turned = RotateBmp(EncodeBmp(BlankPicture(1700, 2203, 1)), true);
    const ScanPicture p = DecodeBmp(turned);
    EXPECT_EQ(p.width, 2200);
    EXPECT_EQ(p.height, 1696);
    EXPECT_EQ(Field(turned, 2), turned.size());
    EXPECT_EQ(Field(turned, 34), std::uint32_t(BmpRowBytes(2200, 1) * 1696));
}

TEST(ScanPicture, ALeftTurnTakesTheTopRightCornerToTheTopLeft)
{
    // Both sides are multiples of eight, so nothing is cut and the corners map exactly. The third
    // dot lies off the corners and tells a turn from a mirror image: (3, 5) goes to (5, 12) on the
    // left turn and to (18, 3) on the right.
    ScanPicture p = BlankPicture(16, 24, 1);
    SetInk(p, 15, 0);   // top right
    SetInk(p, 0, 23);   // bottom left
    SetInk(p, 3, 5);
    const ScanPicture left = DecodeBmp(RotateBmp(EncodeBmp(p), true));
    ASSERT_EQ(left.width, 24);
    ASSERT_EQ(left.height, 16);
    EXPECT_TRUE(Ink(left, 0, 0));
    EXPECT_TRUE(Ink(left, 23, 15));
    EXPECT_TRUE(Ink(left, 5, 12));   // (x, y) -> (y, W - 1 - x)
    const ScanPicture right = DecodeBmp(RotateBmp(EncodeBmp(p), false));
    EXPECT_TRUE(Ink(right, 23, 15));   // (x, y) -> (H - 1 - y, x)
    EXPECT_TRUE(Ink(right, 0, 0));
    EXPECT_TRUE(Ink(right, 18, 3));
}

TEST(ScanPicture, TurningLeftThenRightGivesThePictureCutToMultiplesOfEight)
{
    // 43 x 29 is cut to 40 x 24 by the first turn, which leaves the second nothing to cut. The
    // three columns lost are on the right and the five rows lost are at the top, hence y + 5 in
    // the comparison.
    const ScanPicture p = Pattern(43, 29);
    const ScanPicture back = DecodeBmp(RotateBmp(RotateBmp(EncodeBmp(p), true), false));
    ASSERT_EQ(back.width, 40);
    ASSERT_EQ(back.height, 24);
    // The rows kept are the bottom ones (stored first).
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Ink(back, x, y), Ink(p, x, y + 5)) << x << "," << y;
}

TEST(ScanPicture, OnlyOneBitBottomUpFilesAreTurnedOrCropped)
{
    const Bytes grey = EncodeBmp(BlankPicture(16, 16, 8));
    EXPECT_THROW(RotateBmp(grey, true), PictureFormatError);
    EXPECT_THROW(CropBmp(grey, {0, 0, 8, 8}), PictureFormatError);
    // A width of 7 rounds down to no pixels at all, so the turn is refused instead of giving an
    // empty picture.
    EXPECT_THROW(RotateBmp(EncodeBmp(BlankPicture(7, 16, 1)), true), PictureFormatError);
    Bytes cut = EncodeBmp(BlankPicture(64, 64, 1));
    // Eight bytes are exactly one row of 64 pixels.
    cut.resize(cut.size() - 8);
    EXPECT_THROW(RotateBmp(cut, true), PictureFormatError);
}

TEST(ScanPicture, CroppingTakesTheRectangleClampedToThePicture)
{
    const ScanPicture source = Pattern(130, 90);
    struct Case {
        PictureRect asked;
        PictureRect taken;
    };
    // Right and bottom edges are exclusive. Unlike a turn, a crop does not round to multiples of
    // eight: the first case is 100 pixels wide and starts at x = 10, in the middle of a byte, so
    // bits have to be shifted into place.
    const Case cases[] = {
        {{10, 20, 110, 70}, {10, 20, 110, 70}},
        {{110, 70, 10, 20}, {10, 20, 110, 70}},      // corners in any order
        {{-40, -5, 200, 300}, {0, 0, 130, 90}},      // beyond every edge
        {{120, 80, 500, 500}, {120, 80, 130, 90}},
    };
    for (const Case& c : cases) {
        const ScanPicture out = DecodeBmp(CropBmp(EncodeBmp(source), c.asked));
        ASSERT_EQ(out.width, c.taken.Width());
        ASSERT_EQ(out.height, c.taken.Height());
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(Ink(out, x, y), Ink(source, x + c.taken.left, y + c.taken.top));
    }
    // Clamping leaves nothing of a rectangle that lies wholly to the right of the picture, and
    // that is an error, not an empty result.
    EXPECT_THROW(CropBmp(EncodeBmp(source), {200, 0, 300, 50}), PictureFormatError);
}

TEST(ScanPicture, DrawnCropAreasAreCheckedAndScaledToThePicture)
{
    // Both sides need at least 20 pixels, measured whichever way the area was dragged: from 40
    // back to 20 counts as 20.
    EXPECT_TRUE(CropAreaLargeEnough({0, 0, 20, 20}));
    EXPECT_TRUE(CropAreaLargeEnough({40, 50, 20, 30}));
    EXPECT_FALSE(CropAreaLargeEnough({0, 0, 19, 100}));
    EXPECT_FALSE(CropAreaLargeEnough({0, 0, 100, 19}));

    // Shown at half size: (10, 20)-(55, 35) is (20, 40)-(110, 70).
    EXPECT_EQ(ShownToPicture({55, 35, 10, 20}, 200, 150, 400, 300), (PictureRect{20, 40, 110, 70}));
    // Drawn past the picture's edge.
    EXPECT_EQ(ShownToPicture({-5, 100, 250, 160}, 200, 150, 400, 300), (PictureRect{0, 200, 400, 300}));
    // A shown size of zero gives an empty rectangle, since scaling would otherwise divide by zero.
    EXPECT_EQ(ShownToPicture({0, 0, 10, 10}, 0, 0, 400, 300), PictureRect{});
}

TEST(ScanPicture, TheThresholdFollowsTheGreyOfTheInk)
{
    EXPECT_EQ(AnalyseScanBitmap(BlankPicture(400, 800, 8)), 128);
    ScanPicture white = BlankPicture(1000, 1000, 8);
    std::fill(white.pixels.begin(), white.pixels.end(), 255);
    EXPECT_EQ(AnalyseScanBitmap(white), 160);

    // Stave lines 3 pixels thick every 20 rows, in the grey given, on
    // light paper with single speckles of grey 200.
    for (int ink : {40, 100, 150}) {
        // Candidates climb from 32 in steps of 16, and the formula below rounds the ink's grey up
        // to the next one: 40 gives 48, 100 gives 112 and 150 gives 160. All three stay below the
        // speckles at 200, which must not be taken for ink.
        ScanPicture page = white;
        const int stride = BmpRowBytes(1000, 8);
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x) {
                std::uint8_t& v = page.pixels[std::size_t(y * stride + x)];
                if (y % 20 < 3)
                    v = std::uint8_t(ink);
                else if ((x + y) % 7 == 0)
                    v = 200;
                else
                    v = 230;
            }
        // The first candidate at or above the ink, below the speckles.
        EXPECT_EQ(AnalyseScanBitmap(page), (ink + 15 - 32) / 16 * 16 + 32) << ink;
    }
}

TEST(ScanPicture, BlackAndWhiteConversionInksWhatIsBelowTheThreshold)
{
    ScanPicture grey = BlankPicture(4, 1, 8);
    // Four 8-bit pixels fill a row exactly, so the vector can be replaced whole without padding.
    grey.pixels = {0, 100, 200, 255};
    ThresholdBitmap(grey, 128);
    EXPECT_EQ(grey.pixels, (Bytes{0, 0, 255, 255}));

    ScanPicture colour = BlankPicture(3, 1, 24);
    // Three 24-bit pixels take 9 bytes, padded to 12 by the last three zeros. The dark grey of 20
    // must come out as ink just like black.
    colour.pixels = {0, 0, 0, 255, 255, 255, 20, 20, 20, 0, 0, 0};
    const ScanPicture mono = MakeMonochrome(colour);
    EXPECT_TRUE(mono.Monochrome());
    EXPECT_TRUE(Ink(mono, 0, 0));
    EXPECT_FALSE(Ink(mono, 1, 0));
    EXPECT_TRUE(Ink(mono, 2, 0));
    // A 1-bit picture is left as it is, palette and all.
    ScanPicture windows = Pattern(9, 9);
    // With this palette a set bit means white, the reverse of what Ink assumes. Pattern sets the
    // bit at (0, 0), so the grey of that pixel must be 255.
    windows.palette = {{0, 0, 0}, {255, 255, 255}};
    const ScanPicture same = MakeMonochrome(windows);
    EXPECT_EQ(same.pixels, windows.pixels);
    EXPECT_EQ(same.palette[0].red, 0);
    // Its grey follows the palette.
    EXPECT_EQ(GreyPicture(windows).pixels[0], 255);
}

TEST(ScanPicture, ScannedPagesBecomePicturesOfTheirDepth)
{
    platform::ScannedPage page;
    page.width = 10;
    page.height = 2;
    page.depth = 1;
    page.bytesPerLine = 2;
    page.resolution = 300;
    // Scanner rows are two bytes long but BMP rows are padded to four, so each row has to be
    // copied on its own. 0x40 in the second byte is pixel 9.
    page.pixels = {0x80, 0x40, 0x00, 0x01};
    const ScanPicture mono = PictureFromScan(page);
    EXPECT_EQ(mono.bitsPerPixel, 1);
    EXPECT_EQ(PictureDpi(mono), 300);
    EXPECT_TRUE(Ink(mono, 0, 0));
    EXPECT_TRUE(Ink(mono, 9, 0));
    EXPECT_FALSE(Ink(mono, 1, 0));

    // The page is reused, so every field that differs is set again. Depth counts bits per sample:
    // three samples of 8 bits make a 24-bit picture, with red and blue swapped.
    page.colour = true;
    page.depth = 8;
    page.width = 1;
    page.height = 1;
    page.bytesPerLine = 3;
    page.pixels = {1, 2, 3};
    const ScanPicture colour = PictureFromScan(page);
    EXPECT_EQ(colour.bitsPerPixel, 24);
    EXPECT_EQ(colour.pixels[0], 3);   // blue first, as in BMP files
    EXPECT_EQ(colour.pixels[2], 1);
}

TEST(ScanPicture, PicturesArePrintedOverThePrintableAreaInPrinterDots)
{
    // A sheet of 8.5 x 11 inches at 600 dpi with quarter-inch margins: the
    // picture starts at the printable area's corner.
    EXPECT_EQ(PicturePrintRectangle(5100, 6600, 150, 150, 150, 150), (PictureRect{0, 0, 4800, 6300}));
    // Without margins the whole sheet is used. In the case after it, margins of 80 on both sides
    // exceed a sheet of 100, and the size of -60 is held at zero.
    EXPECT_EQ(PicturePrintRectangle(2550, 3300, 0, 0, 0, 0), (PictureRect{0, 0, 2550, 3300}));
    EXPECT_EQ(PicturePrintRectangle(100, 100, 80, 80, 80, 80), (PictureRect{0, 0, 0, 0}));
}

} // namespace
