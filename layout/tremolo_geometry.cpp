/*
 * Turns a note's tremolo settings into a first stroke, a step and a count, with y growing
 * downwards. Both entry points check the indices, take a copy of the note with its geometry for
 * the target, and branch on length: semibreves and longer work from the head, minims and crotchets
 * from the stem end, shorter notes from the beam or flag. Sizes come from tables or beam measures
 * chosen by stave and note size.
 */
#include "layout/tremolo_geometry.h"

#include "layout/beam_geometry.h"
#include "model/beam_links.h"
#include "model/lookups.h"
#include "model/score.h"
#include "model/utilities.h"

#include <algorithm>

namespace {

// Stem tremolo strokes by [small stave][small note].
constexpr int StrokeThickness[2][2] = {{4, 2}, {3, 2}};
constexpr int StrokeSpacing[2][2] = {{2, 1}, {1, 1}};
constexpr int StrokeStep[2][2] = {{6, 3}, {4, 3}};
constexpr int StrokeHalfWhole[2][2] = {{7, 5}, {6, 4}};
constexpr int StrokeHalfStem[2][2] = {{5, 3}, {4, 2}};
constexpr int StrokeHalfFlag[2][2] = {{4, 3}, {3, 2}};
constexpr int StrokeXShift[2][2] = {{0, 1}, {0, 1}};

// Past the flag of an unbeamed quaver .. demisemiquaver, by [up][d - quaver].
constexpr int PastFlag[2][3] = {{14, 18, 22}, {-12, -16, -20}};
constexpr int PastSmallFlag[2][3] = {{9, 10, 13}, {-8, -10, -12}};

bool IsNote(const Score& score, int stave, int index)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return false;
    // The index is held against MaxObjects as well as nobj, so too large a count cannot lead past
    // the object array.
    const TStave& st = score.Stave(stave);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

int Round(double v) { return int(RoundHalfEven(v)); }

} // namespace

double TremoloSlope(const Score& score, LayoutTarget target, int stave, int index, int side)
{
    if (!IsNote(score, stave, index))
        return -0.4;
    const TNoteData& n = score.Stave(stave).objects[index].note;
    const int partner = side == 1 ? n.b_lf : n.b_rt;
    const int ps = side == 1 ? BeamBackStave(score, stave, index) : BeamOnStave(score, stave, index);
    // Without a usable partner, or with both ends at one x, s stays 1.0 and the final min gives
    // -0.4.
    double s = 1.0;
    if (partner && IsNote(score, ps, partner)) {
        TPoint32 a{}, b{}, tail{};
        BeamPointsOf(score, stave, index, target, a, tail);
        BeamPointsOf(score, ps, partner, target, b, tail);
        if (a.x != b.x)
            s = double(b.y - a.y) / double(b.x - a.x);
    }
    // Negative slopes rise to the right. A beam rising 10 over 20 has s = -0.5 and gives -0.9; a
    // level or falling beam gives -0.4.
    return std::min(1.8 * s, -0.4);
}

TTremoloStrokes ComputeStemTremolo(const Score& score, int stave, int index, LayoutTarget target)
{
    TTremoloStrokes out;
    if (!IsNote(score, stave, index))
        return out;
    const TScoreObject& o = score.Stave(stave).objects[index];
    if (o.note.rest || !o.note.strem)
        return out;
    const TNoteData n = NoteWithGeometry(score, stave, index, target);
    const bool beamed = n.b_lf || n.b_rt;
    // A beam point still at (0, 0) counts as a beam without layout, so the count stays 0.
    if (beamed && n.beamPoint.x == 0 && n.beamPoint.y == 0)
        return out;
    const bool ss = score.Stave(stave).size != 0;
    const bool sn = n.nsize == 1;
    const int S = StrokeStep[ss][sn];
    const bool up = StemDirection(n) != stemDown;
    int k = n.tbars;
    double slope = -0.4;
    int x = 0, y = 0, half = 0;

    if (n.d <= durSemibreve) {
        // The first stroke is the farthest from the head and the others step back towards it. With
        // S = 6 and k = 3 on a normal stave, reach is 24, so stem-up strokes lie 24, 18 and 12
        // above the head.
        const int reach = ss ? (up ? S + 3 : S + 1) * k : (S + 2) * k;
        x = o.x;
        y = up ? o.y - reach : o.y + reach;
        half = StrokeHalfWhole[ss][sn];
    } else if (n.d <= durCrotchet) {
        x = n.stemEnd.x;
        y = n.stemEnd.y;
        if (ss) {
            if (up) {
                x -= 3;
                y += S + 9;
            } else {
                x += 1;
                y -= S + 13;
            }
        } else {
            y += up ? S : -S;
        }
        if (k == 4) {
            if (!sn && !up)
                y += S / 2;
            if (sn)
                y += up ? -1 : 1;
        }
        half = StrokeHalfStem[ss][sn];
    } else {
        k -= TremoloBeamCount(n);
        if (beamed) {
            slope = TremoloSlope(score, target, stave, index, n.b_lf ? 1 : 0);
            x = n.beamPoint.x - (ss ? 1 : 0);
            // With a BeamCount of 2 and S = 6, past is 12: stem up starts 12 below the beam point,
            // stem down 12 + 2 + 2 = 16 above it.
            const int past = BeamCount(n) * S;
            y = up ? n.beamPoint.y + past : n.beamPoint.y - (past + StrokeSpacing[ss][sn] + 2);
            half = StrokeHalfStem[ss][sn];
        } else {
            x = n.stemEnd.x;
            y = n.stemEnd.y;
            if (ss) {
                x += up ? -3 : 1;
                y += up ? 8 : -8;
            }
            // The tables have three columns, so a note shorter than a demisemiquaver must not
            // index them and keeps its stem end.
            if (n.d <= durDemisemiquaver)
                y += (sn ? PastSmallFlag : PastFlag)[up ? 0 : 1][n.d - durQuaver];
            half = StrokeHalfFlag[ss][sn];
        }
    }
    x += StrokeXShift[ss][sn];

    // Halving one rounded rise keeps both ends equally far from y: half 5 and slope -0.4 give -4,
    // then -2, so the stroke runs from y + 2 to y - 2.
    const int rise = Round(2 * half * slope) / 2;
    out.count = std::max(k, 0);
    out.thickness = StrokeThickness[ss][sn];
    out.from = TPoint32{x - half, y - rise};
    out.to = TPoint32{x + half, y + rise};
    out.step = up ? S : -S;
    return out;
}

