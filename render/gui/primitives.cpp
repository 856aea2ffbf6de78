/*
 * Draws the basic lines, shapes and polygons on a surface in one of two ways. On screen,
 * coordinates, colour and pen mode are the caller's; on a print surface sizes are multiplied by
 * three, offsets are added and ink becomes colour 0. A typical routine checks Ready, converts its
 * numbers, makes a canvas, sets pen and brush and draws once. Straight printed lines become filled
 * bands through FillPrintBand, while other lines go through DrawStyledLine. Two globals steer the
 * results: SlantedLinesInImage can hold slanted lines back, and WarpRect bends the x of warped
 * segments.
 */
#include "render/gui/primitives.h"

#include "model/frame.h"
#include "model/score.h"
#include "render/gui/dispatch.h"
#include "render/gui/score_text.h"
#include "render/gui/styled_lines.h"

#include <algorithm>
#include <cmath>
#include <vector>

// At 0, DrawLine leaves out slanted lines everywhere and DrawRealLine leaves them out on print.
// DrawLineObject tests for 1 instead, so another value lets slanted lines through the first two
// but not its solid ones.
std::uint8_t SlantedLinesInImage = 1;
std::uint8_t PageLinesInImage = 0;
// The angle between the line and each stroke of the arrow head, in hundredths of a degree, indexed
// by arrowtype: type 2 opens 30 degrees to either side. Type 0 draws legs instead and does not use
// its entry.
const std::array<std::int32_t, 5> ArrowAngles = {0, 1500, 3000, 4500, 6000};
// Indexed by hvol + 4, so the order matters: -4 is ppp, 0 is mf and 3 is fff.
const std::array<const char*, 8> DynamicMarkNames = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
// The area in which WarpX bends x. While it is empty the warped routines draw like the plain ones.
TWarpRect WarpRect;

namespace {
namespace prim_detail {

// Level lines, upright lines and single points are not slanted.
bool Slanted(int x1, int y1, int x2, int y2) { return x1 != x2 && y1 != y2; }

int Small(int v, bool small) { return small ? MulDiv(v, StaveGapTable[1], StaveGapTable[0]) : v; }

// A mask-mode drawing in the paper colour would change nothing: erasing
// paints instead.
PenMode MaskOrCopy(const DrawSurface& surface, Colour colour)
{
    return colour == surface.Settings().PaperColour ? PenMode::Copy : PenMode::Mask;
}

} // namespace prim_detail
} // namespace

// Takes print dots that are already multiplied by three but do not yet include the surface's
// offsets, which are added here.
void FillPrintBand(const DrawSurface& surface, int x1, int y1, int x2, int y2)
{
    if (!surface.IsPrint() || !surface.Ready())
        return;
    // Ordered first, because the widening below assumes that the second edge is not before the
    // first.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 += 1 + surface.OffsetX();
    x2 += 1 + surface.OffsetX();
    y1 += surface.OffsetY();
    y2 += surface.OffsetY();
    // A band without width would show nothing, so it is opened by one dot after and, unless debug
    // option K is on, one before. With no offset, x1 = x2 = 40 moves to 41 and becomes 40 to 42.
    if (x1 == x2) {
        ++x2;
        if (!surface.Settings().DebugOption('K'))
            --x1;
    }
    if (y1 == y2) {
        ++y2;
        if (!surface.Settings().DebugOption('K'))
            --y1;
    }
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(0, 1, PenMode::Mask);
    canvas.SetBrush(0);
    canvas.Rectangle(x1, y1, x2, y2);
}

