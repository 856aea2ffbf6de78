/*
 * Turns laid-out notes and beam groups into stroke coordinates, with separate arithmetic for whole
 * screen pixels and for fractions of a pixel in print. A lone note's stem comes from PlaceStem,
 * which hands normal staves to a helper; ledger lines and slash are worked out independently of
 * it. PlaceBeamStrokes handles a whole group: stems, then joins between neighbours, then stubs for
 * the beams left over. Joins and stubs both end in BeamSegment, so a band's thickness and slope
 * are settled in one place. The bool functions leave their output argument untouched when they
 * return false.
 */
#include "layout/note_strokes.h"

#include "model/lookups.h"
#include "model/number_utils.h"
#include "model/score.h"
#include "model/small_stave.h"
#include "model/utilities.h"

#include <algorithm>

namespace {

TStroke Vertical(double x, double y1, double y2, double width, bool fine)
{
    return TStroke{x, y1, x, y2, width, fine};
}

// A note's stem on a normal stave.
bool PlaceNormalStem(const TNoteData& n, TPoint32 far, bool toBeamPoint, bool print, TStroke& stem)
{
    const bool up = StemDirection(n) == stemUp;
    switch (n.nsize) {
    case 0:
    case 1:
        if (!print) {
            // When drawing to the beam point the start takes its x as well, which keeps the screen
            // stem upright.
            const int x1 = toBeamPoint ? far.x : n.stemStart.x;
            stem = TStroke{double(x1), double(n.stemStart.y), double(far.x), double(far.y), -1, false};
        } else {
            // Print ignores far.x and adds thirds to the start's x: with stemStart.x at 100, an up
            // stem of size 0 stands at 100.33 and one of size 1 at 101.67.
            const double dx = n.nsize == 0 ? (up ? 1.0 / 3 : 2.0 / 3) : (up ? 5.0 / 3 : 7.0 / 3);
            stem = Vertical(n.stemStart.x + dx, n.stemStart.y, far.y, -1, true);
        }
        return true;
    case 5: {
        // In print the 7/3 added below leaves a down stem 2/3 of a pixel left of stemStart.x,
        // since -3 + 7/3 = -2/3.
        const int x = up ? n.stemStart.x : n.stemStart.x - 3;
        if (!print)
            stem = Vertical(x, n.stemStart.y, far.y, -1, false);
        else
            stem = Vertical(x + (up ? 4.0 / 3 : 7.0 / 3), n.stemStart.y, far.y, -1, true);
        return true;
    }
    default:
        return false;
    }
}

// Beams of small up-stem notes hang two print pixels lower, so that their
// thin beams meet the stem ends rather than ride above them.
double PrintDrop(bool print, bool up, bool small) { return print && up && small ? 2.0 / 3 : 0; }

int RoundBeam(double v) { return int(RoundHalfEven(v)); }

// The band of one beam from x1 to x2, dy below the beam line.
TBeamSegment BeamSegment(const TBeamGroupGeometry& group, bool print, double x1, double x2, double dy)
{
    const TBeamLine& line = group.line;
    const int t = group.t;
    // The top edge relative to the beam line; the division rounds toward zero, so t = 4 gives
    // edges at -3 and 0, t = 5 edges at -3 and 1.
    const int k = (-t) / 2 - 1;
    TBeamSegment s;
    s.fine = print;
    double y1, y2;
    if (!print) {
        x1 = int(x1);
        x2 = int(x2);
        y1 = line.RoundY(x1) + int(dy);
        // The rise is rounded by itself, so segments over the same x span rise equally on each
        // level and stay parallel on screen.
        y2 = y1 + RoundBeam((x2 - x1) * line.slope);
    } else {
        // The right end reaches a third of a screen pixel further.
        if (x2 >= x1)
            x2 += 1.0 / 3;
        else
            x1 += 1.0 / 3;
        // A stub pointing left has x2 below x1, so x1 was the end extended. Taking y after the
        // extension keeps the longer band on the slope.
        y1 = line.Y(x1) + dy;
        y2 = y1 + (x2 - x1) * line.slope;
    }
    s.x = {x1, x1, x2, x2};
    s.y = {y1 + k, y1 + k + t - 1, y2 + k + t - 1, y2 + k};
    return s;
}

} // namespace

