/*
 * Chooses stem directions for a stave's notes and answers questions about the beam groups and
 * chords the choice rests on. AutoStemDirections drives the work on a copy of the stave:
 * BeamGroupOf finds a group's start, follows its links and votes, ChordStemDirection decides for
 * notes sharing an x, and single notes go by their own pitch. Each pass takes the notes it has
 * settled out of a working set, so the order beams, chords, singles matters. The copy then
 * replaces the stave and FixTieSides follows the new stems. The remaining functions only read the
 * score.
 */
#include "model/stem_directions.h"

#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/records.h"
#include "model/symbols.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Objects are numbered from 1. The count is capped at MaxObjects so that loops over a stave with
// too large an nobj stay inside the array.
int CountOf(const TStave& stave) { return std::min<int>(stave.nobj, MaxObjects); }

// Null for an index out of range or an object that is not a Note. The beam walks rely on this: a
// link of 0, or one that points at something else, simply ends the walk.
const TNoteData* NoteOf(const TStave& stave, int i)
{
    if (i < 1 || i > CountOf(stave) || stave.objects[i].typ != otNote)
        return nullptr;
    return &stave.objects[i].note;
}

bool IsPlainNote(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

// The notes of a beam group from its start along b_rt, in beam order. The
// walk ends at a note that has no b_rt, leaves the stave, changes stem, is
// kept, or was met before (a damaged chain looping back); `cut` tells
// whether it ended for one of the reasons that leave the group alone.
std::vector<int> BeamRun(const TStave& stave, int start, const ByteSet& kept, bool& cut)
{
    std::vector<int> run;
    cut = false;
    const TNoteData* first = NoteOf(stave, start);
    if (!first)
        return run;
    ByteSet met;
    for (int cur = start; const TNoteData* n = NoteOf(stave, cur);) {
        // A chain that loops back ends here without setting cut, so the notes gathered up to this
        // point still count as a group.
        if (met.test(std::size_t(cur)))
            break;
        met.set(std::size_t(cur));
        run.push_back(cur);
        if (n->b_rt == 0)
            break;
        if (n->boup || n->bodn || n->s != first->s || kept.test(std::size_t(cur))) {
            cut = true;
            break;
        }
        cur = n->b_rt;
    }
    return run;
}

} // namespace

// ---------------------------------------------------------------------------
// Beam groups

int BeamedChordMemberAt(const TStave& stave, int x, bool& isStart)
{
    // The first member in index order with either link decides. b_lf is tested before b_rt, so a
    // note in the middle of a beam, which has both, reports that it is not the start.
    isStart = true;
    const ByteSet notes = NotesAtXOf(stave, x);
    for (int i = 1; i <= CountOf(stave); ++i) {
        if (!notes.test(std::size_t(i)))
            continue;
        const TNoteData& n = stave.objects[i].note;
        if (n.b_lf) {
            isStart = false;
            return i;
        }
        if (n.b_rt)
            return i;
    }
    return 0;
}

// Steps back through b_lf one chord at a time. At each stop the link is looked up among all notes
// at that x, since another member of the chord than the one reached may hold it. With beamed notes
// at x 10, 20 and 30, a call on the last goes from 30 to 20 to 10, where only b_rt is set, and
// returns that note.
int BeamGroupStart(const TStave& stave, int note)
{
    ByteSet met;
    int cur = note;
    for (const TNoteData* n = NoteOf(stave, cur); n; n = NoteOf(stave, cur)) {
        if (n->b_bup || n->b_bdn)
            return -1;
        bool isStart = true;
        const int member = BeamedChordMemberAt(stave, stave.objects[cur].x, isStart);
        if (member == 0 || isStart)
            return member;
        const TNoteData& m = stave.objects[member].note;
        if (m.b_bup || m.b_bdn)
            return -1;
        // Two notes beamed back to each other: the walk ends where it
        // would go round again.
        if (met.test(std::size_t(member)) || !NoteOf(stave, m.b_lf))
            return member;
        met.set(std::size_t(member));
        cur = m.b_lf;
    }
    // Reached only when the note passed in is itself no Note, because later steps check the link
    // before following it.
    return 0;
}

