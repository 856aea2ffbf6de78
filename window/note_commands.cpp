/*
 * Carries out commands on the selected or focused notes and curves: beaming two notes, turning
 * stems and bending a curve's end. Each command checks its target first and returns before any
 * edit if it does not fit. It then opens an EditTransaction over the staves it may touch, changes
 * the objects and asks for a repaint. Commands that change beams or stems lay the affected chords
 * out again before the repaint, and those acting on the focus refresh the session's PendingObject
 * last, so that it matches the finished edit.
 */
#include "window/note_commands.h"

#include "model/beam_links.h"
#include "model/chord_layout.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/measures.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/records.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/stem_directions.h"
#include "playback/stem_timing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace notecmd {

namespace {

struct NoteRef {
    int stave = 0;
    int index = 0;
};

// Neither accessor checks the reference, so it must already have passed NotePtr or come from a
// loop over the stave's objects.
TNoteData& NoteOf(Score& score, const NoteRef& r) { return score.Stave(r.stave).objects[r.index].note; }
int XOf(const Score& score, const NoteRef& r) { return score.Stave(r.stave).objects[r.index].x; }

// The two selected notes, the upper stave's (or the lower index) first;
// false unless exactly two notes are selected.
bool TwoSelectedNotes(const Score& score, const EditSession& session, NoteRef& a, NoteRef& b)
{
    // The selection is counted from 1: the two notes sit in slots 1 and 2, which takes a vector of
    // at least three.
    if (session.SelectionCount != 2 || session.Selection.size() < 3)
        return false;
    NoteRef r[2];
    for (int k = 0; k < 2; ++k) {
        r[k] = {session.Selection[std::size_t(k + 1)].stave, session.Selection[std::size_t(k + 1)].object};
        const TScoreObject* o = NotePtr(score, r[k].stave, r[k].index);
        if (!o || o->note.rest)
            return false;
    }
    // Stave decides before index, so object 9 of stave 2 comes ahead of object 4 of stave 3.
    if (r[0].stave > r[1].stave || (r[0].stave == r[1].stave && r[0].index > r[1].index))
        std::swap(r[0], r[1]);
    a = r[0];
    b = r[1];
    // The same note held in both slots is refused, as it cannot be beamed to itself.
    return !(a.stave == b.stave && a.index == b.index);
}

// Joins the staves reached by the beams of all the notes, because cutting a link also changes the
// partner, which may stand on another stave. The caller uses the span for undo and repaint. The
// list must not be empty.
StaveSpan SpanOf(const Score& score, const std::vector<NoteRef>& notes)
{
    StaveSpan span{notes.front().stave, notes.front().stave};
    for (const NoteRef& r : notes) {
        const StaveSpan s = BeamStaveSpan(score, r.stave, r.index);
        span.low = std::min({span.low, s.low, r.stave});
        span.high = std::max({span.high, s.high, r.stave});
    }
    return span;
}

// Each chord of the notes laid out again, once.
void RelayoutChords(Score& score, const std::vector<NoteRef>& notes)
{
    std::vector<std::pair<int, int>> done;
    for (const NoteRef& r : notes) {
        // Stave and x identify a chord here, so several notes at one x cost a single layout.
        const std::pair<int, int> chord{r.stave, XOf(score, r)};
        if (std::find(done.begin(), done.end(), chord) != done.end())
            continue;
        done.push_back(chord);
        InvalidateChordLayout(score, r.stave, chord.second);
        LayoutChord(score, r.stave, chord.second, false);
    }
}

// The window keeps a copy of the focus object.
void RefreshFocusCopy(const Score& score, EditSession& session)
{
    if (const TScoreObject* focus = ObjectPtr(score, session.FocusStave, session.FocusObject))
        session.PendingObject = *focus;
}

// from beams on to `to`; the links either note held on that side let go of
// their partners first, so that no partner is left naming a note that no
// longer names it.
void LinkBeam(Score& score, const NoteRef& from, const NoteRef& to)
{
    CutBeamOn(score, from.stave, from.index);
    CutBeamBack(score, to.stave, to.index);
    TNoteData& f = NoteOf(score, from);
    TNoteData& t = NoteOf(score, to);
    // A link holds only the partner's index; the flags tell which stave that index belongs to.
    // From note 5 of stave 2 to note 7 of stave 3, the first gets b_rt 7 and bodn, the second b_lf
    // 5 and b_bup. The flags reach one stave up or down, so the notes may be no further apart.
    f.b_rt = std::uint8_t(to.index);
    f.boup = to.stave == from.stave - 1;
    f.bodn = to.stave == from.stave + 1;
    t.b_lf = std::uint8_t(from.index);
    t.b_bup = from.stave == to.stave - 1;
    t.b_bdn = from.stave == to.stave + 1;
}

// The notes of the note's beam group when the group lies on its own stave,
// in beam order; empty for a note beamed to nothing or a group that reaches
// another stave. Stems are not looked at: a group whose stems differ is
// found too.
std::vector<int> SameStaveBeamRun(const Score& score, int stave, int note)
{
    const TStave& st = score.Stave(stave);
    const int start = BeamGroupStart(st, note);
    std::vector<int> run;
    if (start <= 0)
        return run;
    // Remembers the notes already visited, so that links running in a circle end the walk instead
    // of repeating it forever.
    ByteSet met;
    for (int k = start; const TScoreObject* o = NotePtr(score, stave, k);) {
        if (met.test(std::size_t(k)))
            break;
        met.set(std::size_t(k));
        run.push_back(k);
        // A link to a neighbouring stave discards the notes gathered so far: the caller gets a
        // full group or none.
        if (o->note.boup || o->note.bodn)
            return {};
        if (o->note.b_rt == 0)
            break;
        k = o->note.b_rt;
    }
    return run.size() > 1 ? run : std::vector<int>{};
}

} // namespace

