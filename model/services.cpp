#include "model/services.h"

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

int ScoreTextWidth(const TFont& font, std::string_view text)
{
    if (!g_textMetrics)
        return 0;
    std::string work(text);
    for (char& c : work) {
        if (c == 27 || c == 28 || c == 29)
            c = 'd';
        else if (c == 30)
            c = 'i';
    }
    return g_textMetrics->TextWidth(font, work);
}

int TextHeightIn(const TFont& font, std::string_view text)
{
    return g_textMetrics ? g_textMetrics->TextHeight(font, text) : 0;
}

bool Tpagedata::Refresh()
{
    return driver_.Read(landscape_, metrics_);
}

void Tpagedata::SetLandscape(bool landscape)
{
    landscape_ = landscape;
    driver_.SetOrientation(landscape);
    Refresh();
}

double Tpagedata::Measure(int index, int unit) const
{
    if (index < 0 || index > 5)
        return 0;
    const bool horizontal = index == 0 || index == 3 || index == 4;
    const int pixels[6] = {metrics_.paperWidth, metrics_.paperHeight, metrics_.offsetY,
                           metrics_.offsetX, metrics_.rightMargin, metrics_.bottomMargin};
    const int dpi = horizontal ? metrics_.dpiX : metrics_.dpiY;
    if (unit != 0 && unit != 1)
        return pixels[index];
    if (dpi <= 0)
        return 0;
    const double inches = double(pixels[index]) / dpi;
    if (unit == 0)
        return inches * 25.4;
    return RoundHalfEven(inches * 1000.0) / 1000.0;
}
