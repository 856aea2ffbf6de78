/*
 * Measures how far a chain of curve points reaches vertically, with y growing downwards.
 * CollectCurve follows the links into a TCurveShape, and SplineExtent fits a TCurveSpline through
 * its points and samples it column by column. The result leaves by two routes with the same
 * seven-pixel margin: CurveExtentOf gives it relative to the stave, while the object that
 * InstallCurveLayout registers widens a range in absolute y.
 */
#include "layout/curve_geometry.h"

#include "model/score.h"
#include "model/small_stave.h"
#include "model/services.h"
#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int Round(double v) { return int(RoundHalfEven(v)); }

// Both signs count as free, since the tangent in SlopeOf has no usable value at 90 degrees.
bool IsFree(int angle) { return std::abs(angle) == FreeCurveAngle; }

// The minus sign turns a rising angle into falling y: 45 degrees gives -1, one pixel up for each
// pixel to the right.
double SlopeOf(double degrees) { return -std::tan(degrees * M_PI / 180.0); }

// The vertical extent of a curve chain, as it is drawn.
class SplineCurveExtents : public CurveExtents {
public:
    // Only ever widens the range; an index that is no curve point leaves miny and maxy as they
    // were.
    void WidenByCurve(const TStave& stave, int firstPoint, std::int32_t& miny, std::int32_t& maxy) const override
    {
        if (!IsCurvePoint(stave, firstPoint))
            return;
        const TCurveShape shape = CollectCurve(stave, firstPoint);
        int top = 0, bottom = 0;
        if (!SplineExtent(shape.points, shape.thickness, shape.endAngle, shape.startAngle, top, bottom))
            return;
        miny = std::min(miny, top - 7);
        maxy = std::max(maxy, bottom + 7);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The spline

TCurveSpline::TCurveSpline(const std::vector<TCurvePoint>& points, bool fixStart, double startAngle, bool fixEnd,
                           double endAngle)
    : p_(points), y2_(points.size(), 0.0)
{
    const std::size_t n = p_.size();
    if (n < 2)
        return;
    auto X = [&](std::size_t i) { return double(p_[i].x); };
    auto Y = [&](std::size_t i) { return double(p_[i].y); };
    std::vector<double> u(n, 0.0);
    // A free start keeps the zeros in y2_[0] and u[0], which makes its second derivative zero.
    if (fixStart) {
        const double h = X(1) - X(0);
        y2_[0] = -0.5;
        u[0] = 3 / h * ((Y(1) - Y(0)) / h - SlopeOf(startAngle));
    }
    // Forward sweep of the tridiagonal system: until the back substitution below, y2_ holds
    // elimination factors, not second derivatives. Equal neighbouring x would divide by zero. For
    // free ends and points (0,0), (10,10), (20,0), sig is 0.5, p is 2, d is -2 and u[1] is -0.3,
    // which ends up as the second derivative in the middle.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
        const double p = sig * y2_[i - 1] + 2;
        y2_[i] = (sig - 1) / p;
        const double d = (Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1));
        u[i] = (6 * d / (X(i + 1) - X(i - 1)) - sig * u[i - 1]) / p;
    }
    double q = 0, un = 0;
    if (fixEnd) {
        const double h = X(n - 1) - X(n - 2);
        q = 0.5;
        un = 3 / h * (SlopeOf(endAngle) - (Y(n - 1) - Y(n - 2)) / h);
    }
    y2_[n - 1] = (un - q * u[n - 2]) / (q * y2_[n - 2] + 1);
    for (std::size_t k = n - 1; k-- > 0;)
        y2_[k] = y2_[k] * y2_[k + 1] + u[k];
}

double TCurveSpline::operator()(double x) const
{
    if (p_.empty())
        return 0;
    if (p_.size() == 1)
        return p_[0].y;
    // Bisection needs the points sorted by x. An x outside them ends in the first or last segment
    // and is extrapolated from it.
    std::size_t lo = 0, hi = p_.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (p_[mid].x > x)
            hi = mid;
        else
            lo = mid;
    }
    const double h = double(p_[hi].x) - p_[lo].x;
    const double a = (p_[hi].x - x) / h, b = 1 - a;
    // The cubic terms vanish where a or b is 1, so the curve passes exactly through its points.
    return a * p_[lo].y + b * p_[hi].y + ((a * a * a - a) * y2_[lo] + (b * b * b - b) * y2_[hi]) * h * h / 6;
}

