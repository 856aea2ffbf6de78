#include "window/pointer_hits.h"

#include "model/horizontal_measures.h"
#include "model/fonts.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/signature_widths.h"
#include "model/symbols.h"

#include <algorithm>

std::uint8_t GrabbedPart = gpObject;

namespace pointer_hits_detail {

constexpr std::uint8_t SymSharp = 46;
constexpr std::uint8_t SymTimeDigit = 16;
constexpr std::uint8_t SymCommonTimeNormal = 19;
constexpr std::uint8_t SymCommonTimeSmall = 238;

Rect Square(int x, int y, int r) { return Rect{x - r, y - r, x + r, y + r}; }

// The ink box of a glyph with its placement nudge, its cell's corner at
// (x, y).
Rect GlyphRect(std::uint8_t code, int x, int y)
{
    const SymbolBox& box = SymbolMetrics(code);
    const SymbolOffset& nudge = SymbolOffsets[code];
    return Rect{x + box.left + nudge.x, y + box.top + nudge.y, x + box.right + nudge.x, y + box.bottom + nudge.y};
}

bool IsSmallStave(int stave) { return Stave(stave).size != 0; }

// The text rectangle of a page text or full text; the second rectangle is
// its melisma handle.
void TextRects(int stave, int index, const TScoreObject& o, ObjectHitRects& rects)
{
    const bool full = o.typ == otFulltext;
    const std::uint8_t flags = full ? o.fulltext.fatt : o.piece.tatt;
    if (flags & (1u << tfContinuation))
        return;
    rects.hasFirst = true;
    rects.first = Rect{o.x, o.y, o.x + TextObjectWidth(stave, index), o.y + TextObjectHeight(stave, index)};
    const int melisma = full ? o.fulltext.fmel : o.piece.emel;
    if (melisma >= 1) {
        const int font = full ? o.fulltext.ffnt : o.piece.font;
        rects.hasSecond = true;
        rects.second = Square(o.x + melisma, o.y + FontDotCentre(font, 1), 5);
    }
}

std::uint32_t PackedKey(const TKeysigData& k)
{
    return std::uint8_t(k.ks) | std::uint32_t(k.nat) << 8 | std::uint32_t(k.third) << 16;
}

// A cheap test before a text is measured: its box starts at (x, y), so a
// point above or left of that misses it (the melisma handle reaches 5
// further).
bool TextCannotHold(const TScoreObject& o, const Point& p) { return p.x < o.x - 5 || p.y < o.y - 5; }

// The page's stave range; false when the page holds no stave.
bool PageStaves(int page, int& first, int& last)
{
    if (NStaves == 0 || page < 1 || !Staves[NStaves] || Stave(NStaves).pagen < page)
        return false;
    first = firststaveonpage(std::uint16_t(page));
    last = laststaveonpage(std::uint16_t(page));
    return first >= 1;
}

} // namespace pointer_hits_detail

