/*
 * Tests the printing of device-independent bitmaps in tiles by handing PrintDIB hand-built header
 * and bit blocks and a fake device that paints what it receives on an in-memory sheet. The block
 * builders write headers byte by byte, so that a test can also make malformed ones. A tile goes
 * from PrintDIB to the device's stretch or blit method, is decoded there with DIBToImage, and ends
 * up both as a rectangle in a list and as pixels to compare. The remaining tests call header
 * checking, run-length decoding, bitmap reading and one-bit conversion directly.
 */
#include "render/gui/banded_print.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores the low 16 bits with the low byte first, as bitmap headers require. The block must
// already reach past at + 1, because indexing does not grow it.
void PutWord(DIBBlock& b, std::size_t at, int v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// Takes 64 bits so that negative heights and unsigned 32-bit sizes both fit. The cast to unsigned
// keeps the two's complement pattern, so -4 is stored as FC FF FF FF, which marks a top-down
// image.
void PutDWord(DIBBlock& b, std::size_t at, std::int64_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + std::size_t(k)] = std::uint8_t(std::uint64_t(v) >> (8 * k));
}

// A 40-byte header with a palette of the given colours (0xRRGGBB).
DIBBlock InfoHeader(int width, int height, int bits, std::uint32_t compression = BI_RGB,
                    std::vector<std::uint32_t> palette = {}, std::uint32_t imageSize = 0)
{
    // Everything starts at zero, so header fields not set below, and the fourth byte of each
    // palette entry, stay zero.
    DIBBlock h(40 + palette.size() * 4, 0);
    PutDWord(h, 0, 40);
    PutDWord(h, 4, width);
    PutDWord(h, 8, height);
    PutWord(h, 12, 1);
    PutWord(h, 14, bits);
    PutDWord(h, 16, compression);
    PutDWord(h, 20, imageSize);
    PutDWord(h, 32, std::int64_t(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Palette entries are stored blue, green, red: 0xFF0000 becomes 00 00 FF 00.
        h[40 + 4 * i] = std::uint8_t(palette[i]);
        h[41 + 4 * i] = std::uint8_t(palette[i] >> 8);
        h[42 + 4 * i] = std::uint8_t(palette[i] >> 16);
    }
    return h;
}

// Records what reaches the device: each tile as an image at its place.
class RecordingDevice : public TDIBDevice {
public:
    QSize area{200, 100};
    QSize tile{1024, 768};
    bool refuseStretch = false;
    bool largeBitmaps = true;
    int stretchCalls = 0;
    int blitCalls = 0;
    // Holds only tiles that were decoded and painted; the two call counters also count refused and
    // failed attempts.
    std::vector<QRect> tiles;
    QImage sheet;

    RecordingDevice()
    {
        // The sheet takes its size from area here, once, so changing area afterwards would not
        // resize it. White stands for the bare paper.
        sheet = QImage(area, QImage::Format_RGB32);
        sheet.fill(Qt::white);
    }
    QSize PrintableArea() const override { return area; }
    QSize TileSize() const override { return tile; }
    bool LargeBitmaps() const override { return largeBitmaps; }
    int StretchTile(int left, int top, const DIBBlock& header, const DIBBlock& bits) override
    {
        // Counted before the refusal, so that a test can see how often stretching was tried.
        ++stretchCalls;
        if (refuseStretch)
            return 0;
        // Success is reported as the number of rows printed and failure as 0. Put has to run
        // first, because it appends the tile whose height is read.
        return Put(left, top, header, bits) ? tiles.back().height() : 0;
    }
    bool BlitTile(int left, int top, const DIBBlock& header, const DIBBlock& bits) override
    {
        ++blitCalls;
        return Put(left, top, header, bits);
    }

private:
    // Shared by both ways of printing, so their results can be compared on the same sheet. Blocks
    // that do not decode return false and leave neither a rectangle nor ink.
    bool Put(int left, int top, const DIBBlock& header, const DIBBlock& bits)
    {
        const QImage image = DIBToImage(header, bits);
        if (image.isNull())
            return false;
        tiles.push_back(QRect(QPoint(left, top), image.size()));
        QPainter painter(&sheet);
        painter.drawImage(left, top, image);
        return true;
    }
};

bool Black(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(BandedPrintTest, HeadersAreCheckedByTheirRules)
{
    const std::vector<std::uint32_t> mono{0x000000, 0xFFFFFF};
    EXPECT_TRUE(IsValidDIBHeader(InfoHeader(8, 1, 1, BI_RGB, mono)));
    EXPECT_TRUE(IsValidDIBHeader(InfoHeader(8, -4, 24)));   // top-down
    EXPECT_FALSE(IsValidDIBHeader(InfoHeader(0, 4, 24)));
    EXPECT_FALSE(IsValidDIBHeader(InfoHeader(8, 0, 24)));
    // 7 is not a bit depth that a bitmap can have.
    EXPECT_FALSE(IsValidDIBHeader(InfoHeader(8, 4, 7)));
    EXPECT_FALSE(IsValidDIBHeader(InfoHeader(8, 4, 24, 4)));
    // Compressed images need an image size and a bottom-up height.
    EXPECT_FALSE(IsValidDIBHeader(InfoHeader(8, 4, 8, BI_RLE8, std::vector<std::uint32_t>(256), 0)));
    EXPECT_FALSE(IsValidDIBHeader(InfoHeader(8, -4, 8, BI_RLE8, std::vector<std::uint32_t>(256), 10)));
    EXPECT_TRUE(IsValidDIBHeader(InfoHeader(8, 4, 8, BI_RLE8, std::vector<std::uint32_t>(256), 10)));
    // A palette that is not there to read.
    DIBBlock shortPalette = InfoHeader(8, 1, 1, BI_RGB, mono);
    // The full block is 40 + 2 * 4 = 48 bytes; 44 leaves room for one of the two palette entries.
    shortPalette.resize(44);
    EXPECT_FALSE(IsValidDIBHeader(shortPalette));

    // The older 12-byte header has 16-bit width and height fields and three-byte palette entries,
    // hence 6 bytes for two colours.
    DIBBlock core(12 + 6, 0);
    PutDWord(core, 0, 12);
    PutWord(core, 4, 8);
    PutWord(core, 6, 2);
    PutWord(core, 8, 1);
    PutWord(core, 10, 1);
    EXPECT_TRUE(IsValidDIBHeader(core));
    PutWord(core, 10, 16);   // no 16-bit core images
    EXPECT_FALSE(IsValidDIBHeader(core));

    TDIBLayout layout;
    // Ten one-bit pixels need 10 bits, rounded up to a 32-bit boundary: 4 bytes a row, and 12 for
    // three rows. The image size is worked out this way although the header field holds 0. The
    // working header is 40 bytes plus two palette entries of 4.
    ASSERT_TRUE(DIBLayout(InfoHeader(10, -3, 1, BI_RGB, mono), layout));
    EXPECT_EQ(layout.colours, 2);
    EXPECT_EQ(layout.rowBytes, 4);
    EXPECT_EQ(layout.imageSize, 12u);
    EXPECT_TRUE(layout.topDown);
    EXPECT_EQ(layout.workingHeaderSize, 48);

    // Rows are addressed from the top either way round.
    std::uint8_t bits[12] = {};
    const std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    FirstRowAndStride(layout, bits, first, stride);
    EXPECT_EQ(first, bits);
    EXPECT_EQ(stride, 4);
    // With the same bits read as bottom-up, the top row is the last one stored, at (3 - 1) * 4 =
    // 8, and the stride turns negative to walk back through memory.
    layout.topDown = false;
    FirstRowAndStride(layout, bits, first, stride);
    EXPECT_EQ(first, bits + 8);
    EXPECT_EQ(stride, -4);
}

TEST(BandedPrintTest, OneBitImageStretchedDoublesEveryPixel)
{
    // 8 x 1 pixels, black white black black white white black white.
    const DIBBlock header = InfoHeader(8, 1, 1, BI_RGB, {0x000000, 0xFFFFFF});
    // The highest bit is the leftmost pixel, and a clear bit picks colour 0, black. The three zero
    // bytes pad the row to 4 bytes.
    const DIBBlock bits{0b01001101, 0, 0, 0};
    RecordingDevice device;
    ASSERT_EQ(PrintDIB(device, 10, 20, 16, 2, header, bits), PrintDIBDone);
    ASSERT_EQ(device.tiles.size(), 1u);
    EXPECT_EQ(device.tiles[0], QRect(10, 20, 16, 2));
    const bool expected[8] = {true, false, true, true, false, false, true, false};
    // Sixteen device columns share eight source pixels, so x 4 and 5 both show source pixel 2,
    // hence x / 2.
    for (int x = 0; x < 16; ++x)
        for (int y = 20; y < 22; ++y)
            EXPECT_EQ(Black(device.sheet, 10 + x, y), expected[x / 2]) << x << "," << y;
}

TEST(BandedPrintTest, TilesCoverTheClippedRectangleRowByRow)
{
    // A 24-bit image of four coloured quarters stretched to 100 x 60 in
    // tiles of 40 x 25, the rectangle starting left of the sheet.
    QImage source(4, 4, QImage::Format_RGB32);
    // Red is top left, green top right, blue bottom left and black bottom right, so a mix-up of
    // rows or columns shows as a wrong colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, x < 2 ? (y < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                        : (y < 2 ? qRgb(0, 255, 0) : qRgb(0, 0, 0)));
    DIBBlock header, bits;
    int w = 0, h = 0;
    ASSERT_TRUE(BitmapToDIB(source, header, bits, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);

    RecordingDevice device;
    device.tile = QSize(40, 25);
    ASSERT_EQ(PrintDIB(device, -20, 0, 100, 60, header, bits), PrintDIBDone);
    // Columns 0..79 of the sheet in two tiles of 40; rows in 25, 25, 10.
    const std::vector<QRect> expected{QRect(0, 0, 40, 25),  QRect(40, 0, 40, 25),  QRect(0, 25, 40, 25),
                                      QRect(40, 25, 40, 25), QRect(0, 50, 40, 10), QRect(40, 50, 40, 10)};
    EXPECT_EQ(device.tiles, expected);
    // Sampling keeps to the unclipped rectangle: the sheet's x 29 is x 49
    // of it, still the left half.
    EXPECT_EQ(device.sheet.pixel(29, 5), qRgb(255, 0, 0));
    // Sheet x 30 is x 50 of the rectangle, and 50 * 4 / 100 = 2 is the first source column of the
    // right half. Sampling from the clipped edge would move this border.
    EXPECT_EQ(device.sheet.pixel(30, 5), qRgb(0, 255, 0));
    EXPECT_EQ(device.sheet.pixel(30, 59), qRgb(0, 0, 0));
    // Row 40 of 60 falls on source row 40 * 4 / 60 = 2, the first of the lower half.
    EXPECT_EQ(device.sheet.pixel(5, 40), qRgb(0, 0, 255));

    // Without bitmaps over 64 KB the tiles are no taller than 64 KB of rows.
    RecordingDevice small;
    small.tile = QSize(10000, 768);
    small.largeBitmaps = false;
    ASSERT_EQ(PrintDIB(small, 0, 0, 200, 100, header, bits), PrintDIBDone);
    // A 24-bit row of the full 10000-pixel tile takes 30000 bytes, so the division gives 2 rows.
    // The tile width sets the limit, not the 200 columns in use: their 600-byte rows would let all
    // 100 rows into one tile.
    EXPECT_EQ(small.tiles[0].height(), 65503 / 30000);
}

TEST(BandedPrintTest, NothingOnTheSheetAndBadArgumentsAreReported)
{
    const DIBBlock header = InfoHeader(8, 1, 1, BI_RGB, {0x000000, 0xFFFFFF});
    // All ink, so blank tiles cannot be the reason why nothing is sent.
    const DIBBlock bits{0x00, 0, 0, 0};
    RecordingDevice device;
    EXPECT_EQ(PrintDIB(device, 300, 0, 16, 2, header, bits), PrintDIBNothing);
    // The rectangle ends at -40 + 16 = -24, before the sheet begins.
    EXPECT_EQ(PrintDIB(device, -40, -40, 16, 2, header, bits), PrintDIBNothing);
    EXPECT_EQ(device.stretchCalls, 0);
    EXPECT_EQ(PrintDIB(device, 0, 0, 16, 2, header, {}), PrintDIBInvalid);
    EXPECT_EQ(PrintDIB(device, 0, 0, 0, 2, header, bits), PrintDIBInvalid);
    EXPECT_EQ(PrintDIB(device, 0, 0, 16, 2, InfoHeader(8, 1, 5), bits), PrintDIBInvalid);
    // One row of 800 pixels at 24 bits needs 2400 bytes, and the block has 4.
    EXPECT_EQ(PrintDIB(device, 0, 0, 16, 2, InfoHeader(800, 1, 24), bits), PrintDIBInvalid);   // bits too short
}

TEST(BandedPrintTest, ARefusedStretchSendsEveryTileTheOtherWay)
{
    const DIBBlock header = InfoHeader(8, 1, 1, BI_RGB, {0x000000, 0xFFFFFF});
    // Each source pixel becomes 8 columns wide, so a 16-column tile holds one black and one white
    // pixel and none is skipped as blank.
    const DIBBlock bits{0x55, 0, 0, 0};   // ink in every tile
    RecordingDevice device;
    device.tile = QSize(16, 16);
    device.refuseStretch = true;
    ASSERT_EQ(PrintDIB(device, 0, 0, 64, 16, header, bits), PrintDIBDone);
    // After the first refusal stretching is not tried again: the four tiles of 64 / 16 all go
    // through BlitTile, including the one that was refused.
    EXPECT_EQ(device.stretchCalls, 1);
    EXPECT_EQ(device.blitCalls, 4);
    EXPECT_TRUE(Black(device.sheet, 0, 0));
    EXPECT_FALSE(Black(device.sheet, 63, 15));

    // A tile that neither way prints fails the call.
    struct Failing : RecordingDevice {
        bool BlitTile(int, int, const DIBBlock&, const DIBBlock&) override { return false; }
    } failing;
    // Stretching has to be refused here, or the tile would print without ever reaching the failing
    // BlitTile.
    failing.refuseStretch = true;
    EXPECT_EQ(PrintDIB(failing, 0, 0, 64, 16, header, bits), PrintDIBTileFailed);
}

TEST(BandedPrintTest, BlankTilesOfOneBitPicturesLeaveThePaper)
{
    // Ink only in the left half: the right tile is never sent.
    const DIBBlock header = InfoHeader(16, 1, 1, BI_RGB, {0x000000, 0xFFFFFF});
    // Eight black pixels, then eight white. Stretched four times, the ink ends at column 31,
    // exactly on the border between the two 32-column tiles.
    const DIBBlock bits{0x00, 0xFF, 0, 0};
    RecordingDevice device;
    device.tile = QSize(32, 8);
    // A skipped blank tile still counts as printed, so the result is PrintDIBDone.
    ASSERT_EQ(PrintDIB(device, 0, 0, 64, 8, header, bits), PrintDIBDone);
    EXPECT_EQ(device.tiles, (std::vector<QRect>{QRect(0, 0, 32, 8)}));
}

TEST(BandedPrintTest, RunLengthImagesStartFromTheirWhite)
{
    // Palette: white at index 5. Line 0 (the bottom row): three of colour 2,
    // then end of line; line 1: a literal run of 1, 2, 3; end of image.
    std::vector<std::uint32_t> palette(8, 0x000000);
    palette[2] = 0xFF0000;
    palette[3] = 0x00FF00;
    palette[1] = 0x0000FF;
    palette[5] = 0xFFFFFF;
    // The pairs are 3 2 for the run, 0 0 for end of line, 0 3 for a literal run of three and 0 1
    // for end of image. The zero after 1 2 3 pads the literal run to an even length.
    const DIBBlock rle{3, 2, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    DIBBlock header = InfoHeader(6, 2, 8, BI_RLE8, palette, std::uint32_t(rle.size()));
    // DecodeRLE rewrites the header it is given, so it works on a copy and the compressed header
    // stays usable for PrintDIB below.
    DIBBlock working = header;
    DIBBlock decoded;
    ASSERT_TRUE(DecodeRLE(working, rle, decoded));
    // Six one-byte pixels are padded to 8 bytes a row, so two rows take 16 and the second starts
    // at 8.
    ASSERT_EQ(decoded.size(), 16u);
    // Pixels the stream does not set get index 5, the palette's white. Filling with 0 would print
    // them as black.
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.begin(), decoded.begin() + 6),
              (std::vector<std::uint8_t>{2, 2, 2, 5, 5, 5}));
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.begin() + 8, decoded.begin() + 14),
              (std::vector<std::uint8_t>{1, 2, 3, 5, 5, 5}));
    TDIBLayout layout;
    ASSERT_TRUE(DIBLayout(working, layout));
    // The rewritten header must say uncompressed, or the decoded rows would be taken for
    // run-length data again.
    EXPECT_EQ(layout.compression, BI_RGB);

    // Printed 1:1, the image's bottom row comes out below its top row.
    RecordingDevice device;
    ASSERT_EQ(PrintDIB(device, 0, 0, 6, 2, header, rle), PrintDIBDone);
    EXPECT_EQ(device.sheet.pixel(0, 1), qRgb(0xFF, 0, 0));
    EXPECT_EQ(device.sheet.pixel(1, 0), qRgb(0xFF, 0, 0));
    EXPECT_EQ(device.sheet.pixel(0, 0), qRgb(0, 0, 0xFF));
    EXPECT_EQ(device.sheet.pixel(4, 0), qRgb(0xFF, 0xFF, 0xFF));

    // RLE4 nibbles alternate; a stream cut inside an escape cannot decode.
    DIBBlock header4 = InfoHeader(4, 1, 4, BI_RLE4, palette, 4);
    DIBBlock out;
    // Four pixels from the byte 0x23 come out as 2, 3, 2, 3, packed two to a byte.
    ASSERT_TRUE(DecodeRLE(header4, {4, 0x23, 0, 1}, out));
    EXPECT_EQ(out[0], 0x23);
    EXPECT_EQ(out[1], 0x23);
    DIBBlock header8 = header;
    // The escape 0 2 moves the position and needs two offset bytes, but one follows.
    EXPECT_FALSE(DecodeRLE(header8, {0, 2, 1}, out));
    // A literal run of five with one byte present. The header is valid, so the result is
    // PrintDIBBadData and not PrintDIBInvalid.
    EXPECT_EQ(PrintDIB(device, 0, 0, 6, 2, header, {0, 5, 1}), PrintDIBBadData);
}

