/*
 * Draws curves through chains of linked points, on screen and in print, along with the anchor
 * marks of their points. A chain is collected into a shape, and a spline through its points gives
 * the upper edge, from which upright columns fill the body, thick in the middle and thin at the
 * ends. Two points with free angles make a straight line instead. Print evaluates the same spline
 * at thirds of a page pixel. Flat curves work through the shared WarpRect, which must be set
 * before the segments are drawn and cleared afterwards.
 */
#include "render/gui/draw_curves.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/services.h"
#include "model/utilities.h"
#include "render/glyph_cells.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
namespace curve_detail {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return int(RoundHalfEven(v)); }

// The free angle counts with either sign. An end that has it is not held to a direction.
bool IsFree(int angle) { return std::abs(angle) == FreeCurveAngle; }

// Swell of a curve `thickness` thick at x: full in the middle, about 0.29 of
// it at the ends, never below 1.
int Swell(int thickness, int x, int mid, int span)
{
    // u runs from -0.5 to 0.5 along the curve, and a curve without width counts as its own middle.
    // Thickness 10 gives 10 in the middle and 10 - 7.07, rounded to 3, at the ends.
    const double u = span != 0 ? double(x - mid) / span : 0.0;
    return std::max(1, Round(thickness - 2 * thickness * PowerThreeHalves(u)));
}

// Bounds the warp to the curve's own x range with no limit up or down. A curve that is not flat
// clears the box, so nothing left by an earlier one applies. The coordinates must be those the
// segments are drawn in, which for print includes the page offset.
void SetWarp(bool flat, int left, int right)
{
    if (flat)
        WarpRect = TWarpRect{left, INT_MIN, right, INT_MAX};
    else
        WarpRect.Clear();
}

// The anchor mark: a small open square with a dot in the middle.
const glyphs::GlyphCell& AnchorCell()
{
    // Built once, on the first call, and shared from then on. The bits are stored row by row, 1
    // for ink.
    static const glyphs::GlyphCell cell = [] {
        static const char* const rows[12] = {
            "############", "#..........#", "#..........#", "#..........#", "#..........#", "#....##....#",
            "#....##....#", "#..........#", "#..........#", "#..........#", "#..........#", "############",
        };
        glyphs::GlyphCell c;
        c.width = 12;
        c.height = 12;
        c.bits.resize(144);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                c.bits[std::size_t(y * 12 + x)] = rows[y][x] == '#' ? 1 : 0;
        return c;
    }();
    return cell;
}

std::uint8_t CurveDrawer(const ObjectDrawCall& c)
{
    // A link of 0 means no neighbour, so a lone point without a right link draws nothing either.
    const TCurveData& curve = c.object.curve;
    // A chain is drawn once, from its first point.
    if (curve.c_rt == 0 || curve.c_lf != 0)
        return 0;
    // A stave in stave-edit mode draws its curves by XOR, so that moving a
    // point can take the old curve off again.
    DrawCurve(c.surface, c.staveRecord, c.index, c.colour, true, true, c.direct || c.staveRecord.staveEdit != 0);
    return 0;
}

} // namespace curve_detail
} // namespace

// ---------------------------------------------------------------------------
// Dotting

bool DottedGap(int x0, int x, int x1)
{
    // The period is an eleventh of the width, held between 2 and 5 pixels. A curve 44 wide has
    // period 4: offsets 0 to 3 are a gap, 4 to 7 a dash, and so on, so the pattern begins with a
    // gap.
    const int period = std::clamp((x1 - x0) / 11, 2, 5);
    return ((x - x0) / period) % 2 == 0;
}


// ---------------------------------------------------------------------------
// Screen

