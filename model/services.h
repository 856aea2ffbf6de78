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
struct FrameSettings;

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
struct PrinterPageMeasures {
    int dpiX = 0, dpiY = 0;                  // resolution
    int paperWidth = 0, paperHeight = 0;     // physical page, device pixels
    int offsetX = 0, offsetY = 0;            // top-left of the printable area
    int rightMargin = 0, bottomMargin = 0;   // unprintable margins
};

class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    // Fills the resolutions, then the page; false when the physical page
    // size cannot be read (the page fields are then left as they were).
    virtual bool Read(bool landscape, PrinterPageMeasures& out) = 0;
    virtual void SetOrientation(bool landscape) = 0;
    // Whether any printer exists to read.
    virtual bool PrinterInstalled() const { return true; }
    // Selects the current printer afresh, dropping its cached state.
    virtual void ResetPrinter() {}
};

// The printer page metrics: measures of the current printer's page, read
// by Refresh. All zero until the first Refresh.
class Tpagedata {
public:
    // The settings say whether each Refresh selects the printer afresh.
    Tpagedata(PrinterDriver& driver, const FrameSettings& settings) : driver_(driver), settings_(settings) {}

    // Reads the printer (re-selecting it first when the settings'
    // PrinterResets is set).
    // Without a printer both resolutions become 300 and the rest stays;
    // false when the driver cannot give the physical page size.
    bool Refresh();
    // Landscape exactly for 1; then Refresh.
    bool SetLandscape(int value);
    bool IsLandscape() const { return landscape_; }
    void GetResolution(int& x, int& y) const;

    // 0 paper width, 1 paper height, 2 top offset of the printable area,
    // 3 left offset, 4 right unprintable margin, 5 bottom unprintable margin;
    // any other kind gives 0. Unit 0 millimetres, 1 inches to the nearest
    // thousandth, else device pixels.
    double Measure(int index, int unit) const;
    // A device length across (XUnitsTo) or down (YUnitsTo) in the unit.
    double XUnitsTo(double v, int unit) const;
    double YUnitsTo(double v, int unit) const;

    const PrinterPageMeasures& Metrics() const { return metrics_; }

private:
    PrinterDriver& driver_;
    const FrameSettings& settings_;
    PrinterPageMeasures metrics_;
    bool landscape_ = false;
};

// The one instance of the run: the frame creates it at start-up and frees
// it when it goes; null outside that time.
extern Tpagedata* PrinterMetrics;

void SetTextMetrics(const TextMetrics* metrics);
const TextMetrics* GetTextMetrics();
void SetCurveExtents(const CurveExtents* extents);
const CurveExtents* GetCurveExtents();

// The width of a score text: the in-text accidentals (characters 27, 28 and
// 29) measure as the letter "d" and the text space (30) as "i". Zero when no
// metrics are installed.
int ScoreTextWidth(const TFont& font, std::string_view text);
// The same through the given metrics (zero when none): for engines that
// measure with metrics of their own rather than the installed ones.
int ScoreTextWidth(const TextMetrics* metrics, const TFont& font, std::string_view text);

// The height of a text in the font through the installed metrics; zero when
// none are installed.
int TextHeightIn(const TFont& font, std::string_view text);
int TextHeightIn(const TextMetrics* metrics, const TFont& font, std::string_view text);
