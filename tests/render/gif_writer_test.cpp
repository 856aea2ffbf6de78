/*
 * Encodes small bitmaps to GIF in memory and reads them back with giflib, so the checks are on
 * decoded pixels and colours, not on file bytes. Decode hands giflib a Reading as user data, and
 * Feed moves through it as the library asks for more. The refusal test starts from a bitmap that
 * is accepted and spoils one property in each copy.
 */
#include "render/gif_writer.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Reading {
    const Bytes* bytes;
    std::size_t at = 0;
};

int Feed(GifFileType* gif, GifByteType* into, int count)
{
    auto* r = static_cast<Reading*>(gif->UserData);
    // The position never passes the size, so the subtraction cannot wrap. Near the end fewer bytes
    // than asked for are returned, which giflib takes as a failed read.
    const int n = int(std::min<std::size_t>(std::size_t(count), r->bytes->size() - r->at));
    std::memcpy(into, r->bytes->data() + r->at, std::size_t(n));
    r->at += std::size_t(n);
    return n;
}

// The decoded picture: one index per pixel, rows from the top, and the
// colours of the screen's colour map.
struct Decoded {
    int width = 0;
    int height = 0;
    Bytes indexes;
    std::vector<GifColorType> colours;
};

Decoded Decode(const Bytes& file)
{
    Reading reading{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reading, Feed, &error);
    EXPECT_NE(gif, nullptr);
    Decoded d;
    if (!gif)
        return d;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    if (gif->SColorMap)
        d.colours.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    // The pixels belong to giflib and go away with DGifCloseFile, so they are copied first.
    // Without exactly one image the indexes stay empty and the caller's comparison fails.
    if (gif->ImageCount == 1)
        d.indexes.assign(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + d.width * d.height);
    DGifCloseFile(gif, &error);
    return d;
}

TEST(GifWriter, PicturesOfEachDepthComeBackAsTwoColours)
{
    struct Case {
        int bits;
        int stride;
        Bytes pixels;   // 5 x 2
        Bytes indexes;
    };
    // A non-zero pixel becomes index 1 and row padding is dropped: 0x10 0x0F 0x00 at 4 bits reads
    // 1, 0, 0, 15, 0 and gives 1, 0, 0, 1, 0, with the sixth nibble skipped.
    const Case cases[] = {
        {1, 4, {0xA8, 0, 0, 0, 0x50, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {4, 3, {0x10, 0x0F, 0x00, 0x02, 0x30, 0x40}, {1, 0, 0, 1, 0, 0, 1, 1, 0, 1}},
        {8, 5, {0, 9, 0, 0, 255, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 1, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PcxBitmap bitmap;
        bitmap.width = 5;
        bitmap.height = 2;
        bitmap.bitsPerPixel = c.bits;
        bitmap.stride = c.stride;
        bitmap.pixels = c.pixels;
        bitmap.palette = {{255, 255, 255}, {0, 0, 0}};
        const Decoded d = Decode(EncodeGif(bitmap));
        EXPECT_EQ(d.width, 5) << c.bits;
        EXPECT_EQ(d.height, 2) << c.bits;
        EXPECT_EQ(d.indexes, c.indexes) << c.bits;
        ASSERT_EQ(d.colours.size(), 2u);
        EXPECT_EQ(d.colours[0].Red, 255);
        EXPECT_EQ(d.colours[1].Red, 0);
    }
}

TEST(GifWriter, PicturesItCannotWriteAreRefused)
{
    PcxBitmap good;
    good.width = 8;
    good.height = 8;
    good.stride = 1;
    good.pixels.assign(8, 0x55);
    EXPECT_NO_THROW(EncodeGif(good));   // no palette: black and white

    PcxBitmap bits = good;
    bits.bitsPerPixel = 24;
    PcxBitmap empty = good;
    empty.width = 0;
    PcxBitmap short_ = good;
    short_.pixels.resize(7);
    PcxBitmap narrow = good;
    // Nine one-bit pixels need two bytes, but the stride is still one.
    narrow.width = 9;
    for (const PcxBitmap* bad : {&bits, &empty, &short_, &narrow})
        EXPECT_THROW(EncodeGif(*bad), std::invalid_argument);
}

} // namespace