void DrawSplineCurve(const DrawSurface& surface, std::vector<TCurvePoint> points, int thickness, bool draw,
                     int endAngle, int startAngle, int& bottom, int& top, bool flat, bool tick, bool dotted,
                     bool direct, Colour colour)
{
    // The points come by value, so preparing them here leaves the caller's list alone.
    PrepareCurvePoints(points);
    if (points.empty())
        return;
    // Set before the size test, so a single point still reports a box one pixel high. With no
    // points at all, top and bottom keep what the caller had in them.
    top = points.front().y;
    bottom = points.front().y + 1;
    if (points.size() < 2)
        return;
    const bool fixStart = !curve_detail::IsFree(startAngle);
    const bool fixEnd = !curve_detail::IsFree(endAngle);
    const int x1 = points.front().x, xn = points.back().x;

    if (points.size() == 2 && !fixStart && !fixEnd) {
        // Straight: `thickness` parallel lines, or upright dashes when dotted.
        const int y1 = points[0].y, y2 = points[1].y;
        // Two points one above the other draw nothing, which also keeps the division by xn - x1
        // below from meeting zero.
        if (x1 == xn)
            return;
        top = std::min(top, y2);
        bottom = std::max(bottom, y2 + thickness);
        if (!draw)
            return;
        if (!dotted) {
            for (int k = 0; k < thickness; ++k)
                DrawLine(surface, x1, y1 + k, xn, y2 + k, 1, colour, direct);
            return;
        }
        for (int x = x1; x <= xn; ++x) {
            if (DottedGap(x1, x, xn))
                continue;
            // From (0, 0) to (44, 22) the first dash begins at x = 4, where y is 22 x 4 / 44 = 2.
            const int y = curve_detail::Round(y1 + double(y2 - y1) * (x - x1) / (xn - x1));
            DrawLine(surface, x, y, x, y + thickness, 1, colour, direct);
        }
        return;
    }

    curve_detail::SetWarp(flat, x1, xn);
    const TCurveSpline spline(points, fixStart, startAngle, fixEnd, endAngle);
    const int mid = (x1 + xn) / 2, span = std::abs(xn - x1);
    int prev = 0;
    // This pass runs even with draw false, because it also measures the box. The bottom is
    // reckoned with the full thickness at every x, though the ends are drawn thinner.
    for (int x = x1; x <= xn; ++x) {
        const int y = curve_detail::Round(spline(x));
        top = std::min(top, y);
        bottom = std::max(bottom, y + thickness);
        // The first column has no predecessor, so prev is read only from the second one on.
        if (draw && !dotted && x > x1)
            DrawWarpedSegment(surface, x - 1, prev, x, y, 1, colour, direct);
        prev = y;
    }
    // The columns start on pixels that the upper edge has already painted. With XOR a second pass
    // would take these off again, so a direct curve is left unfilled.
    if (draw && thickness > 0 && !direct)
        for (int x = x1; x <= xn; ++x) {
            if (dotted && DottedGap(x1, x, xn))
                continue;
            const int y = curve_detail::Round(spline(x));
            DrawWarpedSegment(surface, x, y, x, y + curve_detail::Swell(thickness, x, mid, span), 1, colour, false);
        }
    if (draw && tick) {
        const int y = curve_detail::Round(spline(mid));
        DrawLine(surface, mid, y - 5, mid, y + thickness + 5, 1, colour, direct);
    }
    // The box is shared by all warped drawing. Left set, it would go on acting on segments of
    // other objects, so any new return after SetWarp must clear it too.
    WarpRect.Clear();
}

// ---------------------------------------------------------------------------
// Print