void DrawLine(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour, bool direct)
{
    if (prim_detail::Slanted(x1, y1, x2, y2) && SlantedLinesInImage == 0)
        return;
    if (!surface.Ready())
        return;
    if (!surface.IsPrint()) {
        Canvas canvas = surface.MakeCanvas();
        // DrawStyledLine takes the end point as y2, x2, the reverse of the start. The width -1
        // asks for the thinnest line, passed on as 0.
        DrawStyledLine(canvas, x1, y1, false, direct, colour, lsSolid, 0, 0, width == -1 ? 0 : width, y2, x2);
        return;
    }
    // Print takes ink alone: a line in any other colour, such as one drawn to erase or highlight,
    // is dropped.
    if (colour != 0)
        return;
    if (prim_detail::Slanted(x1, y1, x2, y2)) {
        Canvas canvas = surface.MakeCanvas();
        DrawStyledLine(canvas, surface.X(x1), surface.Y(y1), false, false, 0, lsSolid, 0, 0, 3 * width,
                       surface.Y(y2),
                       surface.X(x2));
        return;
    }
    // The thinnest upright line is two dots wide, centred on its place: x = 100 gives 299 to 301,
    // before the offset.
    if (x1 == x2 && width == -1) {
        FillPrintBand(surface, 3 * x1 - 1, 3 * std::min(y1, y2), 3 * x1 + 1, 3 * std::max(y1, y2));
        return;
    }
    // Ordered so that the width below is added beyond the far end on both axes.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const int m = width / 2;
    // The width goes around the line on both axes, so the ends grow too. An upright line at x =
    // 100 with width 3 has m = 1 and covers 297 to 306, nine dots.
    FillPrintBand(surface, 3 * (x1 - m), 3 * (y1 - m), 3 * (x2 + width - m), 3 * (y2 + width - m));
}

void DrawRealLine(const DrawSurface& surface, Colour colour, bool direct, bool thick, double width, double x1,
                  double y1, double x2, double y2)
{
    if (!surface.Ready())
        return;
    Canvas canvas = surface.MakeCanvas();
    if (!surface.IsPrint()) {
        DrawStyledLine(canvas, RoundHalfAway(x1), RoundHalfAway(y1), thick, direct, colour, lsSolid, 0, 0,
                       RoundHalfAway(width), RoundHalfAway(y2), RoundHalfAway(x2));
        return;
    }
    // Rounded after the multiplication, so print keeps thirds of a unit: x = 10.4 becomes dot 31,
    // while the screen uses 10.
    const int px1 = RoundHalfAway(3 * x1) + surface.OffsetX(), py1 = RoundHalfAway(3 * y1) + surface.OffsetY();
    const int px2 = RoundHalfAway(3 * x2) + surface.OffsetX(), py2 = RoundHalfAway(3 * y2) + surface.OffsetY();
    // Judged on the rounded dots, so a line that rises by less than a dot may count as level and
    // be drawn. Unlike DrawLine, this routine does not hold back slanted lines on screen, and it
    // prints other colours as ink.
    if (prim_detail::Slanted(px1, py1, px2, py2) && SlantedLinesInImage == 0)
        return;
    const int w = width == -1 ? 2 : RoundHalfAway(3 * width);
    DrawStyledLine(canvas, px1, py1, thick, false, 0, lsSolid, 0, 0, w, py2, px2);
}

void DrawRealLine(const DrawSurface& surface, double width, Colour colour, bool direct, double x1, double y1,
                  double x2, double y2)
{
    // The form for ordinary lines, with thick off; the number of arguments tells the two apart.
    DrawRealLine(surface, colour, direct, false, width, x1, y1, x2, y2);
}

void DrawLineObject(const DrawSurface& surface, int x1, int y1, int x2, int y2, std::uint8_t ltyp,
                    std::uint8_t gap, std::uint8_t seg, std::uint8_t ldep, Colour colour, bool direct)
{
    if (!surface.Ready())
        return;
    // Widened to int because the tripled values may not fit a byte: a gap of 100 becomes 300.
    int g = gap, s = seg, w = ldep;
    if (surface.IsPrint()) {
        x1 = surface.X(x1);
        y1 = surface.Y(y1);
        x2 = surface.X(x2);
        y2 = surface.Y(y2);
        g *= 3;
        s *= 3;
        w *= 3;
        colour = 0;
        direct = false;
    }
    // A slanted line with ltyp 0 is drawn only when the switch is 1; level and upright lines and
    // other line types are drawn whatever it says.
    if (SlantedLinesInImage == 1 || !prim_detail::Slanted(x1, y1, x2, y2) || ltyp != 0) {
        Canvas canvas = surface.MakeCanvas();
        DrawStyledLine(canvas, x1, y1, false, direct, colour, ltyp, g, s, w, y2, x2);
    }
}