bool PlaceStem(const TNoteData& n, bool toBeamPoint, bool smallStave, LayoutTarget target, TStroke& stem)
{
    const TPoint32 far = toBeamPoint ? n.beamPoint : n.stemEnd;
    const bool print = target == LayoutTarget::Print;
    if (!smallStave)
        return PlaceNormalStem(n, far, toBeamPoint, print, stem);

    // Small stave: both ends 5/8 of the way from the centre line.
    if (n.nsize != 0 && n.nsize != 1)
        return false;
    const bool up = StemDirection(n) == stemUp;
    // Positions are four pixels apart and count upward while y grows downward: stemStart.y = 100
    // with p = 2 puts the centre line at 108.
    const int c = n.stemStart.y + n.p * 4;
    const int y1 = SmallStaveY(c, n.stemStart.y);
    const int y2 = SmallStaveY(c, far.y);
    if (n.nsize == 0) {
        // Here far.x is not used: toBeamPoint changes the length of a small-stave stem, not its x.
        const int x = up ? n.stemStart.x - 2 : n.stemStart.x + 2;
        stem = print ? Vertical(x, y1, y2, 1, true) : Vertical(x, y1, y2, -1, false);
    } else {
        const int x = up ? n.stemStart.x - 1 : n.stemStart.x;
        stem = print ? Vertical(x + (up ? 2.0 / 3 : 2.0), y1, y2, 2.0 / 3, true) : Vertical(x, y1, y2, -1, false);
    }
    return true;
}

int LedgerHalfWidth(const TNoteData& n, bool smallStave)
{
    const bool smallHead = n.nsize == 5 || (n.nsize == 1 && n.d != durBreve)
                           || (n.nsize == 2 && n.d == durQuaver);
    if (smallHead)
        return smallStave ? 4 : 5;
    int w = smallStave ? 5 : 7;
    // Long heads of size 0 widen the line on both sides: a breve on a normal stave gets 7 + 4 =
    // 11.
    if (n.nsize == 0)
        w += n.d == durSemibreve ? 2 : n.d == durBreve ? 4 : 0;
    return w;
}

TLedgerLines PlaceLedgerLines(const TNoteData& n, bool smallStave)
{
    TLedgerLines lines;
    lines.halfWidth = LedgerHalfWidth(n, smallStave);
    if (n.p >= 6) {
        lines.first = 6;
        lines.step = 2;
        // The division drops the odd step of a note in a space: p = 9 gives two lines, at 6 and 8.
        // Positions -5 to 5 leave the count at 0.
        lines.count = (n.p - 6) / 2 + 1;
    } else if (n.p <= -6) {
        lines.first = -6;
        lines.step = -2;
        lines.count = (-6 - n.p) / 2 + 1;
    }
    return lines;
}

