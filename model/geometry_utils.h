#pragma once

// Points, rectangles and angles in page-image pixels. Angles are in radians
// unless a name says degrees.

#include <cstdint>
#include <string>

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

void MovePoint(Point& p, int dx, int dy);
void OffsetPoint(Point& p, int dx, int dy);
// Swaps the sides so that left <= right and top <= bottom.
void NormaliseRect(Rect& r);
// "(x,y)".
std::string PointToStr(const Point& p);
void SwapPoints(Point& a, Point& b);

// Angle of the vector (dx, dy) in -pi..pi; (-1, 0) gives -pi, (0, 0) gives 0.
double AngleOf(double dx, double dy);
// sin/cos, or 1e10 when the cosine is within 1e-10 of 0.
double TanCapped(double radians);
double TanDeg(double degrees);
