/*
 * Works out where a note's head, flag, staccato and emphasis glyph go, without drawing them.
 * ComputeNotePlacement is the entry: it copies the note record, lays the chord's geometry over the
 * copy and hands it to the three Place functions, which work only on what they are passed. Page y
 * grows downwards and staveY is the stave's middle line, so a positive offset lies below it. Heads
 * and flags are computed at full size and then mapped through SmallStaveY, whereas articulations
 * take the stave's real gap and do their own scaling.
 */
#include "layout/note_placement.h"

#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "model/lookups.h"
#include "model/number_utils.h"
#include "model/score.h"
#include "model/small_stave.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Emphasis (emp) and staccato (stac) kinds.
enum : std::uint8_t { empBar = 1, empAccent = 2, empMarcato = 3, empBarTail = 4, empAccentTail = 5,
                      empMarcatoTail = 6 };
// In both lists the head-side kinds come before the tail-side kinds; the range tests below rely on
// that order, so a new kind cannot simply be appended.
enum : std::uint8_t { stacDot = 1, stacWedge = 2, stacDotTail = 3, stacWedgeTail = 4 };

// Indexes count from 1. The stave is checked for range and presence before Stave() is used, and
// the object index before its type is read.
bool IsNote(const Score& score, int stave, int index)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return false;
    const TStave& st = score.Stave(stave);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

} // namespace

TPoint32 PlaceHead(const TNoteData& n, int x, int y, int staveY, bool smallStave)
{
    if (smallStave)
        y = SmallStaveY(staveY, y) - 1;
    y += (n.nsize == 1 && (n.d == durSemibreve || n.d == durMinim)) ? 2 : 1;
    int hx = n.headX;
    // Only a head standing off the object's own x is shifted: 3 pixels right for a stem down, 3
    // left otherwise.
    if (smallStave && n.headX != x)
        hx += StemDirection(n) == stemDown ? 3 : -3;
    return TPoint32{hx, y};
}

TFlagPlace PlaceFlag(const TNoteData& n, TPoint32 stemEnd, int staveY, bool smallStave, LayoutTarget target)
{
    const int dir = StemDirection(n);
    if (n.d < durQuaver || dir == stemNone || n.b_lf || n.b_rt)
        return {};
    const bool up = dir == stemUp;

    double f = 1.0;
    const int length = std::abs(n.stemStart.y - n.stemEnd.y);
    const int full = (7 * StaveGapTable[0]) / 2;   // 28: 3.5 gaps
    // A short full-size stem shrinks its flag in proportion: length 21 of 28 gives f = 0.75. Small
    // staves and small notes keep f at 1.
    if (!smallStave && n.nsize == 0 && length < full)
        f = double(length) / full;

    const std::uint8_t glyph = FlagGlyph(n);
    if (glyph == NoSymbol)
        return {};
    int x = stemEnd.x + (up ? -5 : 4);
    int y = stemEnd.y + (up ? 33 : -28);

    if (smallStave) {
        if (n.nsize == 0 && !up)
            x += 1;
        if (n.nsize == 1 && up)
            x += 1;
        if (n.nsize == 1 && !up && n.d == durHemidemisemiquaver)
            x -= 1;
        if (target == LayoutTarget::Print && n.nsize == 1)
            x -= 1;
    }
    // The exact comparison works because f is either the untouched 1.0 or a quotient below 1. At f
    // = 0.75 the shift is 7, so the offset from the stem end drops from 33 to 26 for a stem up,
    // and from -28 to -21 for a stem down.
    if (f != 1.0) {
        const int shift = int(RoundHalfEven((1 - f) * full));
        if (up) {
            y -= shift;
            x += 1;
        } else {
            y += shift;
        }
    }
    // Mapped last, so the offsets above are full-size distances and shrink with the stave.
    if (smallStave)
        y = SmallStaveY(staveY, y);
    return TFlagPlace{glyph, TPoint32{x, y}, f};
}

