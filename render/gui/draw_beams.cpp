#include "render/gui/draw_beams.h"

#include "model/beam_links.h"
#include "model/lookups.h"
#include "model/score.h"
#include "model/utilities.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Beam thickness and gap, minimum stem clearance by [small stave][small notes].
constexpr int BeamThickness[2][2] = {{4, 2}, {2, 2}};
constexpr int BeamGap[2][2] = {{2, 1}, {1, 0}};
constexpr int MinStemClearance[2][2] = {{16, 8}, {10, 5}};

// Stem tremolo strokes by [small stave][small note].
constexpr int StrokeThickness[2][2] = {{4, 2}, {3, 2}};
constexpr int StrokeSpacing[2][2] = {{2, 1}, {1, 1}};
constexpr int StrokeStep[2][2] = {{6, 3}, {4, 3}};
constexpr int StrokeHalfWhole[2][2] = {{7, 5}, {6, 4}};
constexpr int StrokeHalfStem[2][2] = {{5, 3}, {4, 2}};
constexpr int StrokeHalfFlag[2][2] = {{4, 3}, {3, 2}};
constexpr int StrokeXShift[2][2] = {{0, 1}, {0, 1}};

constexpr int BeamGroupGuard = 256;

bool IsBeamNote(int stave, int index)
{
    if (stave < 1 || stave > NStaves || !Staves[stave])
        return false;
    const TStave& st = Stave(stave);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

bool IsSmallBeamStave(int stave) { return Stave(stave).size != 0; }

int BeamScaleTowards(int c, int y)
{
    return c + MulDiv(y - c, StaveGapTable[1], StaveGapTable[0]);
}

Colour BeamLineColour(Colour colour)
{
    return PrintMode && colour != PaperColour ? 0 : colour;
}

int RoundBeam(double v) { return int(RoundHalfEven(v)); }

struct TBeamMember {
    int stave = 0;
    int index = 0;
    int x = 0;
    TNoteData n{};
    bool up = true;
    int beams = 0;
    TPoint32 start{};
    TPoint32 end{};
    int lo = 0;
    int hi = 0;
};

// One beam group being drawn.
struct TBeamGroup {
    std::vector<TBeamMember> notes;
    TBeamLine line;
    int t = 4;
    int g = 2;
    bool smallNotes = false;
    Colour colour = 0;

    // dy is in page pixels; print may add thirds of one.
    void Segment(double x1, double x2, double dy) const
    {
        const int k = (-t) / 2 - 1;
        if (!PrintMode) {
            const int ix1 = int(x1), ix2 = int(x2);
            const int y1 = line.RoundY(ix1) + int(dy);
            const int y2 = y1 + RoundBeam((ix2 - ix1) * line.slope);
            DrawIntPolygon({QPoint(ix1, y1 + k), QPoint(ix1, y1 + k + t - 1), QPoint(ix2, y2 + k + t - 1),
                            QPoint(ix2, y2 + k)},
                           colour, false, false);
            return;
        }
        // The right end reaches a third of a screen pixel further.
        if (x2 >= x1)
            x2 += 1.0 / 3;
        else
            x1 += 1.0 / 3;
        const double y1 = line.Y(x1) + dy;
        const double y2 = y1 + (x2 - x1) * line.slope;
        DrawRealPolygon({QPointF(x1, y1 + k), QPointF(x1, y1 + k + t - 1), QPointF(x2, y2 + k + t - 1),
                         QPointF(x2, y2 + k)},
                        BeamLineColour(colour), false);
    }

    // Beams of small up-stem notes hang two print pixels lower, so that
    // their thin beams meet the stem ends rather than ride above them.
    static double PrintDrop(bool up, bool small) { return PrintMode && up && small ? 2.0 / 3 : 0; }

    void Level(std::size_t i, int level, std::size_t j) const
    {
        const double dy = -level * (t + g)
                          + PrintDrop(notes[i].up, notes[i].n.nsize == 1 || notes[j].n.nsize == 1);
        Segment(notes[i].end.x, notes[j].end.x, dy);
    }
};

// Chain the level range of note i to that of the note before it.
void ChainLevels(TBeamMember& m, const TBeamMember& prev)
{
    const int k = m.beams;
    if (k == prev.beams) {
        m.lo = prev.lo;
        m.hi = prev.hi;
    } else if (k > prev.beams) {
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
    if (count == 2) {
        if (dx != 0)
            line.slope = ClampBeamSlope((target[1] - target[0]) / dx / 2);
        line.intercept = (target[0] - line.slope * notes[0].end.x + target[1] - line.slope * notes[1].end.x) / 2;
    } else if (lowestDown < highestUp) {
        if (dx != 0)
            line.slope = ClampBeamSlope(0.5 * (target.back() - target.front()) / dx);
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += target[i] - line.slope * notes[i].end.x;
        line.intercept = sum / double(count);
    } else {
        line.intercept = (nDown * highestDown + nUp * lowestUp) / double(count);
    }
    return line;
}

// Collects the group of (stave, index) from its first note; false when the
// links lead nowhere.
bool CollectGroup(int stave, int index, std::vector<TBeamMember>& notes, bool& flat)
{
    int s = stave, i = index;
    for (int guard = 0; guard < BeamGroupGuard && Stave(s).objects[i].note.b_lf; ++guard) {
        const int bs = BeamBackStave(s, i);
        const int back = Stave(s).objects[i].note.b_lf;
        if (!IsBeamNote(bs, back))
            return false;
        s = bs;
        i = back;
    }
    const int firstStave = s, firstIndex = i;
    flat = false;
    for (int guard = 0; guard < BeamGroupGuard; ++guard) {
        TScoreObject& o = Stave(s).objects[i];
        if (!o.note.validated)
            LayoutChord(s, o.x, false);
        TBeamMember m;
        m.stave = s;
        m.index = i;
        m.x = o.x;
        m.n = o.note;
        m.up = StemDirection(m.n) != stemDown;
        m.n.s = m.up ? stemUp : stemDown;
        m.beams = BeamCount(m.n);
        notes.push_back(m);
        flat = flat || o.note.flatb;
        if (!o.note.b_rt)
            break;
        const int ns = BeamOnStave(s, i);
        const int next = o.note.b_rt;
        if (!IsBeamNote(ns, next))
            break;
        s = ns;
        i = next;
    }
    if (flat)
        SetBeamChainFlat(firstStave, firstIndex, true);
    return true;
}

} // namespace

int TBeamLine::RoundY(double x) const { return RoundBeam(Y(x)); }

int BeamCount(const TNoteData& n) { return n.d >= durQuaver ? n.d - 3 : 0; }

int TremoloBeamCount(const TNoteData& n) { return n.d > durQuaver ? n.d - 3 : 1; }

double ClampBeamSlope(double s) { return std::clamp(s, -0.4, 0.4); }

// ---------------------------------------------------------------------------
// Beam groups

void DrawBeams(int stave, int index, bool draw, bool direct, Colour colour)
{
    if (!IsBeamNote(stave, index))
        return;
    TBeamGroup group;
    group.colour = colour;
    std::vector<TBeamMember>& notes = group.notes;
    bool flat = false;
    if (!CollectGroup(stave, index, notes, flat) || notes.size() < 2)
        return;

    const bool smallStave = IsSmallBeamStave(stave);
    bool anyUp = false, anyDown = false;
    for (TBeamMember& m : notes) {
        TStave& st = Stave(m.stave);
        if (m.n.stemEnd.x == 0 && m.n.stemEnd.y == 0) {
            LayoutChord(m.stave, m.x, false);
            const std::uint8_t s = m.n.s;
            m.n = st.objects[m.index].note;
            m.n.s = s;
        }
        m.start = m.n.stemStart;
        m.end = m.n.stemEnd;
        if (draw && DebugOption('E') && !PrintMode)
            DrawDot(m.end.x, m.end.y, 2, 0x0000FF);
        (m.up ? anyUp : anyDown) = true;
        group.smallNotes = group.smallNotes || m.n.nsize == 1;
    }
    group.t = BeamThickness[smallStave][group.smallNotes];
    group.g = BeamGap[smallStave][group.smallNotes];
    const int t = group.t, g = group.g;

    for (TBeamMember& m : notes) {
        const TStave& st = Stave(m.stave);
        if (st.size == 0)
            continue;
        if (m.up)
            m.end.y -= 2;
        else if (!group.smallNotes)
            m.end.y += 2;
        m.start.y = BeamScaleTowards(st.sy, m.start.y);
        m.end.y = BeamScaleTowards(st.sy, m.end.y);
    }

    // By the notes' own x: a stem on the other side of its head must not
    // swap two close notes of different stem directions.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TBeamMember& a, const TBeamMember& b) { return a.x < b.x; });

    TBeamLine& line = group.line;
    const TBeamMember& first = notes.front();
    const TBeamMember& last = notes.back();
    if (anyUp && anyDown) {
        line = MixedStemBeamLine(notes, t, g);
    } else {
        const double dx = last.end.x - first.end.x;
        if (!flat && dx != 0)
            line.slope = ClampBeamSlope(0.5 * (last.end.y - first.end.y) / dx);
        const double b1 = first.end.y - line.slope * first.end.x;
        const double b2 = last.end.y - line.slope * last.end.x;
        line.intercept = anyUp ? std::min(b1, b2) : std::max(b1, b2);

        // Keep every stem at least the minimum length clear of its beams.
        double shortest = 1e9;
        for (const TBeamMember& m : notes) {
            const int k = m.beams;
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
        m.n.fby = m.n.beamPoint.y - outer * (t + g) - t / 2;
        if (draw && DebugOption('E') && !PrintMode) {
            DrawDot(m.n.beamPoint.x, m.n.beamPoint.y, 3, 0x0080FF);
            DrawDot(m.n.fbx, m.n.fby, 8, 0xFFFF00);
        }
    }

    if (draw) {
        const Colour stemColour = BeamLineColour(colour);
        for (const TBeamMember& m : notes) {
            const int y1 = m.start.y - (m.up && IsSmallBeamStave(m.stave) ? 1 : 0);
            if (!PrintMode) {
                DrawLine(m.n.fbx, y1, m.n.fbx, m.n.fby, -1, stemColour, direct);
            } else {
                const double x = m.n.fbx + (m.up ? 1.0 / 3 : 2.0 / 3);
                DrawRealLine(stemColour, direct, false, -1, x, y1, x, m.n.fby);
            }
        }

        const std::size_t count = notes.size();
        auto shared = [&](std::size_t i) {   // beams shared by notes i and i + 1
            return notes[i + 1].n.singleb ? 1 : std::min(notes[i].beams, notes[i + 1].beams);
        };
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const TBeamMember& a = notes[i];
            const TBeamMember& b = notes[i + 1];
            if (b.n.singleb) {
                group.Level(i, b.up ? a.hi : a.lo, i + 1);
                continue;
            }
            for (int level = std::max(a.lo, b.lo); level <= std::min(a.hi, b.hi); ++level)
                group.Level(i, level, i + 1);
        }

        for (std::size_t i = 0; i < count; ++i) {
            const TBeamMember& m = notes[i];
            const int left = i > 0 ? shared(i - 1) : 0;
            const int right = i + 1 < count ? shared(i) : 0;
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
                toRight = next.beams > prev.beams || (next.beams == prev.beams && next.n.dots > prev.n.dots);
            }
            if (m.n.singleb)
                toRight = true;
            if (i + 1 < count && notes[i + 1].n.singleb)
                toRight = false;
            const int width = HeadWidth(m.n, IsSmallBeamStave(m.stave));
            const int x2 = m.end.x + (toRight ? width : -width);
            for (int h = joined; h < m.beams; ++h) {
                const int level = m.up ? m.hi - h : m.lo + h;
                group.Segment(m.end.x, x2, -level * (t + g) + TBeamGroup::PrintDrop(m.up, m.n.nsize == 1));
            }
        }
    }

    for (const TBeamMember& m : notes) {
        TNoteData& stored = Stave(m.stave).objects[m.index].note;
        stored.beamPoint = m.n.beamPoint;
        stored.fbx = m.n.fbx;
        stored.fby = m.n.fby;
    }
}

