#include "model/kind_families.h"

#include "model/horizontal_measures.h"
#include "model/packing.h"
#include "model/symbols.h"

// Symbols: single glyphs, rows of a repeated glyph (trills, multi-bar
// rests), arpeggios, dynamics, and the blank object.

namespace {

// A blank object is what deleting leaves; packing drops it.
bool NothingKept(const TStave&, const TScoreObject&)
{
    return false;
}

// A multi-bar rest sits on its stave.
void RepairSymbolRow(Score&, int, TStave& st, int i, int)
{
    TScoreObject& o = st.objects[i];
    if (o.sy == SymMultiBarRest)
        o.y = st.sy;
}

// Digits that stand one line gap below the centre of a stave (a fingering
// or figure under the stave), in the glyphs of each size: on a stave that
// changes size they keep clear of it.
constexpr int NormalDigitFirst = 8;
constexpr int SmallDigitFirst = 190;

void SymbolRowFollowsStaveSize(TScoreObject& o, std::int32_t staveY, int gap, bool small)
{
    const int digitFirst = small ? SmallDigitFirst : NormalDigitFirst;
    if (o.y == staveY + gap && o.sy >= digitFirst && o.sy <= digitFirst + 9)
        o.y = staveY + 2 * gap;
}

bool SameSymbolRow(const TScoreObject& a, const TScoreObject& b)
{
    return a.sy == b.sy && a.row.rep == b.row.rep;
}

// A multi-bar rest counts with the notes and keeps room either side.
void MarkSymbolRowColumns(Score&, int, int, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    const SymbolBox& b = LayoutSymbolMetrics(o.sy);
    if (IsMultiBarRest(o))
        MarkColumns(o.x + b.left - 20, o.x + b.right + 20, columns);
    else
        MarkClipped(o.x + b.left - 21, o.x + b.right - 21, columns);
}

// Dragged by the pointer, a row follows it; a multi-bar rest, which sits on
// its stave, and any row while Shift is held, only along x.
void PointerDragSymbolRow(TScoreObject& o, const TPointerDrag& d)
{
    o.x = ClampShort(o.x + d.dx);
    o.y = d.shift || o.sy == SymMultiBarRest ? d.start.y : o.y + d.dy;
}

// Halves are truncated towards zero.
void SymbolRowAnchor(Score&, int, int, const TScoreObject& o, Point& point)
{
    const SymbolBox& box = SymbolMetrics(o.sy);
    const SymbolOffset& offset = SymbolOffsets[o.sy];
    point = {o.x + (box.left + box.right) / 2 + offset.x - 20,
             o.y + (box.top + box.bottom) / 2 + offset.y - 31};
}

// Arpeggios (the "other" type) reach up from their y by their note count.
int ArpeggioLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x - 3;
}

int ArpeggioRightEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x + 3;
}

void MarkArpeggioColumns(Score&, int, int, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    constexpr std::uint8_t SymOrnament = 157;
    const SymbolBox& b = LayoutSymbolMetrics(SymOrnament);
    const int offset = SymbolOffsets[SymOrnament].x;
    MarkColumns(o.x + b.left + offset, o.x + b.right + offset, columns);
}

void WidenByArpeggio(const Score&, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    e.Widen(o.y - 8 * o.arpeggio.ntw, o.y);
}

void ArpeggioHitRects(Score& score, int s, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    SetHitRect(rects, Rect{o.x - 5, o.y - StaveGap(score, s) * o.arpeggio.ntw, o.x + 5, o.y});
}

using namespace record_pairs;
using K = FieldKind;

bool RowRepeats(const void* r) { return ObjectOf(r).row.rep != 0; }

// A row with nothing set writes no pairs of its own.
bool RowHasData(const TScoreObject& o)
{
    return o.row.rot != 0 || o.row.rep != 0 || o.row.spare != 0 || o.gaset != 0;
}

const RecordPair SymbolRowPairs[] = {
    Num("rot", K::U8, OBJECT_FIELD(row.rot)),
    Num("rep", K::U8, OBJECT_FIELD(row.rep)),
    Num("spare", K::U16, OBJECT_FIELD(row.spare)),
    Bit("oglobal", PairForm::GlobalBit, OBJECT_FIELD(gaset), 1),
    If(Num("repx", K::S16, OBJECT_FIELD(row.repx)), RowRepeats),
    If(Num("repy", K::S16, OBJECT_FIELD(row.repy)), RowRepeats),
};

const RecordPair ArpeggioPairs[] = {
    Always("ntw", K::S8, OBJECT_FIELD(arpeggio.ntw)),
    Flag("aup", OBJECT_FIELD(arpeggio.aup)),
    Flag("adn", OBJECT_FIELD(arpeggio.adn)),
};

} // namespace

const TObjectKind SymbolKind = {
    .type = otSymbol,
    .name = "Symbol",
    .keyword = "other",
};

const TObjectKind NothingKind = {
    .type = otNothing,
    .name = "Nothing",
    .keyword = "null",
    .keptByPacking = NothingKept,
    .distance = CannotBePicked,
    .stretches = true,
};

const TObjectKind SymbolRowKind = {
    .type = otSymbolRow,
    .name = "~~~",
    .keyword = "symb",
    .pairs = SymbolRowPairs,
    .writesPairs = RowHasData,
    .compactBytes = 6,   // rot, rep, repx, repy; spare is kept on its own
    .olderForm = TOlderFormId::SymbolRow,
    .repairLinks = RepairSymbolRow,
    .mayBeGlobal = true,
    .sameData = SameSymbolRow,
    .hitRects = GlyphHitRects,
    .selectedByRect = true,
    .offPaper = OffPageImage,
    .markColumns = MarkSymbolRowColumns,
    .anchorPoint = SymbolRowAnchor,
    .widenExtents = WidenByOwnGlyph,
    .movedByTidy = true,
    .freelyPlaced = true,
    .setAttribute = SetOwnAttribute,
    .followStaveSize = SymbolRowFollowsStaveSize,
    .pointerDrag = PointerDragSymbolRow,
    .drawer = TDrawerId::SymbolRow,
    .ghostForm = TFeedbackForm::GlyphRow,
    .movingForm = TFeedbackForm::GlyphRow,
    .tiedByString = true,
    .guideTopic = 30000,
};

const TObjectKind OtherKind = {
    .type = otOther,
    .name = "Other",
    .keyword = "twid",
    .pairs = ArpeggioPairs,
    .compactBytes = 3,
    .olderForm = TOlderFormId::Arpeggio,
    .sameData = SameLowByte,
    .hitRects = ArpeggioHitRects,
    .selectedByRect = true,
    .offPaper = OffPageImage,
    .leftEdge = ArpeggioLeftEdge,
    .rightEdge = ArpeggioRightEdge,
    .markColumns = MarkArpeggioColumns,
    .widenExtents = WidenByArpeggio,
    .freelyPlaced = true,
    .keyStepPixels = 7,
    .drawer = TDrawerId::Other,
    .ghostForm = TFeedbackForm::Drawer,
    .movingForm = TFeedbackForm::Drawer,
    .tiedByString = true,
    .dialog = TKindDialogId::Arpeggio,
    .transposes = TTransposeRole::Ornament,
    .guideTopic = 14000,
};

const TObjectKind DynamicKind = {
    .type = otDynamic,
    .name = "Dynamic",
    .keyword = "dyn",
    .compactBytes = 1,
    .widenExtents = WidenByOwnGlyph,
    .guideTopic = 11000,
};