TArticulationPlaces PlaceArticulations(const TNoteData& n, int x, int y, int gap, int staveY)
{
    if (n.emp == 0 && n.stac == 0)
        return {};
    const int dir = StemDirection(n);
    const bool up = dir == stemUp;
    const bool down = dir == stemDown;
    const int h = gap / 2;
    const int c = staveY;
    const bool small = gap < StaveGapTable[0];
    const bool headEnd = NoteIsHeadEnd(n);
    const bool stemEnd = n.showTail != 0;
    // Head-side marks go below a stem-up note and above any other; tail
    // marks go below a stem-down note and above any other.
    const int headOut = up ? 1 : -1;
    const int tailOut = down ? 1 : -1;

    // A mark on a line position c + k gap with k within the stave's side of
    // the note.
    auto onLineInRange = [&](int my) {
        // Testing the remainder first makes the division exact, also above the middle line where
        // my - c is negative. The range is open on the side away from the mark's stave edge, so
        // ledger-line positions there count too.
        if ((my - c) % gap != 0)
            return false;
        const int k = (my - c) / gap;
        if (up)
            return k <= 2;
        if (down)
            return k >= -2;
        return k >= -2 && k <= 2;
    };

    // An fbx of 0 means there is no beam point, and the tail marks then hang on the stem end.
    TPoint32 tail = n.fbx != 0 ? TPoint32{n.fbx, n.fby} : n.stemEnd;

    bool haveEmp = false;
    int ex = 0, ey = 0;
    std::uint8_t empGlyph = NoSymbol;
    bool empTail = false;

    if (n.emp >= empBar && n.emp <= empMarcato && headEnd) {
        haveEmp = true;
        ex = x;
        ey = y;
        if (small) {
            // Only the note's distance from the middle line is scaled here; the offsets added
            // below already use the small gap.
            ey = c + MulDiv(y - c, gap, StaveGapTable[0]) + 1;
            ex = x + 2;
        }
        switch (n.emp) {
        case empBar:
            ey += headOut * gap;
            empGlyph = 77;
            break;
        case empAccent:
            ey += headOut * ((3 * gap) / 2);
            empGlyph = 76;
            break;
        default: {
            // The marcato ignores the ey set above and works from the position, held at or beyond
            // the outer line: with a stem up, gap 8 and p = 0, position becomes -4 and ey is c +
            // 16.
            const int position = up ? std::min<int>(n.p, -4) : std::max<int>(n.p, 4);
            ey = c - (gap * position) / 2;
            empGlyph = up ? 221 : 75;
            break;
        }
        }
    } else if (n.emp >= empBarTail && n.emp <= empMarcatoTail && headEnd) {
        haveEmp = true;
        empTail = true;
        ex = tail.x + (up ? -4 : 4);
        // This half gap towards the note is taken back by the offsets below: with gap 8 and a stem
        // up, a bar ends at tail.y + 4 - 8, 4 pixels above the tail.
        ey = tail.y + (up ? h : -h);
        switch (n.emp) {
        case empBarTail:
            ey += tailOut * gap;
            empGlyph = 77;
            break;
        case empAccentTail:
            ey += tailOut * ((3 * gap) / 2) + (down ? 2 : 0);
            empGlyph = 76;
            break;
        default:
            empGlyph = down ? 221 : 75;
            break;
        }
        // Keeps these marks at least three gaps from the middle line, however short the stem. The
        // tail marcato has no other outward offset.
        if (n.emp == empAccentTail || n.emp == empMarcatoTail) {
            if (down)
                ey = std::max(ey, c + 3 * gap);
            else
                ey = std::min(ey, c - 3 * gap);
        }
        if (n.emp == empMarcatoTail && down)
            ey -= 2;
    }

    // Bars and accents off the lines inside the stave.
    if (haveEmp && (n.emp == empBar || n.emp == empAccent || n.emp == empBarTail) && onLineInRange(ey)) {
        // On a stemmed note a bar steps half a gap further out, while an accent steps back towards
        // the note.
        if (n.emp == empBar)
            ey += up ? h : -h;
        else
            ey += up ? -h : h;
    }
    // An accent on a note in a space goes one gap further out. With a stem up, gap 8, p = -1 and y
    // = c + 4, it starts at c + 16, leaves the line for c + 12 and ends here at c + 20.
    if (haveEmp && n.emp == empAccent && (n.p % 2) != 0) {
        const int k = (ey - c) / gap;
        const bool inRange = up ? k <= 2 : down ? k >= -2 : (k >= -2 && k <= 2);
        if (inRange)
            ey += headOut * gap;
    }

    bool haveStac = false;
    int sx = 0, sy = 0;
    std::uint8_t stacGlyph = NoSymbol;
    if (n.stac >= stacDot && n.stac <= stacWedge && headEnd) {
        haveStac = true;
        sx = x;
        sy = y + headOut * gap;
        const bool onLine = n.p % 2 == 0;
        const bool inside = up ? n.p >= -3 : n.p < 4;
        // One gap from a note on a line is the next line, so the mark goes on into the space: from
        // y = c with gap 8 and a stem up to c + 12.
        if (onLine && inside)
            sy += headOut * h;
        stacGlyph = n.stac == stacDot ? 71 : (up ? 73 : 74);
    } else if (n.stac >= stacDotTail && n.stac <= stacWedgeTail && stemEnd) {
        haveStac = true;
        sx = tail.x - 1;
        sy = down ? tail.y + h + 3 : tail.y - h;
        if (down) {
            if (sy < c + 2 * gap)
                sy = c + (5 * gap) / 2;
        } else {
            if (sy > c - 2 * gap)
                sy = c - (5 * gap) / 2;
        }
        stacGlyph = n.stac == stacDotTail ? 71 : (down ? 73 : 74);
        if (n.emp >= empBarTail && n.emp <= empMarcatoTail)
            sx += down ? 3 : -3;
    }

    // With a staccato as well the emphasis keeps its distance.
    if (haveEmp && n.stac != 0 && dir != stemNone) {
        const int out = empTail ? tailOut : headOut;
        ey += out * (gap / 2 + 3);
        if (onLineInRange(ey)) {
            // Bars and marcatos step away from the note, accents back towards it, on either side.
            const bool downForUp = n.emp == empBar || n.emp == empMarcato || n.emp == empAccentTail;
            if (downForUp)
                ey += up ? h : -h;
            else
                ey += up ? -h : h;
        }
    }

    if (small) {
        if (haveStac) {
            // The staccato is scaled only here. A head-side emphasis had its note distance scaled
            // at the start, so scaling it again would draw it in twice.
            sy = c + MulDiv(sy - c, gap, StaveGapTable[0]);
            if (headEnd && n.stac <= stacWedge) {
                if (up) {
                    sy += 4;
                    if (n.stac == stacWedge) {
                        sx -= 1;
                        sy += 2;
                    }
                } else {
                    sy -= 4;
                    if (n.stac == stacWedge)
                        sy -= 2;
                }
            } else if (headEnd) {
                sy += up ? -8 : 10;
            }
            // These add to the nudges above: a head-side dot ends 7 pixels lower with a stem up,
            // but 1 higher otherwise.
            if (up) {
                if (n.stac == stacDot)
                    sy += 3;
                else if (n.stac == stacDotTail)
                    sy += 10;
            } else {
                if (n.stac == stacDot)
                    sy += 3;
                else if (n.stac == stacDotTail || n.stac == stacWedgeTail)
                    sy -= 5;
            }
            if (down && headEnd && n.stac >= stacDotTail)
                sx += 2;
            else if (up && headEnd && n.stac <= stacWedge)
                sx -= 1;
            else
                sx -= 3;
        }
        if (haveEmp) {
            switch (n.emp) {
            case empBar:
            case empBarTail: ex -= 4; break;
            case empAccent:
            case empAccentTail: ex -= 2; break;
            default: ex -= 1; break;
            }
            if (up) {
                if (n.emp == empBar)
                    ey += 2;
                else if (n.emp == empAccent)
                    ey -= 5;
                else if (n.emp == empBarTail)
                    ey += 10;
            } else {
                switch (n.emp) {
                case empBar: ey += 2; break;
                case empAccent:
                case empMarcatoTail: ey -= 10; break;
                case empMarcato: ey -= 4; break;
                case empBarTail: ey -= 5; break;
                case empAccentTail: ey -= 20; break;
                default: break;
                }
            }
        }
    }

    TArticulationPlaces out;
    if (haveStac)
        out.staccato = TGlyphPlace{stacGlyph, TPoint32{sx, sy}};
    if (haveEmp)
        out.emphasis = TGlyphPlace{empGlyph, TPoint32{ex, ey}};
    return out;
}


