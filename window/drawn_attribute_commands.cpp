/*
 * Fills the attribute dialogs for lines, curves, arpeggios and hairpins and writes their answers
 * back, and also carries out tremolo beams and the unifying of hairpins. The preset functions give
 * the value the selected objects share, or a marker when they differ; range tests on writing skip
 * markers such as 127 for a mixed thickness, so the objects keep their own values. The answers for
 * these four kinds go either to the selection or to the object in hand. The numbers used as
 * markers must therefore agree between a preset function and its writer.
 */
#include "window/drawn_attribute_commands.h"

#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hairpins.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/stem_directions.h"
#include "window/attribute_edit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace attrcmd {

using namespace edit_detail;

namespace {

// Writes into the selected objects of the kind, or into the object in hand.
template <typename Write> bool EditKind(Score& score, EditSession& session, int type, TTarget target, Write write)
{
    // The object in hand is not reached through the selection, so it takes its own way; the same
    // `write` serves both.
    if (target == TTarget::Pending)
        return EditInHand(score, session, type, write);
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, type);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs)
            write(Obj(score, r));
    });
}

// The first value, or various when a later object differs.
template <typename Value> int FirstUnlessMixed(Score& score, const std::vector<TObjectRef>& refs, Value value, int various)
{
    // The marker must be a number the writer skips, or a mixed selection would be made uniform by
    // accident: 2 for an arrow flag, 127 for a thickness, 126 for an end volume.
    return Common(score, refs, value, various);
}

} // namespace

// ---------------------------------------------------------------------------
// Lines

TLinePresets LinePresets(Score& score, const EditSession& session)
{
    TLinePresets p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otLine);
    p.count = int(refs.size());
    if (refs.empty())
        return p;
    const TLineData& first = Obj(score, refs.front()).line;
    // A single line can have its legs changed at once. For several lines the loop below turns this
    // on when their ends, leg directions or leg lengths differ.
    p.allowLegChange = refs.size() == 1;
    p.arrowType = first.arrowtype;
    p.thickness = first.ldep;
    p.lineType = first.ltyp;
    p.segment = first.seg;
    p.gap = first.gap;
    // With an arrow the dialog's direction comes from the arrow type, otherwise from the legs.
    p.direction = first.arrowtype != 0 ? first.arrowtype : first.legdir;
    // Bits 1 and 2 say which ends have a leg; bit 0 is masked out. A wend of 7 gives 6, and a wend
    // of 1 gives 0 and so a leg length of 0.
    p.endCode = first.wend & 6;
    p.legLength = p.endCode != 0 ? first.leg : 0;
    // Compares each line with the first. The markers lie outside what WriteLine accepts:
    // thicknesses 1 and 3 give 127, type 4 is above its limit of 3, and 0 is no valid segment or
    // gap, so each line keeps its own value.
    for (const TObjectRef& r : refs) {
        const TLineData& l = Obj(score, r).line;
        // Lines with other arrows (or legs) open the dialog with legs.
        if (l.arrowtype != first.arrowtype)
            p.arrowType = 0;
        // Set when some lines have an arrow and others have none. Arrow types 1 and 3 together
        // reset arrowType above but do not count as mixed here.
        if ((l.arrowtype != 0) != (first.arrowtype != 0))
            p.mixedArrows = true;
        if (l.ldep != first.ldep)
            p.thickness = 127;
        if (l.ltyp != first.ltyp)
            p.lineType = 4;
        if (l.seg != first.seg)
            p.segment = 0;
        if (l.gap != first.gap)
            p.gap = 0;
        if ((l.wend & 6) != (first.wend & 6) || l.legdir != first.legdir || l.leg != first.leg)
            p.allowLegChange = true;
    }
    // The arrow type has been reset because the lines differ, so a direction taken from the first
    // line's arrow no longer fits.
    if (p.arrowType == 0 && first.arrowtype != 0)
        p.direction = first.legdir;
    return p;
}

