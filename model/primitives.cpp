#include "model/primitives.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/packing.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "platform/files.h"
#include "model/score_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

std::string StaveTempFileName;

// ---------------------------------------------------------------------------
// Reaching objects and link partners

TStave* StaveAt(int s)
{
    if (s < 0 || s > NStaves || s > MaxStaves)
        return nullptr;
    return Staves[s].get();
}

TScoreObject* ObjectAt(int s, int idx)
{
    TStave* st = StaveAt(s);
    if (!st || idx < 1 || idx > std::min<int>(st->nobj, MaxObjects))
        return nullptr;
    return &st->objects[idx];
}

TScoreObject* NoteAt(int s, int idx)
{
    TScoreObject* o = ObjectAt(s, idx);
    return o && o->typ == otNote ? o : nullptr;
}

int BeamBackStaveOf(int s, const TNoteData& note)
{
    return note.b_bup ? s - 1 : note.b_bdn ? s + 1 : s;
}

int BeamOnStaveOf(int s, const TNoteData& note)
{
    return note.boup ? s - 1 : note.bodn ? s + 1 : s;
}

namespace {

// A stave other than s itself must be a score stave (not the page-level one).
TScoreObject* PartnerNote(int s, int partnerStave, int idx)
{
    if (partnerStave != s && partnerStave < 1)
        return nullptr;
    return NoteAt(partnerStave, idx);
}

} // namespace