void DrawLineEndDecoration(const DrawSurface& surface, int x, int y, const TLineData& line, bool small,
                           bool direct, Colour colour)
{
    // The far end follows the line, which was scaled towards the stave.
    const int rely = prim_detail::Small(line.rely, small);
    const int leg = prim_detail::Small(line.leg, small);
    const int ex = x + line.relx, ey = y + rely;
    if (line.arrowtype == 0) {
        // For legs, bit 2 of wend means the left end and bit 4 the right, whichever way the line
        // was drawn; on an upright line bit 2 is the lower end. A line running left or straight
        // down therefore swaps them.
        const bool exchange = line.relx < 0 || (line.relx == 0 && line.rely > 0);
        const bool atStart = (line.wend & (exchange ? 4 : 2)) != 0;
        const bool atEnd = (line.wend & (exchange ? 2 : 4)) != 0;
        int dx = 0, dy = 0;
        // The leg points down, up, left or right for 1 to 4; with any other direction no leg is
        // drawn.
        switch (line.legdir) {
        case 1: dy = leg; break;
        case 2: dy = -leg; break;
        case 3: dx = -leg; break;
        case 4: dx = leg; break;
        default: return;
        }
        if (atStart)
            DrawRealLine(surface, line.ldep, colour, direct, x, y, x + dx, y + dy);
        if (atEnd)
            DrawRealLine(surface, line.ldep, colour, direct, ex, ey, ex + dx, ey + dy);
        return;
    }
    // Keeps the index into ArrowAngles within its five entries.
    if (line.arrowtype > 4)
        return;
    // The line's direction in hundredths of a degree: relx = 100 and rely = 100 give 4500.
    const int a = RoundHalfAway(std::atan2(double(line.rely), double(line.relx)) * 18000.0 / M_PI);
    const int h = ArrowAngles[line.arrowtype];
    // For arrows the bits are not swapped: 2 is the start and 4 the far end. With a = 4500 and
    // type 2 the strokes at the start run at 7500 and 1500.
    if (line.wend & 2) {
        DrawAngledPageLine(surface, x, y, leg, direct, colour, line.ldep, a + h);
        DrawAngledPageLine(surface, x, y, leg, direct, colour, line.ldep, a - h);
    }
    if (line.wend & 4) {
        // Half a turn is added so that the strokes at the far end point back along the line.
        DrawAngledPageLine(surface, ex, ey, leg, direct, colour, line.ldep, a + h + 18000);
        DrawAngledPageLine(surface, ex, ey, leg, direct, colour, line.ldep, a - h + 18000);
    }
}

void DrawHairpinEndMarks(const Score& score, const DrawSurface& surface, std::uint16_t stave, std::uint8_t index, Colour colour)
{
    const FrameSettings& settings = surface.Settings();
    // The marks are an aid on screen and do not print. The stave is checked here but index is not,
    // so the caller must pass an existing object.
    if (stave > score.NStaves || !score.Staves[stave] || surface.IsPrint() || !surface.Ready())
        return;
    const TScoreObject& o = score.Stave(stave).objects[index];
    const int hvol = o.hairpin.hvol;
    if (hvol < -4 || hvol > 3)
        return;
    static const TFont font{"Times New Roman", 10, fsBold | fsItalic, 1};
    // The paper and edit colours pass through, so a mark can be erased or highlighted; any other
    // colour becomes the one for invisible things.
    const Colour c = (colour == settings.PaperColour || colour == settings.EditColour) ? colour : settings.InvisibleColour;
    // Placed 5 units past the hairpin's width, with a negative width counted as 0.
    DrawScoreText(surface, DynamicMarkNames[std::size_t(hvol + 4)], font,
                  o.x + 5 + std::max<int>(o.hairpin.hwid, 0), o.y - 8, c, true, false);
}

