/*
 * Reads, writes and converts page pictures on their way from a scanner or BMP file to the 1-bit
 * form. In memory a ScanPicture keeps its rows top first, padded to four bytes, with 24-bit pixels
 * as blue, green, red; DecodeBmp, EncodeBmp and PictureFromScan translate to and from that layout.
 * MakeMonochrome chains the grey conversion, the search for a threshold, the thresholding and the
 * packing into bits. RotateBmp and CropBmp skip ScanPicture and work on the bytes of a 1-bit file,
 * whose rows are stored bottom first. Unusable input is reported by throwing PictureFormatError,
 * generally before any pixel is touched.
 */
#include "interchange/scan_picture.h"

#include "platform/atomic_file.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {
namespace scan_picture_detail {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int CoreHeaderSize = 12;
// Larger pictures are refused rather than allocated: a page scanned at
// 1200 dpi is about 140 million pixels.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;

// BMP fields are little-endian and may lie at unaligned offsets, so they are put together byte by
// byte. There is no bounds check: callers must have compared the file size with the header size
// first.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// Index 0 is white and index 1 black, so a set bit is ink and a zero-filled 1-bit picture is a
// blank page.
std::vector<PictureColour> BlackAndWhite()
{
    return {{255, 255, 255}, {0, 0, 0}};
}

// The leftmost pixel is the highest bit of its byte: column 10 is in byte 1, shifted down by 7 - 2
// = 5. SetPixel uses the same order.
bool PixelSet(const std::uint8_t* row, int column)
{
    return (row[column >> 3] >> (7 - (column & 7))) & 1;
}

// Can set a pixel but not clear one, so the row must start out zeroed, as BlankPicture and
// MonoFileLike leave it.
void SetPixel(std::uint8_t* row, int column)
{
    row[column >> 3] |= std::uint8_t(0x80 >> (column & 7));
}

// For pictures with a palette index per pixel; GreyPicture handles 24-bit rows before calling it.
// At 4 bits the even column is the high half of the byte.
std::uint8_t IndexAt(const ScanPicture& p, const std::uint8_t* row, int x)
{
    switch (p.bitsPerPixel) {
    case 1:
        return PixelSet(row, x);
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

// The weights add up to 1000, so white stays exactly 255 and the result fits a byte; pure red
// gives 255 * 299 / 1000 = 76.
std::uint8_t GreyOf(const PictureColour& c)
{
    return std::uint8_t((c.red * 299 + c.green * 587 + c.blue * 114) / 1000);
}

// The fields of a 1-bit bottom-up BMP file that the file-level tools need.
struct MonoFile {
    int width = 0;
    int height = 0;
    std::size_t pixelOffset = 0;
    std::size_t stride = 0;
};

// Checks everything RotateBmp and CropBmp rely on when they index the file directly. Top-down
// files, which have a negative height, are refused, because both tools take the first stored row
// to be the bottom one.
MonoFile ReadMonoFile(const std::vector<std::uint8_t>& file)
{
    if (file.size() < FileHeaderSize + InfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        throw PictureFormatError("not a BMP file");
    MonoFile m;
    const std::int32_t width = std::int32_t(Get32(file, 18));
    const std::int32_t height = std::int32_t(Get32(file, 22));
    if (Get32(file, 14) < InfoHeaderSize || Get16(file, 28) != 1 || Get32(file, 30) != 0)
        throw PictureFormatError("not an uncompressed 1-bit BMP file");
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > MaxPixels)
        throw PictureFormatError("not a bottom-up BMP picture of a sensible size");
    m.width = width;
    m.height = height;
    m.pixelOffset = Get32(file, 10);
    m.stride = std::size_t(BmpRowBytes(width, 1));
    // Dividing the bytes left by the stride, rather than multiplying stride by height, keeps the
    // test free of overflow. The lower bound on the offset guarantees that MonoFileLike copies a
    // complete header.
    if (m.pixelOffset < FileHeaderSize + InfoHeaderSize || m.pixelOffset > file.size() ||
        (file.size() - m.pixelOffset) / m.stride < std::size_t(height))
        throw PictureFormatError("BMP file shorter than its picture");
    return m;
}

// A 1-bit file of the given size with the source's header (and palette) and
// every pixel clear.
std::vector<std::uint8_t> MonoFileLike(const std::vector<std::uint8_t>& source, const MonoFile& m, int width,
                                       int height)
{
    const std::size_t stride = std::size_t(BmpRowBytes(width, 1));
    const std::size_t imageSize = stride * std::size_t(height);
    // Copying everything before the pixels keeps palette and resolution, so set bits mean the same
    // colour in the result. The fields that depend on the size are then overwritten: file size at
    // 2, width at 18, height at 22, image size at 34.
    std::vector<std::uint8_t> out(source.begin(), source.begin() + std::ptrdiff_t(m.pixelOffset));
    out.resize(m.pixelOffset + imageSize, 0);
    Put32(out, 2, std::uint32_t(out.size()));
    Put32(out, 18, std::uint32_t(width));
    Put32(out, 22, std::uint32_t(height));
    Put32(out, 34, std::uint32_t(imageSize));
    return out;
}

// What one run of dark pixels adds to a threshold's score.
int RunScore(int length)
{
    if (length == 1)
        return -2;
    return length >= 3 && length <= 10 ? 1 : 0;
}

} // namespace scan_picture_detail
} // namespace

using namespace scan_picture_detail;

// Rounds the row up to a multiple of four bytes, as BMP requires: 33 pixels at 1 bit give (33 +
// 31) / 32 * 4 = 8. The product is 64-bit so that a wide picture cannot overflow it.
int BmpRowBytes(int width, int bitsPerPixel)
{
    return int((std::int64_t(width) * bitsPerPixel + 31) / 32 * 4);
}

// Zeroed pixels mean white at 1 bit, through the palette set here, but black at 8 and 24 bits. An
// 8-bit picture gets no palette, which GreyPicture reads as "already grey".
ScanPicture BlankPicture(int width, int height, int bitsPerPixel)
{
    ScanPicture p;
    p.width = width;
    p.height = height;
    p.bitsPerPixel = bitsPerPixel;
    p.pixels.assign(std::size_t(BmpRowBytes(width, bitsPerPixel)) * std::size_t(std::max(height, 0)), 0);
    if (bitsPerPixel == 1)
        p.palette = BlackAndWhite();
    return p;
}

// Accepts the 12-byte core header and info headers of 40 bytes or more, at 1, 4, 8, 24 or 32 bits.
// Each size taken from the file is checked against the file's length before it is used as an
// index.
ScanPicture DecodeBmp(const std::vector<std::uint8_t>& file)
{
    if (file.size() < FileHeaderSize + CoreHeaderSize || file[0] != 'B' || file[1] != 'M')
        throw PictureFormatError("not a BMP file");
    const std::uint32_t headerSize = Get32(file, 14);
    const bool core = headerSize == CoreHeaderSize;
    if (!core && (headerSize < InfoHeaderSize || file.size() < FileHeaderSize + std::size_t(headerSize)))
        throw PictureFormatError("unknown BMP header");

    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    ScanPicture p;
    if (core) {
        width = Get16(file, 18);
        height = std::int16_t(Get16(file, 20));
        bits = Get16(file, 24);
    } else {
        width = std::int32_t(Get32(file, 18));
        height = std::int32_t(Get32(file, 22));
        bits = Get16(file, 28);
        if (Get32(file, 30) != 0)
            throw PictureFormatError("compressed BMP files are not read");
        p.xPixelsPerMetre = std::int32_t(Get32(file, 38));
        p.yPixelsPerMetre = std::int32_t(Get32(file, 42));
    }
    // A negative height marks rows stored top first. Height is held in 64 bits, so taking the
    // absolute value of the smallest 32-bit number does not overflow.
    const bool topDown = height < 0;
    height = std::abs(height);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        throw PictureFormatError("BMP depth not read");
    if (width <= 0 || height <= 0 || width * height > MaxPixels)
        throw PictureFormatError("BMP picture size not sensible");

    if (bits <= 8) {
        // The header may name fewer colours than the depth allows, and 0 means the full number. A
        // larger count is cut to the depth's maximum: 1000 colours at 8 bits are read as 256.
        std::size_t count = std::size_t(1) << bits;
        if (!core && Get32(file, 46) != 0)
            count = std::min<std::size_t>(count, Get32(file, 46));
        // Core palettes have three bytes per colour, the others four with the last unused. Both
        // store blue first, hence the reversed order below.
        const std::size_t entry = core ? 3 : 4;
        const std::size_t at = FileHeaderSize + headerSize;
        if (file.size() < at + count * entry)
            throw PictureFormatError("BMP file shorter than its palette");
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = &file[at + i * entry];
            p.palette.push_back({e[2], e[1], e[0]});
        }
    }

