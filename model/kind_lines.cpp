#include "model/kind_families.h"

#include "model/hit_tests.h"
#include "model/measures.h"
#include "model/packing.h"

#include <algorithm>
#include <cstdlib>

// Lines and hairpins; a hairpin's far end is an object of its own.

namespace {

void SyncLineFlags(TStave&, TScoreObject& o)
{
    SyncBit(o.line.lglobal, 0, o.gaset, oaGlobal);
}

// A hairpin of no width is nothing.
bool HairpinKept(const TStave&, const TScoreObject& o)
{
    return o.hairpin.hwid != 0;
}

bool SameHairpin(const TScoreObject& a, const TScoreObject& b)
{
    return SameWordPair(PackedDataWord(a), PackedDataWord(b));
}

int LineLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return std::min<int>(o.x, o.x + o.line.relx);
}

int LineRightEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return std::max<int>(o.x, o.x + o.line.relx);
}

std::int16_t LineLength(const TScoreObject& o)
{
    return o.line.relx;
}

void SetLineLength(TScoreObject& o, std::int16_t length)
{
    o.line.relx = length;
}

// Halves are truncated towards zero.
void LineMiddle(Score&, int, int, const TScoreObject& o, Point& point)
{
    point = {o.x + o.line.relx / 2, o.y + o.line.rely / 2};
}

int LineMiddleX(Score&, int, int, const TScoreObject& o)
{
    return o.x + o.line.relx / 2;
}

int LineMiddleY(Score&, int, int, const TScoreObject& o)
{
    return o.y + o.line.rely / 2;
}

// The line with the leg at either end.
void WidenByLine(const Score&, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    const TLineData& l = o.line;
    e.Widen(o.y + std::min<int>(0, l.rely) - (l.legdir == 2 ? l.leg : 0),
            o.y + std::max<int>(0, l.rely) + (l.legdir == 1 ? l.leg : 0));
}

int HairpinLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return std::min<int>(o.x, o.x + o.hairpin.hwid);
}

int HairpinRightEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return std::max<int>(o.x, o.x + o.hairpin.hwid);
}

std::int16_t HairpinLength(const TScoreObject& o)
{
    return o.hairpin.hwid;
}

void SetHairpinLength(TScoreObject& o, std::int16_t length)
{
    o.hairpin.hwid = length;
}

int HairpinMiddleX(Score&, int, int, const TScoreObject& o)
{
    return o.x + o.hairpin.hwid / 2;
}

void WidenByHairpin(const Score&, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    const int reach = std::max(std::abs(int(o.hairpin.high)), std::abs(int(o.hairpin.hopen))) + o.hairpin.deep;
    e.Widen(o.y - reach, o.y + reach);
}

// ---------------------------------------------------------------------------
// Editing

// The Global attribute shows in the line's own flag too.
void SetLineAttribute(Score&, int, int, TScoreObject& o, TObjectAttribute attribute, bool on)
{
    o.set(attribute, on);
    SetFlagBit(o.line.lglobal, 0, o.has(oaGlobal));
}

// The line's own point (handle 0) moves the start alone, the end handle (2)
// the end alone; the middle (1) moves the whole line.
void DragLine(TScoreObject& m, int dx, int dy, int part)
{
    if (part == 1) {
        m.x = ClampShort(m.x + dx);
        m.y += dy;
    } else if (part == 2) {
        m.line.relx = ClampShort(m.line.relx + dx);
        m.line.rely = ClampShort(m.line.rely + dy);
    } else {
        m.x = ClampShort(m.x + dx);
        m.line.relx = ClampShort(m.line.relx - dx);
        m.y += dy;
        m.line.rely = ClampShort(m.line.rely - dy);
    }
}

// Either jaw end (1, 2) opens or closes the hairpin; the point moves it.
void DragHairpin(TScoreObject& m, int dx, int dy, int part)
{
    if (part == 1) {
        m.hairpin.hwid = ClampShort(m.hairpin.hwid + dx);
        m.hairpin.high = ClampShort(m.hairpin.high + dy);
    } else if (part == 2) {
        m.hairpin.hwid = ClampShort(m.hairpin.hwid + dx);
        m.hairpin.high = ClampShort(m.hairpin.high - dy);
    } else {
        m.x = ClampShort(m.x + dx);
        m.y += dy;
    }
}

