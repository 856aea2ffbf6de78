// scvtool metrics: the frozen table of the glyphs' inked boxes.
#include "tools/scvtool/commands.h"

#include "render/glyph_cells.h"

#include <cstdio>

namespace scvtool {

int RunMetrics(FrameSettings&, const Args& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: scvtool metrics > model/symbol_metrics_table.cpp\n");
        return 2;
    }
    const auto boxes = glyphs::MeasureSymbolMetrics();
    for (const std::string& p : glyphs::GlyphProblems())
        std::fprintf(stderr, "scvtool: %s\n", p.c_str());
    std::fputs(glyphs::SymbolMetricsSource(boxes).c_str(), stdout);
    return glyphs::GlyphProblems().empty() ? 0 : 1;
}

} // namespace scvtool