namespace {

void WriteLine(TScoreObject& o, const TLineAnswers& a)
{
    TLineData& l = o.line;
    // There is no value for leaving the arrow alone: whatever comes in is limited to 0 to 4 and
    // written to each line.
    l.arrowtype = std::uint8_t(std::clamp(a.arrowType, 0, 4));
    if (a.lineType >= 0 && a.lineType <= 3)
        l.ltyp = std::uint8_t(a.lineType);
    if (a.thickness >= 0 && a.thickness <= 5)
        l.ldep = std::uint8_t(a.thickness);
    // The field is one byte: 300 is stored as 255 instead of wrapping round to 44.
    if (a.segment > 0)
        l.seg = std::uint8_t(std::min(a.segment, 255));
    if (a.gap > 0)
        l.gap = std::uint8_t(std::min(a.gap, 255));
    // Direction, ends and length are written together or not at all. The whole of wend is
    // replaced, so bits other than 1 and 2 become 0.
    if (a.allowLegChange) {
        l.legdir = std::uint8_t(std::clamp(a.direction, 0, 4));
        l.wend = std::uint8_t(a.endCode & 6);
        l.leg = std::uint8_t(std::clamp(a.legLength, 0, 255));
    }
}

} // namespace

bool ApplyLineAnswers(Score& score, EditSession& session, const TLineAnswers& a, TTarget target)
{
    return EditKind(score, session, otLine, target, [&](TScoreObject& o) { WriteLine(o, a); });
}

int RememberedLegLength(const FrameSettings& settings, TLegKind kind)
{
    switch (kind) {
    case TLegKind::TimeBar: return settings.TimeBarLegLength;
    case TLegKind::Tuplet: return settings.TupletBracketLegLength;
    default: return settings.LineLegLength;
    }
}

// Must use the same pairing as RememberedLegLength; a kind without a case in both falls back to
// the line's length.
void RememberLegLength(FrameSettings& settings, TLegKind kind, int length)
{
    switch (kind) {
    case TLegKind::TimeBar: settings.TimeBarLegLength = length; break;
    case TLegKind::Tuplet: settings.TupletBracketLegLength = length; break;
    default: settings.LineLegLength = length; break;
    }
}

TLegAnswers LegPresets(const TScoreObject& line, int lineLegLength)
{
    const TLineData& l = line.line;
    TLegAnswers p;
    p.arrowType = l.arrowtype;
    p.direction = l.arrowtype != 0 ? l.arrowtype : l.legdir;
    p.endCode = l.wend & 6;
    // A line without legs is offered the remembered length, where LinePresets gives 0.
    p.length = p.endCode != 0 ? l.leg : lineLegLength;
    return p;
}

bool ApplyLegAnswers(Score& score, EditSession& session, int stave, int object, const TLegAnswers& a)
{
    const TScoreObject* o = ObjectPtr(score, stave, object);
    if (!o || o->typ != otLine)
        return false;
    // `o` is const and serves for the check; the callback fetches the line again in order to write
    // to it.
    return Edit(score, session, {{stave, object}}, [&] {
        TLineData& l = Obj(score, {stave, object}).line;
        l.legdir = std::uint8_t(std::clamp(a.direction, 0, 4));
        l.leg = std::uint8_t(std::clamp(a.length, 0, 255));
        l.wend = std::uint8_t(a.endCode & 6);
        l.arrowtype = std::uint8_t(std::clamp(a.arrowType, 0, 4));
    });
}

// ---------------------------------------------------------------------------
// Curves

TCurveAnswers CurvePresets(Score& score, const EditSession& session)
{
    // The attribute byte holds dotted in bit 0, editorial in bit 1 and flatter in bit 2, so a catt
    // of 5 means dotted and flatter. A flag on which the points differ is shown as 2.
    TCurveAnswers p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otCurve);
    p.thickness = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return int(o.curve.cdep); }, 127);
    p.dotted = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return o.curve.catt & 1; }, 2);
    p.editorial = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return (o.curve.catt >> 1) & 1; }, 2);
    p.flatter = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return (o.curve.catt >> 2) & 1; }, 2);
    return p;
}

