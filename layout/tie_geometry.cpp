/*
 * Works out where ties run, as a start, a middle and an end point. For a tie within a stave,
 * ComputeTieBack checks the links and packs them for TieEndPoints, which takes the ends from
 * TieAnchors, adjusts them, and bends the middle with TieMiddleY and TieMiddleCorrection. A tie
 * across a system break is made of two halves, each from ComputeHalfTie, and HalfTiesOf gathers
 * those that concern one note. Since y grows downwards, a tie above has direction d = -1 and one
 * below d = 1.
 */
#include "layout/tie_geometry.h"

#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "model/beam_links.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/number_utils.h"
#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Both tables are indexed by the number of dots, capped at 3: how far right of the head a tie
// starts on an inner chord note, and what is added when a stem-up chord has displaced heads. One
// dot gives 15, or 15 + 14 = 29 with displaced heads.
constexpr int DotClearance[4] = {10, 15, 22, 26};
constexpr int DisplacedDotShift[4] = {0, 14, 8, 12};
constexpr std::uint8_t TieFlat = 0x04;

int StemSign(const TNoteData& n) { return n.s == stemDown ? 1 : -1; }

struct Voice {
    int lowestY = INT32_MIN;    // largest y
    int highestY = INT32_MAX;   // smallest y
    bool displaced = false;     // some head sits on the wrong side of the stem
};

// Gathers the chord that the note at index belongs to, by its x and its stored stem byte. When no
// member is found, both extremes fall back to the note's own y, so the note counts as outermost.
Voice VoiceOf(const Score& score, LayoutTarget target, int stave, int index)
{
    const TStave& st = score.Stave(stave);
    const TScoreObject& o = st.objects[index];
    const TObjectSet set = ChordMembers(score, stave, o.x, o.note.s);
    Voice v;
    for (int i = 1; i <= st.nobj; ++i)
        if (set.test(std::size_t(i))) {
            const int y = st.objects[i].y;   // a copy: std::max takes references, the record is packed
            v.lowestY = std::max(v.lowestY, y);
            v.highestY = std::min(v.highestY, y);
            v.displaced = v.displaced || KeptNoteGeometry(score, stave, i, target).wrongSide;
        }
    if (v.lowestY == INT32_MIN)
        v.lowestY = v.highestY = o.y;
    return v;
}

// The note laid out for the target, its stem byte the direction its stem is
// drawn in: an automatic stem resolved as its chord resolves it.
TNoteData DrawnNote(const Score& score, LayoutTarget target, int stave, int index)
{
    TNoteData n = NoteWithGeometry(score, stave, index, target);
    const TNoteGeometry g = KeptNoteGeometry(score, stave, index, target);
    if (g.laidOut)
        n.s = g.stem;
    return n;
}

bool IsMinimOrCrotchet(const TNoteData& n) { return n.d == durMinim || n.d == durCrotchet; }
bool IsBeamed(const TNoteData& n) { return n.b_lf || n.b_rt; }

} // namespace

// A value of d below durMinim counts as stemless whatever the stem byte says.
bool IsStemless(const TNoteData& note) { return note.d < durMinim || note.s == stemNone; }