// ---------------------------------------------------------------------------
// Tremolos

void DrawStroke(QPoint p1, QPoint p2, int thickness, bool direct, Colour colour)
{
    p1.rx() += 1;
    p2.rx() += 1;
    if (PrintMode) {
        if (!HasDrawTarget() || colour == PaperColour)
            return;
        p1 = QPoint(PrintX(p1.x()), PrintY(p1.y()));
        p2 = QPoint(PrintX(p2.x()), PrintY(p2.y()));
        thickness *= 3;
    }
    const int h = (thickness % 2 == 0 ? thickness - 1 : thickness) / 2;
    if (PrintMode) {
        Canvas canvas = TargetCanvas();
        canvas.SetPen(0, 1, PenMode::Copy);
        for (int l = -h; l <= h; ++l)
            canvas.Line(p1.x(), p1.y() + l, p2.x(), p2.y() + l);
        return;
    }
    for (int l = -h; l <= h; ++l)
        DrawLine(p1.x(), p1.y() + l, p2.x(), p2.y() + l, -1, colour, direct);
}

double TremoloSlope(int stave, int index, int side)
{
    if (!IsBeamNote(stave, index))
        return -0.4;
    const TNoteData& n = Stave(stave).objects[index].note;
    const int partner = side == 1 ? n.b_lf : n.b_rt;
    const int ps = side == 1 ? BeamBackStave(stave, index) : BeamOnStave(stave, index);
    double s = 1.0;
    if (partner && IsBeamNote(ps, partner)) {
        const TPoint32 a = n.beamPoint;
        const TPoint32 b = Stave(ps).objects[partner].note.beamPoint;
        if (a.x != b.x)
            s = double(b.y - a.y) / double(b.x - a.x);
    }
    return std::min(1.8 * s, -0.4);
}