TTremoloBars ComputeTremoloBars(const Score& score, int stave, int index, LayoutTarget target)
{
    TTremoloBars out;
    if (!IsNote(score, stave, index))
        return out;
    const TScoreObject& o = score.Stave(stave).objects[index];
    if (o.note.rest || !o.note.btrem || !o.note.b_lf)
        return out;
    const int ps = BeamBackStave(score, stave, index);
    if (!IsNote(score, ps, o.note.b_lf))
        return out;
    out.present = true;
    out.partnerStave = ps;
    out.partnerIndex = o.note.b_lf;
    const TNoteData n = NoteWithGeometry(score, stave, index, target);
    const TScoreObject& po = score.Stave(ps).objects[o.note.b_lf];
    const TNoteData pn = NoteWithGeometry(score, ps, o.note.b_lf, target);
    const bool ss = score.Stave(stave).size != 0;
    const bool small = n.nsize == 1 || pn.nsize == 1;
    const int t = BeamThicknessOf(ss, small);
    const int g = BeamGapOf(ss, small);
    const bool up = StemDirection(n) != stemDown;
    const bool partnerUp = StemDirection(pn) != stemDown;

    TPoint32 a{}, b{};   // partner end, note end
    int bars = n.tbars;
    if (n.d <= durSemibreve) {
        a = TPoint32{po.x, po.y};
        b = TPoint32{o.x, o.y};
    } else if (n.d <= durCrotchet) {
        out.withStems = true;
        a = pn.stemEnd;
        b = n.stemEnd;
        a.y += up ? -1 : 1;
        b.y += partnerUp ? -1 : 1;
    } else {
        a = pn.beamPoint;
        b = n.beamPoint;
        bars -= TremoloBeamCount(n);
    }
    // Equal x would divide by zero below. The result then has present set but a count of 0, so
    // present alone does not promise bars.
    if (a.x == b.x)
        return out;
    const double slope = double(b.y - a.y) / double(b.x - a.x);

    int offset;
    if (n.d <= durSemibreve)
        offset = Round((t + g) * (bars - 1) / 2.0);
    else if (n.d <= durCrotchet)
        offset = up ? 2 : -2;
    else
        offset = (up ? 1 : -1) * TremoloBeamCount(n) * (t + g) - 1;
    a.y += offset;
    b.y += offset;

    // Both ends move inwards along their line, whichever note stands on the left. For ends (0, 0)
    // and (40, 20) a pull of 8 gives dy = 4, so the bar runs from (8, 4) to (32, 16). Minims get
    // no pull, so their bars reach both ends.
    const int pull = n.d <= durSemibreve ? 12 : n.d == durMinim ? 0 : 8;
    const int dir = b.x > a.x ? 1 : -1;
    const int dy = Round(pull * slope) * dir;
    a.x += pull * dir;
    a.y += dy;
    b.x -= pull * dir;
    b.y -= dy;

    out.strokes.count = std::max(bars, 0);
    out.strokes.thickness = t;
    out.strokes.from = a;
    out.strokes.to = b;
    out.strokes.step = up ? t + g : -(t + g);
    return out;
}
