#pragma once

// Curve objects and ties drawn as cubic splines through a few points: a
// thickness that swells towards the middle, optional fixed end angles,
// dotting, flattening and a middle tick for editing. A curve object is a
// chain of point objects (type 12) linked by c_rt / c_lf; the chain is drawn
// from its first point. Screen drawing works in page-image pixels; print
// drawing at three times the points plus the print offsets, always black.

#include "model/colours.h"
#include "model/object_queries.h"
#include "model/records.h"

#include <cstdint>
#include <vector>

// Bits of a curve's catt byte.
constexpr std::uint8_t CurveDotted = 1;
constexpr std::uint8_t CurveTick = 2;     // the editorial middle tick
constexpr std::uint8_t CurveFlat = 4;

// A curve holds at most this many points.
constexpr int MaxCurvePoints = 100;

// An end angle of +-90 degrees leaves that end of the spline free.
constexpr int FreeCurveAngle = 90;

// The cubic spline through points sorted by x (at least two, distinct x).
// An end is fixed at a slope -tan(angle) when its angle is not +-90, else
// free (zero second derivative there).
class TCurveSpline {
public:
    TCurveSpline(const std::vector<TCurvePoint>& points, bool fixStart, double startAngle, bool fixEnd,
                 double endAngle);
    double operator()(double x) const;

private:
    std::vector<TCurvePoint> p_;
    std::vector<double> y2_;
};

// True where a dotted curve from x0 to x1 leaves a gap at x: runs of P
// pixels, P = (x1 - x0) div 11 limited to 2..5, starting with a gap.
bool DottedGap(int x0, int x, int x1);
// |u| ^ 1.5.
double PowerThreeHalves(double u);

// A spline curve on the page image. The points are prepared first (sorted,
// crowded points dropped). draw false paints nothing but still gives the
// extents: top is the highest y reached, bottom the lowest y plus the
// thickness. direct draws the centre line by XOR without the swell.
void DrawSplineCurve(std::vector<TCurvePoint> points, int thickness, bool draw, int endAngle, int startAngle,
                     int& bottom, int& top, bool flat, bool tick, bool dotted, bool direct, Colour colour);

// The same on the print target in print pixels (thickness already in print
// pixels); both ends are fixed only when neither angle is +-90.
void PrintSplineCurve(std::vector<TCurvePoint> points, int thickness, int endAngle, int startAngle, bool flat,
                      bool tick, bool dotted);

// A curve chain from its first point `first`: screen or print by PrintMode.
// On screen with draw and anchors every point gets its anchor mark, and the
// first point's cminy / cmaxy and the stave's extents are brought up to
// date. Paper colour erases the curve and paints its anchors white.
void DrawCurve(TStave& stave, int first, Colour colour, bool draw, bool anchors, bool direct);
// DrawCurve with draw on, for stave `stave`.
void DrawCurveObject(int stave, int index, Colour colour, bool anchors, bool direct);
// The whole curve that point `index` belongs to (walks back along c_lf).
void DrawCurveFromAnyPoint(int stave, int index, Colour colour, bool anchors, bool direct);

// The anchor mark of a curve point (12 x 12) centred on (x, y) of the page
// image; direct draws by XOR. Nothing in print mode.
void DrawAnchor(int x, int y, Colour colour, bool direct);

// Registers the curve drawer and the anchor mark with the dispatcher and
// the curve extents with the model.
void InstallCurveDrawing();
