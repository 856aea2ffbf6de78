#include "render/gui/draw_beams.h"

#include "model/lookups.h"
#include "model/score.h"
#include "model/utilities.h"
#include "layout/beam_geometry.h"
#include "layout/stave_geometry.h"
#include "layout/tremolo_geometry.h"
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

namespace {

void DrawStrokes(const DrawSurface& surface, const TTremoloStrokes& strokes, bool direct, Colour colour)
{
    for (int i = 0; i < strokes.count; ++i) {
        const TPoint32 from = strokes.From(i), to = strokes.To(i);
        DrawStroke(surface, QPoint(from.x, from.y), QPoint(to.x, to.y), strokes.thickness, direct, colour);
    }
}

} // namespace

void DrawStemTremolo(const DrawSurface& surface, int stave, int index, Colour colour, bool direct)
{
    DrawStrokes(surface, KeptTremolos(stave, index, surface.Layout()).stem, direct, colour);
}

void DrawTremoloBeams(const DrawSurface& surface, int stave, int index, Colour colour, bool direct)
{
    const LayoutTarget target = surface.Layout();
    const TTremoloBars bars = KeptTremolos(stave, index, target).bars;
    if (!bars.present)
        return;
    if (bars.withStems) {
        const int ps = bars.partnerStave;
        DrawStem(surface, NoteWithGeometry(ps, bars.partnerIndex, target), colour, direct, false,
                 IsSmallBeamStave(ps));
        DrawStem(surface, NoteWithGeometry(stave, index, target), colour, direct, false, IsSmallBeamStave(stave));
    }
    DrawStrokes(surface, bars.strokes, direct, colour);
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
