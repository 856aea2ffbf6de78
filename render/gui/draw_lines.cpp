/*
 * Draws lines, arrowheads, hairpins and white shapes onto the printer canvas in printer dots, on
 * top of a page image already placed there. Image pixels go through one linear mapping built from
 * the page's margins, its resolution and the image size, so this output lines up with the image.
 * Stave objects get their y scaled for the stave first; objects of stave 0 skip that and use a
 * higher origin. Both page passes do nothing while PageLinesInImage is set, but the arrowhead
 * routine does not test that flag itself.
 */
#include "render/gui/draw_lines.h"

#include "model/object_kinds.h"
#include "model/utilities.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/primitives.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
namespace draw_lines_detail {

int Round(double v) { return int(RoundHalfEven(v)); }

// The gutter is taken off whichever side it lies on, so left and right pages share one scale.
double MusicWidthDots(const TPrintPlacement& p)
{
    const TPageRecord& r = p.page;
    return (r.width - r.leftMargin - r.rightMargin - r.gutter) * p.dpiX;
}

double MusicHeightDots(const TPrintPlacement& p)
{
    const TPageRecord& r = p.page;
    return (r.height - r.topMargin - r.bottomMargin - r.headerMargin - r.footerMargin) * p.dpiY;
}

// Scales a pixel by music size over image size, then shifts it by the margins less the unprintable
// edge. With 7.5 inches of music at 600 dpi, 4500 dots, and an image 1500 wide, x = 100 becomes
// 300 dots plus the origin. belowHeader moves only the origin, never the scale.
QPoint Map(const TPrintPlacement& p, double x, double y, bool leftPage, bool belowHeader)
{
    const TPageRecord& r = p.page;
    // Guards the divisions below; every point then collapses to (0, 0).
    if (p.imageWidth <= 0 || p.imageHeight <= 0)
        return {};
    double ox = (r.leftMargin + r.gutter) * p.dpiX - p.offsetX;
    // On a left page the gutter lies at the right edge, so the music starts that much further
    // left.
    if (leftPage)
        ox -= r.gutter * p.dpiX;
    const double oy = (r.topMargin + (belowHeader ? r.headerMargin : 0)) * p.dpiY - p.offsetY;
    return {Round(x * MusicWidthDots(p) / p.imageWidth + ox), Round(y * MusicHeightDots(p) / p.imageHeight + oy)};
}

// A solid black line on the printer canvas as the styled line draws it:
// nothing for a zero-length line; a pen of the width with round ends,
// through the centres of the end dots.
void PrinterLine(QPainter& printer, QPoint a, QPoint b, int width)
{
    if (a == b)
        return;
    QPen pen(Qt::black);
    // A thin line whose width rounds to 0 still prints one dot wide.
    pen.setWidthF(std::max(width, 1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    printer.setPen(pen);
    printer.setBrush(Qt::NoBrush);
    printer.drawLine(QPointF(a) + QPointF(0.5, 0.5), QPointF(b) + QPointF(0.5, 0.5));
}

// angle is in hundredths of a degree, 18000 being a half turn. As y grows downwards, positive
// angles turn clockwise on the sheet.
void AngledLine(QPainter& printer, QPoint from, int width, int angle, int length)
{
    const double theta = angle * M_PI / 18000.0;
    const QPoint to(from.x() + Round(length * std::cos(theta)), from.y() + Round(length * std::sin(theta)));
    PrinterLine(printer, from, to, width);
}

// Stave 0 is refused here, since it belongs to no single page and is handled separately.
bool OnPage(const Score& score, int stave, int page)
{
    return stave >= 1 && stave <= score.NStaves && score.Staves[stave] && score.Stave(stave).pagen == page;
}

int Small(int v, const TStave& stave)
{
    return stave.size != 0 ? MulDiv(v, StaveGapTable[1], StaveGapTable[0]) : v;
}

} // namespace draw_lines_detail
} // namespace

bool IsLeftPage(const TPageRecord& page, int pageNumber)
{
    return page.facing != 0 && pageNumber % 2 == 0;
}

QPoint PrintAreaOffsets(const TPrintPlacement& placement, double x, double y, bool leftPage)
{
    return draw_lines_detail::Map(placement, x, y, leftPage, true);
}

QPoint PageLevelOffsets(const TPrintPlacement& placement, double x, double y, bool leftPage)
{
    return draw_lines_detail::Map(placement, x, y, leftPage, false);
}

// Uses the horizontal scale only; line widths and arrow strokes are sized by it in both
// directions. Without an image width it gives 0.
double DotsPerPixel(const TPrintPlacement& placement)
{
    return placement.imageWidth > 0 ? draw_lines_detail::MusicWidthDots(placement) / placement.imageWidth : 0;
}

void PrintLineArrows(const Score& score, QPainter& printer, const TPrintPlacement& placement, std::uint16_t stave,
                     const TScoreObject& line, int page, double dotsPerPixel)
{
    using namespace draw_lines_detail;
    const TLineData& l = line.line;
    // Bit 2 of wend asks for a head at the start and bit 4 for one at the end. The arrowtype check
    // also keeps the ArrowAngles index within 1 to 4.
    if ((l.wend & 6) == 0 || l.arrowtype < 1 || l.arrowtype > 4 || stave > score.NStaves || !score.Staves[stave])
        return;
    const TStave& st = score.Stave(stave);
    const bool left = IsLeftPage(placement.page, page);
    const QPoint start = PrintAreaOffsets(placement, line.x, StaveScaleYOf(line.y, st), left);
    const QPoint end = PrintAreaOffsets(placement, line.x + l.relx, StaveScaleYOf(line.y + l.rely, st), left);
    // Direction from start to end in hundredths of a degree: a level line running right gives 0,
    // one running straight down 9000.
    const int a = RoundHalfAway(std::atan2(double(l.rely), double(l.relx)) * 18000.0 / M_PI);
    const int h = ArrowAngles[l.arrowtype];
    // The strokes are as long as those of the page image (shorter on a
    // small stave).
    const int length = Round(dotsPerPixel * Small(l.leg, st));
    const int width = Round(dotsPerPixel * l.ldep);
    // Strokes at the start open along the line, towards its end.
    if (l.wend & 2) {
        AngledLine(printer, start, width, a + h, length);
        AngledLine(printer, start, width, a - h, length);
    }
    // The half turn makes strokes at the end point back along the line. With a = 0 and h = 3000
    // they leave at 210 and 150 degrees.
    if (l.wend & 4) {
        AngledLine(printer, end, width, a + h + 18000, length);
        AngledLine(printer, end, width, a - h + 18000, length);
    }
}

void PrintPageLines(const Score& score, QPainter& printer, const TPrintPlacement& placement, int page)
{
    using namespace draw_lines_detail;
    if (PageLinesInImage)
        return;
    const double dpp = DotsPerPixel(placement);
    const bool left = IsLeftPage(placement.page, page);
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!OnPage(score, s, page))
            continue;
        const TStave& st = score.Stave(s);
        // Objects count from 1, and nobj is capped so that the index stays within MaxObjects.
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.has(oaInvisible))
                continue;
            const QPoint at = PrintAreaOffsets(placement, o.x, StaveScaleYOf(o.y, st), left);
            if (o.type() == otLine) {
                const TLineData& l = o.line;
                // Level, upright and non-solid lines are left out here, but the arrowhead test
                // below is separate, so their heads are still drawn.
                if (l.relx != 0 && l.rely != 0 && l.ltyp == 0)
                    PrinterLine(printer, at,
                                PrintAreaOffsets(placement, o.x + l.relx, StaveScaleYOf(o.y + l.rely, st), left),
                                Round(dpp * l.ldep));
                if (l.arrowtype != 0)
                    PrintLineArrows(score, printer, placement, std::uint16_t(s), o, page, dpp);
            } else if (o.type() == otHairpin) {
                const THairpinData& hp = o.hairpin;
                // A level hairpin line is in the image already.
                if (hp.hwid == 0 || hp.high == hp.hopen)
                    continue;
                const int width = Round(dpp * hp.deep);
                std::array<TSegment, 2> legs{};
                // outline fills up to two legs in unscaled stave coordinates and returns how many
                // to draw; each y is scaled afterwards.
                const int count = ObjectKind(otHairpin).outline(o, legs);
                for (int k = 0; k < count; ++k) {
                    const TSegment& leg = legs[std::size_t(k)];
                    PrinterLine(printer, PrintAreaOffsets(placement, leg.x1, StaveScaleYOf(leg.y1, st), left),
                                PrintAreaOffsets(placement, leg.x2, StaveScaleYOf(leg.y2, st), left), width);
                }
            }
        }
    }
    // The slanted lines of the page-level stave stayed out of the image too;
    // they stand on every page, below the top margin.
    if (score.Staves[0]) {
        const TStave& st = score.Stave(0);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            const TLineData& l = o.line;
            // The type is tested first, so the line fields are read only for line objects.
            if (o.type() != otLine || o.has(oaInvisible) || l.relx == 0 || l.rely == 0 || l.ltyp != 0)
                continue;
            PrinterLine(printer, PageLevelOffsets(placement, o.x, o.y, left),
                        PageLevelOffsets(placement, o.x + l.relx, o.y + l.rely, left), Round(dpp * l.ldep));
        }
    }
}