// Picks the raw ends of a tie. In packed, bits 0-7 hold the left note's index, bits 8-15 the right
// one's, and bit 16 is set for a tie above. headTie comes back false when the ends were taken from
// stems or beams.
void TieAnchors(const Score& score, LayoutTarget target, int stave, std::uint32_t packed, bool& headTie, TPoint32& end,
                TPoint32& start)
{
    const TStave& st = score.Stave(stave);
    const int li = packed & 0xFF, ri = (packed >> 8) & 0xFF;
    const bool above = (packed >> 16) & 1;
    const TScoreObject& lo = st.objects[li];
    const TScoreObject& ro = st.objects[ri];
    const TNoteData L = DrawnNote(score, target, stave, li);
    const TNoteData R = DrawnNote(score, target, stave, ri);
    const Voice lv = VoiceOf(score, target, stave, li), rv = VoiceOf(score, target, stave, ri);

    const bool headSide = (above && L.s == stemDown) || (!above && L.s == stemUp);
    // The stems are used only when both notes have one, both point to the side the tie is on, and
    // the heads differ in height; otherwise the tie runs from head to head.
    headTie = lo.y == ro.y || L.s != R.s || headSide || IsStemless(L) || IsStemless(R);
    if (headTie) {
        // Taken from the left note's p, and used at both ends.
        const int nudge = (L.p & 1) ? 0 : 3;
        start = {L.headX, lo.y};
        const bool down = L.s == stemDown;
        // The chord's outermost note on the tie's side has free space beyond its head, so the tie
        // starts over or under it. An inner note's tie has to start to the right, clear of the
        // head and its dots.
        const bool leftOuter = above ? lo.y == lv.highestY : lo.y == lv.lowestY;
        if (leftOuter) {
            if (down)
                start.x += above ? 4 : 2, start.y += above ? -6 : 6;
            else
                start.x += above ? 8 : 4, start.y += above ? -5 : 6;
        } else {
            start.x += DotClearance[std::min<int>(L.dots, 3)];
            start.y += above ? -nudge : nudge;
            if (L.dots && L.s == stemUp && lv.displaced)
                start.x += DisplacedDotShift[std::min<int>(L.dots, 3)];
        }
        if (L.dots && L.s == stemDown && L.wrongSide)
            start.x += 6;

        end = {R.headX, ro.y};
        const bool rightOuter = above ? ro.y == rv.highestY : ro.y == rv.lowestY;
        if (rightOuter) {
            if (R.s == stemDown)
                end.x += above ? -3 : -6, end.y += above ? -6 : 6;
            else
                end.x += above ? -2 : -3, end.y += above ? -5 : 6;
        } else {
            end.x -= 6;
            end.y += above ? -nudge : nudge;
        }
        return;
    }
    const int sl = StemSign(L), sr = StemSign(R);
    start = {L.stemEnd.x + 2, L.stemEnd.y + 2 * sl};
    end = {R.stemEnd.x + 2, L.stemEnd.y - 2 * sr};
    if (L.b_rt) {
        start = {L.beamPoint.x, L.beamPoint.y - 2};
        end = {R.beamPoint.x, R.beamPoint.y - 2};
    }
    // Comes last, so it overrides the beam points when both notes are minims or crotchets: the
    // ends sit half way along the stems, 2 pixels inside each.
    if (IsMinimOrCrotchet(L) && IsMinimOrCrotchet(R)) {
        start = {L.stemEnd.x + 2, (L.stemStart.y + L.stemEnd.y) / 2};
        end = {R.stemEnd.x - 2, (R.stemStart.y + R.stemEnd.y) / 2};
    }
}

// Moves y off a stave line, or off the pixel on either side of it, towards d. For a line at 100
// and d = 1, 99 becomes 101 and both 100 and 101 become 102; for d = -1, 99 and 100 become 98 and
// 101 becomes 99.
std::int32_t NudgeOffStaveLine(const Score& score, int stave, std::int32_t y, int d)
{
    const TStave& st = score.Stave(stave);
    if (st.lines < 2)
        return y;
    const int gap = StaveGap(score, stave);
    for (int k = -2; k <= 2; ++k) {
        const int line = st.sy + k * gap;
        if (y == line)
            return y + 2 * d;
        if (y == line + 1)
            return y + (d <= 0 ? -2 : 1);
        if (y == line - 1)
            return y + (d < 0 ? -1 : 2);
    }
    return y;
}

// The middle lies beyond the mean height of the ends by a rise that grows with length: constant up
// to 5 pixels, linear from 6 to 100, constant again after that, and half as much again unless
// flat. If gap0 were 8, a length of 53 would give 1 + 4 * 47 / 94 = 3, times 1.5 = 4.5, rounded to
// the even 4.
std::int32_t TieMiddleY(const Score& score, int stave, TPoint32 start, TPoint32 end, bool flat, int d)
{
    const int len = std::abs(end.x - start.x);
    const double f = flat ? 1.0 : 1.5;
    const int gap0 = StaveGapTable[0];
    double rise;
    if (len <= 5)
        rise = gap0 / 8 * f * d;
    else if (len <= 100)
        rise = (gap0 / 8 + MulDiv(gap0 / 2 + 1 - gap0 / 8, len - 6, 94)) * f * d;
    else
        rise = d * (gap0 / 2 + 1) * f;
    const int y = (start.y + end.y) / 2 + int(RoundHalfEven(rise));
    return NudgeOffStaveLine(score, stave, y, d);
}

