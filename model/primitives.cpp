/*
 * Gives checked access to staves, objects and link partners, and holds the basic edits and
 * measurements built on it. Lookups answer a bad stave or index with null, and callers test for
 * that instead of checking ranges themselves. Deleting blanks a slot without closing the gap, so
 * indices stay valid until the next pack. StaveRefresh ties the larger steps together: heights
 * from pitch, then the pack, then the extents of what is left.
 */
#include "model/primitives.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/text_objects.h"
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

TStave* StaveAt(Score& score, int s)
{
    // Stave 0 is accepted here; code that must not reach it has to test for that itself. The
    // result is also null when the slot holds no stave.
    if (s < 0 || s > score.NStaves || s > MaxStaves)
        return nullptr;
    return score.Staves[s].get();
}

TScoreObject* ObjectAt(Score& score, int s, int idx)
{
    TStave* st = StaveAt(score, s);
    // The count is limited to MaxObjects, so a damaged nobj cannot lead past the array.
    if (!st || idx < 1 || idx > std::min<int>(st->nobj, MaxObjects))
        return nullptr;
    return &st->objects[idx];
}

TScoreObject* NoteAt(Score& score, int s, int idx)
{
    TScoreObject* o = ObjectAt(score, s, idx);
    return o && o->typ == otNote ? o : nullptr;
}

// The result is not checked against the score: a note on stave 1 with b_bup set gives 0. It is
// meant to go through a lookup that rejects such a stave. When both flags are set, b_bup wins.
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
TScoreObject* PartnerNote(Score& score, int s, int partnerStave, int idx)
{
    if (partnerStave != s && partnerStave < 1)
        return nullptr;
    return NoteAt(score, partnerStave, idx);
}

} // namespace

