/*
 * Measures each symbol's inked box from its picture and compares it with the stored table, then
 * checks the text that the table's generator writes.
 */
#include "render/glyph_cells.h"

#include "model/symbols.h"

#include <gtest/gtest.h>

#include <sstream>

// The frozen table of inked boxes must be what the glyph pictures measure;
// when a design changes, regenerate it with
//     scvtool metrics > model/symbol_metrics_table.cpp
TEST(SymbolMetricsTable, MatchesFreshlyRenderedPictures)
{
    const auto measured = glyphs::MeasureSymbolMetrics();
    std::ostringstream diff;
    int differing = 0;
    for (int code = 0; code < SymbolCount; ++code) {
        const SymbolBox& frozen = StoredSymbolMetrics[std::size_t(code)];
        const SymbolBox& fresh = measured[std::size_t(code)];
        if (frozen == fresh)
            continue;
        // Differences are gathered, not asserted one by one, so a single failure lists every stale
        // symbol with both boxes.
        ++differing;
        diff << "  " << code << " " << SymbolScreenName(std::uint8_t(code)) << ": frozen {" << frozen.left
             << ", " << frozen.right << ", " << frozen.top << ", " << frozen.bottom << "}, rendered {"
             << fresh.left << ", " << fresh.right << ", " << fresh.top << ", " << fresh.bottom << "}\n";
    }
    EXPECT_EQ(differing, 0) << "model/symbol_metrics_table.cpp is out of date "
                               "(scvtool metrics > model/symbol_metrics_table.cpp):\n"
                            << diff.str();
}

TEST(SymbolMetricsTable, GeneratedSourceReadsBackTheBoxes)
{
    // Built from the stored boxes, not fresh measurements, so regenerating the table with a new
    // box for symbol 3 or 254 means editing the rows expected below.
    const std::string source = glyphs::SymbolMetricsSource(StoredSymbolMetrics);
    EXPECT_NE(source.find("scvtool metrics > model/symbol_metrics_table.cpp"), std::string::npos);
    EXPECT_NE(source.find("    {7, 27, 1, 61},       // 3 bmGCLEF\n"), std::string::npos);
    // In the diff's order, left 41 exceeds right 0 and top 64 exceeds bottom 0: an inverted box
    // must be written unchanged.
    EXPECT_NE(source.find("    {41, 0, 64, 0},       // 254 bmNOTHING\n"), std::string::npos);
}