namespace {

void WriteCurve(TScoreObject& o, const TCurveAnswers& a)
{
    SetBit(o.curve.catt, 0, a.dotted);
    SetBit(o.curve.catt, 1, a.editorial);
    SetBit(o.curve.catt, 2, a.flatter);
    // The marker 127 fails this test, which leaves the thickness alone.
    if (a.thickness >= 0 && a.thickness <= 5)
        o.curve.cdep = std::uint8_t(a.thickness);
}

// The points of the chain through point i of the stave, first to last; a
// damaged chain stops at a point that is no curve point or after 256.
std::vector<int> CurveChain(const TStave& stave, int i)
{
    // A link of 0 fails the lower bound, so the ends of a curve and damaged links stop the walks
    // in the same way.
    auto isPoint = [&](int k) { return k >= 1 && k <= std::min<int>(stave.nobj, MaxObjects) && stave.objects[k].typ == otCurve; };
    // The caller must pass a valid index, since the point is read before it is tested. In a circle
    // the 256 steps run out and the start is simply the point reached by then.
    int start = i;
    for (int steps = 0; steps < 256 && isPoint(stave.objects[start].curve.c_lf); ++steps)
        start = stave.objects[start].curve.c_lf;
    std::vector<int> chain;
    for (int k = start; isPoint(k) && chain.size() < 256; k = stave.objects[k].curve.c_rt) {
        // In a circle this ends the walk at the first point met twice, so no point is listed
        // twice.
        if (std::find(chain.begin(), chain.end(), k) != chain.end())
            break;
        chain.push_back(k);
    }
    return chain;
}

} // namespace

bool ApplyCurveAnswers(Score& score, EditSession& session, const TCurveAnswers& a, TTarget target)
{
    // No chain is followed here: the answers go into the one object in hand.
    if (target == TTarget::Pending)
        return EditInHand(score, session, otCurve, [&](TScoreObject& o) { WriteCurve(o, a); });
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otCurve);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs) {
            TScoreObject& point = Obj(score, r);
            WriteCurve(point, a);
            const TStave& stave = score.Stave(r.stave);
            // Spreads the look of the selected point over its whole curve, as the points of a
            // curve must agree. When two points of one curve are selected with thicknesses 1 and 3
            // and the answer is 127, the first in the list gives its own thickness to the whole
            // curve, and the second finds it already there.
            for (int k : CurveChain(stave, r.object)) {
                TCurveData& c = score.Stave(r.stave).objects[k].curve;
                c.catt = point.curve.catt;
                c.cdep = point.curve.cdep;
            }
        }
    });
}

// ---------------------------------------------------------------------------
// Arpeggios

TArpeggioAnswers ArpeggioPresets(Score& score, const EditSession& session)
{
    TArpeggioAnswers p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otOther);
    // With no arpeggio selected the dialog starts from one bend, not from the 0 that stands for
    // mixed values.
    if (refs.empty()) {
        p.bends = 1;
        return p;
    }
    p.bends = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return int(o.arpeggio.ntw); }, 0);
    p.upArrow = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return o.arpeggio.aup ? 1 : 0; }, 2);
    p.downArrow = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return o.arpeggio.adn ? 1 : 0; }, 2);
    return p;
}

bool ApplyArpeggioAnswers(Score& score, EditSession& session, const TArpeggioAnswers& a, TTarget target)
{
    return EditKind(score, session, otOther, target, [&](TScoreObject& o) {
        // 0 leaves the number of bends alone; the limit of 99 fits the signed byte.
        if (a.bends > 0)
            o.arpeggio.ntw = std::int8_t(std::min(a.bends, 99));
        // The 2 of a mixed selection passes neither this test nor the next, so the arrows stay as
        // they are.
        if (a.upArrow == 0 || a.upArrow == 1)
            o.arpeggio.aup = Bool8(a.upArrow);
        if (a.downArrow == 0 || a.downArrow == 1)
            o.arpeggio.adn = Bool8(a.downArrow);
    });
}

// ---------------------------------------------------------------------------
// Hairpins

THairpinAnswers HairpinPresets(Score& score, const EditSession& session)
{
    THairpinAnswers p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otHairpin);
    p.thickness = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return int(o.hairpin.deep); }, 127);
    p.endVolume = FirstUnlessMixed(score, refs, [](const TScoreObject& o) { return int(o.hairpin.hvol); }, 126);
    return p;
}

bool ApplyHairpinAnswers(Score& score, EditSession& session, const THairpinAnswers& a, TTarget target)
{
    return EditKind(score, session, otHairpin, target, [&](TScoreObject& o) {
        if (a.thickness >= 0 && a.thickness <= 5)
            o.hairpin.deep = std::uint8_t(a.thickness);
        // 126 alone means "leave as it is"; any other number is written.
        if (a.endVolume != 126)
            o.hairpin.hvol = std::int16_t(a.endVolume);
    });
}

