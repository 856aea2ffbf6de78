#include "model/kind_families.h"

#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/packing.h"
#include "model/symbols.h"

#include <algorithm>

// Bar lines.

namespace {

// Markers are edit-time marks of the bar commands, never kept.
bool BarlineKept(const TStave&, const TScoreObject& o)
{
    return o.barline.btyp < blMarker;
}

// Bar-line edges by style; styles beyond the table measure nothing.
struct BarEdges {
    int left, right;
};
constexpr BarEdges BarlineEdges[10] = {
    {-1, 1}, {-7, 0}, {-4, 11}, {-14, 0}, {-12, 13}, {-9, 1}, {-1, 0}, {-1, 0}, {-1, 0}, {0, 0},
};
BarEdges BarlineEdgesOf(int style)
{
    return style >= 0 && style < 10 ? BarlineEdges[style] : BarEdges{0, 0};
}

int BarlineLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x + BarlineEdgesOf(o.barline.btyp).left;
}

int BarlineRightEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x + BarlineEdgesOf(o.barline.btyp).right;
}

// The glyph of its style on its stave, single or through a system.
void MarkBarlineColumns(Score& score, int s, int, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    const StaveRange system = GetStaveGroup(score, s);
    const std::uint8_t glyph = SymbolCodeForStyle(o.barline, score.Stave(s).lines, system.first == system.last);
    const SymbolBox& b = LayoutSymbolMetrics(glyph);
    const int offset = SymbolOffsets[glyph].x;
    MarkColumns(o.x + b.left + offset, o.x + b.right + offset, columns);
}

// The step the keyboard entry takes after a bar line: the gap after a plain
// bar line at the spacing level, counted from the bar's ink right of its x,
// so that the note typed next stands clear of the dots of a repeat start.
bool BarlineEntryStep(const TScoreObject& o, int, int level, int& width)
{
    static constexpr int gap[5] = {6, 9, 13, 20, 30};
    width = gap[std::clamp(level, 1, 5) - 1] + std::max(0, BarlineEdgesOf(o.barline.btyp).right - 1);
    return true;
}

void BarlineHitRects(Score& score, int s, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    const int g = DoubleStaveGap(score, s);
    SetHitRect(rects, Rect{o.x - 3, o.y - g, o.x + 3, o.y + g});
}

// An end repeat packs before what stands at its x.
int BarlinePackLead(const TScoreObject& o)
{
    return o.barline.btyp == blRepeatEnd ? 5 : 0;
}

using namespace record_pairs;
using K = FieldKind;

const RecordPair BarlinePairs[] = {
    Num("btyp", K::U8, OBJECT_FIELD(barline.btyp)),
    Num("bn", K::U16, OBJECT_FIELD(barline.bn)),
    Num("fbn", K::U16, OBJECT_FIELD(barline.fbn)),
    Flag("bind", OBJECT_FIELD(barline.bind)),
    Flag("show", OBJECT_FIELD(barline.show)),
};

} // namespace

const TObjectKind BarlineKind = {
    .type = otBarline,
    .name = "Barline",
    .keyword = "barl",
    .pairs = BarlinePairs,
    .compactBytes = 12,
    .olderForm = TOlderFormId::Barline,
    .keptByPacking = BarlineKept,
    .packLead = BarlinePackLead,
    .sameData = SameFirstByte,
    .hitRects = BarlineHitRects,
    .selectedByRect = true,
    .offPaper = OffPageImage,
    .leftEdge = BarlineLeftEdge,
    .rightEdge = BarlineRightEdge,
    .markColumns = MarkBarlineColumns,
    .justifiedEnd = JustifiedAtRightEdge,
    .entryStep = BarlineEntryStep,
    .musical = true,
    .endsOpening = true,
    .drawer = TDrawerId::Barline,
    .ghostForm = TFeedbackForm::SystemDrawer,
    .movingForm = TFeedbackForm::Drawer,
    .toolChoice = TToolChoiceId::Barline,
    .guideTopic = 8000,
};
