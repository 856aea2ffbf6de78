#pragma once

// Writing a picture as a GIF file through giflib: how the scan import saves
// a scanned page when the user chooses GIF. The picture is reduced to one
// bit per pixel first (a palette index of 0 stays 0, any other becomes 1),
// and written with the first two colours of its palette (black and white
// when it has fewer).

#include "render/pcx_writer.h"

#include <cstdint>
#include <string>
#include <vector>

// The whole file. Throws std::invalid_argument for a depth other than 1, 4
// or 8 bits, a size outside 1..65535 or pixels that do not cover the rows,
// and std::runtime_error when giflib refuses.
std::vector<std::uint8_t> EncodeGif(const PcxBitmap& bitmap);

// Writes the file, replacing any file of that name once it is complete.
// Throws std::system_error when it cannot be written (and as EncodeGif).
void WriteGIFFile(const std::string& fileName, const PcxBitmap& bitmap);