// ---------------------------------------------------------------------------
// Tremolo beams

namespace {

// The two selected notes, the one on the lower stave (or with the lower
// index) first; empty unless the selection is exactly two notes.
std::vector<TObjectRef> TwoSelectedNotes(Score& score, const EditSession& session)
{
    std::vector<TObjectRef> refs = SelectedOfKind(score, session, otNote);
    // Both counts are needed: two notes and a text give two notes but three selected entries, and
    // are refused.
    if (session.SelectionCount != 2 || refs.size() != 2)
        return {};
    for (const TObjectRef& r : refs)
        if (Obj(score, r).note.rest)
            return {};
    std::sort(refs.begin(), refs.end(), [](const TObjectRef& a, const TObjectRef& b) {
        return a.stave != b.stave ? a.stave < b.stave : a.object < b.object;
    });
    return refs;
}

template <typename Visit> void ForEachChordMember(Score& score, const TObjectRef& r, Visit visit)
{
    const TScoreObject& o = Obj(score, r);
    // Finds the chord by the x and s of the note. The note itself is visited even when the set
    // does not hold it.
    const TObjectSet members = ChordMembers(score, r.stave, o.x, o.note.s);
    for (int k = 1; k <= std::min<int>(score.Stave(r.stave).nobj, MaxObjects); ++k)
        if (members.test(std::size_t(k)) || k == r.object)
            visit(score.Stave(r.stave).objects[k].note);
}

} // namespace

int BeamTremoloPreset(Score& score, const EditSession& session)
{
    // -1 tells the caller that the selection does not fit, as distinct from 0, a pair without a
    // tremolo.
    const std::vector<TObjectRef> refs = TwoSelectedNotes(score, session);
    if (refs.empty())
        return -1;
    int count = 0;
    // The number of bars is stored on one note of the pair, so the largest value found in the two
    // chords is the one that counts.
    for (const TObjectRef& r : refs)
        ForEachChordMember(score, r, [&](const TNoteData& n) { count = std::max(count, int(n.tbars)); });
    return std::clamp(count, 0, 4);
}

bool ApplyBeamTremolo(Score& score, EditSession& session, int count)
{
    std::vector<TObjectRef> refs = TwoSelectedNotes(score, session);
    // A count of 0 is valid and removes the tremolo.
    if (refs.empty() || count < 0 || count > 4)
        return false;
    // In a chord the member that carries the beam takes the links.
    for (TObjectRef& r : refs)
        if (const int member = ChordMemberWithFlag(score, r.stave, r.object))
            r.object = member;
    // Choosing the member with the flag can upset the order: 5 and 8 may have become 9 and 8. On
    // one stave the lower index must come first, because it is linked as the left-hand note.
    if (refs[0].stave == refs[1].stave && refs[0].object > refs[1].object)
        std::swap(refs[0], refs[1]);
    return Edit(score, session, refs, [&] {
        // Old marks are removed from both chords first, so that afterwards a single note carries
        // the tremolo, whichever member had it before.
        for (const TObjectRef& r : refs)
            ForEachChordMember(score, r, [](TNoteData& n) {
                n.tbars = 0;
                n.btrem = 0;
            });
        TNoteData& first = Obj(score, refs[0]).note;
        TNoteData& second = Obj(score, refs[1]).note;
        // Links hold an index without a stave, which is why a pair across two staves needs the
        // above/below flags as well.
        const auto index0 = std::uint8_t(refs[0].object);
        const auto index1 = std::uint8_t(refs[1].object);
        if (count > 0 && refs[0].stave == refs[1].stave) {
            // The left-hand note points right, the right-hand note points back and carries the
            // tremolo flag and the number of bars. The above/below flags are cleared, as both
            // notes share a stave.
            first.b_rt = index1;
            first.boup = first.bodn = 0;
            first.strem = first.btrem = 0;
            second.b_lf = index0;
            second.b_bdn = second.b_bup = 0;
            second.btrem = 1;
            second.strem = 0;
            second.tbars = std::uint8_t(count);
        } else if (count > 0) {
            // The above/below flags say where the partner lies.
            if (Obj(score, refs[0]).x < Obj(score, refs[1]).x) {
                // boup and bodn belong to the right link, b_bup and b_bdn to the left one. Here
                // the note on the lower-numbered stave comes first in x, so the second note
                // carries the tremolo.
                first.b_rt = index1;
                first.bodn = 1;
                first.boup = 0;
                second.b_lf = index0;
                second.b_bup = 1;
                second.b_bdn = 0;
                second.btrem = 1;
                second.tbars = std::uint8_t(count);
            } else {
                // The same links with the roles exchanged: the first note is now the later one, or
                // stands at the same x, and carries the tremolo.
                first.b_lf = index1;
                first.b_bdn = 1;
                first.b_bup = 0;
                first.btrem = 1;
                first.tbars = std::uint8_t(count);
                second.b_rt = index0;
                second.boup = 1;
                second.bodn = 0;
            }
        } else {
            // Links are cut on notes whose d is at most durCrotchet; other notes keep theirs and
            // stay beamed together.
            for (TNoteData* n : {&first, &second})
                if (n->d <= durCrotchet)
                    n->b_rt = n->b_lf = n->boup = n->bodn = n->b_bup = n->b_bdn = 0;
        }
    });
}