TEST(BandedPrintTest, BitmapFilesAreReadIntoTheirTwoBlocks)
{
    // Twenty one-bit pixels take 4 bytes a row, so 8 rows give exactly the 32 bytes that are still
    // accepted; the 7-row copy further down has 28.
    QImage mono(20, 8, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    mono.setPixel(4, 0, 0);
    DIBBlock header, bits;
    int w = 0, h = 0;
    ASSERT_TRUE(BitmapToDIB(mono, header, bits, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 8);
    TDIBLayout layout;
    ASSERT_TRUE(DIBLayout(header, layout));
    EXPECT_EQ(layout.bitCount, 1);
    const QImage back = DIBToImage(header, bits);
    ASSERT_EQ(back.format(), QImage::Format_Mono);
    EXPECT_EQ(back.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    // The single black pixel sits in the top row, so a round trip that turned the image upside
    // down would fail here.
    EXPECT_EQ(back.pixelIndex(4, 0), 0);
    EXPECT_EQ(back.pixelIndex(5, 0), 1);
    EXPECT_EQ(back.pixelIndex(4, 2), 1);

    // Fewer than 32 bytes of bits are no page.
    EXPECT_FALSE(BitmapToDIB(mono.copy(0, 0, 20, 7), header, bits, w, h));

    // Not a bitmap file: no blocks.
    QByteArray notBitmap("PK\x03\x04 and the rest of a zip file", 32);
    QBuffer buffer(&notBitmap);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ReadDIBFromStream(buffer, header, bits, w, h));
    EXPECT_TRUE(header.empty());
    EXPECT_TRUE(bits.empty());

    // A file cut short inside its bits: nothing either.
    QBuffer whole;
    whole.open(QIODevice::ReadWrite);
    ASSERT_TRUE(QImage(64, 64, QImage::Format_RGB32).save(&whole, "BMP"));
    // The 54 bytes of headers survive the cut, but 146 bytes of pixels remain of the 64 * 192 =
    // 12288 announced.
    QByteArray cut = whole.data().left(200);
    // The buffer works on the array it is pointed at, so cut must outlive it.
    QBuffer shortFile(&cut);
    shortFile.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ReadDIBFromStream(shortFile, header, bits, w, h));
    EXPECT_TRUE(header.empty());
}

TEST(BandedPrintTest, PrintImagesBecomeOneBitBlackFirst)
{
    // A width of 13 puts column 12 in the second byte of its row, so the packing past the first
    // eight pixels is checked too.
    QImage print(13, 2, QImage::Format_RGB32);
    print.fill(Qt::white);
    print.setPixel(0, 0, qRgb(0, 0, 0));
    // Grey 100 lies below the middle and turns black.
    print.setPixel(12, 1, qRgb(100, 100, 100));
    print.setPixel(5, 1, qRgb(200, 200, 200));   // lighter than middle grey: white
    const QImage oneBit = OneBitImage(print);
    ASSERT_EQ(oneBit.format(), QImage::Format_Mono);
    EXPECT_EQ(oneBit.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(oneBit.pixelIndex(0, 0), 0);
    EXPECT_EQ(oneBit.pixelIndex(1, 0), 1);
    EXPECT_EQ(oneBit.pixelIndex(12, 1), 0);
    EXPECT_EQ(oneBit.pixelIndex(5, 1), 1);
    EXPECT_EQ(oneBit.pixelIndex(12, 0), 1);

    // A white-on-black palette is turned round so that black comes first.
    const DIBBlock header = InfoHeader(8, 1, 1, BI_RGB, {0xFFFFFF, 0x000000});
    // Swapping the palette alone would invert the picture; the pixel bits have to be flipped with
    // it, so the set first bit becomes index 0.
    const QImage turned = DIBToImage(header, {0x80, 0, 0, 0});
    EXPECT_EQ(turned.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(turned.pixelIndex(0, 0), 0);   // bit set: colour 1 = black
    EXPECT_EQ(turned.pixelIndex(1, 0), 1);
}

} // namespace