bool PtInRect(const Rect& rect, const Point& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool PointOnStave(int stave, const Point& point)
{
    if (stave < 1 || stave > NStaves || !Staves[stave])
        return false;
    const TStave& s = Stave(stave);
    const int h = s.size == 0 ? 16 : 10;
    return PtInRect(Rect{s.minx, s.sy - h, s.maxx, s.sy + h}, point);
}

int StaveAtPoint(int page, const Point& point)
{
    int first = 0;
    int last = 0;
    if (!pointer_hits_detail::PageStaves(page, first, last))
        return -1;
    for (int n = first; n <= last; ++n)
        if (PointOnStave(n, point))
            return n;
    return -1;
}

Rect RestHitRect(const Point& at, int duration)
{
    const int h = duration > durMinim ? StaveGapTable[0] * 2 : StaveGapTable[0];
    return Rect{at.x - 5, at.y - h, at.x + 5, at.y + h};
}

ObjectHitRects HitRectsOf(int stave, int index, int mode)
{
    using namespace pointer_hits_detail;
    ObjectHitRects r;
    if (stave < 0 || stave > NStaves || !Staves[stave] || index < 1 || index > Stave(stave).nobj)
        return r;
    TScoreObject& o = Stave(stave).objects[index];
    const int g = DoubleStaveGap(stave);
    const int x = o.x;
    const int y = o.y;
    auto set = [&r](const Rect& rect) {
        r.hasFirst = true;
        r.first = rect;
    };
    switch (o.typ) {
    case otClef:
    case otSymbolRow:
        set(GlyphRect(o.sy, x - 20, y - 31));
        break;
    case otKeysig: {
        const int left = x - 20 + SymbolMetrics(SymSharp).left + SymbolOffsets[SymSharp].x;
        set(Rect{left, y - g, left + KeySignatureWidth(PackedKey(o.keysig)), Stave(stave).sy + g});
        break;
    }
    case otTimesig: {
        const int half = SymbolWidth(SymTimeDigit) / 2;
        set(Rect{x - half, y - g, x + half, y + g});
        break;
    }
    case otCommonTime: {
        const std::uint8_t code = IsSmallStave(stave) ? SymCommonTimeSmall : SymCommonTimeNormal;
        const int left = x - 20 + SymbolMetrics(code).left;
        set(Rect{left, y - g, left + SymbolWidth(code), y + g});
        break;
    }
    case otBarline:
        set(Rect{x - 3, y - g, x + 3, y + g});
        break;
    case otNote:
        if (o.note.rest)
            set(RestHitRect(Point{x, y}, o.note.d));
        else
            set(Square(NoteHeadX(stave, index), y, 5));
        break;
    case otAccidental:
        o.sy = AccidentalGlyph(o.accidental);
        set(GlyphRect(o.sy, x - 23, y - 31));
        break;
    case otLine:
    case otCurve:
    case otHairpin:
        set(Square(x, y, 5));
        break;
    case otOther:
        set(Rect{x - 5, y - StaveGap(stave) * o.arpeggio.ntw, x + 5, y});
        break;
    case otPageText:
    case otFulltext:
        TextRects(stave, index, o, r);
        break;
    case otDrawobject:
        if (o.draw.dtyp <= 1)
            set(Square(x, y, o.draw.p1x));
        else if (o.draw.dtyp <= 3)
            set(Rect{x, y, x + o.draw.p1x, y + o.draw.p1y});
        break;
    case otHeadertext:
    case otFootertext:
        if ((o.typ == otHeadertext && mode == emHeader) || (o.typ == otFootertext && mode == emFooter))
            TextRects(stave, index, o, r);
        break;
    case otTempo:
        set(Rect{x + o.tempo.leftExtent, y - 5, x + o.tempo.rightExtent, y + 15});
        break;
    default:
        break;
    }
    if (r.hasFirst)
        NormaliseRect(r.first);
    if (r.hasSecond)
        NormaliseRect(r.second);
    return r;
}

namespace pointer_hits_detail {

// The staves searched: the normal staves of the page; in header and footer
// modes the page-level stave that holds their texts comes first.
template <typename Visit>
bool ForEachSearchedStave(int page, int mode, Visit visit)
{
    if (IsHeaderFooterMode(mode) && Staves[0] && visit(0))
        return true;
    int first = 0;
    int last = 0;
    if (!PageStaves(page, first, last))
        return false;
    for (int n = first; n <= last; ++n)
        if (Staves[n] && !IsSmallStave(n) && visit(n))
            return true;
    return false;
}

bool TextType(int type)
{
    return type == otPageText || type == otFulltext || type == otHeadertext || type == otFootertext;
}

} // namespace pointer_hits_detail

ObjectHit ObjectAtPoint(int page, const Point& point, int mode)
{
    using namespace pointer_hits_detail;
    ObjectHit hit;
    auto take = [&hit](int stave, int object, std::uint8_t part) {
        hit.found = true;
        hit.stave = stave;
        hit.object = object;
        hit.part = part;
        return true;
    };
    // First pass: the bodies (and a text's melisma handle).
    ForEachSearchedStave(page, mode, [&](int n) {
        const TStave& s = Stave(n);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otNothing || (TextType(o.typ) && TextCannotHold(o, point)))
                continue;
            const ObjectHitRects r = HitRectsOf(n, i, mode);
            if (r.hasFirst && PtInRect(r.first, point))
                return take(n, i, gpObject);
            if (r.hasSecond && PtInRect(r.second, point))
                return take(n, i, gpEnd);
        }
        return false;
    });
    if (hit.found)
        return hit;
    // Second pass: line ends and hairpin jaw ends.
    ForEachSearchedStave(page, mode, [&](int n) {
        const TStave& s = Stave(n);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otLine) {
                if (PtInRect(Square(o.x + o.line.relx, o.y + o.line.rely, 5), point))
                    return take(n, i, gpEnd);
            } else if (o.typ == otHairpin) {
                if (PtInRect(Square(o.x + o.hairpin.hwid, o.y + o.hairpin.high, 5), point))
                    return take(n, i, gpMiddle);
                if (PtInRect(Square(o.x + o.hairpin.hwid, o.y - o.hairpin.high, 5), point))
                    return take(n, i, gpEnd);
            }
        }
        return false;
    });
    if (hit.found)
        return hit;
    // Third pass: line middles.
    ForEachSearchedStave(page, mode, [&](int n) {
        const TStave& s = Stave(n);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otLine && PtInRect(Square(o.x + o.line.relx / 2, o.y + o.line.rely / 2, 5), point))
                return take(n, i, gpMiddle);
        }
        return false;
    });
    return hit;
}
