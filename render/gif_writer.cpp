/*
 * Turns a picture of 1, 4 or 8 bits per pixel into a two-colour GIF in memory, then puts those
 * bytes on disk in one step. EncodeGif checks the picture and drives giflib, which hands its
 * output to Collect to be appended to a byte vector. WriteGIFFile encodes before it touches the
 * disk, so a refused picture leaves an existing file as it was.
 */
#include "render/gif_writer.h"

#include "platform/atomic_file.h"

#include <gif_lib.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace {
namespace gif_writer_detail {

// giflib takes a count other than the one it passed as a failed write, so the full count is
// returned.
int Collect(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Pixels are packed from the high bits down: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits, an
// even x is the high half of its byte.
std::uint8_t IndexAt(const PcxBitmap& bitmap, const std::uint8_t* row, int x)
{
    switch (bitmap.bitsPerPixel) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace gif_writer_detail
} // namespace

using namespace gif_writer_detail;

std::vector<std::uint8_t> EncodeGif(const PcxBitmap& bitmap)
{
    const int bits = bitmap.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8)
        throw std::invalid_argument("GIF pictures are written from 1, 4 or 8 bits per pixel");
    if (bitmap.width < 1 || bitmap.width > 65535 || bitmap.height < 1 || bitmap.height > 65535)
        throw std::invalid_argument("GIF picture size out of range");
    // The stride counts bytes: 10 pixels at 1 bit need a stride of 2, since one byte holds 8.
    if (bitmap.stride * 8 < bitmap.width * bits ||
        bitmap.pixels.size() < std::size_t(bitmap.stride) * std::size_t(bitmap.height))
        throw std::invalid_argument("picture pixels do not cover its rows");

    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    for (std::size_t i = 0; i < 2 && i < bitmap.palette.size(); ++i)
        colours[i] = {bitmap.palette[i].red, bitmap.palette[i].green, bitmap.palette[i].blue};
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(2, colours));
    if (!map)
        throw std::runtime_error("GIF colour map not made");

    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Collect, &error);
    if (!gif)
        throw std::runtime_error(std::string("GIF writer: ") + GifErrorString(error));
    bool ok = EGifPutScreenDesc(gif, bitmap.width, bitmap.height, 1, 0, map.get()) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, bitmap.width, bitmap.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(std::size_t(bitmap.width));
    for (int y = 0; ok && y < bitmap.height; ++y) {
        const std::uint8_t* row = &bitmap.pixels[std::size_t(y) * std::size_t(bitmap.stride)];
        for (int x = 0; x < bitmap.width; ++x)
            line[std::size_t(x)] = IndexAt(bitmap, row, x) ? 1 : 0;
        ok = EGifPutLine(gif, line.data(), bitmap.width) == GIF_OK;
    }
    // Must be read before the close below, which frees gif.
    if (!ok)
        error = gif->Error;
    int closeError = 0;
    // Closing writes the GIF trailer and frees gif, so it is done after a failure too; its own
    // error counts only when nothing failed earlier.
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok)
        throw std::runtime_error(std::string("GIF writer: ") + GifErrorString(error));
    return out;
}

void WriteGIFFile(const std::string& fileName, const PcxBitmap& bitmap)
{
    const std::vector<std::uint8_t> bytes = EncodeGif(bitmap);
    std::string error;
    if (!platform::WriteFileAtomically(fileName, std::string(bytes.begin(), bytes.end()), error))
        throw std::system_error(EIO, std::generic_category(), "Cannot write " + fileName + ": " + error);
}
