/*
 * Encodes a bitmap as a PCX picture in memory and writes it to disk in one step. EncodePcx checks
 * the input, lays down the 128-byte header, then takes the rows from the top: palette pixels are
 * expanded to one index each, spread over the planes of the chosen kind and run-length coded plane
 * by plane. The palette of 256 colours closes the data. Colours pass through six bits a channel,
 * except for 24-bit pixels, which are copied whole. Bad input throws before any file is touched.
 */
#include "render/pcx_writer.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::size_t HeaderSize = 128;
// The count shares its byte with the two mark bits, which leaves six bits: 0xC0 + 63 is 0xFF.
constexpr std::size_t MaxRun = 63;
constexpr std::uint8_t RunMark = 0xC0;
constexpr std::uint8_t PaletteMark = 12;

// The palette as the file keeps it: 6-bit channels, 256 entries.
using PcxPalette = std::array<PcxColour, 256>;

PcxPalette SixBitPalette(const std::vector<PcxColour>& palette)
{
    // Missing entries stay black and those past 256 are ignored, so any 8-bit index can be looked
    // up.
    PcxPalette six{};
    for (std::size_t i = 0; i < palette.size() && i < six.size(); ++i)
        six[i] = PcxColour{std::uint8_t(palette[i].red >> 2), std::uint8_t(palette[i].green >> 2),
                           std::uint8_t(palette[i].blue >> 2)};
    return six;
}

std::uint8_t EightBits(std::uint8_t sixBits)
{
    // Stretches the range so that 63 gives a full 255, where a shift would stop at 252; 32 gives
    // 129.
    return std::uint8_t(sixBits * 255 / 63);
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, int value)
{
    // Low byte first: 640 is stored as 0x80, 0x02.
    out[at] = std::uint8_t(value & 0xFF);
    out[at + 1] = std::uint8_t((value >> 8) & 0xFF);
}

int Planes(int kind)
{
    switch (kind) {
    case pcxPlanes16: return 4;
    case pcxTrueColour: return 3;
    default: return 1;
    }
}

int HeaderBitsPerPixel(int kind)
{
    return kind == pcxMono || kind == pcxPlanes16 ? 1 : 8;
}

void Check(const PcxBitmap& bitmap, int kind)
{
    // The kind comes first because the later tests depend on it.
    if (kind < pcxMono || kind > pcxTrueColour)
        throw std::invalid_argument("PCX kind must be 1 to 4");
    const int bits = bitmap.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        throw std::invalid_argument("PCX pictures have 1, 4, 8 or 24 bits per pixel");
    if (bits == 24 && kind != pcxTrueColour)
        throw std::invalid_argument("A 24-bit picture is written as PCX kind 4 only");
    if (bitmap.width < 1 || bitmap.width > 65535 || bitmap.height < 1 || bitmap.height > 65535)
        throw std::invalid_argument("PCX pictures are 1 to 65535 pixels wide and high");
    // Padding counts here: 65535 pixels at a byte each need 65536 bytes and are refused.
    if (PcxBytesPerLine(bitmap.width, kind) > 65535)
        throw std::invalid_argument("A PCX scan line holds at most 65535 bytes");
    // Rounded up to whole bytes: 10 pixels of 4 bits take 40 bits, so 5 bytes. The last row needs
    // only these bytes, not a full stride.
    const std::size_t rowBytes = (std::size_t(bitmap.width) * std::size_t(bits) + 7) / 8;
    if (bitmap.stride < 0 || std::size_t(bitmap.stride) < rowBytes
        || bitmap.pixels.size() < std::size_t(bitmap.stride) * std::size_t(bitmap.height - 1) + rowBytes)
        throw std::invalid_argument("The picture's pixels do not cover its rows");
}

// One scan line as one palette index per pixel (palette pictures).
void ExpandIndices(const std::uint8_t* row, const PcxBitmap& bitmap, std::vector<std::uint8_t>& indices)
{
    // The leftmost pixel sits in the highest bits: at 1 bit, pixel 10 is bit 5 of byte 1. The
    // caller sizes indices to the width.
    for (int x = 0; x < bitmap.width; ++x) {
        switch (bitmap.bitsPerPixel) {
        case 1: indices[std::size_t(x)] = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: indices[std::size_t(x)] = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F; break;
        default: indices[std::size_t(x)] = row[x]; break;
        }
    }
}

// Plane `bit` of a 1-bit layout: eight pixels to a byte, the first in bit 7.
void PackBitPlane(const std::vector<std::uint8_t>& indices, int bit, std::uint8_t* plane)
{
    // Bits are only ever set, so the plane must be zeroed beforehand.
    for (std::size_t x = 0; x < indices.size(); ++x)
        if ((indices[x] >> bit) & 1)
            plane[x / 8] = std::uint8_t(plane[x / 8] | (0x80 >> (x % 8)));
}

} // namespace