void SetShapeBrush(Canvas& canvas, std::uint8_t fill, Colour colour, Colour paper)
{
    // A fill of 0 gives a clear brush and 1 a solid one; any other value leaves the canvas's brush
    // as it was.
    if (fill == 0) {
        canvas.SetBrush(paper);
        canvas.SetClearBrush();
    } else if (fill == 1) {
        canvas.SetBrush(colour);
    }
}

std::uint8_t DrawShape(const DrawSurface& surface, const TDrawobjectData& shapeIn, int x, int y, Colour colour,
                       bool direct, bool small, bool forceCopy)
{
    const FrameSettings& settings = surface.Settings();
    if (!surface.Ready())
        return surface.IsPrint() ? 0 : shapeIn.dwhite;
    // Worked on as a copy, so the scaling for small staves does not reach the stored shape.
    TDrawobjectData shape = shapeIn;
    shape.p1y = std::int16_t(prim_detail::Small(shape.p1y, small));
    // For types 0 and 1, p1x is half the size in both directions and scales with the stave. For
    // the others it is a width, which stays as it is, as do white shapes.
    if (!shape.dwhite && shape.dtyp <= 1)
        shape.p1x = std::int16_t(prim_detail::Small(shape.p1x, small));
    Canvas canvas = surface.MakeCanvas();
    int X = x, Y = y, sx = shape.p1x, sy = shape.p1y;
    if (surface.IsPrint()) {
        X = surface.X(x);
        Y = surface.Y(y);
        sx *= 3;
        sy *= 3;
        if (!shape.dwhite) {
            canvas.SetPen(0, 2, PenMode::Mask);
            if (shape.solid)
                canvas.SetBrush(0);
            else
                canvas.SetClearBrush();
        } else {
            // White shapes print in copy mode because they have to cover what lies under them.
            canvas.SetPen(0xFFFFFF, 1, PenMode::Copy);
            canvas.SetBrush(0xFFFFFF);
        }
    } else {
        // A white shape asked for in the ink colour turns white in the preview and takes
        // EraseColour in the editing view; other colours are kept.
        if (shape.dwhite && colour == settings.InkColour)
            colour = surface.IsPreview() ? 0xFFFFFF : settings.EraseColour;
        PenMode mode = direct ? PenMode::NotXor : prim_detail::MaskOrCopy(surface, colour);
        // Comes last so that it overrides both the direct mode and the mask mode.
        if (forceCopy)
            mode = PenMode::Copy;
        const bool round = shape.dtyp == 0 || shape.dtyp == 3;
        canvas.SetPen(colour, round && shape.solid ? 2 : 1, mode);
        canvas.SetClearBrush();
        SetShapeBrush(canvas, shape.solid ? 1 : 0, colour, settings.PaperColour);
        if (round && shape.dwhite && surface.IsPreview()) {
            canvas.SetPen(0xFFFFFF, 1, PenMode::Copy);
            canvas.SetBrush(0xFFFFFF);
        }
    }
    switch (shape.dtyp) {
    // Types 0 and 1 are centred on the point; types 2 and 3 start at it and extend by p1x and p1y.
    // An unknown type draws nothing.
    case 0: canvas.Ellipse(X - sx, Y - sx, X + sx, Y + sx); break;
    case 1: canvas.Rectangle(X - sx, Y - sx, X + sx, Y + sx); break;
    case 2: canvas.Rectangle(X, Y, X + sx, Y + sy); break;
    case 3: canvas.Ellipse(X, Y, X + sx, Y + sy); break;
    default: break;
    }
    // On screen the caller learns whether the shape was white; on print the answer is 0 whatever
    // it was.
    return surface.IsPrint() ? 0 : shape.dwhite;
}

