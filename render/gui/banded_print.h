#pragma once

// Banded DIB printing: a device-independent bitmap is printed on a device by
// doing the scaling here rather than in the driver. The destination
// rectangle is cut into tiles no larger than the screen; each tile is built
// as a small DIB at the device's resolution by nearest-pixel sampling of the
// source and sent on its own, through the device's stretch call, or, once
// that has refused a tile, through a memory bitmap and a plain copy.
//
// A DIB is two blocks: the header (a 12-byte core header with RGB triples,
// or a 40-byte info header with optional bit-field masks and RGBQUAD
// colours) and the bits (rows padded to 4 bytes; bottom-up unless the info
// header's height is negative).

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

class QIODevice;
class QPainter;

using DIBBlock = std::vector<std::uint8_t>;

// Compressions of an info header.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

// The shape of a DIB as its header gives it.
struct TDIBLayout {
    bool core = false;          // 12-byte header
    int width = 0;
    int height = 0;             // absolute
    bool topDown = false;       // info header with a negative height
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    int colours = 0;            // palette entries
    int masks = 0;              // bit-field masks (16 and 32 bits with BI_BITFIELDS)
    int rowBytes = 0;           // padded to 4 bytes
    std::size_t imageSize = 0;  // height x rowBytes
    int workingHeaderSize = 0;  // 40 + 4 x masks + 4 x colours
};

// The header rules: false for anything the printer cannot take.
bool IsValidDIBHeader(const DIBBlock& header);
// The layout of a valid header; false otherwise.
bool DIBLayout(const DIBBlock& header, TDIBLayout& layout);
// The top row of the image and the step to the next row down.
void FirstRowAndStride(const TDIBLayout& layout, const std::uint8_t* bits, const std::uint8_t*& first,
                       std::ptrdiff_t& stride);

// Expands RLE8 or RLE4 bits into a block of the image size, first filled
// with the index of the palette's first pure white entry (0 when none).
// header is the 40-byte working header with its colours; its compression
// becomes BI_RGB and a top-down height is made positive. False for a
// stream that runs past the image.
bool DecodeRLE(DIBBlock& header, const DIBBlock& rle, DIBBlock& out);

// What a tile is printed on: a device context, or anything that takes a
// DIB tile at device resolution.
class TDIBDevice {
public:
    virtual ~TDIBDevice() = default;
    // HORZRES x VERTRES: the printable area in device pixels.
    virtual QSize PrintableArea() const = 0;
    // The largest tile: the screen's size in pixels.
    virtual QSize TileSize() const = 0;
    // RASTERCAPS holds RC_BITMAP64: bitmaps over 64 KB are taken.
    virtual bool LargeBitmaps() const { return true; }
    // The device's stretch of a tile at (left, top), one source pixel to
    // one device pixel: the number of lines printed.
    virtual int StretchTile(int left, int top, const DIBBlock& header, const DIBBlock& bits) = 0;
    // The other way: a memory bitmap made from the tile and copied to the
    // device; false when the copy fails.
    virtual bool BlitTile(int left, int top, const DIBBlock& header, const DIBBlock& bits) = 0;
    virtual void Flush() {}
};

// Results of PrintDIB.
constexpr int PrintDIBDone = 1;
constexpr int PrintDIBNothing = 0;        // the rectangle misses the printable area
constexpr int PrintDIBInvalid = -1;       // arguments or header
constexpr int PrintDIBNoMemory = -2;
constexpr int PrintDIBBadData = -3;       // the compressed bits cannot be decoded
constexpr int PrintDIBTileFailed = -5;

// Prints the whole DIB stretched to (x, y, width, height) in device pixels.
int PrintDIB(TDIBDevice& device, int x, int y, int width, int height, const DIBBlock& header,
             const DIBBlock& bits);

// A bitmap file image (the 14-byte file header, the DIB header, the bits)
// read into two blocks; false, with both empty, for anything that is not a
// usable bitmap.
bool ReadDIBFromStream(QIODevice& stream, DIBBlock& header, DIBBlock& bits, int& width, int& height);
// The bitmap saved as a bitmap file into memory and read back.
bool BitmapToDIB(const QImage& bitmap, DIBBlock& header, DIBBlock& bits, int& width, int& height);

// A tile DIB (any valid uncompressed header) as an image: one-bit tiles stay
// one-bit with black as colour 0, the others become 32-bit.
QImage DIBToImage(const DIBBlock& header, const DIBBlock& bits);

// The print image as a one-bit picture: colour 0 black for every pixel
// darker than middle grey, colour 1 white for the rest. A one-bit picture
// goes to a PDF as a one-bit image mask, so a page stays small.
QImage OneBitImage(const QImage& image);

// A QPainter (a printer's, or an image's in tests) as the device. Tiles are
// drawn at the painter's coordinates, one device pixel to one unit.
class TPainterDIBDevice : public TDIBDevice {
public:
    TPainterDIBDevice(QPainter& painter, QSize printableArea, QSize tileSize);
    QSize PrintableArea() const override { return area_; }
    QSize TileSize() const override { return tile_; }
    int StretchTile(int left, int top, const DIBBlock& header, const DIBBlock& bits) override;
    bool BlitTile(int left, int top, const DIBBlock& header, const DIBBlock& bits) override;

private:
    QPainter& painter_;
    QSize area_;
    QSize tile_;
};

// The tile size of the screen (PrintDIB's tiles), or 1024 x 768 when no
// screen is known.
QSize ScreenTileSize();