bool CrossStaveBeamSelected(Score& score, EditSession& session)
{
    NoteRef a, b;
    if (!TwoSelectedNotes(score, session, a, b))
        return false;
    if (b.stave != a.stave && b.stave != a.stave + 1)
        return false;
    const int xa = XOf(score, a), xb = XOf(score, b);
    // Notes on two staves need more than 10 between their x values, otherwise it is not clear
    // which one is the left.
    if (a.stave != b.stave && std::abs(xa - xb) <= 10)
        return false;
    // The left note beams on to the right one (on one stave, the lower index).
    const bool upperFirst = a.stave == b.stave || xa + 10 < xb;
    // With a at x 100 and b at 140 on the next stave, 110 < 140 and a beams on to b; with b at 60
    // the beam runs from b to a.
    const NoteRef from = upperFirst ? a : b;
    const NoteRef to = upperFirst ? b : a;
    const StaveSpan span = SpanOf(score, {a, b});
    EditTransaction edit(score, session, UndoScope::Staves(span.low, span.high));
    // The command is a toggle: if the left note already beams on, to whichever note, that link is
    // cut and no new one is made.
    if (NoteOf(score, from).b_rt != 0)
        CutBeamOn(score, from.stave, from.index);
    else
        LinkBeam(score, from, to);
    RelayoutChords(score, {a, b});
    edit.Repaint(span.low, span.high);
    return true;
}

int OptimiseStaveStems(Score& score, EditSession& session, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    EditTransaction edit(score, session, UndoScope::Stave(stave));
    ByteSet all;
    for (int i = 1; i <= std::min<int>(score.Stave(stave).nobj, MaxObjects); ++i)
        all.set(std::size_t(i));
    // Only the objects count: the stave's extents are recomputed either way.
    const auto before = std::make_unique<TStave>(score.Stave(stave));
    const int changed = playback::AutoStemsOfStave(score, stave, all);
    // The objects are compared byte by byte with the copy. If none differs the edit is cancelled,
    // so no undo step remains, and 0 is returned whatever count the call above gave.
    if (std::memcmp(before->objects, score.Stave(stave).objects, sizeof before->objects) == 0) {
        edit.Cancel();
        return 0;
    }
    // All notes of the stave are laid out again, not just those whose stems turned.
    std::vector<NoteRef> notes;
    for (int i = 1; i <= std::min<int>(score.Stave(stave).nobj, MaxObjects); ++i)
        if (score.Stave(stave).objects[i].typ == otNote)
            notes.push_back({stave, i});
    RelayoutChords(score, notes);
    edit.Repaint(stave);
    return changed;
}

