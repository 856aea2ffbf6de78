/*
 * Turns a chain of beam-linked notes into one straight beam line, a range of beam levels for each
 * note and the points where stems and tails meet the beams. ComputeBeamGroup follows the links,
 * scales stems on small staves, sorts by x, fits the line and only then hands out levels and
 * points, as each step reads what the earlier ones left in the group. BeamPointsOf picks one note
 * out of a kept group, and NoteWithGeometry merges its points with the chord layout. The score is
 * only read; results go into copies. y grows downwards, so a smaller y is higher on the page.
 */
#include "layout/beam_geometry.h"

#include "layout/stave_geometry.h"
#include "model/beam_links.h"
#include "model/lookups.h"
#include "model/score.h"
#include "model/small_stave.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int BeamThickness[2][2] = {{4, 2}, {2, 2}};
constexpr int BeamGap[2][2] = {{2, 1}, {1, 0}};
constexpr int MinStemClearance[2][2] = {{16, 8}, {10, 5}};

// Bounds each walk along the links, so that links running in a circle still end; a group holds at
// most this many notes.
constexpr int BeamGroupGuard = 256;

bool IsBeamNote(const Score& score, int stave, int index)
{
    // Staves and objects count from 1, and 0 means no link. A note without links passes this test
    // too; ComputeBeamGroup drops it later as a group of one.
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return false;
    const TStave& st = score.Stave(stave);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

int RoundBeam(double v) { return int(RoundHalfEven(v)); }

// The note with its chord's layout for the target.
TNoteData LaidOutNote(const Score& score, int stave, int index, LayoutTarget target)
{
    TNoteData n = score.Stave(stave).objects[index].note;
    const TNoteGeometry g = KeptNoteGeometry(score, stave, index, target);
    if (g.laidOut)
        ApplyNoteGeometry(n, g);
    // Wipes the points the stored note carries, so that a note in no group shows zeros and not old
    // values.
    n.beamPoint = TPoint32{};
    n.fbx = n.fby = 0;
    return n;
}

// Chain the level range of a note to that of the note before it.
void ChainLevels(TBeamMember& m, const TBeamMember& prev)
{
    // A higher level lies higher on the page. Example: after a down stem with levels 0..2, an up
    // stem with two beams comes in as -1..0, sticks out below its neighbour's range and is moved
    // to 0..1.
    const int k = m.beams;
    if (k == prev.beams) {
        m.lo = prev.lo;
        m.hi = prev.hi;
    } else if (k > prev.beams) {
        // With more beams than the neighbour, the edge away from the head stays shared and the
        // extra beams are added on the head's side.
        if (m.up) {
            m.hi = prev.hi;
            m.lo = m.hi - (k - 1);
        } else {
            m.lo = prev.lo;
            m.hi = m.lo + (k - 1);
        }
    } else if (m.lo < prev.lo || m.hi > prev.hi) {
        if (m.up) {
            m.lo = prev.lo;
            m.hi = m.lo + (k - 1);
        } else {
            m.hi = prev.hi;
            m.lo = m.hi - (k - 1);
        }
    }
}

// The beam line of a group with both stem directions: each stem start moved
// outwards by its stem length and beams.
TBeamLine MixedStemBeamLine(const std::vector<TBeamMember>& notes, int t, int g)
{
    const std::size_t count = notes.size();
    std::vector<double> target(count);
    int nUp = 0, nDown = 0;
    double highestDown = 1e9, lowestDown = -1e9, lowestUp = -1e9, highestUp = 1e9;
    for (std::size_t i = 0; i < count; ++i) {
        const TBeamMember& m = notes[i];
        // With linc 0, two beams, t 4 and g 2 the reach is 24 + 6 = 30, so an up stem starting at
        // y 100 aims for 70 and a down stem for 130.
        const int reach = (m.n.linc + 6) * 4 + (m.beams - 1) * (t + g);
        target[i] = m.up ? m.start.y - reach : m.start.y + reach;
        if (m.up) {
            ++nUp;
            lowestUp = std::max(lowestUp, target[i]);
            highestUp = std::min(highestUp, target[i]);
        } else {
            ++nDown;
            highestDown = std::min(highestDown, target[i]);
            lowestDown = std::max(lowestDown, target[i]);
        }
    }
    TBeamLine line;
    const double dx = notes.back().end.x - notes.front().end.x;
    // Half the slope between the two targets, through their midpoint: targets 70 and 90 that are
    // 40 apart give 20 / 40 / 2 = 0.25. Stems at the same x keep slope 0, which avoids a division
    // by zero.
    if (count == 2) {
        if (dx != 0)
            line.slope = ClampBeamSlope((target[1] - target[0]) / dx / 2);
        line.intercept = (target[0] - line.slope * notes[0].end.x + target[1] - line.slope * notes[1].end.x) / 2;
    } else if (lowestDown < highestUp) {
        // Here every down stem aims higher than every up stem, so a sloping line can run between
        // them; its height is the mean of what each target asks for.
        if (dx != 0)
            line.slope = ClampBeamSlope(0.5 * (target.back() - target.front()) / dx);
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += target[i] - line.slope * notes[i].end.x;
        line.intercept = sum / double(count);
    } else {
        // The targets overlap, so the beam is level, weighted by the number of stems each way: two
        // down stems with highest target 60 and one up stem at 90 give (120 + 90) / 3 = 70.
        line.intercept = (nDown * highestDown + nUp * lowestUp) / double(count);
    }
    return line;
}

// Collects the group of (stave, index) from its first note; false when the
// links lead nowhere. flat: any note of the chain asks for a level beam.
bool CollectGroup(const Score& score, int stave, int index, LayoutTarget target, std::vector<TBeamMember>& notes, bool& flat)
{
    // Goes back to the first note, so that any note of the chain yields the same group. Each link
    // is tested before it is followed, because the next step indexes the score with it.
    int s = stave, i = index;
    for (int guard = 0; guard < BeamGroupGuard && score.Stave(s).objects[i].note.b_lf; ++guard) {
        const int bs = BeamBackStave(score, s, i);
        const int back = score.Stave(s).objects[i].note.b_lf;
        if (!IsBeamNote(score, bs, back))
            return false;
        s = bs;
        i = back;
    }
    flat = false;
    for (int guard = 0; guard < BeamGroupGuard; ++guard) {
        const TScoreObject& o = score.Stave(s).objects[i];
        TBeamMember m;
        m.stave = s;
        m.index = i;
        m.x = o.x;
        m.n = LaidOutNote(score, s, i, target);
        // Any direction other than down counts as up, and the choice is written back to the copy
        // so that later readers agree with m.up.
        m.up = StemDirection(m.n) != stemDown;
        m.n.s = m.up ? stemUp : stemDown;
        m.beams = BeamCount(m.n);
        notes.push_back(m);
        flat = flat || o.note.flatb;
        if (!o.note.b_rt)
            break;
        const int ns = BeamOnStave(score, s, i);
        const int next = o.note.b_rt;
        // A forward link to something that is no note ends the group with the notes found so far;
        // a bad backward link above fails the whole group.
        if (!IsBeamNote(score, ns, next))
            break;
        s = ns;
        i = next;
    }
    return true;
}

} // namespace

