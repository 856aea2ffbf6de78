/*
 * Draws ties and half ties as free-ended splines. InstallTieDrawing hooks DrawTiesOfNote into the
 * note drawer; for each note it takes the laid-out geometry and passes it to DrawTie and
 * DrawHalfTie. Both end in DrawTieSpline, where print and screen part ways. On screen the paper
 * colour means erasing, so the stave lines are drawn again afterwards.
 */
#include "render/gui/draw_ties.h"

#include "layout/stave_geometry.h"
#include "model/score.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_curves.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "render/gui/styled_lines.h"

#include <vector>

namespace {

constexpr std::uint8_t TieDotted = 0x01;
constexpr std::uint8_t TieInvisible = 0x80;

void DrawTiesOfNote(const Score& score, const DrawSurface& surface, int stave, int index, const TNoteData& note,
                    Colour colour, bool direct)
{
    const TTieGeometry back = KeptTieBack(score, stave, index, surface.Layout());
    if (back.present)
        DrawTie(score, surface, stave, back.points, colour, back.flat, note.tieFlags, direct);
    // Half ties are looked up only when one side of the note carries the CrossSystemTie mark.
    if (note.t_lf != CrossSystemTie && note.t_rt != CrossSystemTie)
        return;
    const THalfTies halves = HalfTiesOf(score, stave, index);
    for (int k = 0; k < halves.count; ++k) {
        const THalfTie& half = halves.ties[std::size_t(k)];
        // The half's own stave goes along, because it decides whose lines are restored after an
        // erase.
        DrawHalfTie(score, surface, half.stave, half.geometry, colour);
    }
}

} // namespace

void DrawTieSpline(const DrawSurface& surface, const TTiePoints& points, int thickness, bool flat, bool dotted,
                   bool direct, Colour colour)
{
    if (!surface.Ready())
        return;
    std::vector<TCurvePoint> p;
    for (const TPoint32& q : points)
        p.push_back({std::int16_t(q.x), q.y});
    if (surface.IsPrint()) {
        // A print surface has nothing to erase, so a tie in the paper colour is left out.
        if (colour != surface.Settings().PaperColour)
            PrintSplineCurve(surface, p, thickness, FreeCurveAngle, FreeCurveAngle, flat, false, dotted);
        return;
    }
    // DrawSplineCurve reports the curve's extent here; ties have no use for it.
    int top = 0, bottom = 0;
    DrawSplineCurve(surface, p, thickness, true, FreeCurveAngle, FreeCurveAngle, bottom, top, flat, false, dotted, direct,
                    colour);
}

void DrawTie(const Score& score, const DrawSurface& surface, int stave, const TTiePoints& points, Colour colour,
             bool flat, std::uint8_t bits, bool direct)
{
    if (bits & TieInvisible)
        return;
    const bool dotted = bits & TieDotted;
    if (surface.IsPrint()) {
        // In print a small stave (size not 0) gets thickness 3, a normal one 6.
        DrawTieSpline(surface, points, score.Stave(stave).size ? 3 : 6, flat, dotted, direct, colour);
        return;
    }
    DrawTieSpline(surface, points, 1, flat, dotted, direct, colour);
    if (colour == surface.Settings().PaperColour)
        RedrawStaveLines(score, surface, stave);
}

void DrawHalfTie(const Score& score, const DrawSurface& surface, int stave, const TTieGeometry& tie, Colour colour)
{
    if (!tie.present)
        return;
    DrawTieSpline(surface, tie.points, surface.IsPrint() ? 6 : 1, tie.flat, false, false, colour);
    if (!surface.IsPrint() && colour == surface.Settings().PaperColour)
        RedrawStaveLines(score, surface, stave);
}

void InstallTieDrawing()
{
    // Ties are drawn with the curves' splines; the curve objects come along.
    InstallCurveDrawing();
    // The current hooks are copied and one is changed, so the others stay installed.
    TNoteRendererHooks hooks = NoteRendererHooks();
    hooks.drawTies = DrawTiesOfNote;
    SetNoteRendererHooks(hooks);
}