// Clears the links that other notes hold to note i; the note's own links stay as they are. A
// partner is changed only if it names i in return, so a one-sided link cannot break an unrelated
// tie or beam.
void UnlinkNotePartners(Score& score, int s, int i)
{
    const TScoreObject* self = NoteAt(score, s, i);
    if (!self)
        return;
    // Working from a copy keeps the links being followed fixed while partners are changed.
    const TNoteData n = self->note;

    if (n.t_lf != i)
        if (TScoreObject* p = NoteAt(score, s, n.t_lf); p && p->note.t_rt == i)
            p->note.t_rt = 0;
    if (n.t_rt != i)
        if (TScoreObject* p = NoteAt(score, s, n.t_rt); p && p->note.t_lf == i)
            p->note.t_lf = 0;

    if (n.b_rt) {
        const int ps = BeamOnStaveOf(s, n);
        TScoreObject* p = PartnerNote(score, s, ps, n.b_rt);
        // An equal index is not enough for beams: the partner's flags must also lead back to stave
        // s, since the same index exists on other staves.
        if (p && p != self && p->note.b_lf == i && BeamBackStaveOf(ps, p->note) == s) {
            p->note.b_lf = 0;
            p->note.b_bup = 0;
            p->note.b_bdn = 0;
        }
    }
    if (n.b_lf) {
        const int ps = BeamBackStaveOf(s, n);
        TScoreObject* p = PartnerNote(score, s, ps, n.b_lf);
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

void ZeroAsNothing(TScoreObject& o)
{
    std::memset(&o, 0, sizeof o);
    o.typ = otNothing;
}

// The head of any text chain: a page text (16, 20, 21) or a Fulltext that
// is not a continuation piece.
bool IsChainHead(const TScoreObject& o)
{
    return IsTextPieceType(o.typ) && !IsContinuationPiece(o);
}

} // namespace

void DeleteObject(Score& score, int s, int i)
{
    TScoreObject* o = ObjectAt(score, s, i);
    if (!o)
        return;
    // The parts go first, while the object still has the type and data needed to find them.
    if (const auto deleteParts = ObjectKind(o->typ).deleteParts)
        deleteParts(score, s, i);
    ZeroAsNothing(*o);
}

void ChangeEditMode(EditSession& session, std::uint8_t mode)
{
    if (session.ObjectPending) {
        ShowWarningOnce(kMsgFinishProvisionalObject, WarnBeginnerAndStandard, false);
        return;
    }
    session.Window().SetMode(mode);
}

void SetObjectPosition(TScoreObject& object, int x, int y)
{
    object.x = std::int16_t(x);
    // For other kinds y is left alone, as with notes, whose height SetPitchHeights derives from
    // the pitch.
    if (ObjectKind(object.typ).freelyPlaced)
        object.y = y;
}

// ---------------------------------------------------------------------------
// Extents


namespace {

// The heights of the objects that stand at their pitch.
void SetPitchHeights(TStave& stave, int gap)
{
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
}

// Sizes of 3 and above take entry 0 of the table, which keeps the index in range.
int HeightGap(const TStave& stave) { return StaveGapTable[stave.size < 3 ? stave.size : 0]; }

} // namespace

void RecalcStaveExtents(const Score& score, TStave& stave)
{
    const int gap = HeightGap(stave);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    SetPitchHeights(stave, gap);

    // The heights above must be set before the kinds widen this range. Even an empty stave reaches
    // from 38 above sy to 25 below: sy 200 gives 162 to 225.
    TExtents e{stave.sy - 38, stave.sy + 25};
    for (int i = 1; i <= count; ++i)
        if (const auto widen = ObjectKind(stave.objects[i].typ).widenExtents)
            widen(score, e, stave, i, gap);
    stave.miny = e.miny;
    stave.maxy = e.maxy;
}

void StaveRefresh(Score& score, const EditSession& session, int s, StaveEnds ends, PackedIndices* moved)
{
    TStave* st = StaveAt(score, s);
    if (!st)
        return;
    // The notes of a chord pack by height: each stands at its pitch first,
    // so that the pack leaves them in the order the next one would.
    SetPitchHeights(*st, HeightGap(*st));
    PackStave(score, session, s, true, ends, moved);
    // Measured after the pack, so that dropped objects no longer widen the stave.
    RecalcStaveExtents(score, *st);
    // A midiD of 0 takes over midiU, and a midiU of 0 forces midiD to 0 as well.
    if (st->midiU != 0 && st->midiD == 0)
        st->midiD = st->midiU;
    if (st->midiU == 0)
        st->midiD = 0;
    if (s == session.CurStave)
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
    // The length is only ever raised. A quaver with tbars 4 and linc 0 gets 2 with its stem up and
    // 1 with it down; cases not named below keep their own length as the minimum. The result tells
    // whether linc changed.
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

int CheckStaveTextChains(Score& score, int s)
{
    TStave* st = StaveAt(score, s);
    if (!st)
        return 0;
    const int count = std::min<int>(st->nobj, MaxObjects);
    auto clearLink = [](TScoreObject& o) { *TextBytesOf(o).link = 0; };

    // Follows the chain of head h, each piece at most once; with `cut`, a
    // link back to the head cuts the head's link and a loop among the
    // continuation pieces is ended before it closes.
    auto walk = [&](int h, bool cut, ByteSet& met) {
        TScoreObject& head = st->objects[h];
        met.set(std::size_t(h));
        TScoreObject* piece = &head;
        for (;;) {
            const int next = TextLinkOf(*piece);
            TScoreObject* o = ObjectAt(score, s, next);
            // A link to another type of object, or to no object, ends the chain.
            if (!o || o->typ != head.typ)
                return;
            if (met.test(std::size_t(next))) {
                // Head 3 with pieces 5 and 8: if 8 links to 5, the link of 8 is cleared and both
                // pieces stay. If 8 links to 3, the head's link is cleared, and 5 and 8 are
                // removed below unless another head reaches them.
                if (cut)
                    clearLink(next == h ? head : *piece);
                return;
            }
            met.set(std::size_t(next));
            piece = o;
        }
    };

    // Loops are cut with a fresh set for each head, as meeting a piece of another chain is no
    // loop. The second round shares one set, to gather the pieces reached from any head.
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
            // Page texts and Fulltexts keep the continuation bit in different fields, so each pass
            // tests its own kind.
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

void SaveCurrentStaveToTemp(Score& score, EditSession& session)
{
    TStave* st = StaveAt(score, session.CurStave);
    if (!st)
        return;
    std::string error;
    // The new name is obtained before the old file is removed, so a failure here leaves the
    // previous copy in place.
    std::string name = platform::MakeTempFileName("SCV", "", error);
    if (name.empty())
        return;
    // Only the newest copy is kept.
    if (!StaveTempFileName.empty())
        std::remove(StaveTempFileName.c_str());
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
    // The halves are read as signed: 0xFFFF is -1 and lies next to 0, not 65535 away from it.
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
    // The coordinate that differs less is given up. From reference (0, 0), the point (3, 10)
    // becomes (0, 10) and (10, 3) becomes (10, 0); equal distances change py.
    if (on && dx < dy)
        px = ref.x;
    else
        py = ref.y;
}

void SplitShapeCode(int code, int& dir, bool& odd)
{
    static constexpr int directions[4] = {2, 0, 3, 1};
    // Code 5 gives directions[2] = 3 with odd true. A code outside 0 to 7 gives direction 0, but
    // odd still follows its lowest bit.
    dir = code >= 0 && code <= 7 ? directions[code / 2] : 0;
    odd = (code & 1) != 0;
}

// Changes v in place and returns the new value as well. If lo is above hi, the result is hi.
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
    // Any value other than 0 counts as on and becomes 0.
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

void SetDataByteInSet(Score& score, int s, const ByteSet& set, std::uint8_t v)
{
    TStave* st = StaveAt(score, s);
    if (!st)
        return;
    // Members of the set beyond the last object are ignored.
    const int count = std::min<int>(st->nobj, MaxObjects);
    for (int i = 1; i <= count; ++i)
        if (set.test(std::size_t(i)))
            st->objects[i].data[0] = v;
}

void DebugTrace(const std::string& /*text*/) {}

void ClearBeamBack(TNoteData& n)
{
    n.b_lf = 0;
    n.b_bup = 0;
    n.b_bdn = 0;
}

// The comparison is made in int, so a d below 3 gives a negative limit that any count passes; d 5
// needs at least 3 bars.
bool TremoloValid(const TNoteData& n) { return int(n.tbars) > int(n.d) - 3; }

void DropInvalidTremolo(TNoteData& n)
{
    if (TremoloValid(n))
        return;
    n.tbars = 0;
    n.btrem = 0;
    n.strem = 0;
}

void ClearBeamOn(TNoteData& n)
{
    // The stave flags go together with the index, or BeamOnStaveOf would still name a neighbouring
    // stave for a beam that has ended.
    n.b_rt = 0;
    n.boup = 0;
    n.bodn = 0;
}

TScoreObject* BeamPartner(Score& score, int s, int partnerStave, int idx)
{
    // Crossing upwards from stave 1 gives 0, which is the page-level stave and holds no beam
    // partner; a link within one stave is allowed on any stave.
    if (partnerStave != s && partnerStave < 1)
        return nullptr;
    return NoteAt(score, partnerStave, idx);
}