    const std::size_t offset = Get32(file, 10);
    const std::size_t stride = std::size_t(BmpRowBytes(int(width), bits));
    if (offset > file.size() || (file.size() - offset) / stride < std::size_t(height))
        throw PictureFormatError("BMP file shorter than its picture");

    p.width = int(width);
    p.height = int(height);
    // 32-bit pictures are kept as 24-bit, dropping each pixel's fourth byte, so the rest of the
    // code has one true-colour layout to handle.
    p.bitsPerPixel = bits == 32 ? 24 : bits;
    const std::size_t outStride = std::size_t(BmpRowBytes(p.width, p.bitsPerPixel));
    p.pixels.assign(outStride * std::size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
        // Turns the stored order into top first: in a bottom-up file of 100 rows, picture row 0 is
        // stored row 99.
        const std::size_t stored = topDown ? std::size_t(y) : std::size_t(p.height - 1 - y);
        const std::uint8_t* from = &file[offset + stored * stride];
        std::uint8_t* to = &p.pixels[std::size_t(y) * outStride];
        if (bits == 32) {
            for (int x = 0; x < p.width; ++x)
                std::copy_n(from + 4 * x, 3, to + 3 * x);
        } else {
            // At the other depths both strides come from the same width and depth, so the row is
            // copied whole, padding included.
            std::copy_n(from, outStride, to);
        }
    }
    return p;
}

