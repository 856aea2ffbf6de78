/*
 * Prints a device-independent bitmap in tiles and converts such bitmaps to and from Qt images and
 * BMP streams. PrintDIB checks the header, clips the destination to the printable area, unpacks
 * run-length data if needed and hands a TileWalk the pixels. The walk samples the source straight
 * into each tile at device resolution, so the device has no scaling left to do, and it remembers
 * whether the device has refused a stretch. The header rules and row layout come from
 * IsValidDIBHeader, DIBLayout and FirstRowAndStride, which the printing and image paths share. The
 * painter device turns tiles back into images through DIBToImage.
 */
#include "render/gui/banded_print.h"

#include "platform/gui_hooks.h"

#include <QBuffer>
#include <QIODevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
namespace banded_detail {

// Reads low byte first whatever the host's byte order. The caller must make sure that at + 1 lies
// inside the block, as there is no range check here.
std::uint16_t Word(const DIBBlock& b, std::size_t at)
{
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::uint32_t DWord(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint32_t DWord(const DIBBlock& b, std::size_t at) { return DWord(b.data() + at); }

void PutWord(DIBBlock& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void PutDWord(DIBBlock& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}

// Rows are padded to whole 32-bit units. Ten one-bit pixels give (10 + 31) / 32 * 4 = 4 bytes, and
// three 24-bit pixels give (72 + 31) / 32 * 4 = 12. The product is formed in 64 bits so that a
// wide row does not overflow before the division.
int RowBytes(int width, int bits) { return int((std::int64_t(width) * bits + 31) / 32 * 4); }

// The 40-byte header with masks and RGBQUAD colours that the tiles copy.
bool WorkingHeader(const DIBBlock& header, const TDIBLayout& layout, DIBBlock& out)
{
    out.assign(std::size_t(layout.workingHeaderSize), 0);
    // A 40-byte header is already in the wanted form, so its first workingHeaderSize bytes, masks
    // and colours included, are taken as they stand.
    if (!layout.core) {
        std::memcpy(out.data(), header.data(), out.size());
        return true;
    }
    PutDWord(out, 0, 40);
    PutDWord(out, 4, std::uint32_t(layout.width));
    PutDWord(out, 8, std::uint32_t(layout.height));
    PutWord(out, 12, 1);
    PutWord(out, 14, std::uint16_t(layout.bitCount));
    PutDWord(out, 16, BI_RGB);
    PutDWord(out, 20, std::uint32_t(layout.imageSize));
    PutDWord(out, 32, std::uint32_t(layout.colours));
    PutDWord(out, 36, std::uint32_t(layout.colours));
    // The 12-byte header is followed by three-byte colours, the working one by four-byte colours.
    // Colour 1 moves from offset 15 to offset 44, and its fourth byte stays zero from the assign
    // above.
    for (int i = 0; i < layout.colours; ++i) {
        const std::size_t from = 12 + std::size_t(i) * 3;
        const std::size_t to = 40 + std::size_t(i) * 4;
        out[to] = header[from];
        out[to + 1] = header[from + 1];
        out[to + 2] = header[from + 2];
    }
    return true;
}

// The tile walk and the tile building of one PrintDIB call.
class TileWalk {
public:
    // The header must be the working one, with colours from offset 40, even if the caller's header
    // was the 12-byte kind. Device, header and layout are kept by reference and the pixels by
    // pointer, so they must outlive the walk.
    TileWalk(TDIBDevice& device, const DIBBlock& header, const TDIBLayout& layout, const std::uint8_t* bits,
             QRect destination)
        : device_(device), header_(header), layout_(layout), destination_(destination)
    {
        FirstRowAndStride(layout, bits, firstRow_, stride_);
        pixelBytes_ = layout.bitCount >= 8 ? layout.bitCount / 8 : 0;
        // A white byte is set only if exactly one of the two colours is white. With both or
        // neither white, whiteByte_ stays -1 and no tile is skipped as blank.
        if (layout.bitCount == 1 && layout.colours == 2) {
            auto white = [&](int i) {
                const std::size_t at = 40 + std::size_t(layout.masks) * 4 + std::size_t(i) * 4;
                return header[at] == 0xFF && header[at + 1] == 0xFF && header[at + 2] == 0xFF;
            };
            if (white(1) && !white(0))
                whiteByte_ = 0xFF;
            else if (white(0) && !white(1))
                whiteByte_ = 0x00;
        }
    }

    // Goes through the clipped area row by row of tiles and cuts the last tile in each direction
    // to fit. An area 2500 wide with tiles of 1024 gives widths 1024, 1024 and 452. The first tile
    // that fails ends the walk, and tiles already sent stay printed.
    int Run(const QRect& clipped, QSize tile)
    {
        for (int top = clipped.top(); top <= clipped.bottom(); top += tile.height()) {
            for (int left = clipped.left(); left <= clipped.right(); left += tile.width()) {
                const int w = std::min(tile.width(), clipped.right() + 1 - left);
                const int h = std::min(tile.height(), clipped.bottom() + 1 - top);
                if (w <= 0 || h <= 0)
                    continue;
                const int result = PrintTile(left, top, w, h);
                if (result != PrintDIBDone)
                    return result;
            }
        }
        return PrintDIBDone;
    }

private:
    // Maps an offset within the whole destination, not within the clipped part, to a source
    // column. A picture 100 wide printed 200 wide takes column 5 * 100 / 200 = 2 for offset 5.
    // Since dx is below the destination width, the result stays below the picture width. The
    // 64-bit product keeps large sizes from overflowing.
    int SourceColumn(int dx) const
    {
        return int(std::int64_t(dx) * layout_.width / destination_.width());
    }
    int SourceRow(int dy) const
    {
        return int(std::int64_t(dy) * layout_.height / destination_.height());
    }

    // Builds one tile as a complete bitmap of its own, header and bits, and sends it to the
    // device. The tile is w by h device pixels, already scaled by the sampling.
    int PrintTile(int left, int top, int w, int h)
    {
        DIBBlock tileHeader;
        DIBBlock tileBits;
        const int tileRow = RowBytes(w, layout_.bitCount);
        try {
            // The copy brings the masks and colours along, so only size, compression and byte
            // count need changing. The positive height makes the tile bottom-up whichever way the
            // source runs.
            tileHeader = header_;
            PutDWord(tileHeader, 4, std::uint32_t(w));
            PutDWord(tileHeader, 8, std::uint32_t(h));
            PutDWord(tileHeader, 16, layout_.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB);
            PutDWord(tileHeader, 20, std::uint32_t(std::size_t(h) * std::size_t(tileRow)));
            tileBits.assign(std::size_t(h) * std::size_t(tileRow), 0);
        } catch (const std::bad_alloc&) {
            return PrintDIBNoMemory;
        }

        // The column mapping is the same for every row of the tile, so it is worked out once.
        // SampleRow depends on it being filled, and on its values never decreasing from left to
        // right.
        columns_.resize(std::size_t(w));
        for (int j = 0; j < w; ++j)
            columns_[std::size_t(j)] = SourceColumn(left - destination_.left() + j);

        // When a picture is enlarged, neighbouring tile rows often come from the same source row.
        // At three times the height, destination rows 0, 1 and 2 all map to source row 0, so it is
        // sampled once and copied twice. The copies need no blank test, as they equal a row
        // already tested.
        int previousSource = -1;
        std::uint8_t* previousRow = nullptr;
        bool blank = whiteByte_ >= 0;
        for (int i = 0; i < h; ++i) {
            // The tile is bottom-up: its top row is stored last.
            std::uint8_t* row = tileBits.data() + std::size_t(h - 1 - i) * std::size_t(tileRow);
            const int source = SourceRow(top - destination_.top() + i);
            if (source == previousSource && previousRow) {
                std::memcpy(row, previousRow, std::size_t(tileRow));
                continue;
            }
            SampleRow(firstRow_ + std::ptrdiff_t(source) * stride_, row, w);
            if (blank)
                blank = BlankRow(row, w);
            previousSource = source;
            previousRow = row;
        }
        // A blank tile of a one-bit picture leaves the paper as it is.
        if (blank)
            return PrintDIBDone;

        int lines = 0;
        if (!blitting_) {
            lines = device_.StretchTile(left, top, tileHeader, tileBits);
            // A refused stretch sends this and every later tile the other
            // way.
            if (lines < h)
                blitting_ = true;
        }
        // This is a second test, not an else, so that a tile whose stretch was just refused is
        // still sent by the other way. A blit reports only success or failure, which is turned
        // into a full or zero line count for the check below.
        if (blitting_)
            lines = device_.BlitTile(left, top, tileHeader, tileBits) ? h : 0;
        device_.Flush();
        return lines < h ? PrintDIBTileFailed : PrintDIBDone;
    }

    // Fills one tile row by picking the source pixel named in columns_ for each position. Nothing
    // is averaged: when shrinking, pixels between the chosen columns are dropped, and colour
    // indices stay valid for the copied palette.
    void SampleRow(const std::uint8_t* src, std::uint8_t* dst, int w) const
    {
        switch (layout_.bitCount) {
        case 1:
            for (int k = 0; k * 8 < w; ++k) {
                const int j0 = 8 * k;
                const int j1 = std::min(j0 + 8, w);
                // Eight tile pixels whose source bytes are all one colour
                // take that colour whole: most of a page is blank.
                const int b0 = columns_[std::size_t(j0)] >> 3;
                const int b1 = columns_[std::size_t(j1 - 1)] >> 3;
                const std::uint8_t first = src[b0];
                bool plain = first == 0x00 || first == 0xFF;
                // The bytes between the first and last are tested too, since a shrunk picture can
                // spread eight tile pixels over many source bytes. At a tenth of the size, columns
                // 0 to 70 span bytes 0 to 8. A mixed result merely leads to the bit-by-bit path.
                for (int b = b0 + 1; plain && b <= b1; ++b)
                    plain = src[b] == first;
                if (plain) {
                    dst[k] = first;
                    continue;
                }
                std::uint8_t acc = 0;
                // The loop runs through all eight positions even in a short last group, so that
                // its pixels end up in the high bits. With w = 10, the second byte holds pixels 8
                // and 9 in its top two bits and zeros below.
                for (int j = j0; j < j0 + 8; ++j) {
                    int bit = 0;
                    if (j < j1) {
                        const int c = columns_[std::size_t(j)];
                        bit = (src[c >> 3] >> (7 - (c & 7))) & 1;
                    }
                    acc = std::uint8_t((acc << 1) | bit);
                }
                dst[k] = acc;
            }
            break;
        // The even pixel is the high half of a byte. Its plain assignment clears the low half,
        // into which the odd pixel is then merged, so the pixels must be written from left to
        // right.
        case 4:
            for (int j = 0; j < w; ++j) {
                const int c = columns_[std::size_t(j)];
                const int v = (c & 1) ? (src[c >> 1] & 0x0F) : (src[c >> 1] >> 4);
                if (j & 1)
                    dst[j >> 1] = std::uint8_t(dst[j >> 1] | v);
                else
                    dst[j >> 1] = std::uint8_t(v << 4);
            }
            break;
        // Pixels of 8 bits and more are whole bytes and are copied unchanged. The palette or masks
        // in the tile header therefore still describe them.
        default:
            for (int j = 0; j < w; ++j)
                std::memcpy(dst + std::size_t(j) * std::size_t(pixelBytes_),
                            src + std::size_t(columns_[std::size_t(j)]) * std::size_t(pixelBytes_),
                            std::size_t(pixelBytes_));
            break;
        }
    }

    // Every pixel of a one-bit row has the white colour.
    bool BlankRow(const std::uint8_t* row, int w) const
    {
        const int whole = w / 8;
        for (int k = 0; k < whole; ++k)
            if (row[k] != whiteByte_)
                return false;
        const int rest = w % 8;
        if (rest == 0)
            return true;
        // Only the pixels inside the tile count, not the padding bits. With rest = 3, 0xFF00 >> 3
        // is 0x1FE0, whose low byte 0xE0 selects the top three bits.
        const std::uint8_t mask = std::uint8_t(0xFF00 >> rest);
        return (row[whole] & mask) == (whiteByte_ & mask);
    }

    TDIBDevice& device_;
    const DIBBlock& header_;
    const TDIBLayout& layout_;
    QRect destination_;
    // Start of the picture's top row. Adding stride_ moves one row down the picture, so stride_ is
    // negative for bottom-up bits.
    const std::uint8_t* firstRow_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    int pixelBytes_ = 0;
    // Once set, it stays set for the rest of this walk. A new PrintDIB call makes a new walk and
    // tries stretching again.
    bool blitting_ = false;
    int whiteByte_ = -1;   // a one-bit byte of eight white pixels; -1 without white
    std::vector<int> columns_;
};

// A short read counts as failure, even if some bytes have already been stored. A size of zero
// succeeds without touching the stream.
bool ReadAll(QIODevice& stream, std::uint8_t* to, qint64 size)
{
    return size == 0 || stream.read(reinterpret_cast<char*>(to), size) == size;
}

// Colours are stored blue, green, red, hence the reversed offsets. An entry that would run past
// the end of the header gives black.
QRgb PaletteColour(const DIBBlock& header, int headerBytes, int masks, int index)
{
    const std::size_t at = std::size_t(headerBytes) + std::size_t(masks) * 4 + std::size_t(index) * 4;
    if (at + 3 > header.size())
        return qRgb(0, 0, 0);
    return qRgb(header[at + 2], header[at + 1], header[at]);
}

// A colour channel of a bit-field pixel scaled to 8 bits.
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The zero test above matters here: without a set bit this loop would not end.
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // Dividing by the largest value of the channel maps full intensity to 255 at any of the usual
    // widths. For the mask 0x7C00 the shift is 10 and max is 31, so a channel value of 16 becomes
    // 16 * 255 / 31 = 131.
    const std::uint32_t max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / max);
}

} // namespace banded_detail
} // namespace