int PcxBytesPerLine(int width, int kind)
{
    const int bytes = HeaderBitsPerPixel(kind) == 1 ? (width + 7) / 8 : width;
    // A scan line has an even length: 17 pixels at 1 bit need 3 bytes and get 4.
    return bytes + bytes % 2;
}

void EncodePcxPlane(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out)
{
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t value = bytes[i];
        std::size_t run = 1;
        while (i + run < count && run < MaxRun && bytes[i + run] == value)
            ++run;
        // A byte of 0xC0 or more would read as a count, so even a single one gets a prefix: 0xC3
        // becomes 0xC1 0xC3, while a lone 0x41 stays as it is. Five zeros become 0xC5 0x00.
        if (run > 1 || value >= RunMark)
            out.push_back(std::uint8_t(RunMark + run));
        out.push_back(value);
        i += run;
    }
}

std::vector<std::uint8_t> EncodePcx(const PcxBitmap& bitmap, int kind)
{
    Check(bitmap, kind);
    const PcxPalette palette = SixBitPalette(bitmap.palette);
    const int planes = Planes(kind);
    const int bytesPerLine = PcxBytesPerLine(bitmap.width, kind);

    std::vector<std::uint8_t> out(HeaderSize, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = std::uint8_t(HeaderBitsPerPixel(kind));
    PutWord(out, 4, 0);
    PutWord(out, 6, 0);
    PutWord(out, 8, bitmap.width - 1);
    PutWord(out, 10, bitmap.height - 1);
    // The resolution fields carry the picture's size.
    PutWord(out, 12, bitmap.width);
    PutWord(out, 14, bitmap.height);
    // The header has room for 16 colours only; the full palette follows the picture.
    for (std::size_t i = 0; i < 16; ++i) {
        out[16 + 3 * i] = EightBits(palette[i].red);
        out[17 + 3 * i] = EightBits(palette[i].green);
        out[18 + 3 * i] = EightBits(palette[i].blue);
    }
    out[65] = std::uint8_t(planes);
    PutWord(out, 66, bytesPerLine);
    PutWord(out, 68, 1);

    const std::size_t width = std::size_t(bitmap.width);
    std::vector<std::uint8_t> indices(width);
    std::vector<std::uint8_t> line(std::size_t(planes) * std::size_t(bytesPerLine));
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.pixels.data() + std::size_t(y) * std::size_t(bitmap.stride);
        // Clears the bits PackBitPlane set for the row before and keeps the padding bytes zero.
        std::fill(line.begin(), line.end(), 0);
        if (bitmap.bitsPerPixel != 24)
            ExpandIndices(row, bitmap, indices);
        for (int plane = 0; plane < planes; ++plane) {
            std::uint8_t* bytes = line.data() + std::size_t(plane) * std::size_t(bytesPerLine);
            switch (kind) {
            // Only the lowest bit of an index survives: 6 is written as 0 and 7 as 1.
            case pcxMono: PackBitPlane(indices, 0, bytes); break;
            case pcxPlanes16: PackBitPlane(indices, plane, bytes); break;
            case pcxIndexed: std::copy(indices.begin(), indices.end(), bytes); break;
            default:
                for (std::size_t x = 0; x < width; ++x) {
                    if (bitmap.bitsPerPixel == 24) {
                        // The three bytes of a pixel go to planes 0, 1 and 2 in the order they are
                        // stored.
                        bytes[x] = row[3 * x + std::size_t(plane)];
                    } else {
                        const PcxColour& c = palette[indices[x]];
                        const std::uint8_t six = plane == 0 ? c.red : plane == 1 ? c.green : c.blue;
                        // Back to eight bits with the low two empty: a channel of 255 was kept as
                        // 63 and comes out as 252.
                        bytes[x] = std::uint8_t(six << 2);
                    }
                }
                break;
            }
            // Coding each plane by itself keeps a run from crossing into the next plane or line.
            EncodePcxPlane(bytes, std::size_t(bytesPerLine), out);
        }
    }

    // The mark and 768 colour bytes end the data, so the palette can be found by counting back
    // from the end.
    out.push_back(PaletteMark);
    for (const PcxColour& c : palette) {
        out.push_back(EightBits(c.red));
        out.push_back(EightBits(c.green));
        out.push_back(EightBits(c.blue));
    }
    return out;
}

void WritePCXFile(const std::string& fileName, const PcxBitmap& bitmap, int kind)
{
    // Encoding finishes first, so a rejected picture leaves an existing file as it was.
    const std::vector<std::uint8_t> bytes = EncodePcx(bitmap, kind);
    std::string error;
    if (!platform::WriteFileAtomically(fileName, std::string(bytes.begin(), bytes.end()), error))
        throw std::system_error(EIO, std::generic_category(), "Cannot write " + fileName + ": " + error);
}