void PrintSplineCurve(const DrawSurface& surface, std::vector<TCurvePoint> points, int thickness, int endAngle,
                      int startAngle, bool flat, bool tick, bool dotted)
{
    if (!surface.Ready())
        return;
    PrepareCurvePoints(points);
    if (points.size() < 2)
        return;
    // Thickness arrives in print pixels, already multiplied by three. A curve of 1 stays at 3, and
    // one of 2 goes from 6 to 5.
    if (thickness > 3)
        --thickness;
    // The dotting follows the screen's pattern.
    const int sx0 = points.front().x, sx1 = points.back().x;
    // Print x is divided by three to find its page column, so three neighbouring print columns
    // share one answer and the dashes fall where the screen has them.
    auto gapAt = [&](int X, int X1) { return dotted && DottedGap(sx0, sx0 + (X - X1) / 3, sx1); };
    const bool fixed = !curve_detail::IsFree(startAngle) && !curve_detail::IsFree(endAngle);
    const int ox = surface.OffsetX(), oy = surface.OffsetY();
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(0, 1, PenMode::Copy);

    if (points.size() == 2 && !fixed) {
        const int X1 = 3 * points[0].x, Y1 = 3 * points[0].y;
        const int X2 = 3 * points[1].x, Y2 = 3 * points[1].y;
        if (!dotted) {
            for (int k = 0; k < thickness; ++k)
                canvas.Line(X1 + ox, Y1 + k + oy, X2 + ox, Y2 + k + oy);
            return;
        }
        for (int X = X1; X <= X2; ++X) {
            if (gapAt(X, X1))
                continue;
            // If both points share one x, the only column is the first, which the pattern counts
            // as a gap, so this division is never reached with zero.
            const int Y = curve_detail::Round(Y1 + double(Y2 - Y1) * (X - X1) / (X2 - X1));
            canvas.Line(X + ox, Y + oy, X + ox, Y + thickness + oy);
        }
        return;
    }

    // A spline through points scaled by three is the screen's spline scaled
    // by three: evaluate that at print x / 3.
    const TCurveSpline spline(points, fixed, startAngle, fixed, endAngle);
    auto yAt = [&](int X) { return curve_detail::Round(3 * spline(X / 3.0)); };
    const int X1 = 3 * sx0, Xn = 3 * sx1;
    curve_detail::SetWarp(flat, X1 + ox, Xn + ox);
    const int mid = (X1 + Xn) / 2, span = std::abs(Xn - X1);
    int prev = 0;
    // One pass draws both edge and body here, since print paints plain black and overlapping
    // pixels do no harm.
    for (int X = X1; X <= Xn; ++X) {
        const int Y = yAt(X);
        if (!dotted && X > X1)
            DrawWarpedSegmentOn(canvas, X - 1 + ox, prev + oy, X + ox, Y + oy, 1, false);
        if (thickness > 0 && !gapAt(X, X1)) {
            const int bottom = Y + curve_detail::Swell(thickness, X, mid, span) + 1;
            DrawWarpedSegmentOn(canvas, X + ox, Y + oy, X + ox, bottom + oy, 1, false);
        }
        prev = Y;
    }
    if (tick) {
        const int Y = yAt(mid);
        // The tick is three print pixels wide and reaches 15 beyond the curve above and below,
        // which matches the screen's one pixel and 5.
        canvas.FillRect(mid - 1 + ox, Y - 15 + oy, mid + 2 + ox, Y + thickness + 15 + oy, 0);
    }
    WarpRect.Clear();
}

// ---------------------------------------------------------------------------
// Curve objects

