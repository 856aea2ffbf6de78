#pragma once

// The page picture of the scan import: reading and writing Windows bitmap
// (BMP) files, the grey threshold that turns a scanned page into black and
// white, and the quarter turns and crops done on the 1-bit BMP file the
// recognition engine reads.
//
// A 1-bit picture stores ink as set bits: its palette is white for index 0
// and black for index 1, so the cleared pixels of a new picture are paper.

#include "platform/scanner.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct PictureColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// A picture in memory. Rows run from the top, BmpRowBytes(width, bits)
// bytes apart. 1 bit: bit 7 of a byte is its leftmost pixel, the palette
// says what an index means; 4 bits: the high nibble first; 8 bits: an index
// into the palette, or a grey level (255 white) when there is no palette;
// 24 bits: blue, green, red as BMP files hold them.
struct ScanPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;
    std::vector<std::uint8_t> pixels;
    std::vector<PictureColour> palette;
    // Pixels per metre as the file gave them (0: not known).
    int xPixelsPerMetre = 0;
    int yPixelsPerMetre = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Monochrome() const { return bitsPerPixel == 1; }
};

// A reader's complaint about a file that is not a BMP it can read.
class PictureFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes of one stored row: whole 32-bit words.
int BmpRowBytes(int width, int bitsPerPixel);

// A blank picture (every pixel 0); 1-bit and 8-bit pictures get the
// black-and-white palette and no palette (grey) respectively.
ScanPicture BlankPicture(int width, int height, int bitsPerPixel);

// Reads an uncompressed BMP of 1, 4, 8, 24 or 32 bits per pixel (a 32-bit
// one becomes 24 bits), rows stored bottom-up or top-down, with the
// 12-byte or a 40-byte or longer header. Throws PictureFormatError for
// anything else or a file too short for what its header says.
ScanPicture DecodeBmp(const std::vector<std::uint8_t>& file);
// The file of a 1, 4, 8 or 24-bit picture, rows stored bottom-up. An 8-bit
// picture without a palette gets a grey one.
std::vector<std::uint8_t> EncodeBmp(const ScanPicture& picture);

// Whole files; reading throws PictureFormatError also for a file that
// cannot be opened, is no ordinary file or is larger than the largest
// picture could be; writing throws std::runtime_error with the reason.
ScanPicture ReadBmpFile(const std::string& fileName);
// The largest picture file read: the largest picture at 32 bits a pixel
// and room for its headers.
inline constexpr std::uint64_t PictureFileSizeLimit = (std::uint64_t(1) << 30) + (1 << 20);
void WriteBmpFile(const std::string& fileName, const ScanPicture& picture);
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName);
void WriteWholeFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

// The page a scanner sent as a picture: line art at 1 bit, grey at 8 bits,
// colour at 24, with the scanner's resolution.
ScanPicture PictureFromScan(const platform::ScannedPage& page);
// The picture's resolution in dots per inch (0 when not known).
int PictureDpi(const ScanPicture& picture);

// The picture as 8-bit grey (255 white), whatever its depth.
ScanPicture GreyPicture(const ScanPicture& picture);

// The threshold for turning a scanned grey page into black and white: 128
// for a picture under 500 pixels wide or high; otherwise, leaving out a
// border of min(size / 4, 200) pixels on each side, each candidate
// t = 32 + 16k (k = 0..15) scores the runs of dark pixels (value <= t) down
// every tenth column and the first run along every tenth row: -2 for a run
// of 1 pixel, +1 for one of 3 to 10 pixels. The best candidate (the first
// of equals) wins; 160 when none scores above 0. Expects an 8-bit grey
// picture.
int AnalyseScanBitmap(const ScanPicture& grey);
// Every 8-bit pixel below t becomes 0, every other 255.
void ThresholdBitmap(ScanPicture& grey, int t);
// A 1-bit picture from a thresholded grey one: pixels below 128 are ink.
ScanPicture PackMonochrome(const ScanPicture& grey);
// The scan import's black-and-white conversion: grey, thresholded at what
// AnalyseScanBitmap chooses, packed to 1 bit. A 1-bit picture comes back
// as it is.
ScanPicture MakeMonochrome(const ScanPicture& picture);

// A rectangle of picture pixels: left and top inside, right and bottom
// just outside.
struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Turns the 1-bit BMP file a quarter turn (left: anticlockwise). The new
// width is the old height and the new height the old width, each rounded
// down to a multiple of 8; the header up to the pixels is kept with its
// sizes set anew. Throws PictureFormatError for a file that is not a 1-bit
// bottom-up BMP, or one whose turned picture would be empty.
std::vector<std::uint8_t> RotateBmp(const std::vector<std::uint8_t>& file, bool left);
// Cuts the 1-bit BMP file down to the rectangle (top-down picture pixels),
// first clamped to the picture. Throws PictureFormatError as RotateBmp, and
// for a rectangle that holds no pixel of the picture.
std::vector<std::uint8_t> CropBmp(const std::vector<std::uint8_t>& file, PictureRect rect);
// The rectangle clamped to a picture of that size, corners put in order.
PictureRect ClampToPicture(PictureRect rect, int width, int height);

// A crop rectangle drawn over the picture shown `shownWidth` x
// `shownHeight` pixels (corners in any order) in the picture's own pixels,
// clamped to the picture.
PictureRect ShownToPicture(PictureRect drawn, int shownWidth, int shownHeight, int width, int height);
// A drawn crop rectangle must be more than 19 pixels across and down.
bool CropAreaLargeEnough(PictureRect drawn);

// Where a picture is printed: the whole printable area, in printer dots
// from its top-left corner (the origin of a print run's canvas), given the
// sheet and its unprintable margins in printer dots.
PictureRect PicturePrintRectangle(int paperWidth, int paperHeight, int offsetX, int offsetY, int rightMargin,
                                  int bottomMargin);