void DrawCircle(const DrawSurface& surface, int x, int y, int r, int width, Colour colour, bool direct,
                bool filled)
{
    if (!surface.Ready())
        return;
    Canvas canvas = surface.MakeCanvas();
    if (surface.IsPrint()) {
        const int R = 3 * r;
        // The centre depends on the pen: with width 0 it is one dot down, otherwise two dots to
        // the left. Radius and pen are tripled, and print ignores the colour.
        const int cx = surface.X(x) - 2 + (width == 0 ? 2 : 0);
        const int cy = surface.Y(y) + (width == 0 ? 1 : 0);
        canvas.SetPen(0, 3 * width, PenMode::Copy);
        if (filled)
            canvas.SetBrush(0);
        else
            canvas.SetClearBrush();
        canvas.Ellipse(cx - R, cy - R, cx + R, cy + R);
        return;
    }
    canvas.SetPen(colour, width, direct ? PenMode::NotXor : PenMode::Copy);
    if (filled)
        canvas.SetBrush(colour);
    else
        canvas.SetClearBrush();
    canvas.Ellipse(x - r, y - r, x + r, y + r);
}

void DrawDot(const DrawSurface& surface, int x, int y, int r, Colour colour)
{
    if (surface.IsPrint() || !surface.Ready())
        return;
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(colour, 1, prim_detail::MaskOrCopy(surface, colour));
    canvas.SetBrush(colour);
    canvas.Ellipse(x - r, y - r, x + r, y + r);
}

void DrawDotAt(const DrawSurface& surface, QPoint point, int r, Colour colour) { DrawDot(surface, point.x(),
               point.y(), r, colour); }

void DrawBox(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour, bool direct,
             bool filled)
{
    if (!surface.Ready())
        return;
    Canvas canvas = surface.MakeCanvas();
    if (surface.IsPrint()) {
        x1 = surface.X(x1) - 2;
        x2 = surface.X(x2) - 2;
        y1 = surface.Y(y1);
        y2 = surface.Y(y2);
        width *= 3;
        colour = 0;
        direct = false;
    }
    // A filled box is copied over what is there, while an outline is masked onto it unless it has
    // the paper colour.
    if (filled) {
        canvas.SetPen(colour, width, direct ? PenMode::NotXor : PenMode::Copy);
        canvas.SetBrush(colour);
    } else {
        canvas.SetPen(colour, width, direct ? PenMode::NotXor : prim_detail::MaskOrCopy(surface, colour));
        canvas.SetClearBrush();
    }
    canvas.Rectangle(x1, y1, x2, y2);
}

void DrawIntPolygon(const DrawSurface& surface, const std::array<QPoint, 4>& points, Colour colour, bool print,
                    bool asRectangle)
{
    if (!surface.Ready())
        return;
    std::vector<QPoint> pts(points.begin(), points.end());
    // The caller's flag decides here, not the surface. Just y gets an offset: with OffsetY 5, the
    // point (10, 20) becomes (30, 66).
    if (print) {
        for (QPoint& p : pts)
            p = QPoint(3 * p.x(), 3 * p.y() + surface.OffsetY() + 1);
        colour = 0;
    }
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(colour, 1, PenMode::Copy);
    canvas.SetBrush(colour);
    // Points 0 and 2 must be opposite corners; the other two are not looked at.
    if (asRectangle)
        canvas.Rectangle(pts[0].x(), pts[0].y() + 1, pts[2].x() + 1, pts[2].y());
    else
        canvas.Polygon(pts);
}

void DrawRealPolygon(const DrawSurface& surface, const std::array<QPointF, 4>& points, Colour colour,
                     bool asRectangle)
{
    if (!surface.Ready())
        return;
    std::vector<QPoint> pts;
    for (const QPointF& p : points) {
        // Rounded after tripling, then moved one dot left and one down: x = 10.5 gives 31.5,
        // rounded to 32, and ends at 31.
        if (surface.IsPrint())
            pts.emplace_back(RoundHalfAway(3 * p.x()) - 1, RoundHalfAway(3 * p.y()) + surface.OffsetY() + 1);
        else
            pts.emplace_back(RoundHalfAway(p.x()), RoundHalfAway(p.y()));
    }
    if (surface.IsPrint())
        colour = 0;
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(colour, 1, PenMode::Copy);
    canvas.SetBrush(colour);
    // On print the four corners are used even when a rectangle is asked for, so a slight slope is
    // kept.
    if (asRectangle && !surface.IsPrint())
        canvas.Rectangle(pts[0].x(), pts[0].y() + 1, pts[2].x() + 1, pts[2].y());
    else
        canvas.Polygon(pts);
}