void DrawCurve(const DrawSurface& surface, const TStave& stave, int first, Colour colour, bool draw, bool anchors,
               bool direct)
{
    const FrameSettings& settings = surface.Settings();
    if (!IsCurvePoint(stave, first))
        return;
    // Drawing in the paper colour is how a curve is wiped, and its anchors then go white with it.
    const Colour anchorColour = colour == settings.PaperColour ? 0xFFFFFF : settings.AnchorColour;
    const TScoreObject& head = stave.objects[first];
    // Only black is replaced, so a curve drawn in the paper colour or a highlight keeps that
    // colour. The anchor colour is already chosen and does not change.
    if (surface.IsEditingScreen() && head.has(oaGlobal) && colour == 0)
        colour = settings.UniversalColour;
    const TCurveShape shape = CollectCurve(stave, first);
    const bool flat = shape.flags & CurveFlat;
    const bool tick = shape.flags & CurveTick;
    const bool dotted = shape.flags & CurveDotted;

    // The thickness is passed in print pixels but the points stay in page units, because the print
    // routine scales those itself. Anchors are left out on paper.
    if (surface.IsPrint()) {
        if (draw && colour != settings.PaperColour)
            PrintSplineCurve(surface, shape.points, 3 * shape.thickness, shape.endAngle, shape.startAngle, flat, tick, dotted);
        return;
    }
    if (draw && anchors)
        for (const TCurvePoint& p : shape.raw)
            DrawAnchor(surface, p.x, p.y, anchorColour, direct);
    // The spline routine must have somewhere to put the box, but it is not used here.
    int top = 0, bottom = 0;
    DrawSplineCurve(surface, shape.points, shape.thickness, draw, shape.endAngle, shape.startAngle, bottom, top, flat, tick,
                    dotted, direct, colour);
}

void DrawCurveObject(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool anchors, bool direct)
{
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave])
        return;
    DrawCurve(surface, score.Stave(stave), index, colour, true, anchors, direct);
}

void DrawCurveFromAnyPoint(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool anchors,
                           bool direct)
{
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave])
        return;
    const TStave& s = score.Stave(stave);
    if (!IsCurvePoint(s, index))
        return;
    int first = index;
    // Follows the left links to the chain's first point. It stops when the link does not lead to a
    // curve point or comes back to the start, and the guard ends the walk if the links run in a
    // ring that misses the starting point.
    for (int guard = 0; guard < MaxObjects; ++guard) {
        const int prev = s.objects[first].curve.c_lf;
        if (!IsCurvePoint(s, prev) || prev == index)
            break;
        first = prev;
    }
    DrawCurveObject(score, surface, stave, first, colour, anchors, direct);
}

void DrawAnchor(const DrawSurface& surface, int x, int y, Colour colour, bool direct)
{
    if (surface.IsPrint() || !surface.Ready())
        return;
    const glyphs::GlyphCell& cell = curve_detail::AnchorCell();
    const QRect full(0, 0, cell.width, cell.height);
    // The mark is 12 x 12 and sits one pixel left of centre: for a point at (100, 50) its corner
    // is at (93, 44).
    const QPoint at(x - cell.width / 2 - 1, y - cell.height / 2);
    // A surface that collects boxes only notes where the mark would go, and no pixels are touched.
    if (TDrawnBoxes* boxes = surface.Boxes()) {
        boxes->Add(QRect(at, full.size()));
        return;
    }
    QImage& image = *surface.Image();
    if (direct) {
        // Ink becomes the inverse of the colour and the rest black, so that
        // XOR turns white paper into the colour and back.
        QImage temp(cell.width, cell.height, QImage::Format_RGB32);
        StretchCellBlt(temp, cell, full, full, RasterOp::NotSrcCopy, colour, 0xFFFFFF);
        BltImage(image, temp, at, RasterOp::SrcInvert);
        return;
    }
    const QRect dst(at, full.size());
    // The first pass blackens the ink pixels and leaves the rest of the picture alone, and the
    // second ORs the colour into the black. In the other order the colour would mix with the
    // background and then be wiped out.
    StretchCellBlt(image, cell, full, dst, RasterOp::SrcAnd, 0x000000, 0xFFFFFF);
    StretchCellBlt(image, cell, full, dst, RasterOp::SrcPaint, colour, 0x000000);
}

void InstallCurveDrawing()
{
    // Registers the curve drawer for objects and the anchor drawer for other callers, and installs
    // the curve layout along with them.
    SetObjectDrawer(TDrawerId::Curve, curve_detail::CurveDrawer);
    SetAnchorDrawer(DrawAnchor);
    InstallCurveLayout();
}
