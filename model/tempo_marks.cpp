/*
 * Works out where the parts of a tempo mark stand, outwards from an "=" centred on x. Leftwards it
 * reserves dot room and then the head shift; rightwards it places either a second note or the
 * number. Widths are measured in TempoMarkFont, so a change of font moves both ends.
 */
#include "model/tempo_marks.h"

#include "model/chord_layout.h"
#include "model/services.h"
#include "model/symbols.h"

#include <algorithm>

namespace {
namespace tempo_detail {

constexpr std::uint8_t DotGlyphs[3] = {NoSymbol, 37, 38};
constexpr int DotRoom[3] = {10, 13, 18};

// Fills a scratch note record so that the glyph choice for score notes serves tempo marks too. The
// clamps keep the DotGlyphs index within 0 to 2.
TTempoNoteMark NoteMark(int duration, int dots)
{
    TNoteData note{};
    note.d = std::uint8_t(std::clamp(duration, 0, 7));
    note.dots = std::uint8_t(std::clamp(dots, 0, 2));
    note.s = stemUp;
    TTempoNoteMark mark;
    mark.head = HeadGlyph(note);
    mark.flag = FlagGlyph(note);
    mark.dot = DotGlyphs[note.dots];
    mark.stem = note.d >= durMinim;
    return mark;
}

} // namespace tempo_detail
} // namespace

const TFont& TempoMarkFont()
{
    static const TFont font{"Arial", 10, fsBold, 1};
    return font;
}

int TempoNoteShift(int duration)
{
    switch (duration) {
    case durBreve: return 7;
    case durSemibreve: return 2;
    case durMinim:
    case durCrotchet: return 1;
    default: return 6;
    }
}

TTempoMarkGeometry TempoMarkGeometry(const TTempoData& tempo, int x)
{
    using namespace tempo_detail;
    TTempoMarkGeometry g;
    const int equalsWidth = ScoreTextWidth(TempoMarkFont(), "=");
    const int xe = x - equalsWidth / 2;
    g.equalsX = xe;

    g.first = NoteMark(tempo.tdur, tempo.tdots);
    // An undotted crotchet puts dotX at xe - 10 and the head at xe - 11; with one dot they are xe
    // - 13 and xe - 14.
    int x1 = xe - DotRoom[std::min<int>(tempo.tdots, 2)];
    g.first.dotX = x1;
    x1 -= TempoNoteShift(tempo.tdur);
    g.first.x = x1;
    g.leftExtent = x1 - xe - SymbolWidth(g.first.head) - 2;

    g.relative = tempo.trel != 0;
    int x2 = 0;
    if (g.relative) {
        g.second = NoteMark(tempo.tdur2, tempo.tdots2);
        x2 = xe + equalsWidth + 5;
        g.second.x = x2;
        if (tempo.tdots2 > 0)
            x2 += TempoNoteShift(tempo.tdur2);
        g.second.dotX = x2;
    } else {
        x2 = xe + 10;
        g.numberX = x2;
        g.number = std::to_string(tempo.tbpm);
        x2 += ScoreTextWidth(TempoMarkFont(), g.number);
    }
    g.rightExtent = x2 - xe - 3;
    return g;
}
