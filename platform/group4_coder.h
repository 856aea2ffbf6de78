#pragma once

// Two-dimensional fax coding (ITU-T T.6, "Group 4") of a one-bit picture:
// each row is coded against the row above it (an all-white row above the
// first), by the places where the colour changes. A printed page of music
// is mostly white with long horizontal lines, so it codes to a small
// fraction of its bits, and quickly: the work follows the changes, not the
// pixels. PDF readers decode it with the CCITTFaxDecode filter (K -1).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The picture's rows: width pixels, eight to a byte, the leftmost in the
// byte's highest bit; row y starts at first + y x stride. whiteBit is the
// bit value of a white pixel.
struct OneBitRows {
    const std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    int whiteBit = 1;
};

// The coded picture, ending with the end-of-block mark and padded to a
// whole byte; empty for a picture without rows or columns. Decoded, black
// pixels are 0 and white ones 1 (the reader's BlackIs1 false).
//
// Given a size, the picture is coded stretched (or shrunk) to it, each
// pixel taking the colour of the picture's pixel it falls on: column x
// shows column x * width / codedWidth (rounded down), and rows likewise,
// as a printer's banded printing samples a picture onto its dots. The
// stretching costs little: a row's changes are found once and moved, and a
// repeated row codes to a bit a change.
std::string EncodeGroup4(const OneBitRows& rows);
std::string EncodeGroup4(const OneBitRows& rows, int codedWidth, int codedHeight);

} // namespace platform
