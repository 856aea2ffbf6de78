/*
 * Draws lines in dashed, wavy, gapped, thick and plain styles, and lines given by an angle and a
 * length. DrawStyledLine settles the style, sets the pen and hands the ends to one helper; the
 * helpers draw with whatever pen is set, so that order matters. DrawAngledLine works out the far
 * end and goes through DrawStyledLine, while DrawAngledPageLine passes the same geometry to
 * DrawLine on a surface.
 */
#include "render/gui/styled_lines.h"

#include "model/score.h"
#include "model/utilities.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// Keeps the ends in the caller's order, and stays unchanged when a line is drawn in copy mode or
// has no length.
TXorLine LastXorLine;

namespace {
namespace styled_detail {

int RoundEven(double v) { return int(RoundHalfEven(v)); }

void Segment(Canvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The ends must differ: the branch along y divides by dy, which is zero there only if dx is too.
void Dashed(Canvas& canvas, int x1, int y1, int x2, int y2, int gap, int dash)
{
    const double a = dash != 0 ? dash : 5;
    const double b = gap != 0 ? gap : 5;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (std::fabs(dx) > std::fabs(dy)) {
        const int A = RoundEven(a * L / dx);
        const int B = RoundEven(b * L / dx);
        // Leaves room for the closing dash: a level line of 100 with dash and gap 5 gives 95 / 10,
        // so n = 9. A line too short for this is drawn solid, which also avoids dividing by n = 0.
        const int n = A + B != 0 ? int(std::trunc((L - A) / (A + B))) : 0;
        if (n == 0) {
            Segment(canvas, x1, y1, x2, y2);
            return;
        }
        // Starts lie dx / n apart, not A + B, to spread the remainder: 0, 11, 22 and so on for
        // that line.
        for (int k = 0; k < n; ++k)
            Segment(canvas, x1 + RoundEven(k * dx / n), y1 + RoundEven(k * dy / n),
                    x1 + RoundEven(k * dx / n + A), y1 + RoundEven(k * dy / n + A * dy / dx));
        // Drawn back from the far end, so the line finishes on a whole dash.
        Segment(canvas, x2, y2, x2 - A, y2 - RoundEven(A * dy / dx));
        return;
    }
    // Along y, A and B signed like dy: a line rising up the page counts its
    // dashes downwards from 0.
    const int A = RoundEven(a * L / dy);
    const int B = RoundEven(b * L / dy);
    // Rising 100 with dash and gap 5, A and B are -5 and n = trunc(105 / -10) = -10.
    const int n = A + B != 0 ? int(std::trunc((L - A) / (A + B))) : 0;
    if (n == 0) {
        Segment(canvas, x1, y1, x2, y2);
        return;
    }
    auto dashAt = [&](int k) {
        Segment(canvas, x1 + RoundEven(k * dx / n), y1 + RoundEven(k * dy / n),
                x1 + RoundEven(k * dx / n + A * dx / dy), y1 + RoundEven(k * dy / n + A));
    };
    if (n > 0) {
        for (int k = 0; k < n; ++k)
            dashAt(k);
    } else {
        for (int k = 0; k >= n + 1; --k)
            dashAt(k);
    }
    Segment(canvas, x2, y2, x2 - RoundEven(A * dx / dy), y2 - A);
}

void Wavy(Canvas& canvas, int x1, int y1, int x2, int y2, int wavelength)
{
    if (wavelength == 0) {
        Segment(canvas, x1, y1, x2, y2);
        return;
    }
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    // Counts half waves; a line shorter than wavelength gives 0 and draws nothing.
    const int n = int(std::trunc(L / wavelength));
    if (n <= 0)
        return;
    // Stretches whole half waves to end on (x2, y2), and is also their height: L = 100 and
    // wavelength 30 give n = 3 and a of about 10.6.
    const double a = L / (n * M_PI);
    const int m = canvas.Scale() == 3 ? 18 : 6;
    const double ux = dx / L, uy = dy / L;
    // A quarter turn clockwise on the page (y grows downwards).
    const double px = -uy, py = ux;
    std::vector<QPoint> points{QPoint(x1, y1)};
    for (int k = 1; k <= m * n; ++k) {
        const double theta = k * M_PI / m;
        const double along = a * theta;
        const double across = -a * std::sin(theta);
        points.emplace_back(x1 + RoundEven(along * ux + across * px),
                            y1 + RoundEven(along * uy + across * py));
    }
    canvas.Polyline(points);
}

void Gapped(Canvas& canvas, int x1, int y1, int x2, int y2, int gap)
{
    const double G = gap != 0 ? gap : 5;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L == 0)
        return;
    // Fractions where the middle gap starts and ends: L = 100 and G = 20 give 0.4 and 0.6.
    const double h1 = (L - G) / (2 * L);
    const double h2 = (L + G) / (2 * L);
    Segment(canvas, x1, y1, x1 + RoundEven(dx * h1), y1 + RoundEven(dy * h1));
    Segment(canvas, x1 + RoundEven(dx * h2), y1 + RoundEven(dy * h2), x2, y2);
}

void Parallel(Canvas& canvas, int x1, int y1, int x2, int y2, int width)
{
    const int half = width / 2;
    // Steep lines are copied sideways, others up and down, so the copies widen the line instead of
    // lengthening it.
    const bool shiftX = std::abs(y2 - y1) > std::abs(x2 - x1);
    for (int d = -half; d <= half; ++d) {
        if (shiftX)
            Segment(canvas, x1 + d, y1, x2 + d, y2);
        else
            Segment(canvas, x1, y1 + d, x2, y2 + d);
    }
}

} // namespace styled_detail
} // namespace

