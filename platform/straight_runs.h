#pragma once

// The long straight runs of a one-bit picture, taken out as rectangles. A
// page of music is crossed by stave lines and stood on by stems and bar
// lines: as pixels each of them costs the fax coder a code or two on every
// row it crosses, as a filled rectangle a few bytes.
//
// Every rectangle is black in the picture, and the rest keeps every pixel
// outside the rectangles, so the rectangles painted over the rest show the
// picture exactly, however both are sampled. Under a rectangle the rest is
// made whatever codes cheapest: the row above it under a line (a repeated
// row costs a bit a change), white under a stem.
//
// Lengths are in the picture's pixels, made for the print image (three
// times the screen's resolution, about 740 dots an inch): a line is at
// least a quarter of an inch long, a stem at least 24 pixels high and at
// most 8 wide.

#include "platform/group4_coder.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

struct PixelRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRectangle&) const = default;
};

// Memory for words that are all written before they are read: growing it
// leaves them as they are instead of clearing a page's worth first.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

struct StraightRuns {
    // The lines (horizontal runs stacked row on row), then the stems.
    std::vector<PixelRectangle> rectangles;
    // The rest of the picture: black 1, each row `words` 64-bit words laid
    // out as the picture's bytes, at restAt: in `rest`, or in the picture's
    // own memory when the runs were taken out of it in place.
    std::vector<std::uint64_t, UnclearedAllocator<std::uint64_t>> rest;
    std::uint64_t* restAt = nullptr;
    int words = 0;
    int width = 0;
    int height = 0;
    // Scratch, kept for the next picture: the words of each row of the rest
    // that hold black ([first, end)), the standing pixels of a band.
    std::vector<std::pair<int, int>> inked;
    std::vector<std::uint64_t> standing;

    OneBitRows Rest() const
    {
        return {reinterpret_cast<const std::uint8_t*>(restAt), std::ptrdiff_t(words) * 8, width, height, 0};
    }
};

// The runs of rows into out. Out's memory is used again from one call to
// the next: a page's worth first touched costs more than the finding, and
// rows white in the last picture (of as many words a row) are left as they
// are.
// Throws std::bad_alloc when memory runs out.
void TakeStraightRuns(const OneBitRows& rows, StraightRuns& out);

// The runs of a picture of width x height pixels taken out of its own
// memory: `picture` holds (width + 63) / 64 words a row laid out as the
// picture's bytes, white pixels whiteBit, the bits past the width any
// colour. Its words become the rest (out.restAt) and out lives on them; out
// lets go of the memory it kept. The rectangles and the rest are those
// TakeStraightRuns finds in the same picture, without a picture's worth of
// memory of its own.
void TakeStraightRunsInPlace(std::uint64_t* picture, int width, int height, bool whiteBit, StraightRuns& out);

} // namespace platform