// The absolute value keeps the power defined for negative input: 4 and -4 both give 8.
double PowerThreeHalves(double u) { return std::pow(std::fabs(u), 1.5); }

// ---------------------------------------------------------------------------
// Curve chains

bool IsCurvePoint(const TStave& stave, int i)
{
    // Slots count from 1, so a link of 0 fails here and ends the walk in CollectCurve. The bounds
    // are tested before the slot is read.
    return i >= 1 && i <= stave.nobj && i <= MaxObjects && stave.objects[i].typ == otCurve;
}

TCurveShape CollectCurve(const TStave& stave, int first)
{
    // The caller must have checked first with IsCurvePoint, as its slot is read before the loop
    // tests it.
    TCurveShape shape;
    const TCurveData& head = stave.objects[first].curve;
    shape.thickness = head.cdep;
    if (stave.size != 0)
        shape.thickness = SmallStaveY(0, shape.thickness);
    shape.flags = head.catt;
    shape.startAngle = head.cgrad;
    std::vector<bool> seen(ObjectSlots, false);
    int last = first;
    for (int i = first; IsCurvePoint(stave, i) && !seen[std::size_t(i)]
                        && int(shape.raw.size()) < MaxCurvePoints;
         i = stave.objects[i].curve.c_rt) {
        seen[std::size_t(i)] = true;
        const TScoreObject& o = stave.objects[i];
        shape.raw.push_back({o.x, o.y});
        last = i;
    }
    // The end angle comes from the last point collected, also when the walk stopped early.
    shape.endAngle = stave.objects[last].curve.cgrad;
    shape.points = shape.raw;
    if (stave.size != 0)
        for (TCurvePoint& p : shape.points)
            p.y = SmallStaveY(stave.sy, p.y);
    return shape;
}

bool SplineExtent(std::vector<TCurvePoint> points, int thickness, int endAngle, int startAngle, int& top,
                  int& bottom)
{
    PrepareCurvePoints(points);
    if (points.empty())
        return false;
    top = points.front().y;
    bottom = points.front().y + 1;
    if (points.size() < 2)
        return true;
    const bool fixStart = !IsFree(startAngle);
    const bool fixEnd = !IsFree(endAngle);
    const int x1 = points.front().x, xn = points.back().x;
    if (points.size() == 2 && !fixStart && !fixEnd) {
        if (x1 == xn)
            return true;
        top = std::min(top, points[1].y);
        bottom = std::max(bottom, points[1].y + thickness);
        return true;
    }
    const TCurveSpline spline(points, fixStart, startAngle, fixEnd, endAngle);
    // The curve can bulge beyond its points between them, so each pixel column is sampled; the
    // thickness hangs below the computed y.
    for (int x = x1; x <= xn; ++x) {
        const int y = Round(spline(x));
        top = std::min(top, y);
        bottom = std::max(bottom, y + thickness);
    }
    return true;
}

bool CurveExtentOf(const TStave& stave, int first, std::int16_t& cminy, std::int16_t& cmaxy)
{
    if (!IsCurvePoint(stave, first))
        return false;
    const TCurveShape shape = CollectCurve(stave, first);
    int top = 0, bottom = 0;
    SplineExtent(shape.points, shape.thickness, shape.endAngle, shape.startAngle, top, bottom);
    // With the stave at 120 and a curve from 100 to 110, cminy is -27 and cmaxy is -3.
    cminy = std::int16_t(top - stave.sy - 7);
    cmaxy = std::int16_t(bottom - stave.sy + 7);
    return true;
}

void InstallCurveLayout()
{
    // Static, so the registered pointer stays valid after this function returns.
    static const SplineCurveExtents extents;
    SetCurveExtents(&extents);
}
