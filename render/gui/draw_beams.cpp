#include "render/gui/draw_beams.h"

#include "model/beam_links.h"
#include "model/lookups.h"
#include "model/score.h"
#include "model/utilities.h"
#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_notes.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Stem tremolo strokes by [small stave][small note].
constexpr int StrokeThickness[2][2] = {{4, 2}, {3, 2}};
constexpr int StrokeSpacing[2][2] = {{2, 1}, {1, 1}};
constexpr int StrokeStep[2][2] = {{6, 3}, {4, 3}};
constexpr int StrokeHalfWhole[2][2] = {{7, 5}, {6, 4}};
constexpr int StrokeHalfStem[2][2] = {{5, 3}, {4, 2}};
constexpr int StrokeHalfFlag[2][2] = {{4, 3}, {3, 2}};
constexpr int StrokeXShift[2][2] = {{0, 1}, {0, 1}};

bool IsBeamNote(int stave, int index)
{
    if (stave < 1 || stave > NStaves || !Staves[stave])
        return false;
    const TStave& st = Stave(stave);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

bool IsSmallBeamStave(int stave) { return Stave(stave).size != 0; }

Colour BeamLineColour(const DrawSurface& surface, Colour colour)
{
    return surface.IsPrint() && colour != PaperColour ? 0 : colour;
}

int RoundBeam(double v) { return int(RoundHalfEven(v)); }

// Paints the beams of a laid-out group.
struct TBeamPainter {
    const DrawSurface& surface;
    const TBeamGroupGeometry& group;
    Colour colour = 0;

    // dy is in page pixels; print may add thirds of one.
    void Segment(double x1, double x2, double dy) const
    {
        const TBeamLine& line = group.line;
        const int t = group.t;
        const int k = (-t) / 2 - 1;
        if (!surface.IsPrint()) {
            const int ix1 = int(x1), ix2 = int(x2);
            const int y1 = line.RoundY(ix1) + int(dy);
            const int y2 = y1 + RoundBeam((ix2 - ix1) * line.slope);
            DrawIntPolygon(surface, {QPoint(ix1, y1 + k), QPoint(ix1, y1 + k + t - 1), QPoint(ix2, y2 + k + t - 1),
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
        DrawRealPolygon(surface, {QPointF(x1, y1 + k), QPointF(x1, y1 + k + t - 1), QPointF(x2, y2 + k + t - 1),
                         QPointF(x2, y2 + k)},
                        BeamLineColour(surface, colour), false);
    }

    // Beams of small up-stem notes hang two print pixels lower, so that
    // their thin beams meet the stem ends rather than ride above them.
    double PrintDrop(bool up, bool small) const { return surface.IsPrint() && up && small ? 2.0 / 3 : 0; }

    void Level(std::size_t i, int level, std::size_t j) const
    {
        const std::vector<TBeamMember>& notes = group.notes;
        const double dy = -level * (group.t + group.g)
                          + PrintDrop(notes[i].up, notes[i].n.nsize == 1 || notes[j].n.nsize == 1);
        Segment(notes[i].end.x, notes[j].end.x, dy);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Beam groups

void DrawBeams(const DrawSurface& surface, int stave, int index, bool draw, bool direct, Colour colour)
{
    TBeamGroupGeometry fresh;
    const TBeamGroupGeometry* kept = draw ? KeptBeamGroup(stave, index, surface.Layout(), fresh) : nullptr;
    if (!kept)
        return;
    const TBeamGroupGeometry& group = *kept;
    const std::vector<TBeamMember>& notes = group.notes;
    const TBeamPainter painter{surface, group, colour};
    const int t = group.t, g = group.g;
    if (DebugOption('E') && !surface.IsPrint())
        for (const TBeamMember& m : notes) {
            DrawDot(surface, m.n.stemEnd.x, m.n.stemEnd.y, 2, 0x0000FF);
            DrawDot(surface, m.n.beamPoint.x, m.n.beamPoint.y, 3, 0x0080FF);
            DrawDot(surface, m.n.fbx, m.n.fby, 8, 0xFFFF00);
        }

    const Colour stemColour = BeamLineColour(surface, colour);
    for (const TBeamMember& m : notes) {
        const int y1 = m.start.y - (m.up && IsSmallBeamStave(m.stave) ? 1 : 0);
        if (!surface.IsPrint()) {
            DrawLine(surface, m.n.fbx, y1, m.n.fbx, m.n.fby, -1, stemColour, direct);
        } else {
            const double x = m.n.fbx + (m.up ? 1.0 / 3 : 2.0 / 3);
            DrawRealLine(surface, stemColour, direct, false, -1, x, y1, x, m.n.fby);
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
            painter.Level(i, b.up ? a.hi : a.lo, i + 1);
            continue;
        }
        for (int level = std::max(a.lo, b.lo); level <= std::min(a.hi, b.hi); ++level)
            painter.Level(i, level, i + 1);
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
            painter.Segment(m.end.x, x2, -level * (t + g) + painter.PrintDrop(m.up, m.n.nsize == 1));
        }
    }
}

// ---------------------------------------------------------------------------
// Tremolos

void DrawStroke(const DrawSurface& surface, QPoint p1, QPoint p2, int thickness, bool direct, Colour colour)
{
    p1.rx() += 1;
    p2.rx() += 1;
    if (surface.IsPrint()) {
        if (!surface.Ready() || colour == PaperColour)
            return;
        p1 = QPoint(surface.X(p1.x()), surface.Y(p1.y()));
        p2 = QPoint(surface.X(p2.x()), surface.Y(p2.y()));
        thickness *= 3;
    }
    const int h = (thickness % 2 == 0 ? thickness - 1 : thickness) / 2;
    if (surface.IsPrint()) {
        Canvas canvas = surface.MakeCanvas();
        canvas.SetPen(0, 1, PenMode::Copy);
        for (int l = -h; l <= h; ++l)
            canvas.Line(p1.x(), p1.y() + l, p2.x(), p2.y() + l);
        return;
    }
    for (int l = -h; l <= h; ++l)
        DrawLine(surface, p1.x(), p1.y() + l, p2.x(), p2.y() + l, -1, colour, direct);
}

double TremoloSlope(LayoutTarget target, int stave, int index, int side)
{
    if (!IsBeamNote(stave, index))
        return -0.4;
    const TNoteData& n = Stave(stave).objects[index].note;
    const int partner = side == 1 ? n.b_lf : n.b_rt;
    const int ps = side == 1 ? BeamBackStave(stave, index) : BeamOnStave(stave, index);
    double s = 1.0;
    if (partner && IsBeamNote(ps, partner)) {
        TPoint32 a{}, b{}, tail{};
        BeamPointsOf(stave, index, target, a, tail);
        BeamPointsOf(ps, partner, target, b, tail);
        if (a.x != b.x)
            s = double(b.y - a.y) / double(b.x - a.x);
    }
    return std::min(1.8 * s, -0.4);
}

void DrawStemTremolo(const DrawSurface& surface, int stave, int index, Colour colour, bool direct)
{
    if (!IsBeamNote(stave, index))
        return;
    const TScoreObject& o = Stave(stave).objects[index];
    if (o.note.rest || !o.note.strem)
        return;
    const TNoteData n = NoteWithGeometry(stave, index, surface.Layout());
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
            slope = TremoloSlope(surface.Layout(), stave, index, n.b_lf ? 1 : 0);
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
        DrawStroke(surface, QPoint(x - half, y - o2), QPoint(x + half, y + o2), T, direct, colour);
        y += up ? S : -S;
    }
}

void DrawTremoloBeams(const DrawSurface& surface, int stave, int index, Colour colour, bool direct)
{
    if (!IsBeamNote(stave, index))
        return;
    const TScoreObject& o = Stave(stave).objects[index];
    if (o.note.rest || !o.note.btrem || !o.note.b_lf)
        return;
    const int ps = BeamBackStave(stave, index);
    if (!IsBeamNote(ps, o.note.b_lf))
        return;
    const LayoutTarget target = surface.Layout();
    const TNoteData n = NoteWithGeometry(stave, index, target);
    const TScoreObject& po = Stave(ps).objects[o.note.b_lf];
    const TNoteData pn = NoteWithGeometry(ps, o.note.b_lf, target);
    const bool ss = IsSmallBeamStave(stave);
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
        DrawStem(surface, pn, colour, direct, false, IsSmallBeamStave(ps));
        DrawStem(surface, n, colour, direct, false, ss);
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
        DrawStroke(surface, QPoint(a.x, a.y), QPoint(b.x, b.y), t, direct, colour);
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