// Dragged by the pointer without Shift, a handle moves as by a key. With
// Shift it moves along one axis only, the one the pointer has travelled
// further along since the press; the other coordinate stays as it was then.
void PointerDragLine(TScoreObject& m, const TPointerDrag& d)
{
    if (!d.shift) {
        DragLine(m, d.dx, d.dy, d.part);
        return;
    }
    const bool vertical = std::abs(d.travel.x) < std::abs(d.travel.y);
    const int cx = vertical ? 0 : d.travel.x;
    const int cy = vertical ? d.travel.y : 0;
    TLineData& line = m.line;
    switch (d.part) {
    case 0:
        m.x = ClampShort(d.start.x + cx);
        m.y = d.start.y + cy;
        line.relx = ClampShort(d.start.line.relx - cx);
        line.rely = ClampShort(d.start.line.rely - cy);
        break;
    case 1:
        m.x = ClampShort(d.start.x + cx);
        m.y = d.start.y + cy;
        break;
    default:
        line.relx = ClampShort(d.start.line.relx + cx);
        line.rely = ClampShort(d.start.line.rely + cy);
        break;
    }
}

void PointerDragHairpin(TScoreObject& m, const TPointerDrag& d)
{
    DragHairpin(m, d.dx, d.dy, d.part);
}

// The pointer's place for a handle: the start, the middle or the end.
bool LineHandle(const TScoreObject& o, int part, Point& point)
{
    switch (part) {
    case 0: point = {o.x, o.y}; return true;
    case 1: point = {o.x + o.line.relx / 2, o.y + o.line.rely / 2}; return true;
    case 2: point = {o.x + o.line.relx, o.y + o.line.rely}; return true;
    default: return false;
    }
}

// The point, or either jaw end (1 at y + high, 2 at y - high).
bool HairpinHandle(const TScoreObject& o, int part, Point& point)
{
    switch (part) {
    case 0: point = {o.x, o.y}; return true;
    case 1: point = {o.x + o.hairpin.hwid, o.y + o.hairpin.high}; return true;
    case 2: point = {o.x + o.hairpin.hwid, o.y - o.hairpin.high}; return true;
    default: return false;
    }
}

// The pointer takes a line by its end before any middle, a hairpin by either
// jaw end.
constexpr TKindHandle LineHandles[] = {{2, 2}, {3, 1}};
constexpr TKindHandle HairpinHandles[] = {{2, 1}, {2, 2}};

using namespace record_pairs;
using K = FieldKind;

const RecordPair LinePairs[] = {
    Num("relx", K::S16, OBJECT_FIELD(line.relx)),
    Num("rely", K::S16, OBJECT_FIELD(line.rely)),
    Always("ltyp", K::U8, OBJECT_FIELD(line.ltyp)),
    Always("ldep", K::U8, OBJECT_FIELD(line.ldep), 1),
    Num("seg", K::U8, OBJECT_FIELD(line.seg)),
    Num("gap", K::U8, OBJECT_FIELD(line.gap)),
    Always("leg", K::U8, OBJECT_FIELD(line.leg)),
    Hex("legdir", OBJECT_FIELD(line.legdir)),
    Hex("wend", OBJECT_FIELD(line.wend)),
    Num("arrowtype", K::U8, OBJECT_FIELD(line.arrowtype)),
    Bit("lglobal", PairForm::GlobalBit, OBJECT_FIELD(line.lglobal), 1),
    Num("lid", K::S16, OBJECT_FIELD(line.lineNo), WriteWhen::ReadOnly),
};

const RecordPair HairpinPairs[] = {
    Always("hwid", K::S16, OBJECT_FIELD(hairpin.hwid)),
    Always("high", K::S16, OBJECT_FIELD(hairpin.high)),
    Num("deep", K::U8, OBJECT_FIELD(hairpin.deep), WriteWhen::UnlessDefault, 1, 1),
    Num("hvol", K::S16, OBJECT_FIELD(hairpin.hvol), WriteWhen::UnlessDefault, 127, 127),
    Num("hopen", K::S16, OBJECT_FIELD(hairpin.hopen), WriteWhen::UnlessDefault, 0, 0),
    Bit("hglobal", PairForm::GlobalBit, OBJECT_FIELD(gaset), 1),
    Num("hid", K::S16, OBJECT_FIELD(hairpin.hairpinNo), WriteWhen::ReadOnly),
};

} // namespace

