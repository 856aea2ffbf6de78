#pragma once

// The geometry of curve objects and ties: cubic splines through a few
// points, with optional fixed end angles. A curve object is a chain of point
// objects (type 12) linked by c_rt / c_lf, laid out from its first point.
// The vertical extent a curve covers (its y range and its thickness) is what
// the curve's first point stores as cminy / cmaxy and what the stave's
// extents take in.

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

// A curve chain as it is drawn.
struct TCurveShape {
    std::vector<TCurvePoint> points;   // y already scaled on a small stave
    std::vector<TCurvePoint> raw;      // the points' own positions
    int thickness = 0;
    std::uint8_t flags = 0;
    int startAngle = FreeCurveAngle;
    int endAngle = FreeCurveAngle;
};

bool IsCurvePoint(const TStave& stave, int i);

// Follows the chain from `first` along c_rt: at most MaxCurvePoints points,
// stopping at a link that leaves the stave's curve points or loops back.
TCurveShape CollectCurve(const TStave& stave, int first);

// The y range a spline through the points covers: top the highest y
// reached, bottom the lowest y plus the thickness. The points are prepared
// first (sorted, crowded points dropped); false when none is left.
bool SplineExtent(std::vector<TCurvePoint> points, int thickness, int endAngle, int startAngle, int& top,
                  int& bottom);

// The stored extent of the curve that starts at `first`: cminy and cmaxy
// relative to the stave's y, seven pixels beyond the drawn curve; false
// when `first` is no curve point.
bool CurveExtentOf(const TStave& stave, int first, std::int16_t& cminy, std::int16_t& cmaxy);

// |u| ^ 1.5.
double PowerThreeHalves(double u);

// Installs the curve extents as the ones the stave extents widen by. The
// program calls it once at start-up.
void InstallCurveLayout();