// ---------------------------------------------------------------------------
// Unify hairpins

int UnifyHairpins(Score& score, EditSession& session, THairpinScope scope, int mouth, bool sameVertical)
{
    if (!StaveExists(score, session.CurStave))
        return 0;
    // The range of staves and the undo scope must be widened together, since the loops below
    // change any stave from first to last.
    int first = session.CurStave, last = session.CurStave;
    UndoScope undo = UndoScope::Stave(session.CurStave);
    if (scope == THairpinScope::System) {
        const StaveRange system = GetStaveGroup(score, session.CurStave);
        first = system.first;
        last = system.last;
        undo = UndoScope::System(score, session.CurStave);
    } else if (scope == THairpinScope::Score) {
        first = 1;
        last = score.NStaves;
        undo = UndoScope::AllStaves(score);
    }
    // A byte copy of the staves, taken before the edit, shows at the end whether anything really
    // changed. Stave n lies at (n - first) times the size of a stave.
    std::vector<std::uint8_t> before;
    for (int n = first; n <= last; ++n) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&score.Stave(n));
        before.insert(before.end(), b, b + sizeof(TStave));
    }
    EditTransaction edit(score, session, undo);
    int count = 0;
    bool changed = false;
    // Every stave must be aligned before the pieces are matched, because the openings read below
    // are the aligned ones.
    for (int n = first; n <= last; ++n)
        count += AlignHairpins(score.Stave(n), mouth, sameVertical);
    // The two pieces of a hairpin over a system break meet again with one
    // opening: the piece whose mouth lies at the break takes the opening of
    // the other there.
    for (int n = first; n <= last; ++n)
        for (int i = 1; i <= ObjectCount(score.Stave(n)); ++i) {
            const HairpinPiece next = HairpinGoesOnIn(score, n, i);
            // A piece that goes on outside the range is left alone: its stave is neither in the
            // undo scope nor in the copy.
            if (next.stave < first || next.stave > last)
                continue;
            TScoreObject& earlier = score.Stave(n).objects[i];
            TScoreObject& later = score.Stave(next.stave).objects[next.index];
            // The sign of hwid says which end is the mouth. When it is positive, the earlier piece
            // opens towards the break and takes the opening of the later one; otherwise the later
            // piece takes that of the earlier.
            if (earlier.hairpin.hwid > 0)
                earlier.hairpin.high = later.hairpin.hopen;
            else
                later.hairpin.high = earlier.hairpin.hopen;
        }
    for (int n = first; n <= last; ++n)
        changed = changed || std::memcmp(before.data() + std::size_t(n - first) * sizeof(TStave), &score.Stave(n), sizeof(TStave)) != 0;
    // Cancelling leaves no undo step for a command without effect. The count is returned all the
    // same, so a number above 0 does not prove that something changed.
    if (!changed) {
        edit.Cancel();
        return count;
    }
    edit.Changed(first, last);
    if (scope != THairpinScope::Stave)
        edit.ChangedPage();
    edit.Commit();
    return count;
}

} // namespace attrcmd
