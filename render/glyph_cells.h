#pragma once

// The glyph provider: the monochrome picture of every symbol code, screen
// size and print size, rendered from the designs of glyph_design.h with the
// music and text fonts. Cells are rendered on first use and kept.

#include "model/symbols.h"
#include "render/glyph_design.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glyphs {

// A run of ink in one row of a picture: pixels from to to - 1.
struct InkRun {
    std::uint16_t from = 0;
    std::uint16_t to = 0;
};

// One picture: width x height pixels, row by row from the top, one byte per
// pixel, 1 where there is ink.
struct GlyphCell {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    // The ink again as runs, for the pictures kept for the whole run, which
    // are copied thousands of times a page: row y's runs are runs[rowRuns[y]]
    // up to runs[rowRuns[y + 1]]. Empty until IndexRuns; bits changed
    // afterwards need IndexRuns again.
    std::vector<InkRun> runs;
    std::vector<std::uint32_t> rowRuns;
    // The ink once more as bits, for copies onto one-bit pictures: row y's
    // pixels from column inkLeft on are the wordsPerRow words from
    // inkWords[(y - inkTop) x wordsPerRow], 64 pixels a word, the leftmost
    // in the highest bit, 1 where there is ink, for the inkRows rows from
    // inkTop that hold any; inkColumns from inkLeft on hold the ink. Made by
    // IndexRuns with the runs.
    std::vector<std::uint64_t> inkWords;
    int inkLeft = 0;
    int inkColumns = 0;
    int inkTop = 0;
    int inkRows = 0;
    int wordsPerRow = 0;

    void IndexRuns();
    bool HasRuns() const { return rowRuns.size() == std::size_t(height) + 1 && height > 0; }
    bool HasInkWords() const
    {
        return HasRuns() && wordsPerRow > 0 && inkWords.size() == std::size_t(wordsPerRow) * std::size_t(inkRows);
    }

    bool ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && bits[std::size_t(y * width + x)] != 0;
    }
    bool empty() const;
    // The inclusive box of the ink; an empty cell gives (width, 0, height, 0).
    InkBox box() const;

private:
    void IndexInkWords();
};

// The screen picture (41 x 64; code 25 is 10 x 8, code 105 41 x 65) and the
// print picture (123 x 192; code 105 123 x 193) of a code. The same object is
// returned on every call.
const GlyphCell& ScreenCell(std::uint8_t code);
const GlyphCell& PrintCell(std::uint8_t code);

// The picture of a resource name as drawing asks for it: "bmGCLEF" for the
// screen, "hbmGCLEF" for print, without regard to case. Null for a name that
// is no symbol picture.
const GlyphCell* CellByName(const std::string& name);

// The src part (sx, sy, sw x sh) of a cell stretched to w x h. A shrunk
// picture keeps every ink pixel: a pixel is ink when any source pixel it
// stands for is. Empty for an empty size.
GlyphCell StretchedCell(const GlyphCell& cell, int sx, int sy, int sw, int sh, int w, int h);

// The screen or print picture of a code stretched whole to w x h, made on
// first use and kept (drawing asks for the same few sizes again and again:
// the small-stave size, the enlarged note heads). The same object for the
// same arguments.
const GlyphCell& ScaledCell(std::uint8_t code, bool print, int w, int h);

// Renders one design at screen size, or at print size for a code whose print
// offset (PrintSymbolOffsets) the picture must make up for. Not cached.
GlyphCell RenderScreen(const Design& design);
GlyphCell RenderPrint(const Design& design, SymbolOffset printOffset);

// The stored inked boxes measured from fresh screen cells: empty pictures
// give (41, 0, 64, 0), and the fixed boxes replace the measured ones.
std::array<SymbolBox, SymbolCount> MeasureSymbolMetrics();

// C++ source of model/symbol_metrics_table.cpp for the given boxes.
std::string SymbolMetricsSource(const std::array<SymbolBox, SymbolCount>& boxes);

// Fonts that could not be opened and glyph names the music font lacks, met
// while rendering so far.
std::vector<std::string> GlyphProblems();

// The music font file in use: $SCORVANE_MUSIC_FONT, else the installed
// Emmentaler (empty when none is found).
std::string MusicFontPath();

} // namespace glyphs
