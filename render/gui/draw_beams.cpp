/*
 * Paints beam groups and tremolos from geometry that the layout computes, so this code decides
 * colours, rounding and paint order but not positions. Each drawer asks the layout for the shapes
 * that fit the surface's target, then hands them to the line and polygon primitives as whole
 * pixels or as fractions. Tremolo strokes across a stem and the bars of a two-note tremolo share
 * one thick-stroke routine. The note renderer reaches the drawers through its hooks, so beams and
 * tremolos appear there only after the install routine has run.
 */
#include "render/gui/draw_beams.h"

#include "model/lookups.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/utilities.h"
#include "layout/beam_geometry.h"
#include "layout/note_strokes.h"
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

bool IsSmallBeamStave(const Score& score, int stave) { return score.Stave(stave).size != 0; }

// On paper any colour but the paper colour turns black, so a grey 0xC0C0C0 beam prints as 0. The
// paper colour passes through unchanged, and on screen every colour does.
Colour BeamLineColour(const DrawSurface& surface, Colour colour)
{
    return surface.IsPrint() && colour != surface.Settings().PaperColour ? 0 : colour;
}

// A beam segment the layout placed, on whole pixels or (print) on fractions.
void PaintBeamSegment(const DrawSurface& surface, const TBeamSegment& s, Colour colour)
{
    // A segment that is not fine has its corners cut to whole pixels by int(), which drops the
    // fraction: 10.9 becomes 10.
    if (!s.fine) {
        DrawIntPolygon(surface,
                       {QPoint(int(s.x[0]), int(s.y[0])), QPoint(int(s.x[1]), int(s.y[1])),
                        QPoint(int(s.x[2]), int(s.y[2])), QPoint(int(s.x[3]), int(s.y[3]))},
                       colour, false, false);
        return;
    }
    DrawRealPolygon(surface,
                    {QPointF(s.x[0], s.y[0]), QPointF(s.x[1], s.y[1]), QPointF(s.x[2], s.y[2]),
                     QPointF(s.x[3], s.y[3])},
                    BeamLineColour(surface, colour), false);
}

} // namespace

// ---------------------------------------------------------------------------
// Beam groups

void DrawBeams(const Score& score, const DrawSurface& surface, int stave, int index, bool draw, bool direct,
               Colour colour)
{
    // Storage handed to the lookup. It lives until the function ends, so the group may be read
    // through the returned pointer down to the last segment.
    TBeamGroupGeometry fresh;
    const TBeamGroupGeometry* kept = draw ? KeptBeamGroup(score, stave, index, surface.Layout(), fresh) : nullptr;
    // Covers both draw being false and a note for which the lookup gives no group.
    if (!kept)
        return;
    const TBeamGroupGeometry& group = *kept;
    if (surface.Settings().DebugOption('E') && !surface.IsPrint())
        for (const TBeamMember& m : group.notes) {
            DrawDot(surface, m.n.stemEnd.x, m.n.stemEnd.y, 2, 0x0000FF);
            DrawDot(surface, m.n.beamPoint.x, m.n.beamPoint.y, 3, 0x0080FF);
            DrawDot(surface, m.n.fbx, m.n.fby, 8, 0xFFFF00);
        }

    const TBeamStrokes strokes = PlaceBeamStrokes(score, group, surface.Layout());
    const Colour stemColour = BeamLineColour(surface, colour);
    // Stems go first, so the beam segments painted after them cover the stem ends where the two
    // overlap.
    for (const TStroke& stem : strokes.stems) {
        if (stem.fine)
            DrawRealLine(surface, stemColour, direct, false, stem.width, stem.x1, stem.y1, stem.x2, stem.y2);
        else
            DrawLine(surface, int(stem.x1), int(stem.y1), int(stem.x2), int(stem.y2), int(stem.width), stemColour,
                     direct);
    }
    for (const TBeamSegment& segment : strokes.segments)
        PaintBeamSegment(surface, segment, colour);
}

// ---------------------------------------------------------------------------
// Tremolos

void DrawStroke(const DrawSurface& surface, QPoint p1, QPoint p2, int thickness, bool direct, Colour colour)
{
    // The shift is made in page units, before the print scaling, so one screen pixel becomes three
    // print pixels.
    p1.rx() += 1;
    p2.rx() += 1;
    if (surface.IsPrint()) {
        if (!surface.Ready() || colour == surface.Settings().PaperColour)
            return;
        p1 = QPoint(surface.X(p1.x()), surface.Y(p1.y()));
        p2 = QPoint(surface.X(p2.x()), surface.Y(p2.y()));
        thickness *= 3;
    }
    // The stroke gets 2h + 1 lines, always an odd number, so that it lies evenly about p1-p2.
    // Thickness 5 gives h = 2 and five lines, while 4 gives h = 1 and three. In print 4 has
    // already become 12, which gives h = 5 and eleven lines.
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

void DrawStemTremolo(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool direct)
{
    DrawStrokes(surface, KeptTremolos(score, stave, index, surface.Layout()).stem, direct, colour);
}

void DrawTremoloBeams(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour,
                      bool direct)
{
    const LayoutTarget target = surface.Layout();
    const TTremoloBars bars = KeptTremolos(score, stave, index, target).bars;
    if (!bars.present)
        return;
    // The layout says when the stems belong to this call. Both notes are then fetched with their
    // geometry for the same target, and the partner may stand on another stave, so each stem takes
    // the small-stave flag of its own stave.
    if (bars.withStems) {
        const int ps = bars.partnerStave;
        DrawStem(surface, NoteWithGeometry(score, ps, bars.partnerIndex, target), colour, direct, false,
                 IsSmallBeamStave(score, ps));
        DrawStem(surface, NoteWithGeometry(score, stave, index, target), colour, direct, false,
                 IsSmallBeamStave(score, stave));
    }
    DrawStrokes(surface, bars.strokes, direct, colour);
}

// ---------------------------------------------------------------------------

void InstallBeamDrawing()
{
    // Starts from the hooks now in force and replaces three of them, so hooks set by other
    // installers survive.
    TNoteRendererHooks hooks = NoteRendererHooks();
    hooks.drawBeams = DrawBeams;
    hooks.drawTremoloBeams = DrawTremoloBeams;
    hooks.drawStemTremolo = DrawStemTremolo;
    SetNoteRendererHooks(hooks);
}