bool ReverseFocusStem(Score& score, EditSession& session)
{
    const TScoreObject* o = NotePtr(score, session.FocusStave, session.FocusObject);
    // Stem values beyond stemDown are refused, since the command can only swap up and down.
    if (!o || o->note.rest || o->note.s > stemDown)
        return false;
    const int s = session.FocusStave;
    const std::uint8_t stem = o->note.s == stemUp ? stemDown : stemUp;
    // A note that holds beam links turns its group, chords and all; any
    // other note turns alone and so goes over to the other voice.
    const bool beamed = o->note.b_lf != 0 || o->note.b_rt != 0;
    const std::vector<int> run = beamed ? SameStaveBeamRun(score, s, session.FocusObject) : std::vector<int>{};
    EditTransaction edit(score, session, UndoScope::Stave(s));
    // The focus note is entered at the start so that it is laid out even when run is empty.
    std::vector<NoteRef> changed{{s, session.FocusObject}};
    for (int k : run) {
        const TScoreObject& member = score.Stave(s).objects[k];
        // Members are looked up by the stem they have now, so the set has to be complete before
        // the loop below starts turning them. Every chord gets the same new stem, opposite to the
        // focus note's old one, so a group with mixed stems comes out uniform.
        const ByteSet chord = ChordMembers(score, s, member.x, member.note.s);
        for (int i = 1; i <= std::min<int>(score.Stave(s).nobj, MaxObjects); ++i)
            if (chord.test(std::size_t(i)))
                score.Stave(s).objects[i].note.s = stem;
        changed.push_back({s, k});
    }
    score.Stave(s).objects[session.FocusObject].note.s = stem;
    // Uses the new stem: after turning, the note may share its x with notes that already had that
    // direction, and they now form one chord.
    UnifyChordNoteValues(score, s, score.Stave(s).objects[session.FocusObject].x, stem);
    RelayoutChords(score, changed);
    edit.Repaint(s);
    // Committed before the focus copy is refreshed, so the copy is taken from the finished edit.
    edit.Commit();
    RefreshFocusCopy(score, session);
    return true;
}

bool ReverseGroupStems(Score& score, EditSession& session)
{
    const TScoreObject* o = NotePtr(score, session.FocusStave, session.FocusObject);
    if (!o || o->note.rest || o->note.s > stemDown)
        return false;
    const int s = session.FocusStave;
    ByteSet members;
    // Only the notes in members turn here; unlike ReverseFocusStem, this does not look up the
    // other notes of their chords. A focus note without a group ends the command.
    BeamGroupOf(score.Stave(s), session.FocusObject, members);
    if (members.empty())
        return false;
    const std::uint8_t stem = o->note.s == stemUp ? stemDown : stemUp;
    EditTransaction edit(score, session, UndoScope::Stave(s));
    std::vector<NoteRef> group;
    for (int k = 1; k <= std::min<int>(score.Stave(s).nobj, MaxObjects); ++k) {
        if (!members.test(std::size_t(k)))
            continue;
        score.Stave(s).objects[k].note.s = stem;
        group.push_back({s, k});
    }
    UnifyChordNoteValues(score, s, score.Stave(s).objects[session.FocusObject].x, stem);
    RelayoutChords(score, group);
    edit.Repaint(s);
    edit.Commit();
    RefreshFocusCopy(score, session);
    return true;
}

bool NudgeFocusCurveAngle(Score& score, EditSession& session, bool down)
{
    const TScoreObject* o = ObjectPtr(score, session.FocusStave, session.FocusObject);
    if (session.FocusStave < 0 || session.FocusObject < 0 || !o || o->typ != otCurve)
        return false;
    const int s = session.FocusStave;
    bool changed = false;
    {
        // The inner block ends the transaction before the focus is read again below. A nudge that
        // changes nothing is cancelled and leaves no undo step.
        EditTransaction edit(score, session, UndoScope::Stave(s));
        changed = NudgeCurveEnd(score, s, session.FocusObject, down);
        if (changed)
            edit.Repaint(s);
        else
            edit.Cancel();
    }
    session.Window().SetModified(true);
    // The focus is looked up afresh after the edit, and the status text shows the resulting cgrad
    // as a whole number.
    if (TScoreObject* focus = ObjectPtr(score, session.FocusStave, session.FocusObject)) {
        session.PendingObject = *focus;
        Frame().SetStatusDefaults(std::to_string(int(focus->curve.cgrad)));
    }
    return changed;
}

} // namespace notecmd
