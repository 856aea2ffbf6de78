#pragma once

// Squeezing a run of staves into a narrower width without touching its
// glyphs.
//
// Every object's ink marks the page columns it covers (on all the staves at
// once, so that a column is free only when it is free everywhere). The
// occupied columns keep their width; only the free columns shrink, each by
// the same ratio, so the room between notes narrows evenly and no glyph is
// squashed or made to overlap its neighbour. Lyrics and chord names keep
// their width the same way, with a gap after each, or without it where the
// gaps leave no room to squeeze into, or not at all where even they do not
// fit.
// When the contents do not fit (no free column to take the difference)
// nothing moves.

#include "model/score.h"

#include <cstdint>
#include <vector>

// Lyrics and chord names keep at least this gap after each when squeezed.
constexpr int SpacedTextGap = 6;

// The column map of one squeeze: which old columns 0..b are occupied, and
// the new x of each.
class SqueezeColumns {
public:
    explicit SqueezeColumns(int b);

    // Marks columns max(x1 - 20, 0) .. min(x2 - 20, b) occupied (the -20
    // takes glyph-picture coordinates to page columns).
    void MarkSqueezeColumns(long long x1, long long x2);
    int Occupied() const;
    bool IsOccupied(int x) const { return x >= 0 && x <= b_ && occupied_[std::size_t(x)] != 0; }

    // New positions from the left end: an occupied column advances by 1, a
    // free one by ratio.
    void Map(int leftEnd, double ratio);
    // The new x of an old x; an x below 1 or above b stays.
    int MapColumn(int x) const;

private:
    int b_;
    std::vector<std::uint8_t> occupied_;
    std::vector<std::int32_t> to_;
};

// Squeezes the contents of staves first..last from old right x b into new
// right x c: doubled start key signatures go first, then every object but
// immobile texts moves through the column map, and lines, hairpins and
// text extenders keep both ends mapped. False, with nothing moved (beyond
// the doubled keys), when no column between the left end and b is free.
bool SqueezeStaves(Score& score, int first, int last, int b, int c);