void DrawStemTremolo(int stave, int index, Colour colour, bool direct)
{
    if (!IsBeamNote(stave, index))
        return;
    const TScoreObject& o = Stave(stave).objects[index];
    const TNoteData& n = o.note;
    if (n.rest || !n.strem)
        return;
    const bool beamed = n.b_lf || n.b_rt;
    if (beamed && n.beamPoint.x == 0 && n.beamPoint.y == 0)
        return;
    const bool ss = IsSmallBeamStave(stave);
    const bool sn = n.nsize == 1;
    const int T = StrokeThickness[ss][sn];
    const int S = StrokeStep[ss][sn];
    const bool up = StemDirection(n) != stemDown;
    int k = n.tbars;
    double slope = -0.4;
    int x = 0, y = 0, half = 0;

    if (n.d <= durSemibreve) {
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
            slope = TremoloSlope(stave, index, n.b_lf ? 1 : 0);
            x = n.beamPoint.x - (ss ? 1 : 0);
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
            static constexpr int Normal[2][3] = {{14, 18, 22}, {-12, -16, -20}};
            static constexpr int Small[2][3] = {{9, 10, 13}, {-8, -10, -12}};
            if (n.d <= durDemisemiquaver)
                y += (sn ? Small : Normal)[up ? 0 : 1][n.d - durQuaver];
            half = StrokeHalfFlag[ss][sn];
        }
    }
    x += StrokeXShift[ss][sn];

    const int o2 = RoundBeam(2 * half * slope) / 2;
    for (int i = 0; i < k; ++i) {
        DrawStroke(QPoint(x - half, y - o2), QPoint(x + half, y + o2), T, direct, colour);
        y += up ? S : -S;
    }
}