int TBeamLine::RoundY(double x) const { return RoundBeam(Y(x)); }

// Relies on durQuaver being 4 and shorter notes counting up from it, so that 5 gives two beams.
int BeamCount(const TNoteData& n) { return n.d >= durQuaver ? n.d - 3 : 0; }

int TremoloBeamCount(const TNoteData& n) { return n.d > durQuaver ? n.d - 3 : 1; }

double ClampBeamSlope(double s) { return std::clamp(s, -0.4, 0.4); }

int BeamThicknessOf(bool smallStave, bool smallNotes) { return BeamThickness[smallStave][smallNotes]; }

int BeamGapOf(bool smallStave, bool smallNotes) { return BeamGap[smallStave][smallNotes]; }

bool ComputeBeamGroup(const Score& score, int stave, int index, LayoutTarget target, TBeamGroupGeometry& group)
{
    // A reused group must start blank, since smallNotes is only ever switched on below.
    group = TBeamGroupGeometry{};
    if (!IsBeamNote(score, stave, index))
        return false;
    std::vector<TBeamMember>& notes = group.notes;
    bool flat = false;
    // A chain that ends in a crotchet or longer carries no beams (its links
    // join a two-note tremolo).
    if (!CollectGroup(score, stave, index, target, notes, flat) || notes.size() < 2
        || notes.back().n.d <= durCrotchet) {
        notes.clear();
        return false;
    }

    const bool smallStave = score.Stave(stave).size != 0;
    group.smallStave = smallStave;
    bool anyUp = false, anyDown = false;
    for (TBeamMember& m : notes) {
        m.start = m.n.stemStart;
        m.end = m.n.stemEnd;
        (m.up ? anyUp : anyDown) = true;
        // One small note gives the whole group the small beam sizes.
        group.smallNotes = group.smallNotes || m.n.nsize == 1;
    }
    group.t = BeamThickness[smallStave][group.smallNotes];
    group.g = BeamGap[smallStave][group.smallNotes];
    const int t = group.t, g = group.g;

    for (TBeamMember& m : notes) {
        const TStave& st = score.Stave(m.stave);
        if (st.size == 0)
            continue;
        // The two extra pixels go on before the scaling and so shrink with the stem. Each member
        // uses its own stave's size, as a group may cross between staves.
        if (m.up)
            m.end.y -= 2;
        else if (!group.smallNotes)
            m.end.y += 2;
        m.start.y = SmallStaveY(st.sy, m.start.y);
        m.end.y = SmallStaveY(st.sy, m.end.y);
    }

    // By the notes' own x: a stem on the other side of its head must not
    // swap two close notes of different stem directions.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TBeamMember& a, const TBeamMember& b) { return a.x < b.x; });

    TBeamLine& line = group.line;
    // Bound only after the sort, which moves the members about in the vector.
    const TBeamMember& first = notes.front();
    const TBeamMember& last = notes.back();
    if (anyUp && anyDown) {
        line = MixedStemBeamLine(notes, t, g);
    } else {
        const double dx = last.end.x - first.end.x;
        if (!flat && dx != 0)
            line.slope = ClampBeamSlope(0.5 * (last.end.y - first.end.y) / dx);
        // One line through each outer stem end; the one further from the heads wins, so neither
        // outer stem is shortened. Up stems ending at (0, 50) and (40, 60) give slope 0.125 and
        // intercepts 50 and 55; 50 is taken.
        const double b1 = first.end.y - line.slope * first.end.x;
        const double b2 = last.end.y - line.slope * last.end.x;
        line.intercept = anyUp ? std::min(b1, b2) : std::max(b1, b2);

        // Keep every stem at least the minimum length clear of its beams.
        double shortest = 1e9;
        for (const TBeamMember& m : notes) {
            const int k = m.beams;
            // The depth the beams take from the stem. With three beams, t 4 and g 2 that is 8 + 2
            // = 10, so a stem of 20 has 10 clear; against a minimum of 16 the whole line moves 6
            // away from the heads, its slope unchanged.
            const int beams = k <= 1 ? 0 : (k - 1) * t + (k - 2) * g;
            shortest = std::min(shortest, std::abs(m.start.y - line.Y(m.end.x)) - beams);
        }
        const int minimum = MinStemClearance[smallStave][group.smallNotes];
        if (shortest < minimum)
            line.intercept += anyUp ? -(minimum - shortest) : (minimum - shortest);
    }

    // Level ranges, chained along the group.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        TBeamMember& m = notes[i];
        // A note without beams inside the chain still gets level 0, so its neighbours have a range
        // to chain from.
        const int k = std::max(m.beams, 1);
        m.lo = m.up ? -(k - 1) : 0;
        m.hi = m.up ? 0 : k - 1;
        if (i > 0)
            ChainLevels(m, notes[i - 1]);
    }

    // Beam and tail points.
    for (TBeamMember& m : notes) {
        m.n.beamPoint = TPoint32{m.end.x, line.RoundY(m.end.x)};
        const int outer = m.up ? m.hi : m.lo;
        m.n.fbx = m.n.beamPoint.x;
        // Level 1 with t 4 and g 2 puts the tail 6 + 2 = 8 pixels above the beam point.
        m.n.fby = m.n.beamPoint.y - outer * (t + g) - t / 2;
    }
    return true;
}

void BeamPointsOf(const Score& score, int stave, int index, LayoutTarget target, TPoint32& beamPoint, TPoint32& tail)
{
    beamPoint = tail = TPoint32{};
    TBeamGroupGeometry fresh;
    const TBeamGroupGeometry* group = KeptBeamGroup(score, stave, index, target, fresh);
    if (!group)
        return;
    // Both stave and index must match, since object numbers repeat from stave to stave.
    for (const TBeamMember& m : group->notes)
        if (m.stave == stave && m.index == index) {
            beamPoint = m.n.beamPoint;
            tail = TPoint32{m.n.fbx, m.n.fby};
            return;
        }
}

TNoteData NoteWithGeometry(const Score& score, int stave, int index, LayoutTarget target)
{
    if (!IsBeamNote(score, stave, index))
        return TNoteData{};
    TNoteData n = LaidOutNote(score, stave, index, target);
    TPoint32 tail{};
    BeamPointsOf(score, stave, index, target, n.beamPoint, tail);
    n.fbx = tail.x;
    n.fby = tail.y;
    return n;
}