bool RestLedgerPosition(const TNoteData& rest, int& position)
{
    const int p = rest.p;
    switch (rest.d) {
    case durBreve:
        if (p > 5) {
            position = p;
            return true;
        }
        if (p < -7) {
            position = p + 2;
            return true;
        }
        return false;
    case durSemibreve:
        // The line lies two positions above p, so p = 4 already needs the one at 6, while below
        // the stave p = -8 is the first to need one, at -6.
        if (p > 3 || p < -7) {
            position = p + 2;
            return true;
        }
        return false;
    case durMinim:
        if (p > 5 || p < -5) {
            position = p;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool PlaceGraceSlash(const TNoteData& n, TStroke& slash)
{
    const bool startsGroup = n.b_lf == 0 && n.b_rt != 0;
    if (n.nsize != 5 || n.d < durQuaver || !startsGroup || !n.showTail)
        return false;
    const int dir = StemDirection(n);
    if (dir != stemUp && dir != stemDown)
        return false;
    const int x1 = n.stemEnd.x - 4;
    const int y1 = dir == stemUp ? n.stemEnd.y - 4 : n.stemEnd.y + 4;
    const int y2 = dir == stemUp ? y1 - 8 : y1 + 8;
    slash = TStroke{double(x1), double(y1), double(x1 + 8), double(y2), 0, false};
    return true;
}

TBeamStrokes PlaceBeamStrokes(const Score& score, const TBeamGroupGeometry& group, LayoutTarget target)
{
    const bool print = target == LayoutTarget::Print;
    const std::vector<TBeamMember>& notes = group.notes;
    const int t = group.t, g = group.g;
    TBeamStrokes out;
    out.stems.reserve(notes.size());
    for (const TBeamMember& m : notes) {
        const bool smallStave = score.Stave(m.stave).size != 0;
        const int y1 = m.start.y - (m.up && smallStave ? 1 : 0);
        if (!print)
            out.stems.push_back(Vertical(m.n.fbx, y1, m.n.fby, -1, false));
        else
            out.stems.push_back(Vertical(m.n.fbx + (m.up ? 1.0 / 3 : 2.0 / 3), y1, m.n.fby, -1, true));
    }

    const std::size_t count = notes.size();
    // Notes i and j joined on one level.
    const auto join = [&](std::size_t i, int level, std::size_t j) {
        // Levels count upward, hence the minus: with t = 4 and g = 2, level 1 lies 6 pixels above
        // the beam line.
        const double dy =
            -level * (t + g) + PrintDrop(print, notes[i].up, notes[i].n.nsize == 1 || notes[j].n.nsize == 1);
        out.segments.push_back(BeamSegment(group, print, notes[i].end.x, notes[j].end.x, dy));
    };
    // Has to agree with the joining loop below, because the stub pass takes this many beams as
    // already drawn.
    const auto shared = [&](std::size_t i) {   // beams shared by notes i and i + 1
        return notes[i + 1].n.singleb ? 1 : std::min(notes[i].beams, notes[i + 1].beams);
    };
    // Written as i + 1 < count because count is unsigned, and count - 1 would wrap round for an
    // empty group.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const TBeamMember& a = notes[i];
        const TBeamMember& b = notes[i + 1];
        if (b.n.singleb) {
            join(i, b.up ? a.hi : a.lo, i + 1);
            continue;
        }
        for (int level = std::max(a.lo, b.lo); level <= std::min(a.hi, b.hi); ++level)
            join(i, level, i + 1);
    }

    for (std::size_t i = 0; i < count; ++i) {
        const TBeamMember& m = notes[i];
        const int left = i > 0 ? shared(i - 1) : 0;
        const int right = i + 1 < count ? shared(i) : 0;
        // The better-joined side decides: a note with two beams that shares one to the left and
        // two to the right needs no stub.
        const int joined = std::max(left, right);
        if (m.beams <= joined)
            continue;
        bool toRight;
        if (i == 0) {
            toRight = true;
        } else if (i + 1 == count) {
            toRight = false;
        } else {
            const TBeamMember& prev = notes[i - 1];
            const TBeamMember& next = notes[i + 1];
            // Neighbours equal in both beams and dots leave the stub pointing left.
            toRight = next.beams > prev.beams || (next.beams == prev.beams && next.n.dots > prev.n.dots);
        }
        if (m.n.singleb)
            toRight = true;
        // Tested last, so a single-beam note on the right overrides the rule just above.
        if (i + 1 < count && notes[i + 1].n.singleb)
            toRight = false;
        const int width = HeadWidth(m.n, score.Stave(m.stave).size != 0);
        const int x2 = m.end.x + (toRight ? width : -width);
        for (int h = joined; h < m.beams; ++h) {
            // Stubs carry on from the joined levels, down from hi for an up stem and up from lo
            // for a down stem. With hi = 1, two beams and one joined, h = 1 gives level 0.
            const int level = m.up ? m.hi - h : m.lo + h;
            out.segments.push_back(
                BeamSegment(group, print, m.end.x, x2, -level * (t + g) + PrintDrop(print, m.up, m.n.nsize == 1)));
        }
    }
    return out;
}