std::vector<std::uint8_t> EncodeBmp(const ScanPicture& picture)
{
    const int bits = picture.bitsPerPixel;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || picture.Empty())
        throw PictureFormatError("picture cannot be written as BMP");
    std::vector<PictureColour> palette = picture.palette;
    if (bits == 1 && palette.empty())
        palette = BlackAndWhite();
    // An 8-bit picture without a palette holds plain grey levels, so a ramp is written that maps
    // each index to the grey of the same value.
    if (bits == 8 && palette.empty())
        for (int i = 0; i < 256; ++i)
            palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    if (bits == 24)
        palette.clear();

    const std::size_t stride = std::size_t(BmpRowBytes(picture.width, bits));
    // The size is checked here because a ScanPicture's fields can be set separately, and the copy
    // below reads stride * height bytes.
    if (picture.pixels.size() < stride * std::size_t(picture.height))
        throw PictureFormatError("picture pixels do not cover its rows");
    const std::size_t offset = FileHeaderSize + InfoHeaderSize + 4 * palette.size();
    const std::size_t imageSize = stride * std::size_t(picture.height);
    std::vector<std::uint8_t> out(offset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, std::uint32_t(out.size()));
    Put32(out, 10, std::uint32_t(offset));
    Put32(out, 14, InfoHeaderSize);
    Put32(out, 18, std::uint32_t(picture.width));
    Put32(out, 22, std::uint32_t(picture.height));
    Put16(out, 26, 1);
    Put16(out, 28, std::uint16_t(bits));
    Put32(out, 34, std::uint32_t(imageSize));
    Put32(out, 38, std::uint32_t(picture.xPixelsPerMetre));
    Put32(out, 42, std::uint32_t(picture.yPixelsPerMetre));
    Put32(out, 46, std::uint32_t(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::uint8_t* e = &out[FileHeaderSize + InfoHeaderSize + 4 * i];
        e[0] = palette[i].blue;
        e[1] = palette[i].green;
        e[2] = palette[i].red;
    }
    // Rows go out bottom first, matching the positive height in the header: picture row 0 lands in
    // the last stored row.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.pixels[std::size_t(y) * stride], stride,
                    &out[offset + std::size_t(picture.height - 1 - y) * stride]);
    return out;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName)
{
    // The file limit must leave room for four bytes for each pixel of the largest picture
    // DecodeBmp accepts, or 32-bit files of a permitted size would be refused on reading.
    static_assert(PictureFileSizeLimit >= std::uint64_t(MaxPixels) * 4);
    std::string bytes;
    std::string error;
    if (!platform::ReadOrdinaryFile(fileName, PictureFileSizeLimit, bytes, error))
        throw PictureFormatError(error);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A failed write throws std::runtime_error, whereas ReadWholeFile reports its failures as
// PictureFormatError.
void WriteWholeFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes)
{
    std::string error;
    if (!platform::WriteFileAtomically(fileName, std::string(bytes.begin(), bytes.end()), error,
                                       platform::Flush::No))
        throw std::runtime_error(error);
}