std::int32_t TieMiddleCorrection(const TTiePoints& points, int mode)
{
    std::int32_t y = points[1].y;
    if (mode != 3)
        return y;
    const std::int32_t y0 = points[0].y, y2 = points[2].y;   // copies of packed fields for std::min
    const int lo = std::min(y0, y2), hi = std::max(y0, y2);
    // A middle strictly between the heights of the ends would make a slope instead of an arch, so
    // it goes to the height of the nearer end, and a sixth of the drop beyond it when the tie is
    // steeper than wide. Ends at 100 and 160 with the middle at 120 give 100, or 90 when they are
    // 30 apart in x.
    if (y > lo && y < hi) {
        const bool upper = 2 * y < lo + hi;
        y = upper ? lo : hi;
        const int dx = std::abs(points[2].x - points[0].x), dy = hi - lo;
        if (dx < dy)
            y += upper ? -dy / 6 : dy / 6;
    }
    return y;
}

bool TieEndPoints(const Score& score, LayoutTarget target, int stave, std::uint32_t packed, TTiePoints& points)
{
    const TStave& st = score.Stave(stave);
    const int li = packed & 0xFF, ri = (packed >> 8) & 0xFF;
    const bool above = (packed >> 16) & 1;
    const bool flatt = (packed >> 24) & 1;
    bool headTie = true;
    TPoint32 start{}, end{};
    TieAnchors(score, target, stave, packed, headTie, end, start);
    // Keeps the ends at least 4 pixels apart, and in left-to-right order, by moving both outwards.
    // A start of 50 and an end of 49 become 47 and 52.
    while (end.x < start.x + 4) {
        ++end.x;
        --start.x;
    }

    // For stem ties each end's y is set afresh here, so only the x from TieAnchors carries
    // through.
    if (!headTie) {
        const bool small = st.size != 0;
        const TNoteData L = DrawnNote(score, target, stave, li);
        const TNoteData R = DrawnNote(score, target, stave, ri);
        const bool bothDown = L.s == stemDown && R.s == stemDown;
        int yOff = bothDown ? (small ? 16 : 4) : (small ? -10 : -3);
        const int xOff = small ? (bothDown ? 2 : -2) : 0;
        if (target == LayoutTarget::Print && !small)
            yOff = 0;
        for (int side = 0; side < 2; ++side) {
            const int idx = side == 0 ? li : ri;
            TPoint32& pt = side == 0 ? start : end;
            const TNoteData& n = side == 0 ? L : R;
            if (IsBeamed(n)) {
                pt.y = n.fby + yOff;
                pt.x += xOff;
            } else {
                // The test looks at both notes, not just the one at hand, so two unbeamed ends are
                // placed by the same rule: both half way between head and stem end, or both at the
                // stem end.
                if (L.s == stemUp && R.s == stemUp && above && IsMinimOrCrotchet(L) && !R.b_lf)
                    pt.y = (n.stemEnd.y + st.objects[idx].y) / 2 + yOff;
                else
                    pt.y = n.stemEnd.y + yOff;
                pt.x += side == 0 ? 3 : -3;
            }
        }
    }

    const int dx = std::abs(end.x - start.x), dy = std::abs(end.y - start.y);
    // Flatness is dropped for a very steep tie: with dx 5, a dy of 41 is too much, since 40 < 41.
    // The result is also what the caller gets back as the tie's flatness.
    const bool flat = flatt && !(dx * 8 < dy);
    const int d = above ? -1 : 1;
    points[0] = start;
    points[2] = end;
    points[1] = {(start.x + end.x) / 2, TieMiddleY(score, stave, start, end, flat, d)};
    if (above)
        for (TPoint32& p : points)
            p.y -= 2;
    points[1].y = TieMiddleCorrection(points, 3);
    // Done last, so the offsets and the rise above are in unscaled pixels: a point 16 below st.sy
    // ends up 10 below it.
    if (st.size == 1)
        for (TPoint32& p : points)
            p.y = st.sy + MulDiv(p.y - st.sy, 5, 8);
    return flat;
}

