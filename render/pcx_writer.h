#pragma once

// Writing a picture as a PCX file (version 5, run-length encoded, with the
// 256-colour palette at the end): how the scan import saves a scanned page
// when the user chooses PCX.
//
// Every scan line is padded to an even number of bytes per plane, as PCX
// readers expect; the padding bytes are 0, as are the bits after the last
// pixel of a 1-bit line.

#include <cstdint>
#include <string>
#include <vector>

struct PcxColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The picture to write. Rows run from the top, `stride` bytes apart. With
// 1 bit per pixel the first pixel of a byte is bit 7; with 4 bits it is the
// high nibble; with 8 bits each byte is a palette index; with 24 bits each
// pixel is red, green, blue.
struct PcxBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;   // 1, 4, 8 or 24
    int stride = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<PcxColour> palette;   // up to 256 entries
};

// The layouts the writer offers:
//   1  one plane of 1 bit per pixel: bit 0 of each pixel's palette index;
//   2  four planes of 1 bit per pixel: plane k holds bit k of the index;
//   3  one plane of 8 bits per pixel: the palette index;
//   4  three planes of 8 bits per pixel: red, green and blue.
// Kind 4 takes pictures of any of the four depths; kinds 1 to 3 need a
// palette picture (1, 4 or 8 bits per pixel).
enum PcxKind : int { pcxMono = 1, pcxPlanes16 = 2, pcxIndexed = 3, pcxTrueColour = 4 };

// Bytes of one plane of one scan line: even, as the file's header says.
int PcxBytesPerLine(int width, int kind);

// The run-length code of one plane of a scan line: runs of equal bytes of
// at most 63; a run longer than one byte, or a single byte of $C0 or more,
// as $C0 + its length followed by the byte; any other single byte as it is.
void EncodePcxPlane(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);

// The whole file. Throws std::invalid_argument for a kind other than 1 to
// 4, a depth other than 1, 4, 8 or 24 bits, a palette kind asked of a
// 24-bit picture, a width or height outside 1..65535 (or a scan line of
// more than 65535 bytes), or pixels that do not cover the rows.
std::vector<std::uint8_t> EncodePcx(const PcxBitmap& bitmap, int kind);

// Writes the file, replacing any file of that name; the file appears only
// once it is complete. Throws std::system_error when it cannot be written
// (and std::invalid_argument as EncodePcx).
void WritePCXFile(const std::string& fileName, const PcxBitmap& bitmap, int kind);