ScanPicture ReadBmpFile(const std::string& fileName)
{
    return DecodeBmp(ReadWholeFile(fileName));
}

void WriteBmpFile(const std::string& fileName, const ScanPicture& picture)
{
    WriteWholeFile(fileName, EncodeBmp(picture));
}

// The scanner's rows have their own length, bytesPerLine, so each row is copied separately into
// the padded layout. Colour arrives as red, green, blue and is swapped into BMP order.
ScanPicture PictureFromScan(const platform::ScannedPage& page)
{
    const int bits = page.colour ? 24 : page.depth;
    ScanPicture p = BlankPicture(page.width, page.height, bits);
    // BMP stores pixels per metre: 300 dpi becomes 300 / 0.0254, rounded to 11811, and PictureDpi
    // rounds that back to 300.
    const int ppm = int(std::lround(page.resolution / 0.0254));
    p.xPixelsPerMetre = p.yPixelsPerMetre = ppm;
    const std::size_t stride = std::size_t(BmpRowBytes(page.width, bits));
    // The bytes that hold pixels, without padding: 10 pixels at 1 bit use 2 of the 4 bytes in a
    // row. The remainder stays zero from BlankPicture, and a shorter scanner row limits the copy
    // further.
    const std::size_t used = std::min(stride, std::size_t((std::int64_t(page.width) * bits + 7) / 8));
    for (int y = 0; y < page.height; ++y) {
        const unsigned char* from = &page.pixels[std::size_t(y) * std::size_t(page.bytesPerLine)];
        std::uint8_t* to = &p.pixels[std::size_t(y) * stride];
        std::copy_n(from, std::min(used, std::size_t(page.bytesPerLine)), to);
        if (bits == 24)
            for (int x = 0; x < page.width; ++x)
                std::swap(to[3 * x], to[3 * x + 2]);
    }
    return p;
}

int PictureDpi(const ScanPicture& picture)
{
    return int(std::lround(picture.xPixelsPerMetre * 0.0254));
}

// An 8-bit picture with a palette still has to be converted, because its bytes are indexes and not
// grey levels. The result has no palette, so passing it in again returns it unchanged.
ScanPicture GreyPicture(const ScanPicture& picture)
{
    if (picture.bitsPerPixel == 8 && picture.palette.empty())
        return picture;
    ScanPicture grey = BlankPicture(picture.width, picture.height, 8);
    grey.xPixelsPerMetre = picture.xPixelsPerMetre;
    grey.yPixelsPerMetre = picture.yPixelsPerMetre;
    const std::size_t from = std::size_t(BmpRowBytes(picture.width, picture.bitsPerPixel));
    const std::size_t to = std::size_t(BmpRowBytes(picture.width, 8));
    std::vector<PictureColour> palette = picture.palette;
    if (picture.bitsPerPixel == 1 && palette.empty())
        palette = BlackAndWhite();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = &picture.pixels[std::size_t(y) * from];
        std::uint8_t* out = &grey.pixels[std::size_t(y) * to];
        for (int x = 0; x < picture.width; ++x) {
            if (picture.bitsPerPixel == 24) {
                out[x] = GreyOf({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            } else {
                const std::uint8_t index = IndexAt(picture, row, x);
                // A damaged or short palette may not cover an index; such pixels become black
                // instead of reading past the end.
                out[x] = index < palette.size() ? GreyOf(palette[index]) : 0;
            }
        }
    }
    return grey;
}

// Tries 16 thresholds and returns the one whose dark runs look most like thin strokes, judged by
// RunScore on every tenth column and row inside the margins. Pictures under 500 pixels either way,
// or not 8-bit, get 128. The pixels must be grey levels, as GreyPicture leaves them.
int AnalyseScanBitmap(const ScanPicture& grey)
{
    constexpr int SmallPicture = 500;
    if (grey.bitsPerPixel != 8 || grey.width < SmallPicture || grey.height < SmallPicture)
        return 128;
    const int stride = BmpRowBytes(grey.width, 8);
    // Leaves out a quarter of each side, at most 200 pixels, so the page's edges do not count: a
    // width of 500 is examined from 125 to 375, one of 2000 from 200 to 1800.
    const int marginX = std::min(grey.width / 4, 200);
    const int marginY = std::min(grey.height / 4, 200);
    const int left = marginX, right = grey.width - marginX;
    const int top = marginY, bottom = grey.height - marginY;
    auto at = [&](int x, int y) { return grey.pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)]; };

    int best = -1;
    int bestScore = 0;
    for (int k = 0; k < 16; ++k) {
        // Goes from 32 to 272 in steps of 16. At 256 and 272 every pixel counts as dark, which
        // makes single runs of at least 250 pixels that score 0, so those two cannot win.
        const int t = 32 + 16 * k;
        int score = 0;
        for (int x = left; x < right; x += 10) {
            int run = 0;
            for (int y = top; y < bottom; ++y) {
                if (at(x, y) <= t) {
                    ++run;
                } else if (run > 0) {
                    score += RunScore(run);
                    run = 0;
                }
            }
            // A run that reaches the lower margin has no lighter pixel after it to close it, so it
            // is scored here.
            score += run > 0 ? RunScore(run) : 0;
        }
        // Unlike the columns, where each run counts, a row contributes just its first dark run
        // from the left.
        for (int y = top; y < bottom; y += 10) {
            int x = left;
            while (x < right && at(x, y) > t)
                ++x;
            int run = 0;
            while (x < right && at(x, y) <= t) {
                ++run;
                ++x;
            }
            score += run > 0 ? RunScore(run) : 0;
        }
        // The strict comparison gives a tie to the lower threshold, and starting from 0 means a
        // score must be positive to win. When none is, best stays -1 and 160 is returned.
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best < 0 ? 160 : 32 + 16 * best;
}