void UnlinkNotePartners(int s, int i)
{
    const TScoreObject* self = NoteAt(s, i);
    if (!self)
        return;
    const TNoteData n = self->note;

    if (n.t_lf != i)
        if (TScoreObject* p = NoteAt(s, n.t_lf); p && p->note.t_rt == i)
            p->note.t_rt = 0;
    if (n.t_rt != i)
        if (TScoreObject* p = NoteAt(s, n.t_rt); p && p->note.t_lf == i)
            p->note.t_lf = 0;

    if (n.b_rt) {
        const int ps = BeamOnStaveOf(s, n);
        TScoreObject* p = PartnerNote(s, ps, n.b_rt);
        if (p && p != self && p->note.b_lf == i && BeamBackStaveOf(ps, p->note) == s) {
            p->note.b_lf = 0;
            p->note.b_bup = 0;
            p->note.b_bdn = 0;
        }
    }
    if (n.b_lf) {
        const int ps = BeamBackStaveOf(s, n);
        TScoreObject* p = PartnerNote(s, ps, n.b_lf);
        if (p && p != self && p->note.b_rt == i && BeamOnStaveOf(ps, p->note) == s) {
            p->note.b_rt = 0;
            p->note.boup = 0;
            p->note.bodn = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Creating and deleting

namespace {

void DeleteNote(int s, int i)
{
    TStave& st = *Staves[s];
    const TNoteData n = st.objects[i].note;
    // A middle note of a beam on one stave: its neighbours are beamed to each
    // other afterwards. Only when both really link back to it.
    bool bridge = false;
    if (n.b_lf && n.b_rt && BeamBackStaveOf(s, n) == s && BeamOnStaveOf(s, n) == s
        && n.b_lf != n.b_rt) {
        const TScoreObject* left = NoteAt(s, n.b_lf);
        const TScoreObject* right = NoteAt(s, n.b_rt);
        bridge = left && right && left->note.b_rt == i && BeamOnStaveOf(s, left->note) == s
                 && right->note.b_lf == i && BeamBackStaveOf(s, right->note) == s;
    }
    UnlinkNotePartners(s, i);
    if (bridge) {
        st.objects[n.b_lf].note.b_rt = n.b_rt;
        st.objects[n.b_rt].note.b_lf = n.b_lf;
    }
}

void DeleteTie(int s, const TTieData& tie)
{
    if (TScoreObject* first = NoteAt(s, tie.note1))
        first->note.t_rt = 0;
    if (TScoreObject* second = NoteAt(s, tie.note2))
        second->note.t_lf = 0;
}

void DeleteCurvePoint(int s, int i, const TCurveData& c)
{
    TScoreObject* next = ObjectAt(s, c.c_rt);
    TScoreObject* prev = ObjectAt(s, c.c_lf);
    if (next && next->typ == otCurve && next->curve.c_lf == i)
        next->curve.c_lf = c.c_lf;
    if (prev && prev->typ == otCurve && prev->curve.c_rt == i)
        prev->curve.c_rt = c.c_rt;
}

int TextLinkOf(const TScoreObject& o)
{
    return o.typ == otFulltext ? o.fulltext.flink : o.piece.link;
}

void ZeroAsNothing(TScoreObject& o)
{
    std::memset(&o, 0, sizeof o);
    o.typ = otNothing;
}

// The pieces that follow a text go with it; the walk stops at a piece of
// another kind and at a piece met before.
void DeleteTextPieces(int s, int i)
{
    TStave& st = *Staves[s];
    const std::uint8_t type = st.objects[i].typ;
    ByteSet met;
    met.set(std::size_t(i));
    int next = TextLinkOf(st.objects[i]);
    while (TScoreObject* piece = ObjectAt(s, next)) {
        if (piece->typ != type || met.test(std::size_t(next)))
            break;
        met.set(std::size_t(next));
        next = TextLinkOf(*piece);
        ZeroAsNothing(*piece);
    }
}

} // namespace

void DeleteObject(int s, int i)
{
    TScoreObject* o = ObjectAt(s, i);
    if (!o)
        return;
    switch (o->typ) {
    case otNote:
        DeleteNote(s, i);
        break;
    case otTie:
        DeleteTie(s, o->tie);
        break;
    case otCurve:
        DeleteCurvePoint(s, i, o->curve);
        break;
    case otPageText:
    case otHeadertext:
    case otFootertext:
    case otFulltext:
        DeleteTextPieces(s, i);
        break;
    default:
        break;
    }
    ZeroAsNothing(*o);
    ScoreWin().SetModified(true);
}

void ChangeEditMode(std::uint8_t mode)
{
    if (ObjectPending) {
        ShowWarningOnce(kMsgFinishProvisionalObject, WarnBeginnerAndStandard, false);
        return;
    }
    ScoreWin().SetMode(mode);
}

void SetObjectPosition(TScoreObject& object, int x, int y)
{
    object.x = std::int16_t(x);
    if (TypeInMask(FreePositionTypes, object.typ))
        object.y = y;
}

// ---------------------------------------------------------------------------
// Extents

namespace {

struct Extents {
    std::int32_t miny;
    std::int32_t maxy;

    void Widen(std::int32_t lo, std::int32_t hi)
    {
        miny = std::min(miny, lo);
        maxy = std::max(maxy, hi);
    }

    // The ink box of a glyph whose bitmap row 32 lies at y plus the glyph's
    // offset.
    void WidenByGlyph(std::uint8_t code, std::int32_t y)
    {
        const SymbolBox& box = SymbolMetrics(code);
        if (box.top > box.bottom)
            return;   // no ink
        const std::int32_t origin = y + SymbolOffsets[code].y - 32;
        Widen(origin + box.top - 1, origin + box.bottom + 2);
    }
};

const TFont& FontOf(std::uint8_t slot)
{
    return FontTable[slot];
}

void WidenByNote(Extents& e, const TStave& stave, const TScoreObject& o, int gap)
{
    const TNoteData& n = o.note;
    const std::int32_t y = o.y;
    if (n.rest) {
        e.WidenByGlyph(o.sy, y);
        return;
    }
    if (n.b_lf || n.b_rt) {
        std::int32_t lo = 0;
        std::int32_t hi = 0;
        if (n.d >= durQuaver) {
            const int c = (n.nsize == 0 || stave.size != 0) ? 5 * n.d - 2 : 4 * n.d - 3;
            if (n.fbx) {
                lo = std::min(-3, n.fby - y);
                hi = std::max(3, n.fby - y);
            } else if (n.s != stemUp) {
                lo = -3;
                hi = c + 4;
            } else {
                lo = -c - 4;
                hi = 3;
            }
        }
        e.Widen(y + lo, y + hi);
        return;
    }
    switch (n.s) {
    case stemUp: e.Widen(y - (7 * gap) / 2, y + gap); break;
    case stemDown: e.Widen(y - gap, y + (7 * gap) / 2); break;
    case stemNone: e.Widen(y - gap, y + gap); break;
    default: break;
    }
}

// A Text (16) or Fulltext that starts its text: the pieces whose lines count
// in the extents (header and footer texts lie outside the staves).
bool IsHeadPiece(const TScoreObject& o)
{
    constexpr std::uint8_t continuation = 1u << tfContinuation;
    if (o.typ == otPageText)
        return (o.piece.tatt & continuation) == 0;
    if (o.typ == otFulltext)
        return (o.fulltext.fatt & continuation) == 0;
    return false;
}

// The head of any text chain: a page text (16, 20, 21) or a Fulltext that
// is not a continuation piece.
bool IsChainHead(const TScoreObject& o)
{
    constexpr std::uint8_t continuation = 1u << tfContinuation;
    if (IsPageTextType(o.typ))
        return (o.piece.tatt & continuation) == 0;
    return o.typ == otFulltext && (o.fulltext.fatt & continuation) == 0;
}

} // namespace

void RecalcStaveExtents(TStave& stave)
{
    const int gap = StaveGapTable[stave.size < 3 ? stave.size : 0];
    const int count = std::min<int>(stave.nobj, MaxObjects);

    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ == otClef)
            o.y = stave.sy;
        else if (o.typ == otNote)
            o.y = stave.sy - (gap * o.note.p) / 2;
        else if (o.typ == otAccidental)
            o.y = stave.sy - (gap * o.accidental.ap) / 2;
    }

    Extents e{stave.sy - 38, stave.sy + 25};
    const CurveExtents* curves = GetCurveExtents();
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        const std::int32_t y = o.y;
        switch (o.typ) {
        case otClef:
        case otAccidental:
        case otSymbolRow:
        case otDynamic:
            e.WidenByGlyph(o.sy, y);
            break;
        case otKeysig:
            if (std::abs(o.keysig.ks) > 2)
                e.Widen(y - (5 * gap) / 2 + SymbolMetrics(46).top, e.maxy);
            if (o.keysig.ks == -7)
                e.Widen(e.miny, y + (5 * gap) / 2 + SymbolMetrics(44).bottom);
            break;
        case otNote:
            WidenByNote(e, stave, o, gap);
            break;
        case otText:
            e.Widen(y, y + TextHeightIn(FontOf(o.piece.font), o.piece.text.view()));
            break;
        case otLine: {
            const TLineData& l = o.line;
            e.Widen(y + std::min<int>(0, l.rely) - (l.legdir == 2 ? l.leg : 0),
                    y + std::max<int>(0, l.rely) + (l.legdir == 1 ? l.leg : 0));
            break;
        }
        case otCurve:
            if (curves && o.curve.c_lf == 0 && o.curve.c_rt != 0)
                curves->WidenByCurve(stave, i, e.miny, e.maxy);
            break;
        case otOther:
            e.Widen(y - 8 * o.arpeggio.ntw, y);
            break;
        case otPageText:
            if (IsHeadPiece(o))
                e.Widen(y, y + TextHeightIn(FontOf(o.piece.font), "Mg"));
            break;
        case otFulltext:
            if (IsHeadPiece(o))
                e.Widen(y, y + TextHeightIn(FontOf(o.fulltext.ffnt), "Mg"));
            break;
        case otHairpin: {
            const int reach = std::abs(int(o.hairpin.high)) + o.hairpin.deep;
            e.Widen(y - reach, y + reach);
            break;
        }
        case otDrawobject: {
            const TDrawobjectData& d = o.draw;
            if (d.dtyp <= 1)
                e.Widen(y - d.p1x, y + d.p1x);
            else if (d.dtyp <= 3)
                e.Widen(std::min(y, y - d.p1y), std::max(y, y + d.p1y));
            break;
        }
        case otTempo:
            e.Widen(y - 15, y + 15);
            break;
        default:
            break;
        }
    }
    stave.miny = e.miny;
    stave.maxy = e.maxy;
}