void DrawTriangle(const DrawSurface& surface, int x0, int y0, int x1, int y1, int x2, int y2, int width,
                  Colour colour, bool filled)
{
    if (!surface.Ready())
        return;
    if (surface.IsPrint()) {
        x0 = surface.X(x0);
        y0 = surface.Y(y0);
        x1 = surface.X(x1);
        y1 = surface.Y(y1);
        x2 = surface.X(x2);
        y2 = surface.Y(y2);
        width *= 3;
        colour = 0;
    }
    Canvas canvas = surface.MakeCanvas();
    if (filled) {
        canvas.SetPen(colour, width, PenMode::Copy);
        canvas.SetBrush(colour);
        canvas.Polygon({QPoint(x0, y0), QPoint(x1, y1), QPoint(x2, y2)});
    } else {
        canvas.SetPen(colour, width, prim_detail::MaskOrCopy(surface, colour));
        // A polyline does not close itself, so the first corner is repeated at the end.
        canvas.Polyline({QPoint(x0, y0), QPoint(x1, y1), QPoint(x2, y2), QPoint(x0, y0)});
    }
}

// The square root carried over to negative numbers with its sign, so -0.25 gives -0.5. WarpX needs
// this for places left of the middle.
double SignedSqrt(double v)
{
    if (v > 0)
        return std::sqrt(v);
    if (v < 0)
        return -std::sqrt(-v);
    return 0;
}

int WarpX(int x, int y)
{
    const TWarpRect& r = WarpRect;
    // Left and top belong to the area, right and bottom do not. A point outside keeps its x, and a
    // point inside has right above left, so the division below is not by zero.
    if (r.Empty() || x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return x;
    const double L = WarpRect.left, R = WarpRect.right;
    const double t = (x - L) / (R - L);
    // The factor is the root of one half, which keeps both edges and the middle in place while
    // columns near the middle spread out. With left 0 and right 100, x = 50 stays 50, 51 goes to
    // 57 and 52 to 60.
    return WarpRect.left + RoundHalfAway((R - L) * (0.5 + 0.7071068 * SignedSqrt(t - 0.5)));
}

void DrawWarpedSegment(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour,
                       bool direct)
{
    if (x1 == x2 && !WarpRect.Empty()) {
        // Columns the stretch opened up are filled, so the curve has no gaps.
        const int from = WarpX(x1 - 1, y1), to = WarpX(x1, y1);
        // Covers the columns from where the left neighbour lands to where this one does: in an
        // area from 0 to 100, x = 52 fills 57 to 60.
        for (int c = std::min(from, to); c <= std::max(from, to); ++c)
            DrawLine(surface, c, y1, c, y2, width, colour, direct);
        return;
    }
    // Only the ends are bent and a straight line joins them, so a smooth curve needs short
    // segments.
    DrawLine(surface, WarpX(x1, y1), y1, WarpX(x2, y2), y2, width, colour, direct);
}

// The same bending for a canvas already at hand, in its pen's colour. Coordinates and width are
// the canvas's own: DrawLine is not involved, so nothing is tripled for print and slanted lines
// are not held back here.
void DrawWarpedSegmentOn(Canvas& canvas, int x1, int y1, int x2, int y2, int width, bool direct)
{
    const Colour colour = canvas.PenColour();
    if (x1 == x2 && !WarpRect.Empty()) {
        const int from = WarpX(x1 - 1, y1), to = WarpX(x1, y1);
        for (int c = std::min(from, to); c <= std::max(from, to); ++c)
            DrawStyledLine(canvas, c, y1, false, direct, colour, lsSolid, 0, 0, width, y2, c);
        return;
    }
    DrawStyledLine(canvas, WarpX(x1, y1), y1, false, direct, colour, lsSolid, 0, 0, width, y2, WarpX(x2, y2));
}