// Works in place and leaves just 0 and 255: with t = 160, a level of 159 turns black and 160 turns
// white. Other depths are left untouched, since their bytes are not single grey levels.
void ThresholdBitmap(ScanPicture& grey, int t)
{
    if (grey.bitsPerPixel != 8)
        return;
    const std::size_t stride = std::size_t(BmpRowBytes(grey.width, 8));
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x) {
            std::uint8_t& v = grey.pixels[std::size_t(y) * stride + std::size_t(x)];
            v = v < t ? 0 : 255;
        }
}

// Expects 8-bit grey levels. Dark pixels become set bits, matching the palette from BlackAndWhite.
// After ThresholdBitmap the cut at 128 merely separates 0 from 255.
ScanPicture PackMonochrome(const ScanPicture& grey)
{
    ScanPicture mono = BlankPicture(grey.width, grey.height, 1);
    mono.xPixelsPerMetre = grey.xPixelsPerMetre;
    mono.yPixelsPerMetre = grey.yPixelsPerMetre;
    const std::size_t from = std::size_t(BmpRowBytes(grey.width, 8));
    const std::size_t to = std::size_t(BmpRowBytes(grey.width, 1));
    for (int y = 0; y < grey.height; ++y) {
        const std::uint8_t* row = &grey.pixels[std::size_t(y) * from];
        std::uint8_t* out = &mono.pixels[std::size_t(y) * to];
        for (int x = 0; x < grey.width; ++x)
            if (row[x] < 128)
                SetPixel(out, x);
    }
    return mono;
}

// The order matters: the threshold is measured on the grey levels before ThresholdBitmap
// overwrites them.
ScanPicture MakeMonochrome(const ScanPicture& picture)
{
    if (picture.Monochrome())
        return picture;
    ScanPicture grey = GreyPicture(picture);
    ThresholdBitmap(grey, AnalyseScanBitmap(grey));
    return PackMonochrome(grey);
}