// Note that y2 comes before x2. param1 is the gap; param2 is the dash length, or the wavelength
// for a wavy line.
void DrawStyledLine(Canvas& canvas, int x1, int y1, bool thick, bool xorMode, Colour colour,
                    int style, int param1, int param2, int width, int y2, int x2)
{
    if (x1 == x2 && y1 == y2)
        return;
    // Overrides whatever style was asked for, but only on level or upright lines.
    if (thick && width > 2 && (x1 == x2 || y1 == y2))
        style = lsThick;
    if (xorMode)
        LastXorLine = {x1, y1, x2, y2};
    // Parallel builds the thickness from offset copies, so its pen stays at 1.
    canvas.SetPen(colour, style == lsThick ? 1 : width, xorMode ? PenMode::NotXor : PenMode::Copy);
    if (style == lsDashed || style == lsWavy || style == lsGapped) {
        // Keeps dx from being negative in these helpers; dy still can be.
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
    }
    switch (style) {
    case lsDashed: styled_detail::Dashed(canvas, x1, y1, x2, y2, param1, param2); break;
    case lsWavy: styled_detail::Wavy(canvas, x1, y1, x2, y2, param2); break;
    case lsGapped: styled_detail::Gapped(canvas, x1, y1, x2, y2, param1); break;
    case lsThick: styled_detail::Parallel(canvas, x1, y1, x2, y2, width); break;
    default: styled_detail::Segment(canvas, x1, y1, x2, y2); break;
    }
}

void DrawAngledLine(Canvas& canvas, int x, int y, bool xorMode, Colour colour, int width, int angle,
                    int length)
{
    // Hundredths of a degree, clockwise on the page as y grows downwards: length 100 at 4500 ends
    // 71 right and 71 down.
    const double theta = angle * M_PI / 18000.0;
    const int dx = styled_detail::RoundEven(length * std::cos(theta));
    const int dy = styled_detail::RoundEven(length * std::sin(theta));
    DrawStyledLine(canvas, x, y, false, xorMode, colour, lsSolid, 0, 0, width, y + dy, x + dx);
}

void DrawAngledPageLine(const DrawSurface& surface, int x, int y, int length, bool direct, Colour colour, int width,
                        int angle)
{
    const double theta = angle * M_PI / 18000.0;
    // Rounded to whole units before the surface is involved.
    const int dx = styled_detail::RoundEven(length * std::cos(theta));
    const int dy = styled_detail::RoundEven(length * std::sin(theta));
    DrawLine(surface, x, y, x + dx, y + dy, width, colour, direct);
}