namespace {

int LineOutline(const TScoreObject& o, std::array<TSegment, 2>& lines)
{
    lines[0] = {o.x, o.y, o.x + o.line.relx, o.y + o.line.rely};
    return 1;
}

// The two legs, from the point (or the opening a piece that goes on from
// another system starts with) to the mouth.
int HairpinOutline(const TScoreObject& o, std::array<TSegment, 2>& lines)
{
    const THairpinData& h = o.hairpin;
    lines[0] = {o.x, o.y + h.hopen, o.x + h.hwid, o.y + h.high};
    lines[1] = {o.x, o.y - h.hopen, o.x + h.hwid, o.y - h.high};
    return 2;
}

// A first- or second-time bar.
bool LineSharedByParts(const TScoreObject& o) { return VoltaBracketX(o) >= 0; }

bool LineHasNoSize(const TScoreObject& o) { return o.line.relx == 0 && o.line.rely == 0; }

bool HairpinHasNoSize(const TScoreObject& o) { return std::abs(o.hairpin.hwid) < 2; }

} // namespace

const TObjectKind LineKind = {
    .type = otLine,
    .name = "Line",
    .keyword = "line",
    .pairs = LinePairs,
    .compactBytes = 13,
    .olderForm = TOlderFormId::Line,
    .syncFlags = SyncLineFlags,
    .mayBeGlobal = true,
    .sameData = SameLineOffset,
    .hasNoSize = LineHasNoSize,
    .distance = LineDistance,
    .hitRects = HandleHitRects,
    .selectedByRect = true,
    .offPaper = OffPageImage,
    .leftEdge = LineLeftEdge,
    .rightEdge = LineRightEdge,
    .stretches = true,
    .stretchedLength = LineLength,
    .setStretchedLength = SetLineLength,
    .justifiedEnd = JustifiedAtRightEdge,
    .handlePoint = LineHandle,
    .handles = LineHandles,
    .anchorPoint = LineMiddle,
    .alignX = LineMiddleX,
    .alignY = LineMiddleY,
    .widenExtents = WidenByLine,
    .movedByTidy = true,
    .freelyPlaced = true,
    .setAttribute = SetLineAttribute,
    .dragBy = DragLine,
    .pointerDrag = PointerDragLine,
    .drawer = TDrawerId::Line,
    .movingForm = TFeedbackForm::Outline,
    .outline = LineOutline,
    .tiedByString = true,
    .dialog = TKindDialogId::Line,
    .toolChoice = TToolChoiceId::LineThickness,
    .sharedByParts = LineSharedByParts,
};

const TObjectKind HairpinKind = {
    .type = otHairpin,
    .name = "Hairpin",
    .keyword = "hair",
    .pairs = HairpinPairs,
    .olderForm = TOlderFormId::Hairpin,
    .keptByPacking = HairpinKept,
    .mayBeGlobal = true,
    .sameData = SameHairpin,
    .hasNoSize = HairpinHasNoSize,
    .hitRects = HandleHitRects,
    .selectedByRect = true,
    .leftEdge = HairpinLeftEdge,
    .rightEdge = HairpinRightEdge,
    .stretches = true,
    .stretchedLength = HairpinLength,
    .setStretchedLength = SetHairpinLength,
    .justifiedEnd = JustifiedAtRightEdge,
    .handlePoint = HairpinHandle,
    .handles = HairpinHandles,
    .alignX = HairpinMiddleX,
    .widenExtents = WidenByHairpin,
    .movedByTidy = true,
    .freelyPlaced = true,
    .setAttribute = SetOwnAttribute,
    .dragBy = DragHairpin,
    .pointerDrag = PointerDragHairpin,
    .drawer = TDrawerId::Hairpin,
    .movingForm = TFeedbackForm::Outline,
    .outline = HairpinOutline,
    .tiedByString = true,
    .dialog = TKindDialogId::Hairpin,
    .toolChoice = TToolChoiceId::HairpinThickness,
    .guideTopic = 11000,
};

// Picked through its hairpin.
const TObjectKind HairpinendKind = {
    .type = otHairpinend,
    .name = "Hairpinend",
    .keyword = "hairend",
    .keptByPacking = HairpinKept,
    .distance = CannotBePicked,
};