// Turns a 1-bit file by a quarter, moving set pixels one at a time into a cleared file with the
// sides exchanged. A side under 8 pixels leaves nothing to turn and throws.
std::vector<std::uint8_t> RotateBmp(const std::vector<std::uint8_t>& file, bool left)
{
    const MonoFile m = ReadMonoFile(file);
    // Both new sides are cut down to multiples of 8, so up to 7 rows at the top and 7 columns at
    // the right are lost: 1003 by 805 becomes 800 by 1000.
    const int w2 = m.height / 8 * 8;
    const int h2 = m.width / 8 * 8;
    if (w2 == 0 || h2 == 0)
        throw PictureFormatError("picture too small to turn");
    std::vector<std::uint8_t> out = MonoFileLike(file, m, w2, h2);
    const std::size_t outStride = std::size_t(BmpRowBytes(w2, 1));
    for (int r = 0; r < w2; ++r) {
        const std::uint8_t* row = &file[m.pixelOffset + std::size_t(r) * m.stride];
        for (int s = 0; s < h2; ++s) {
            if (!PixelSet(row, s))
                continue;
            // Row r counts from the bottom in both files. Turning left sends the bottom row (r =
            // 0) to the rightmost column and its left end to the bottom; turning right sends it to
            // column 0 with its left end at the top.
            const int c = left ? w2 - 1 - r : r;
            const int d = left ? s : h2 - 1 - s;
            SetPixel(&out[m.pixelOffset + std::size_t(d) * outStride], c);
        }
    }
    return out;
}

// Puts the corners in order first, so a rectangle dragged up or to the left works too. One wholly
// outside the picture collapses to zero width or height, which CropBmp refuses.
PictureRect ClampToPicture(PictureRect rect, int width, int height)
{
    PictureRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                  std::max(rect.top, rect.bottom)};
    r.left = std::clamp(r.left, 0, std::max(width, 0));
    r.right = std::clamp(r.right, 0, std::max(width, 0));
    r.top = std::clamp(r.top, 0, std::max(height, 0));
    r.bottom = std::clamp(r.bottom, 0, std::max(height, 0));
    return r;
}

std::vector<std::uint8_t> CropBmp(const std::vector<std::uint8_t>& file, PictureRect rect)
{
    const MonoFile m = ReadMonoFile(file);
    const PictureRect r = ClampToPicture(rect, m.width, m.height);
    if (r.Width() <= 0 || r.Height() <= 0)
        throw PictureFormatError("crop area outside the picture");
    std::vector<std::uint8_t> out = MonoFileLike(file, m, r.Width(), r.Height());
    const std::size_t outStride = std::size_t(BmpRowBytes(r.Width(), 1));
    for (int i = 0; i < r.Height(); ++i) {
        // Output row 0 is the bottom row of the crop. With a height of 100 and a bottom of 80, it
        // comes from stored row 0 + 100 - 80 = 20.
        const std::uint8_t* from = &file[m.pixelOffset + std::size_t(i + m.height - r.bottom) * m.stride];
        std::uint8_t* to = &out[m.pixelOffset + std::size_t(i) * outStride];
        // Pixels are moved singly because r.left need not fall on a byte boundary.
        for (int j = 0; j < r.Width(); ++j)
            if (PixelSet(from, j + r.left))
                SetPixel(to, j);
    }
    return out;
}

// Scales a rectangle drawn on the displayed picture to picture pixels, each axis on its own: with
// 2000 pixels shown 500 wide, x = 100 becomes 400. A display without size gives an empty rectangle
// instead of a division by zero.
PictureRect ShownToPicture(PictureRect drawn, int shownWidth, int shownHeight, int width, int height)
{
    if (shownWidth <= 0 || shownHeight <= 0)
        return {};
    const double sx = double(width) / shownWidth;
    const double sy = double(height) / shownHeight;
    const PictureRect r{int(std::lround(sx * std::min(drawn.left, drawn.right))),
                        int(std::lround(sy * std::min(drawn.top, drawn.bottom))),
                        int(std::lround(sx * std::max(drawn.left, drawn.right))),
                        int(std::lround(sy * std::max(drawn.top, drawn.bottom)))};
    return ClampToPicture(r, width, height);
}

// Measured in the units of the drawn rectangle, before any scaling. Both sides must be at least
// 20, whichever way the drag went.
bool CropAreaLargeEnough(PictureRect drawn)
{
    return std::abs(drawn.right - drawn.left) > 19 && std::abs(drawn.bottom - drawn.top) > 19;
}

// The offsets reduce the size but do not move the origin, which stays at 0, 0: paper 2100 wide
// with an offset of 50 and a right margin of 100 gives 1950. Margins larger than the paper give 0,
// not a negative size.
PictureRect PicturePrintRectangle(int paperWidth, int paperHeight, int offsetX, int offsetY, int rightMargin,
                                  int bottomMargin)
{
    return {0, 0, std::max(paperWidth - offsetX - rightMargin, 0), std::max(paperHeight - offsetY - bottomMargin, 0)};
}
