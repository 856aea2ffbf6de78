#pragma once

// What the model needs from the drawing side, behind small interfaces: the
// program installs implementations over its page image and printer; tests
// install their own.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text widths on the page image's canvas.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Width in page-image pixels of a plain text set in the font.
    virtual int TextWidth(const TFont& font, std::string_view text) const = 0;
    // Height in page-image pixels of a line of the text in the font (the
    // font's line height, as a canvas measures it). Metrics that only
    // measure widths answer 0.
    virtual int TextHeight(const TFont& /*font*/, std::string_view /*text*/) const { return 0; }
    // The character drawn in the font at the top left of a width x height
    // bitmap cleared to white: its pixels row by row as $RRGGBB. Metrics
    // that cannot draw answer an empty list.
    virtual std::vector<std::uint32_t> DrawGlyph(const TFont& /*font*/, char /*c*/, int /*width*/,
                                                 int /*height*/) const
    {
        return {};
    }
};

// The vertical extent of a drawn curve chain.
class CurveExtents {
public:
    virtual ~CurveExtents() = default;
    // Widens miny/maxy to cover the curve chain that starts at firstPoint.
    virtual void WidenByCurve(const TStave& stave, int firstPoint,
                              std::int32_t& miny, std::int32_t& maxy) const = 0;
};

// Raw measures of the current printer, as its driver reports them.
struct PrinterMetrics {
    int dpiX = 0, dpiY = 0;                  // resolution
    int paperWidth = 0, paperHeight = 0;     // physical page, device pixels
    int offsetX = 0, offsetY = 0;            // top-left of the printable area
    int rightMargin = 0, bottomMargin = 0;   // unprintable margins
};

class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    // False when the physical page size cannot be read.
    virtual bool Read(bool landscape, PrinterMetrics& out) = 0;
    virtual void SetOrientation(bool landscape) = 0;
};

// The printer page metrics: measures of the current printer's page, read
// after Refresh.
class Tpagedata {
public:
    explicit Tpagedata(PrinterDriver& driver) : driver_(driver) {}

    bool Refresh();
    void SetLandscape(bool landscape);
    bool IsLandscape() const { return landscape_; }

    // 0 paper width, 1 paper height, 2 top offset of the printable area,
    // 3 left offset, 4 right unprintable margin, 5 bottom unprintable margin.
    // Unit 0 millimetres, 1 inches to the nearest thousandth, else pixels.
    double Measure(int index, int unit) const;

    const PrinterMetrics& Metrics() const { return metrics_; }

private:
    PrinterDriver& driver_;
    PrinterMetrics metrics_;
    bool landscape_ = false;
};

void SetTextMetrics(const TextMetrics* metrics);
const TextMetrics* GetTextMetrics();
void SetCurveExtents(const CurveExtents* extents);
const CurveExtents* GetCurveExtents();

// The width of a score text: the in-text accidentals (characters 27, 28 and
// 29) measure as the letter "d" and the text space (30) as "i". Zero when no
// metrics are installed.
int ScoreTextWidth(const TFont& font, std::string_view text);

// The height of a text in the font through the installed metrics; zero when
// none are installed.
int TextHeightIn(const TFont& font, std::string_view text);