std::uint8_t BeamGroupOf(const TStave& stave, int note, ByteSet& out, const ByteSet& kept)
{
    out.clear();
    const int start = BeamGroupStart(stave, note);
    // Covers both answers without a usable start: 0 for no beam links and -1 for a beam from
    // another stave.
    if (start <= 0)
        return 0;
    bool cut = false;
    const std::vector<int> run = BeamRun(stave, start, kept, cut);
    if (cut)
        return 0;
    // The run holds one note per chord, the one that carries the link; the other members with the
    // same stem join here so that the whole chord turns together.
    for (int k : run)
        out |= ChordMembersOf(stave, stave.objects[k].x, stave.objects[k].note.s);
    // A kept note that is a chord member without a beam link never appears in the run, so the test
    // is repeated on the full chords.
    ByteSet held = out;
    held &= kept;
    if (!held.empty()) {
        out.clear();
        return 0;
    }
    int up = 0, down = 0, low = INT_MAX, high = INT_MIN;
    for (int k : run) {
        int l = 0, h = 0;
        if (PitchRangeOfSet(stave, NotesAtXOf(stave, stave.objects[k].x), l, h) == 0)
            continue;
        // One vote per chord, by its outer notes: pitches -2 to 5 sum to 3 and vote down, -6 to 1
        // sum to -5 and vote up. A sum of 0 votes down.
        ++(h + l >= 0 ? down : up);
        low = std::min(low, l);
        high = std::max(high, h);
    }
    if (up != down)
        return up > down ? stemUp : stemDown;
    // On a tied vote the extremes of the whole group decide. Chords of -1 to 3 (down) and -8 to -4
    // (up) tie; the extremes -8 and 3 sum to -5, so the group goes up. Without any pitch low is
    // still INT_MAX and the answer is up.
    return low != INT_MAX && high + low >= 0 ? stemDown : stemUp;
}

// ---------------------------------------------------------------------------
// Chords

int PitchRangeOfSet(const TStave& stave, const ByteSet& set, int& low, int& high)
{
    int count = 0;
    // An empty set leaves both at 0, which is also a valid pitch, so callers must look at the
    // returned count to tell the two apart.
    low = 0;
    high = 0;
    for (int i = 1; i <= CountOf(stave); ++i) {
        if (!set.test(std::size_t(i)))
            continue;
        const int p = stave.objects[i].note.p;
        low = count == 0 ? p : std::min(low, p);
        high = count == 0 ? p : std::max(high, p);
        ++count;
    }
    return count;
}

