/*
 * Keeps the installed measuring objects and answers text-size and printer-page questions through
 * them. The text functions without a metrics argument pass the installed pointer to their
 * overloads, which answer 0 for a null one. Page lengths stay in device pixels as the driver gave
 * them and are converted at each request, so they follow the last Refresh.
 */
#include "model/services.h"

#include "model/frame.h"
#include "model/utilities.h"

#include <cmath>

namespace {
const TextMetrics* g_textMetrics = nullptr;
const CurveExtents* g_curveExtents = nullptr;
} // namespace

void SetTextMetrics(const TextMetrics* metrics) { g_textMetrics = metrics; }
const TextMetrics* GetTextMetrics() { return g_textMetrics; }
void SetCurveExtents(const CurveExtents* extents) { g_curveExtents = extents; }
const CurveExtents* GetCurveExtents() { return g_curveExtents; }

int ScoreTextWidth(const TFont& font, std::string_view text) { return ScoreTextWidth(g_textMetrics, font, text); }

int ScoreTextWidth(const TextMetrics* metrics, const TFont& font, std::string_view text)
{
    if (!metrics)
        return 0;
    // The view is read-only, so the substitution works on a copy; each replacement is one byte for
    // one, and the length stays the same.
    std::string work(text);
    for (char& c : work) {
        if (c == 27 || c == 28 || c == 29)
            c = 'd';
        else if (c == 30)
            c = 'i';
    }
    return metrics->TextWidth(font, work);
}

int TextHeightIn(const TFont& font, std::string_view text) { return TextHeightIn(g_textMetrics, font, text); }

int TextHeightIn(const TextMetrics* metrics, const TFont& font, std::string_view text)
{
    return metrics ? metrics->TextHeight(font, text) : 0;
}

Tpagedata* PrinterMetrics = nullptr;

bool Tpagedata::Refresh()
{
    if (settings_.PrinterResets)
        driver_.ResetPrinter();
    // The orientation is set after the reset, which drops the printer's cached state, and before
    // the page is read.
    driver_.SetOrientation(landscape_);
    if (!driver_.PrinterInstalled()) {
        // Keeps every conversion finite.
        metrics_.dpiX = 300;
        metrics_.dpiY = 300;
        return true;
    }
    return driver_.Read(landscape_, metrics_);
}

bool Tpagedata::SetLandscape(int value)
{
    landscape_ = value == 1;
    return Refresh();
}

void Tpagedata::GetResolution(int& x, int& y) const
{
    x = metrics_.dpiX;
    y = metrics_.dpiY;
}

namespace {

double UnitsTo(double v, int unit, int resolution)
{
    // Device pixels return before the resolution test, so they come through even while the
    // resolution is still 0.
    if (unit != 0 && unit != 1)
        return v;
    if (resolution <= 0)
        return 0;
    if (unit == 0)
        return v * 25.4 / resolution;
    // 1000 pixels at 300 dpi are 3.3333 inches, rounded to 3333 thousandths, giving 3.333.
    return RoundHalfEven(v / resolution * 1000.0) / 1000.0;
}

} // namespace

double Tpagedata::XUnitsTo(double v, int unit) const
{
    return UnitsTo(v, unit, metrics_.dpiX);
}

double Tpagedata::YUnitsTo(double v, int unit) const
{
    return UnitsTo(v, unit, metrics_.dpiY);
}

double Tpagedata::Measure(int index, int unit) const
{
    // Each measure uses the resolution of its own axis, and the vertical offset (2) comes before
    // the horizontal one (3).
    switch (index) {
    case 0: return XUnitsTo(metrics_.paperWidth, unit);
    case 1: return YUnitsTo(metrics_.paperHeight, unit);
    case 2: return YUnitsTo(metrics_.offsetY, unit);
    case 3: return XUnitsTo(metrics_.offsetX, unit);
    case 4: return XUnitsTo(metrics_.rightMargin, unit);
    case 5: return YUnitsTo(metrics_.bottomMargin, unit);
    default: return 0;
    }
}