TNotePlacement ComputeNotePlacement(const Score& score, int stave, int index, LayoutTarget target)
{
    TNotePlacement out;
    if (!IsNote(score, stave, index))
        return out;
    const TStave& st = score.Stave(stave);
    const TScoreObject& o = st.objects[index];
    if (o.note.rest)
        return out;
    // The note as drawing reads it: its chord's layout over the record,
    // whose free beam point stays unless its beams give one.
    TNoteData n = o.note;
    int y = o.y;
    const TNoteGeometry g = KeptNoteGeometry(score, stave, index, target);
    if (g.laidOut) {
        const TPoint32 beamPoint = n.beamPoint;
        const std::int32_t fbx = n.fbx, fby = n.fby;
        // Overwrites the copy's beam fields as well, hence the saving before and restoring after.
        ApplyNoteGeometry(n, g);
        n.beamPoint = beamPoint;
        n.fbx = fbx;
        n.fby = fby;
        y = g.y;
    }
    const bool smallStave = st.size != 0;
    out.head = PlaceHead(n, o.x, y, st.sy, smallStave);
    if (n.showTail && !n.b_lf && !n.b_rt)
        out.flag = PlaceFlag(n, n.stemEnd, st.sy, smallStave, target);
    if (n.emp == 0 && n.stac == 0)
        return out;
    const bool tailMark = (n.emp >= empBarTail && n.emp <= empMarcatoTail) || n.stac >= stacDotTail;
    if ((n.b_lf || n.b_rt) && tailMark) {
        TPoint32 tail{};
        // Tail marks on a beamed note must start from the beam, so its point replaces the stored
        // one; an x of 0 would make PlaceArticulations fall back to the stem end.
        BeamPointsOf(score, stave, index, target, n.beamPoint, tail);
        n.fbx = tail.x;
        n.fby = tail.y;
    }
    // The marks follow headX, so they stay with a displaced head. They get the unmapped y, because
    // PlaceArticulations scales for small staves itself.
    out.articulations = PlaceArticulations(n, n.headX, y, StaveGap(score, stave), st.sy);
    return out;
}