std::uint8_t ChordStemDirection(const TStave& stave, const ByteSet& set)
{
    // Rests, and notes whose s is neither stemUp nor stemDown, have no say in the direction
    // although they may be in the set.
    ByteSet voiced;
    for (int i = 1; i <= CountOf(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (set.test(std::size_t(i)) && IsPlainNote(o) && (o.note.s == stemUp || o.note.s == stemDown))
            voiced.set(std::size_t(i));
    }
    int low = 0, high = 0;
    if (PitchRangeOfSet(stave, voiced, low, high) == 0)
        return stemUp;
    return high + low >= 0 ? stemDown : stemUp;
}

void FixTieSides(TStave& stave)
{
    for (int i = 1; i <= CountOf(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        // Notes without t_lf and notes with an s above stemDown keep their t_ov.
        if (!IsPlainNote(o) || o.note.t_lf == 0 || o.note.s > stemDown)
            continue;
        // In a chord of two or more the tie sides are left as they are. A lone note gets 1 with
        // its stem down and 0 with its stem up.
        if (ChordMembersOf(stave, o.x, o.note.s).count() == 1)
            o.note.t_ov = o.note.s == stemDown ? 1 : 0;
    }
}

namespace {

// The lowest and highest p of the Notes, rests included, at the note's x.
bool PitchRangeAtNote(const Score& score, int stave, int note, int& low, int& high)
{
    const TScoreObject* o = NotePtr(score, stave, note);
    if (!o)
        return false;
    const TStave& st = score.Stave(stave);
    ByteSet at;
    for (int i = 1; i <= CountOf(st); ++i)
        if (st.objects[i].typ == otNote && st.objects[i].x == o->x)
            at.set(std::size_t(i));
    return PitchRangeOfSet(st, at, low, high) > 0;
}

// The members of the note's chord (the note itself among them).
ByteSet ChordOf(const Score& score, int stave, int note)
{
    const TScoreObject* o = NotePtr(score, stave, note);
    if (!o)
        return {};
    ByteSet chord = ChordMembers(score, stave, o->x, o->note.s);
    // Set explicitly, so the result holds the note even if ChordMembers leaves it out. An empty
    // set therefore means that NotePtr found no note.
    chord.set(std::size_t(note));
    return chord;
}

} // namespace

bool IsLowestAtX(const Score& score, int stave, int note)
{
    int low = 0, high = 0;
    // The range test comes first and guards the access: when NotePtr finds no note the answer is
    // false and the object is not touched.
    return PitchRangeAtNote(score, stave, note, low, high) && score.Stave(stave).objects[note].note.p == low;
}

bool IsHighestAtX(const Score& score, int stave, int note)
{
    int low = 0, high = 0;
    return PitchRangeAtNote(score, stave, note, low, high) && score.Stave(stave).objects[note].note.p == high;
}

// Works on the chord from ChordOf; when that is empty the loop passes over every index and the
// result is 0. A tbars value counts only with btrem set and a beam link on the same note.
std::uint8_t ChordMaxTremolo(const Score& score, int stave, int note)
{
    const ByteSet chord = ChordOf(score, stave, note);
    std::uint8_t most = 0;
    for (int i = 1; i <= MaxObjects; ++i) {
        if (!chord.test(std::size_t(i)))
            continue;
        const TNoteData& n = score.Stave(stave).objects[i].note;
        if (n.btrem && (n.b_lf || n.b_rt))
            most = std::max(most, n.tbars);
    }
    return most;
}

int ChordMemberWithFlag(const Score& score, int stave, int note)
{
    const ByteSet chord = ChordOf(score, stave, note);
    for (int i = 1; i <= MaxObjects; ++i)
        if (chord.test(std::size_t(i)) && score.Stave(stave).objects[i].note.showTail)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------
// Setting stems

int AutoStemDirections(Score& score, int s, const ByteSet& set, const ByteSet& kept)
{
    if (!StaveExists(score, s))
        return 0;
    // The work is done on a copy, which replaces the stave at the end.
    auto copy = std::make_unique<TStave>(score.Stave(s));
    // Reads and writes below go to the copy, so a group's vote sees the stems already given in
    // this call.
    TStave& st = *copy;
    const int count = CountOf(st);
    int changed = 0;
    // Counts a note only if its stem differs, so the returned number can be smaller than the
    // number of notes handled.
    auto give = [&](int i, std::uint8_t stem) {
        if (st.objects[i].note.s != stem)
            ++changed;
        st.objects[i].note.s = stem;
    };

    ByteSet work = set;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = st.objects[i];
        // A group is found through a member in the set that has a beam-on link and a d above
        // durCrotchet. The last note of a beam has no such link and does not start the search by
        // itself.
        if (!work.test(std::size_t(i)) || !IsPlainNote(o) || o.note.d <= durCrotchet || o.note.b_rt == 0)
            continue;
        ByteSet group;
        const std::uint8_t stem = BeamGroupOf(st, i, group, kept);
        // The group may reach beyond the set: one qualifying note in the set turns every chord of
        // its beam. A group that BeamGroupOf refuses comes back empty, so nothing is given and its
        // notes stay in the working set for the passes below.
        for (int k = 1; k <= count; ++k)
            if (group.test(std::size_t(k)))
                give(k, stem);
        work -= group;
    }

    ByteSet chord;
    int chordX = 0;
    auto closeChord = [&] {
        // A lone note is not settled here and stays in the working set for the last pass.
        if (chord.count() > 1) {
            const std::uint8_t stem = ChordStemDirection(st, chord);
            for (int k = 1; k <= count; ++k)
                if (chord.test(std::size_t(k)))
                    give(k, stem);
            work -= chord;
        }
        chord.clear();
    };
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = st.objects[i];
        if (!work.test(std::size_t(i)) || !IsPlainNote(o) || kept.test(std::size_t(i)))
            continue;
        // Notes form a chord when they follow one another in index order with the same x; objects
        // skipped above do not break it. Stems are not compared, so notes of both voices at one x
        // get a common direction unless they are kept.
        if (!chord.empty() && o.x != chordX)
            closeChord();
        chord.set(std::size_t(i));
        chordX = o.x;
    }
    // The loop closes a chord only when a note at another x turns up, so the last one is still
    // open here.
    closeChord();

    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = st.objects[i];
        // Beamed notes are left out: one still in the working set belongs to a group that was
        // refused, and its stem must stay with its beam.
        if (work.test(std::size_t(i)) && IsPlainNote(o) && o.note.b_lf == 0 && o.note.b_rt == 0
            && !kept.test(std::size_t(i)))
            give(i, o.note.p >= 0 ? stemDown : stemUp);
    }

    RecalcStaveExtents(score, st);
    score.Stave(s) = st;
    // Must follow the assignment of the stems, since the side of a tie is read from s.
    FixTieSides(score.Stave(s));
    return changed;
}

// ---------------------------------------------------------------------------
// Whole score

bool NoNotesInStaves(const Score& score, int first, int last)
{
    // The range is clipped to the staves of the score; an empty range counts as having no notes.
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNote || IsMultiBarRest(o))
                return false;
        }
    }
    return true;
}

bool StavesHaveNotes(const Score& score, int first, int last) { return !NoNotesInStaves(score, first, last); }

double FitWidthScale(const Score& score)
{
    // Starts at 0, so objects at a negative x have no effect and, with the 5 added below, the
    // divisor is at least 5 even for an empty score.
    int widest = 0;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i)
            if (!IsUnselectableText(st.objects[i]))
                widest = std::max(widest, int(st.objects[i].x));
    }
    const TPageRecord& page = score.PageLayout;
    const double width = page.width - page.leftMargin - page.rightMargin - page.gutter;
    const double scale = width * 4 * StaveGapTable[0] / (widest + 5);
    return std::min(scale, 1.0);
}
