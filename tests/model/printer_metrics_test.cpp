/*
 * Checks the page measures that Tpagedata keeps, using a scripted driver in place of a real
 * printer. Each test sets the driver's page, calls Refresh or SetLandscape so that the driver is
 * read, then looks at the converted values and at the driver's own record of what it was asked.
 * Measures are available only after such a read, so a change to the scripted page shows up only
 * after the next one.
 */
#include "model/frame.h"
#include "model/services.h"

#include <gtest/gtest.h>

namespace {

// A printer whose measures the test sets; counts what it is asked.
class ScriptedPrinter : public PrinterDriver {
public:
    bool Read(bool landscape, PrinterPageMeasures& out) override
    {
        ++reads;
        out.dpiX = page.dpiX;
        out.dpiY = page.dpiY;
        // The resolution is already written at this point, so a failing read still delivers it but
        // none of the other measures.
        if (!physicalSize)
            return false;
        out = page;
        if (landscape) {
            // Only paper size and offsets trade places; the resolutions and the last two measures
            // stay as set.
            std::swap(out.paperWidth, out.paperHeight);
            std::swap(out.offsetX, out.offsetY);
        }
        return true;
    }
    void SetOrientation(bool landscape) override { orientation = landscape; }
    bool PrinterInstalled() const override { return installed; }
    void ResetPrinter() override { ++resets; }

    // Letter paper in dots: 5100 / 600 = 8.5 inches wide and 6600 / 600 = 11 inches high.
    PrinterPageMeasures page{600, 600, 5100, 6600, 100, 150, 120, 200};
    bool physicalSize = true;
    bool installed = true;
    bool orientation = false;
    int reads = 0;
    int resets = 0;
};

TEST(PrinterPageMetrics, StartAtZeroAndMeasureInEveryUnit)
{
    ScriptedPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    EXPECT_EQ(metrics.Measure(0, 1), 0);   // nothing read yet, and finite
    ASSERT_TRUE(metrics.Refresh());

    struct Row {
        int kind, unit;
        double expected;
    };
    // Unit 1 is inches rounded to three decimals, and unit 0 is millimetres worked out from the
    // dots: 100 * 25.4 / 600 = 4.2333333, where the rounded 0.167 inch would give 4.2418. Units 2
    // and 7 give plain dots, and kinds outside 0 to 5 give 0.
    const Row rows[] = {
        {0, 1, 8.5},       {0, 0, 215.9},     {0, 2, 5100},
        {1, 1, 11.0},      {2, 1, 0.25},      {3, 1, 0.167},   // 100 / 600 to three decimals
        {3, 0, 4.2333333}, {4, 1, 0.2},       {5, 1, 0.333},
        {5, 7, 200},       {6, 1, 0},         {-1, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(metrics.Measure(row.kind, row.unit), row.expected, 1e-6)
            << "kind " << row.kind << " unit " << row.unit;

    int x = 0, y = 0;
    metrics.GetResolution(x, y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 600);
}

TEST(PrinterPageMetrics, DownMeasuresUseTheVerticalResolution)
{
    ScriptedPrinter printer;
    printer.page.dpiY = 300;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    metrics.Refresh();
    EXPECT_DOUBLE_EQ(metrics.XUnitsTo(600, 1), 1.0);
    EXPECT_DOUBLE_EQ(metrics.YUnitsTo(600, 1), 2.0);
    EXPECT_DOUBLE_EQ(metrics.Measure(1, 1), 22.0);
    EXPECT_DOUBLE_EQ(metrics.Measure(2, 0), 150 * 25.4 / 300);
}

TEST(PrinterPageMetrics, LandscapeOnlyForOne)
{
    ScriptedPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    EXPECT_TRUE(metrics.SetLandscape(1));
    EXPECT_TRUE(metrics.IsLandscape());
    EXPECT_TRUE(printer.orientation);
    EXPECT_DOUBLE_EQ(metrics.Measure(0, 1), 11.0);
    // 2 is non-zero but still means portrait, so the argument must not be treated as a plain truth
    // value.
    metrics.SetLandscape(2);
    EXPECT_FALSE(metrics.IsLandscape());
    EXPECT_FALSE(printer.orientation);
    EXPECT_DOUBLE_EQ(metrics.Measure(0, 1), 8.5);
}

TEST(PrinterPageMetrics, WithoutAPrinterTheResolutionIs300AndTheRestStays)
{
    ScriptedPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    metrics.Refresh();
    printer.installed = false;
    // With the page zeroed, a stray read would show as a lost paper width.
    printer.page = {};
    EXPECT_TRUE(metrics.Refresh());
    EXPECT_EQ(metrics.Metrics().dpiX, 300);
    EXPECT_EQ(metrics.Metrics().dpiY, 300);
    EXPECT_EQ(metrics.Metrics().paperWidth, 5100);
    // The width keeps its 5100 dots but is now divided by 300, giving 17 instead of 8.5.
    EXPECT_DOUBLE_EQ(metrics.Measure(0, 1), 17.0);
    EXPECT_EQ(printer.reads, 1);
}

TEST(PrinterPageMetrics, ADriverWithoutThePhysicalSizeFailsAndKeepsThePage)
{
    ScriptedPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    metrics.Refresh();
    printer.physicalSize = false;
    printer.page.dpiX = 1200;
    printer.page.paperWidth = 1;
    EXPECT_FALSE(metrics.Refresh());
    EXPECT_EQ(metrics.Metrics().dpiX, 1200);
    EXPECT_EQ(metrics.Metrics().paperWidth, 5100);
}

TEST(PrinterPageMetrics, PrinterResetsReselectThePrinterOnEveryRefresh)
{
    ScriptedPrinter printer;
    FrameSettings settings;
    Tpagedata metrics(printer, settings);
    // The settings change after the metrics object is made, so it has to consult them at each
    // refresh, not once at construction.
    settings.PrinterResets = 0;
    metrics.Refresh();
    EXPECT_EQ(printer.resets, 0);
    settings.PrinterResets = 1;
    metrics.Refresh();
    metrics.SetLandscape(1);
    // One reset comes from Refresh and one from SetLandscape, which refreshes as well.
    EXPECT_EQ(printer.resets, 2);
}

} // namespace
