#pragma once

// Curve objects and ties drawn as cubic splines through a few points: a
// thickness that swells towards the middle, optional fixed end angles,
// dotting, flattening and a middle tick for editing. A curve object is a
// chain of point objects (type 12) linked by c_rt / c_lf; the chain is drawn
// from its first point. Screen drawing works in page-image pixels; print
// drawing at three times the points plus the print offsets, always black.

#include "layout/curve_geometry.h"
#include "model/colours.h"
#include "model/object_queries.h"
#include "model/records.h"

#include <cstdint>
#include <vector>

class DrawSurface;

// True where a dotted curve from x0 to x1 leaves a gap at x: runs of P
// pixels, P = (x1 - x0) div 11 limited to 2..5, starting with a gap.
bool DottedGap(int x0, int x, int x1);

// A spline curve on the page image. The points are prepared first (sorted,
// crowded points dropped). draw false paints nothing but still gives the
// extents: top is the highest y reached, bottom the lowest y plus the
// thickness. direct draws the centre line by XOR without the swell.
void DrawSplineCurve(const DrawSurface& surface, std::vector<TCurvePoint> points, int thickness, bool draw,
                     int endAngle, int startAngle, int& bottom, int& top, bool flat, bool tick, bool dotted,
                     bool direct, Colour colour);

// The same on the print target in print pixels (thickness already in print
// pixels); both ends are fixed only when neither angle is +-90.
void PrintSplineCurve(const DrawSurface& surface, std::vector<TCurvePoint> points, int thickness, int endAngle,
                      int startAngle, bool flat, bool tick, bool dotted);

// A curve chain from its first point `first`: screen or print by the surface.
// On screen with draw and anchors every point gets its anchor mark. Paper
// colour erases the curve and paints its anchors white.
void DrawCurve(const DrawSurface& surface, const TStave& stave, int first, Colour colour, bool draw, bool anchors,
               bool direct);
// DrawCurve with draw on, for stave `stave`.
void DrawCurveObject(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool anchors, bool direct);
// The whole curve that point `index` belongs to (walks back along c_lf).
void DrawCurveFromAnyPoint(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool anchors,
                           bool direct);

// The anchor mark of a curve point (12 x 12) centred on (x, y) of the page
// image; direct draws by XOR. Nothing in print mode.
void DrawAnchor(const DrawSurface& surface, int x, int y, Colour colour, bool direct);

// Registers the curve drawer and the anchor mark with the dispatcher and
// installs the curve layout's extents with the model.
void InstallCurveDrawing();