void PrintPageShapes(const Score& score, QPainter& printer, const TPrintPlacement& placement, int page)
{
    using namespace draw_lines_detail;
    if (PageLinesInImage)
        return;
    const bool left = IsLeftPage(placement.page, page);
    // Pen and brush are both white, so the outline is covered as well as the inside; nothing in
    // the loop changes them.
    printer.setPen(QPen(Qt::white, 1));
    printer.setBrush(Qt::white);
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!OnPage(score, s, page))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.type() != otDrawobject || !o.draw.dwhite || o.has(oaInvisible))
                continue;
            const TDrawobjectData& d = o.draw;
            const int y = StaveScaleYOf(o.y, st);
            const QPoint at = PrintAreaOffsets(placement, o.x, y, left);
            QRect box;
            if (d.dtyp == 0 || d.dtyp == 1) {
                // For types 0 and 1 p1x is a radius about the object's point. Subtracting two
                // mapped points cancels the page origin and leaves a length in dots, used both
                // ways so the shape stays equally wide and high.
                const int r = PrintAreaOffsets(placement, d.p1x, 0, left).x() - PrintAreaOffsets(placement, 0, 0, left).x();
                // QRect corners are inclusive, hence the - 1: centre 100 and radius 10 span 90 to
                // 109, 20 dots.
                box = QRect(QPoint(at.x() - r, at.y() - r), QPoint(at.x() + r - 1, at.y() + r - 1));
            } else {
                const QPoint far = PrintAreaOffsets(placement, o.x + d.p1x, y + Small(d.p1y, st), left);
                // The other types run from the object's point to an opposite corner; normalized()
                // handles a corner to the left or above.
                box = QRect(at, QPoint(far.x() - 1, far.y() - 1)).normalized();
            }
            if (d.dtyp == 0 || d.dtyp == 3)
                printer.drawEllipse(box);
            else if (d.dtyp == 1 || d.dtyp == 2)
                printer.drawRect(box);
        }
    }
}
