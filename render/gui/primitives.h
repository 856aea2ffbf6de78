#pragma once

// Drawing primitives on a surface (render/gui/surface.h): lines, bands,
// circles, dots, boxes, polygons, triangles, warped curve segments, and the
// line, hairpin and shape objects. Page coordinates; on a print surface a
// point (x, y) goes where the surface maps it (three times, plus its
// offsets), widths are tripled, and only black is drawn. direct draws with a not-XOR pen, so
// that a second identical call removes the drawing.

#include "model/colours.h"
#include "model/records.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"

#include <QPoint>
#include <QPointF>

#include <array>
#include <climits>
#include <cstdint>

// 1: slanted lines go into the target; 0: only horizontal and vertical ones
// (and non-solid line objects), the slanted ones are printed afterwards.
extern std::uint8_t SlantedLinesInImage;
// The value SlantedLinesInImage had while the page being printed was drawn.
extern std::uint8_t PageLinesInImage;

// Half-angles of arrowheads in hundredths of a degree, by arrowtype 0..4.
extern const std::array<std::int32_t, 5> ArrowAngles;
// "ppp" .. "fff" by hvol + 4.
extern const std::array<const char*, 8> DynamicMarkNames;

// The x range of a flattened curve with unbounded y; empty when
// left = right = INT_MAX.
struct TWarpRect {
    int left = INT_MAX;
    int top = INT_MIN;
    int right = INT_MAX;
    int bottom = INT_MAX;
    bool Empty() const { return left >= right; }
    void Clear() { *this = TWarpRect{}; }
};
extern TWarpRect WarpRect;

// Every primitive draws on the surface it is given.

// A straight line; width -1 is a hairline.
void DrawLine(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour, bool direct);

// A solid black band on a print surface; coordinates already print pixels
// less the offsets.
void FillPrintBand(const DrawSurface& surface, int x1, int y1, int x2, int y2);

// A line between real points (legs, beams, bar lines, tempo marks).
void DrawRealLine(const DrawSurface& surface, Colour colour, bool direct, bool thick, double width, double x1,
                  double y1, double x2, double y2);
// The second entry: width first, thick off.
void DrawRealLine(const DrawSurface& surface, double width, Colour colour, bool direct, double x1, double y1,
                  double x2, double y2);

// The body of a line object (y already through StaveScaleY).
void DrawLineObject(const DrawSurface& surface, int x1, int y1, int x2, int y2, std::uint8_t ltyp,
                    std::uint8_t gap, std::uint8_t seg, std::uint8_t ldep, Colour colour, bool direct);

// Legs or arrowheads of a line object starting at (x, y).
void DrawLineEndDecoration(const DrawSurface& surface, int x, int y, const TLineData& line, bool small,
                           bool direct, Colour colour);

// The dynamic label at a hairpin's open end, on the editing screen only.
void DrawHairpinEndMarks(const Score& score, const DrawSurface& surface, std::uint16_t stave, std::uint8_t index, Colour colour);

// A box or ellipse object at (x, y); returns the shape's dwhite byte (0 in
// print).
std::uint8_t DrawShape(const DrawSurface& surface, const TDrawobjectData& shape, int x, int y, Colour colour,
                       bool direct, bool small, bool forceCopy);

// Brush of a shape: fill 0 clear (the paper colour), 1 solid in the colour,
// other values leave it alone.
void SetShapeBrush(Canvas& canvas, std::uint8_t fill, Colour colour, Colour paper);

void DrawCircle(const DrawSurface& surface, int x, int y, int r, int width, Colour colour, bool direct,
                bool filled);
// A filled dot (not in print).
void DrawDot(const DrawSurface& surface, int x, int y, int r, Colour colour);
void DrawDotAt(const DrawSurface& surface, QPoint point, int r, Colour colour);
void DrawBox(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour, bool direct,
             bool filled);
// Beam polygons: four points; asRectangle when the caller's two edges are level.
void DrawIntPolygon(const DrawSurface& surface, const std::array<QPoint, 4>& points, Colour colour, bool print,
                    bool asRectangle);
void DrawRealPolygon(const DrawSurface& surface, const std::array<QPointF, 4>& points, Colour colour,
                     bool asRectangle);
void DrawTriangle(const DrawSurface& surface, int x0, int y0, int x1, int y1, int x2, int y2, int width,
                  Colour colour, bool filled);

// Warped segments of flattened curves (WarpRect).
double SignedSqrt(double v);
int WarpX(int x, int y);
void DrawWarpedSegment(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour,
                       bool direct);
void DrawWarpedSegmentOn(Canvas& canvas, int x1, int y1, int x2, int y2, int width, bool direct);