// Gives the half from the stave's left end to the note (fromStart), or from the note to the right
// end. A bad stave or index returns a tie that is not present, but the object's type is not
// checked: index must be that of a note.
TTieGeometry ComputeHalfTie(const Score& score, int stave, int index, bool fromStart, bool above)
{
    TTieGeometry tie;
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return tie;
    const TStave& st = score.Stave(stave);
    if (index < 1 || index > st.nobj || index > MaxObjects)
        return tie;
    const TScoreObject& o = st.objects[index];
    if (!fromStart) {
        // Both halves bend the same way as the continuation's.
        const TiePartner on = FindTiePartnerNextSystem(score, stave, index);
        if (on.index != 0 && on.stave != stave)
            above = on.data.t_ov != 0;
    }
    const int d = above ? -1 : 1;
    int x0, x1;
    if (fromStart) {
        x0 = st.minx;
        // The half starts clear of the clefs and key signatures that precede the note in index
        // order, whichever reaches furthest right.
        for (int i = 1; i < index; ++i) {
            const TScoreObject& c = st.objects[i];
            // The key goes through uint8 before it is widened; otherwise the sign bits of a
            // negative ks would spill into the byte that holds nat.
            if (c.type() == otClef)
                x0 = std::max(x0, c.x + SymbolWidth(c.sy) / 2);
            else if (c.type() == otKeysig)
                x0 = std::max(x0, c.x + KeySigWidth(score, stave, i, std::uint32_t(std::uint8_t(c.keysig.ks))
                                                                   | std::uint32_t(c.keysig.nat) << 8));
        }
        x1 = o.x - 6;
    } else {
        x0 = o.x + 6;
        x1 = st.maxx;
    }
    tie.present = true;
    tie.flat = (o.note.tieFlags & TieFlat) != 0;
    TTiePoints& points = tie.points;
    points[0] = {x0, o.y + 4 * d};
    points[2] = {x1, o.y + 4 * d};
    points[1] = {(x0 + x1) / 2, TieMiddleY(score, stave, points[0], points[2], tie.flat, d)};
    return tie;
}


// The tie is kept by its right-hand note, so index is the right end and t_lf the left. Rests,
// missing links, links across systems and links past the last object give a tie that is not
// present.
TTieGeometry ComputeTieBack(const Score& score, int stave, int index, LayoutTarget target)
{
    TTieGeometry tie;
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return tie;
    const TStave& st = score.Stave(stave);
    if (index < 1 || index > st.nobj || index > MaxObjects || st.objects[index].typ != otNote)
        return tie;
    const TNoteData& note = st.objects[index].note;
    if (note.rest || note.t_lf == NoLink || note.t_lf == CrossSystemTie || note.t_lf > st.nobj)
        return tie;
    tie.present = true;
    tie.flat = TieEndPoints(score, target, stave, PackTie(note.t_lf, index, note.t_ov != 0, (note.tieFlags & TieFlat) != 0),
                            tie.points);
    return tie;
}

// A note tied across both of its system breaks yields up to four halves: its own two and their
// counterparts. A counterpart is added only when the neighbouring system is on the same page.
THalfTies HalfTiesOf(const Score& score, int stave, int index)
{
    THalfTies out;
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return out;
    const TStave& st = score.Stave(stave);
    if (index < 1 || index > st.nobj || index > MaxObjects || st.objects[index].typ != otNote)
        return out;
    const TNoteData& note = st.objects[index].note;
    auto add = [&score, &out](int s, int i, bool fromStart, bool above) {
        out.ties[std::size_t(out.count++)] = THalfTie{s, i, ComputeHalfTie(score, s, i, fromStart, above)};
    };
    const int p = note.p;
    if (note.t_lf == CrossSystemTie) {
        add(stave, index, true, note.t_ov != 0);
        const int prev = PrevSystemStave(score, stave);
        if (prev > 0 && score.Stave(prev).pagen == st.pagen) {
            const TStave& ps = score.Stave(prev);
            // The scan runs backwards to find the note nearest the break, and matches on p alone
            // without looking at that note's own tie links.
            for (int i = ps.nobj; i >= 1; --i)
                if (ps.objects[i].type() == otNote && !ps.objects[i].note.rest && ps.objects[i].note.p == p) {
                    // The direction passed here is only a fallback: ComputeHalfTie takes the
                    // continuation's when it finds one on another stave.
                    add(prev, i, false, ps.objects[i].note.t_ov != 0);
                    break;
                }
        }
    }
    if (note.t_rt == CrossSystemTie) {
        add(stave, index, false, note.t_ov != 0);
        const int next = NextSystemStave(score, stave);
        if (next > 0 && score.Stave(next).pagen == st.pagen) {
            const TStave& ns = score.Stave(next);
            // Forwards this time, since the first note of that p is the one nearest the break.
            for (int i = 1; i <= ns.nobj; ++i)
                if (ns.objects[i].type() == otNote && !ns.objects[i].note.rest && ns.objects[i].note.p == p) {
                    add(next, i, true, ns.objects[i].note.t_ov != 0);
                    break;
                }
        }
    }
    return out;
}