void StaveRefresh(int s)
{
    TStave* st = StaveAt(s);
    if (!st)
        return;
    PackStave(s, true);
    RecalcStaveExtents(*st);
    if (st->midiU != 0 && st->midiD == 0)
        st->midiD = st->midiU;
    if (st->midiU == 0)
        st->midiD = 0;
    if (s == CurStave)
        Frame().ShowStaveInfo();
}

bool EnsureTremoloStemLength(TScoreObject& object)
{
    if (object.typ != otNote)
        return false;
    TNoteData& n = object.note;
    if (!n.strem || n.b_lf || n.b_rt || n.nsize == 1 || n.nsize == 5)
        return false;
    // An automatic stem points down from the middle line up.
    const int stem = n.s == stemAuto ? int(n.p >= 0 ? stemDown : stemUp) : int(n.s);
    int least = n.linc;
    if (n.tbars == 3) {
        if (n.d == durQuaver && stem == stemUp)
            least = 1;
    } else if (n.tbars == 4) {
        if (n.d == durCrotchet)
            least = 2;
        else if (n.d == durQuaver && stem == stemUp)
            least = 2;
        else if (n.d == durQuaver && stem == stemDown)
            least = 1;
        else if (n.d == durSemiquaver)
            least = 1;
    }
    if (n.linc >= least)
        return false;
    n.linc = std::int8_t(least);
    return true;
}

// ---------------------------------------------------------------------------
// Text chains

