/*
 * Small helpers that change points and rectangles in place and turn vectors into angles and angles
 * into tangents, with zero and near-zero divisors caught first.
 */
#include "model/geometry_utils.h"

#include <cmath>
#include <numbers>
#include <utility>

void MovePoint(Point& p, int dx, int dy)
{
    p.x += dx;
    p.y += dy;
}

void OffsetPoint(Point& p, int dx, int dy)
{
    MovePoint(p, dx, dy);
}

void NormaliseRect(Rect& r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

std::string PointToStr(const Point& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

void SwapPoints(Point& a, Point& b)
{
    std::swap(a, b);
}

double AngleOf(double dx, double dy)
{
    constexpr double pi = std::numbers::pi;
    if (dx == 0)
        return dy == 0 ? 0.0 : (dy > 0 ? pi / 2 : -pi / 2);
    double a = std::atan(dy / dx);
    if (dx > 0)
        return a;
    // atan covers only the right half-plane, so the left is rebuilt from its size: (-1, 1) gives
    // pi - pi/4 = 3pi/4, (-1, -1) gives pi/4 - pi.
    return dy > 0 ? pi - std::fabs(a) : std::fabs(a) - pi;
}

double TanCapped(double radians)
{
    double c = std::cos(radians);
    // At 90 degrees the rounded cosine is about 6e-17, not 0, hence a threshold.
    if (std::fabs(c) < 1e-10)
        return 1e10;
    return std::sin(radians) / c;
}

double TanDeg(double degrees)
{
    return TanCapped(degrees * 0.017453292519943295);
}