void DrawTremoloBeams(int stave, int index, Colour colour, bool direct)
{
    if (!IsBeamNote(stave, index))
        return;
    const TScoreObject& o = Stave(stave).objects[index];
    const TNoteData& n = o.note;
    if (n.rest || !n.btrem || !n.b_lf)
        return;
    const int ps = BeamBackStave(stave, index);
    if (!IsBeamNote(ps, n.b_lf))
        return;
    const TScoreObject& po = Stave(ps).objects[n.b_lf];
    const TNoteData& pn = po.note;
    const bool ss = IsSmallBeamStave(stave);
    const bool small = n.nsize == 1 || pn.nsize == 1;
    const int t = BeamThickness[ss][small];
    const int g = BeamGap[ss][small];
    const bool up = StemDirection(n) != stemDown;
    const bool partnerUp = StemDirection(pn) != stemDown;

    TPoint32 a{}, b{};   // partner end, note end
    int bars = n.tbars;
    if (n.d <= durSemibreve) {
        a = TPoint32{po.x, po.y};
        b = TPoint32{o.x, o.y};
    } else if (n.d <= durCrotchet) {
        DrawStem(pn, colour, direct, false, IsSmallBeamStave(ps));
        DrawStem(n, colour, direct, false, ss);
        a = pn.stemEnd;
        b = n.stemEnd;
        a.y += up ? -1 : 1;
        b.y += partnerUp ? -1 : 1;
    } else {
        a = pn.beamPoint;
        b = n.beamPoint;
        bars -= TremoloBeamCount(n);
    }
    if (a.x == b.x)
        return;
    const double slope = double(b.y - a.y) / double(b.x - a.x);
    const int step = up ? t + g : -(t + g);

    int offset;
    if (n.d <= durSemibreve)
        offset = RoundBeam((t + g) * (bars - 1) / 2.0);
    else if (n.d <= durCrotchet)
        offset = up ? 2 : -2;
    else
        offset = (up ? 1 : -1) * TremoloBeamCount(n) * (t + g) - 1;
    a.y += offset;
    b.y += offset;

    const int pull = n.d <= durSemibreve ? 12 : n.d == durMinim ? 0 : 8;
    const int dir = b.x > a.x ? 1 : -1;
    const int dy = RoundBeam(pull * slope) * dir;
    a.x += pull * dir;
    a.y += dy;
    b.x -= pull * dir;
    b.y -= dy;

    for (int i = 0; i < bars; ++i) {
        DrawStroke(QPoint(a.x, a.y), QPoint(b.x, b.y), t, direct, colour);
        a.y += step;
        b.y += step;
    }
}

// ---------------------------------------------------------------------------

void InstallBeamDrawing()
{
    TNoteRendererHooks hooks = NoteRendererHooks();
    hooks.drawBeams = DrawBeams;
    hooks.drawTremoloBeams = DrawTremoloBeams;
    hooks.drawStemTremolo = DrawStemTremolo;
    SetNoteRendererHooks(hooks);
}