int CheckStaveTextChains(int s)
{
    TStave* st = StaveAt(s);
    if (!st)
        return 0;
    const int count = std::min<int>(st->nobj, MaxObjects);
    auto clearLink = [](TScoreObject& o) {
        if (o.typ == otFulltext)
            o.fulltext.flink = 0;
        else
            o.piece.link = 0;
    };

    // Follows the chain of head h, each piece at most once; with `cut`, a
    // link back to the head cuts the head's link and a loop among the
    // continuation pieces is ended before it closes.
    auto walk = [&](int h, bool cut, ByteSet& met) {
        TScoreObject& head = st->objects[h];
        met.set(std::size_t(h));
        TScoreObject* piece = &head;
        for (;;) {
            const int next = TextLinkOf(*piece);
            TScoreObject* o = ObjectAt(s, next);
            if (!o || o->typ != head.typ)
                return;
            if (met.test(std::size_t(next))) {
                if (cut)
                    clearLink(next == h ? head : *piece);
                return;
            }
            met.set(std::size_t(next));
            piece = o;
        }
    };

    for (int h = 1; h <= count; ++h) {
        if (IsChainHead(st->objects[h])) {
            ByteSet met;
            walk(h, true, met);
        }
    }
    ByteSet reached;
    for (int h = 1; h <= count; ++h)
        if (IsChainHead(st->objects[h]))
            walk(h, false, reached);

    int removed = 0;
    constexpr std::uint8_t continuation = 1u << tfContinuation;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= count; ++i) {
            TScoreObject& o = st->objects[i];
            const bool orphan =
                pass == 0 ? IsPageTextType(o.typ) && (o.piece.tatt & continuation)
                          : o.typ == otFulltext && (o.fulltext.fatt & continuation);
            if (orphan && !reached.test(std::size_t(i))) {
                ClearObject(o);
                ++removed;
            }
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------

void SaveCurrentStaveToTemp()
{
    TStave* st = StaveAt(CurStave);
    if (!st)
        return;
    std::string name = platform::MakeTempFileName("SCV");
    if (name.empty())
        return;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(st), sizeof *st);
    if (name.size() > 144)
        name.resize(144);
    StaveTempFileName = name;
}

// ---------------------------------------------------------------------------
// Small helpers

bool PointsNear(const Point& a, const Point& b)
{
    const std::int64_t dx = std::llabs(std::int64_t(a.x) - b.x);
    const std::int64_t dy = std::llabs(std::int64_t(a.y) - b.y);
    return dx < 2 || (dx < 4 && dy < 4);
}

bool PackedPointsNear(std::uint32_t a, std::uint32_t b)
{
    const int ax = std::int16_t(a & 0xFFFF), ay = std::int16_t(a >> 16);
    const int bx = std::int16_t(b & 0xFFFF), by = std::int16_t(b >> 16);
    return std::abs(ax - bx) < 2 && std::abs(ay - by) < 2;
}

bool PointNearAny(const Point& p, int n, const Point* points)
{
    for (int k = 0; k < n; ++k)
        if (PointsNear(p, points[k]))
            return true;
    return false;
}

double PointDistance(const Point& a, const Point& b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

void SnapPointToAxis(std::int32_t& px, std::int32_t& py, const Point& ref, bool on)
{
    const std::int64_t dx = std::llabs(std::int64_t(px) - ref.x);
    const std::int64_t dy = std::llabs(std::int64_t(py) - ref.y);
    if (on && dx < dy)
        px = ref.x;
    else
        py = ref.y;
}

void SplitShapeCode(int code, int& dir, bool& odd)
{
    static constexpr int directions[4] = {2, 0, 3, 1};
    dir = code >= 0 && code <= 7 ? directions[code / 2] : 0;
    odd = (code & 1) != 0;
}

std::uint8_t LimitByte(std::uint8_t& v, std::uint8_t lo, std::uint8_t hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

int LimitInt(int& v, int lo, int hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

void ToggleByte(std::uint8_t& b)
{
    b = b ? 0 : 1;
}

void CycleByteMod6(std::uint8_t& b)
{
    b = std::uint8_t((b + 1) % 6);
}

void ToggleTemplateNoteSize(TScoreObject& noteTemplate)
{
    noteTemplate.note.nsize = noteTemplate.note.nsize == 1 ? 0 : 1;
}

void SetDataByteInSet(int s, const ByteSet& set, std::uint8_t v)
{
    TStave* st = StaveAt(s);
    if (!st)
        return;
    const int count = std::min<int>(st->nobj, MaxObjects);
    for (int i = 1; i <= count; ++i)
        if (set.test(std::size_t(i)))
            st->objects[i].data[0] = v;
}

void DebugTrace(const std::string& /*text*/) {}