// ---------------------------------------------------------------------------
// Headers

bool IsValidDIBHeader(const DIBBlock& header)
{
    // The length is tested before any field is read. Twelve bytes are enough for the size field
    // and for all the fields of the smaller header.
    if (header.size() < 12)
        return false;
    const std::uint32_t size = banded_detail::DWord(header, 0);
    if (size == 12) {
        const int bits = banded_detail::Word(header, 10);
        if (banded_detail::Word(header, 4) == 0 || banded_detail::Word(header, 6) == 0 ||
            banded_detail::Word(header, 8) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
            return false;
        // The smaller header has no colour count, so the palette is taken to be full: 12 + 2 * 3 =
        // 18 bytes for one bit, 12 + 256 * 3 = 780 for eight.
        const int colours = bits == 24 ? 0 : 1 << bits;
        return header.size() >= 12 + std::size_t(colours) * 3;
    }
    if (size != 40 || header.size() < 40)
        return false;
    const auto width = std::int32_t(banded_detail::DWord(header, 4));
    const auto height = std::int32_t(banded_detail::DWord(header, 8));
    const int bits = banded_detail::Word(header, 14);
    const std::uint32_t compression = banded_detail::DWord(header, 16);
    if (width <= 0 || height == 0 || banded_detail::Word(header, 12) != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (compression > BI_BITFIELDS)
        return false;
    // Anything but plain BI_RGB must state its byte size and must be bottom-up. A negative height,
    // meaning top row first, is accepted only for BI_RGB.
    if (compression != BI_RGB && (banded_detail::DWord(header, 20) == 0 || height < 0))
        return false;
    // The colours and masks must be there to read.
    const std::uint32_t used = banded_detail::DWord(header, 32);
    const int colours = used != 0 ? int(std::min<std::uint32_t>(used, 65536)) : (bits <= 8 ? 1 << bits : 0);
    // Masks sit between the header and the colours and exist only for BI_BITFIELDS at 16 or 32
    // bits. Such a header without colours needs at least 40 + 12 = 52 bytes.
    const int masks = (bits == 16 || bits == 32) && compression == BI_BITFIELDS ? 3 : 0;
    return header.size() >= 40 + std::size_t(masks) * 4 + std::size_t(colours) * 4;
}

// Turns either kind of header into one set of values, so that later code rarely needs to know
// which kind it was. On an invalid header it returns false and leaves the layout as it was.
bool DIBLayout(const DIBBlock& header, TDIBLayout& layout)
{
    if (!IsValidDIBHeader(header))
        return false;
    layout = TDIBLayout{};
    if (banded_detail::DWord(header, 0) == 12) {
        layout.core = true;
        layout.width = banded_detail::Word(header, 4);
        layout.height = banded_detail::Word(header, 6);
        layout.bitCount = banded_detail::Word(header, 10);
        layout.colours = layout.bitCount == 24 ? 0 : 1 << layout.bitCount;
    } else {
        layout.width = std::int32_t(banded_detail::DWord(header, 4));
        const auto height = std::int32_t(banded_detail::DWord(header, 8));
        layout.topDown = height < 0;
        layout.height = height < 0 ? -height : height;
        layout.bitCount = banded_detail::Word(header, 14);
        layout.compression = banded_detail::DWord(header, 16);
        const std::uint32_t used = banded_detail::DWord(header, 32);
        layout.colours = used != 0 ? int(used) : (layout.bitCount <= 8 ? 1 << layout.bitCount : 0);
        if ((layout.bitCount == 16 || layout.bitCount == 32) && layout.compression == BI_BITFIELDS)
            layout.masks = 3;
    }
    // imageSize is the size of the unpacked pixels computed from the dimensions, not the size
    // field in the header. For run-length data it is therefore the size after decoding.
    layout.rowBytes = banded_detail::RowBytes(layout.width, layout.bitCount);
    layout.imageSize = std::size_t(layout.height) * std::size_t(layout.rowBytes);
    layout.workingHeaderSize = 40 + 4 * layout.masks + 4 * layout.colours;
    return true;
}

void FirstRowAndStride(const TDIBLayout& layout, const std::uint8_t* bits, const std::uint8_t*& first,
                       std::ptrdiff_t& stride)
{
    // For three rows of 4 bytes stored bottom-up, imageSize is 12, so the top row starts at bits +
    // 8 and the stride is -4. The caller must have at least imageSize bytes behind the pointer.
    if (layout.topDown) {
        first = bits;
        stride = layout.rowBytes;
    } else {
        first = bits + layout.imageSize - std::size_t(layout.rowBytes);
        stride = -std::ptrdiff_t(layout.rowBytes);
    }
}

// Unpacks run-length data into plain rows and rewrites the header to match, so any layout taken
// from it before must be worked out again. It accepts only the 40-byte header, which is why
// PrintDIB passes its working copy.
bool DecodeRLE(DIBBlock& header, const DIBBlock& rle, DIBBlock& out)
{
    TDIBLayout layout;
    if (!DIBLayout(header, layout) || layout.core)
        return false;
    const bool four = layout.compression == BI_RLE4;
    std::uint8_t white = 0;
    for (int i = 0; i < layout.colours; ++i) {
        const std::size_t at = 40 + std::size_t(layout.masks) * 4 + std::size_t(i) * 4;
        if (header[at] == 0xFF && header[at + 1] == 0xFF && header[at + 2] == 0xFF) {
            white = std::uint8_t(i);
            break;
        }
    }
    // Pixels that the data skips keep this fill, so they come out white if the palette has white
    // and as colour 0 otherwise. For four bits the index goes into both halves: index 15 fills
    // with 0xFF.
    out.assign(layout.imageSize, four ? std::uint8_t((white << 4) | (white & 0x0F)) : white);
    banded_detail::PutDWord(header, 16, BI_RGB);
    if (std::int32_t(banded_detail::DWord(header, 8)) < 0)
        banded_detail::PutDWord(header, 8, std::uint32_t(layout.height));

    // Rows run bottom-up from row 0 of the block.
    int x = 0;
    int y = 0;
    // Pixels outside the picture are dropped, but x still advances, so the data after an overlong
    // run is read at the right position.
    auto put = [&](int value) {
        if (x >= 0 && x < layout.width && y >= 0 && y < layout.height) {
            std::uint8_t* row = out.data() + std::size_t(y) * std::size_t(layout.rowBytes);
            if (four) {
                std::uint8_t& b = row[x >> 1];
                b = (x & 1) ? std::uint8_t((b & 0xF0) | (value & 0x0F)) : std::uint8_t((b & 0x0F) | (value << 4));
            } else {
                row[x] = std::uint8_t(value);
            }
        }
        ++x;
    };
    std::size_t p = 0;
    const std::size_t n = rle.size();
    while (p + 1 < n) {
        const int count = rle[p];
        const int value = rle[p + 1];
        p += 2;
        // A run of four-bit pixels alternates the two halves of the value, high half first. Count
        // 5 with value 0x3A gives 3, A, 3, A, 3.
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {   // end of line
            x = 0;
            ++y;
        } else if (value == 1) {   // end of image
            return true;
        } else if (value == 2) {   // move
            if (p + 1 >= n)
                return false;
            x += rle[p];
            y += rle[p + 1];
            p += 2;
        } else {   // literal run, padded to a whole word
            // Five four-bit pixels take (5 + 1) / 2 = 3 bytes, and p then moves on by 4. The test
            // covers only the pixel bytes, so a missing pad byte at the very end is tolerated.
            const std::size_t bytes = four ? std::size_t(value + 1) / 2 : std::size_t(value);
            if (p + bytes > n)
                return false;
            for (int k = 0; k < value; ++k) {
                const std::uint8_t b = rle[p + (four ? std::size_t(k) / 2 : std::size_t(k))];
                put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            p += (bytes + 1) & ~std::size_t(1);
        }
    }
    // Data that stops without an end-of-image mark is accepted, and the remaining pixels keep the
    // fill. Only a move or literal run that is cut short counts as bad data.
    return true;
}

// ---------------------------------------------------------------------------
// Printing

int PrintDIB(TDIBDevice& device, int x, int y, int width, int height, const DIBBlock& header, const DIBBlock& bits)
{
    TDIBLayout layout;
    if (width <= 0 || height <= 0 || bits.empty() || !DIBLayout(header, layout))
        return PrintDIBInvalid;
    const QRect destination(x, y, width, height);
    const QSize area = device.PrintableArea();
    // Clipping comes before copying and decoding, so a picture wholly off the page costs neither.
    // The walk still gets the unclipped destination, since the scale depends on it: at x = -50 the
    // first visible column is offset 50 of the picture.
    const QRect clipped = destination & QRect(0, 0, area.width(), area.height());
    if (clipped.isEmpty())
        return PrintDIBNothing;

    // Both blocks live outside the try, because the walk refers to the working header and source
    // may point into the decoded bits until printing ends.
    DIBBlock working;
    DIBBlock decoded;
    const std::uint8_t* source = bits.data();
    try {
        banded_detail::WorkingHeader(header, layout, working);
        if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
            if (!DecodeRLE(working, bits, decoded))
                return PrintDIBBadData;
            // Decoding changed the compression in the working header. Without a fresh layout the
            // tiles would be built from the old values.
            DIBLayout(working, layout);
            source = decoded.data();
        } else if (bits.size() < layout.imageSize) {
            return PrintDIBInvalid;
        }
    } catch (const std::bad_alloc&) {
        return PrintDIBNoMemory;
    }

    QSize tile = device.TileSize();
    if (tile.width() <= 0 || tile.height() <= 0)
        tile = QSize(1024, 768);
    // Without large bitmaps the tile height follows from the row size, whatever height the device
    // asked for. A 24-bit tile 1024 wide has rows of 3072 bytes, so 65503 / 3072 gives 21 rows.
    // The lower limit of 1 keeps the walk moving forward when a single row is larger than that.
    if (!device.LargeBitmaps())
        tile.setHeight(std::max(1, 65503 / banded_detail::RowBytes(tile.width(), layout.bitCount)));

    banded_detail::TileWalk walk(device, working, layout, source, destination);
    // PrintTile handles a failed allocation of its tile itself. This catch covers the rest, such
    // as the growth of the column table.
    try {
        return walk.Run(clipped, tile);
    } catch (const std::bad_alloc&) {
        return PrintDIBNoMemory;
    }
}

// ---------------------------------------------------------------------------
// Bitmap files

bool ReadDIBFromStream(QIODevice& stream, DIBBlock& header, DIBBlock& bits, int& width, int& height)
{
    header.clear();
    bits.clear();
    width = height = 0;
    // Every failure after this point goes through here, so the caller gets either a complete
    // result or empty blocks and zero sizes.
    auto fail = [&] {
        header.clear();
        bits.clear();
        width = height = 0;
        return false;
    };
    std::uint8_t file[14];
    // The first two bytes must be 0x42 and 0x4D, the letters BM that open a bitmap file: 0x42 +
    // 0x4D * 256 = 19778.
    if (!banded_detail::ReadAll(stream, file, 14) || (file[0] | (file[1] << 8)) != 19778)
        return fail();
    const std::uint32_t offset = banded_detail::DWord(file + 10);
    // Nothing but a header, masks and a palette lies before the bits.
    if (offset < 14 + 12 || offset > 14 + 40 + 12 + 4 * 65536)
        return fail();
    try {
        // The offset counts from the start of the file, of which 14 bytes are already read. All
        // that lies before the pixels goes into the header block, and the lower limit on the
        // offset leaves at least 12 bytes to read fields from.
        header.resize(offset - 14);
        if (!banded_detail::ReadAll(stream, header.data(), qint64(header.size())))
            return fail();
        const std::uint32_t size = banded_detail::DWord(header, 0);
        std::int64_t bitsSize = 0;
        int bitCount = 0;
        if (size == 12) {
            width = banded_detail::Word(header, 4);
            height = banded_detail::Word(header, 6);
            bitCount = banded_detail::Word(header, 10);
            bitsSize = std::int64_t(height) * banded_detail::RowBytes(width, bitCount);
        } else if (size == 40 && header.size() >= 40) {
            width = std::int32_t(banded_detail::DWord(header, 4));
            const auto h = std::int32_t(banded_detail::DWord(header, 8));
            // The caller gets the height without its sign. The header block keeps the sign, from
            // which DIBLayout later learns the row order.
            height = h < 0 ? -h : h;
            bitCount = banded_detail::Word(header, 14);
            bitsSize = banded_detail::DWord(header, 20);
            // A plain bitmap may leave its size field zero, in which case the size follows from
            // the dimensions. Otherwise the stated size is used, as the length of compressed data
            // cannot be computed.
            if (bitsSize == 0)
                bitsSize = std::int64_t(height) * banded_detail::RowBytes(width, bitCount);
        } else {
            return fail();
        }
        if (width <= 0 || height <= 0 || bitsSize < 32 || bitsSize > (std::int64_t(1) << 31))
            return fail();
        bits.resize(std::size_t(bitsSize));
        if (!banded_detail::ReadAll(stream, bits.data(), bitsSize))
            return fail();
    } catch (const std::bad_alloc&) {
        return fail();
    }
    return true;
}

bool BitmapToDIB(const QImage& bitmap, DIBBlock& header, DIBBlock& bits, int& width, int& height)
{
    header.clear();
    bits.clear();
    width = height = 0;
    if (bitmap.isNull())
        return false;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!bitmap.save(&buffer, "BMP"))
        return false;
    // Saving leaves the buffer positioned at its end, so it must be rewound before the bitmap is
    // read back.
    buffer.seek(0);
    return ReadDIBFromStream(buffer, header, bits, width, height);
}

// Accepts plain and bit-field pixels with either kind of header and gives an empty image for
// anything else. Run-length data must go through DecodeRLE first.
QImage DIBToImage(const DIBBlock& header, const DIBBlock& bits)
{
    TDIBLayout layout;
    if (!DIBLayout(header, layout) || layout.compression == BI_RLE8 || layout.compression == BI_RLE4 ||
        bits.size() < layout.imageSize)
        return {};
    const int headerBytes = layout.core ? 12 : 40;
    const std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    FirstRowAndStride(layout, bits.data(), first, stride);
    const int w = layout.width;
    const int h = layout.height;

    if (layout.bitCount == 1 && !layout.core) {
        QImage image(w, h, QImage::Format_Mono);
        if (image.isNull())
            return {};
        const QRgb c0 = banded_detail::PaletteColour(header, headerBytes, layout.masks, 0);
        const QRgb c1 = layout.colours > 1 ? banded_detail::PaletteColour(header, headerBytes, layout.masks, 1) : c0;
        // Black goes first, as a PDF takes a one-bit picture as an image
        // mask only that way round.
        const bool invert = c0 == qRgb(255, 255, 255) && c1 == qRgb(0, 0, 0);
        image.setColorTable(invert ? QList<QRgb>{c1, c0} : QList<QRgb>{c0, c1});
        const int bytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = first + std::ptrdiff_t(y) * stride;
            std::uint8_t* dst = image.scanLine(y);
            if (invert)
                for (int k = 0; k < bytes; ++k)
                    dst[k] = std::uint8_t(~src[k]);
            else
                std::memcpy(dst, src, std::size_t(bytes));
        }
        return image;
    }

    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    std::vector<QRgb> palette(std::size_t(layout.colours));
    for (int i = 0; i < layout.colours; ++i) {
        if (layout.core) {
            const std::size_t at = 12 + std::size_t(i) * 3;
            palette[std::size_t(i)] = qRgb(header[at + 2], header[at + 1], header[at]);
        } else {
            palette[std::size_t(i)] = banded_detail::PaletteColour(header, headerBytes, layout.masks, i);
        }
    }
    // A palette may hold fewer colours than the pixel depth allows, so an index beyond its end
    // gives black instead of reading outside it.
    auto index = [&](int i) { return i < int(palette.size()) ? palette[std::size_t(i)] : qRgb(0, 0, 0); };
    // Pixels without masks of their own use five bits per channel at 16 bits and eight per channel
    // at 32. Masks in the header replace both defaults.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (layout.bitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    if (layout.masks == 3)
        for (int k = 0; k < 3; ++k)
            masks[k] = banded_detail::DWord(header, 40 + std::size_t(k) * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = first + std::ptrdiff_t(y) * stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (layout.bitCount) {
            case 1: dst[x] = index((src[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: dst[x] = index((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); break;
            case 8: dst[x] = index(src[x]); break;
            case 16: {
                const std::uint32_t p = std::uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                dst[x] = qRgb(banded_detail::Channel(p, masks[0]), banded_detail::Channel(p, masks[1]),
                              banded_detail::Channel(p, masks[2]));
                break;
            }
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: {
                const std::uint32_t p = banded_detail::DWord(src + 4 * x);
                dst[x] = qRgb(banded_detail::Channel(p, masks[0]), banded_detail::Channel(p, masks[1]),
                              banded_detail::Channel(p, masks[2]));
                break;
            }
            }
        }
    }
    return image;
}

// Reduces a picture to black and white by a fixed threshold, without dithering. In the result, a
// set bit is white.
QImage OneBitImage(const QImage& image)
{
    if (image.isNull())
        return {};
    // A one-bit print target is the picture already.
    if (image.format() == QImage::Format_Mono && image.colorCount() == 2 && image.color(0) == qRgb(0, 0, 0) &&
        image.color(1) == qRgb(255, 255, 255))
        return image;
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    QImage out(source.width(), source.height(), QImage::Format_Mono);
    if (out.isNull())
        return {};
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        std::uint8_t* dst = out.scanLine(y);
        for (int k = 0; k * 8 < w; ++k) {
            const int x0 = 8 * k;
            const int x1 = std::min(x0 + 8, w);
            // White is by far the most common pixel: eight at a time.
            if (x1 - x0 == 8) {
                std::uint64_t run[4];
                std::memcpy(run, src + x0, sizeof run);
                // Each 64-bit word holds two pixels, and the constant leaves out their alpha
                // bytes. The joined words keep all colour bits only if all eight pixels are pure
                // white. The memcpy avoids reading the pixels through a pointer of another type.
                if ((run[0] & run[1] & run[2] & run[3] & 0x00FFFFFF00FFFFFFULL) == 0x00FFFFFF00FFFFFFULL) {
                    dst[k] = 0xFF;
                    continue;
                }
            }
            std::uint8_t acc = 0;
            for (int x = x0; x < x0 + 8; ++x) {
                // Positions past the right edge count as white, and testing them first keeps src
                // from being read beyond the row. Grey 128 becomes white and 127 black, while pure
                // red has a grey value of 87 and becomes black.
                const bool light = x >= x1 || (src[x] & 0xFFFFFF) == 0xFFFFFF || qGray(src[x]) >= 128;
                acc = std::uint8_t((acc << 1) | (light ? 1 : 0));
            }
            dst[k] = acc;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// A painter as the device

TPainterDIBDevice::TPainterDIBDevice(QPainter& painter, QSize printableArea, QSize tileSize)
    : painter_(painter), area_(printableArea), tile_(tileSize)
{
}

// The result is the number of lines drawn. Zero tells PrintTile that the stretch was refused,
// after which it tries BlitTile with the same tile. The image is drawn at its own size, since the
// tile is already scaled.
int TPainterDIBDevice::StretchTile(int left, int top, const DIBBlock& header, const DIBBlock& bits)
{
    const QImage tile = DIBToImage(header, bits);
    if (tile.isNull() || !painter_.isActive())
        return 0;
    // A one-bit picture is painted in the pen's colour where it is black.
    painter_.setPen(Qt::black);
    painter_.drawImage(QPoint(left, top), tile);
    return tile.height();
}

// Draws the same tile by way of a pixmap. It also starts with DIBToImage, so a tile that cannot be
// converted fails both ways and ends the print with PrintDIBTileFailed.
bool TPainterDIBDevice::BlitTile(int left, int top, const DIBBlock& header, const DIBBlock& bits)
{
    const QImage tile = DIBToImage(header, bits);
    if (tile.isNull() || !painter_.isActive())
        return false;
    const QPixmap memory = QPixmap::fromImage(tile);
    if (memory.isNull())
        return false;
    painter_.setPen(Qt::black);
    painter_.drawPixmap(QPoint(left, top), memory);
    return true;
}

QSize ScreenTileSize()
{
    const platform::ScreenInfo screen = platform::CurrentScreen();
    // Both dimensions must be positive, or the fixed size is used. It is the same one that
    // PrintDIB falls back to when a device gives no usable tile size.
    if (screen.width > 0 && screen.height > 0)
        return {screen.width, screen.height};
    return {1024, 768};
}
