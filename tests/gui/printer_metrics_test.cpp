/*
 * Exercises the Qt printer driver on its own, through the page metrics that read from it, and
 * through the platform hooks. Each test builds its own driver, but the environment switch and the
 * installed hooks are process-wide, so a test that sets either undoes it before it ends.
 */
#include "render/gui/printer_metrics.h"

#include "app/qt_gui_hooks.h"
#include "model/frame.h"
#include "platform/gui_hooks.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include <cstdlib>

namespace {

// Sets SCORVANE_NO_PRINTERS for its lifetime.
class HiddenPrinters {
public:
    HiddenPrinters() { setenv("SCORVANE_NO_PRINTERS", "1", 1); }
    ~HiddenPrinters() { unsetenv("SCORVANE_NO_PRINTERS"); }
};

TEST(QtPrinters, TheVirtualPdfPrinterIsAlwaysThere)
{
    QtPrinterDriver printers;
    const QStringList names = printers.PrinterNames();
    // Asserted, not expected, because back() on an empty list is undefined.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.back(), "Print to PDF");
    EXPECT_EQ(names.count("Print to PDF"), 1);
    EXPECT_TRUE(printers.PrinterInstalled());
    EXPECT_TRUE(printers.SelectPrinter("Print to PDF"));
    EXPECT_EQ(printers.CurrentPrinter(), "Print to PDF");
    // A refused selection must leave the earlier choice in place.
    EXPECT_FALSE(printers.SelectPrinter("No such printer"));
    EXPECT_EQ(printers.CurrentPrinter(), "Print to PDF");
    ASSERT_NE(printers.Printer(), nullptr);
}

TEST(QtPrinters, PdfPageSizesInInches)
{
    QtPrinterDriver printers;
    ASSERT_TRUE(printers.SelectPrinter("Print to PDF"));
    const FrameSettings settings;
    Tpagedata metrics(printers, settings);
    struct Row {
        QPageSize::PageSizeId size;
        int landscape;
        double width, height;
    };
    // A4 is 210 by 297 mm, and 210 / 25.4 = 8.268 inches; landscape swaps the two sides.
    const Row rows[] = {
        {QPageSize::A4, 0, 8.268, 11.693},
        {QPageSize::A4, 1, 11.693, 8.268},
        {QPageSize::Letter, 0, 8.5, 11.0},
        {QPageSize::Letter, 1, 11.0, 8.5},
    };
    for (const Row& row : rows) {
        // The size changes on the driver, not on the metrics, which must have picked it up by the
        // time Measure runs.
        printers.SetPageSize(QPageSize(row.size));
        ASSERT_TRUE(metrics.SetLandscape(row.landscape));
        EXPECT_NEAR(metrics.Measure(0, 1), row.width, 0.0011) << int(row.size) << " " << row.landscape;
        EXPECT_NEAR(metrics.Measure(1, 1), row.height, 0.0011) << int(row.size) << " " << row.landscape;
        // A PDF has no unprintable margins.
        for (int kind = 2; kind <= 5; ++kind)
            EXPECT_EQ(metrics.Measure(kind, 2), 0) << kind;
        int x = 0, y = 0;
        metrics.GetResolution(x, y);
        EXPECT_EQ(x, printers.Printer()->resolution());
        EXPECT_EQ(y, x);
        EXPECT_GE(x, 300);
    }
    // Millimetres from the same device units.
    printers.SetPageSize(QPageSize(QPageSize::A4));
    // The last row left the page in landscape, where the width would come out as 297.
    metrics.SetLandscape(0);
    EXPECT_NEAR(metrics.Measure(0, 0), 210.0, 0.05);
    EXPECT_NEAR(metrics.Measure(1, 0), 297.0, 0.05);
}

TEST(QtPrinters, TheTestSwitchHidesEveryPrinter)
{
    // Declared before the driver so that the variable is set throughout the driver's life.
    HiddenPrinters hidden;
    QtPrinterDriver printers;
    EXPECT_TRUE(printers.PrinterNames().isEmpty());
    EXPECT_FALSE(printers.PrinterInstalled());
    EXPECT_FALSE(printers.SelectPrinter("Print to PDF"));
    EXPECT_EQ(printers.Printer(), nullptr);
    // Only EXPECT checks follow, so a failure cannot return early and skip RemoveQtGuiHooks.
    InstallQtGuiHooks(&printers);
    EXPECT_TRUE(platform::NoPrinterInstalled());
    // Without a printer the metrics still convert, at 300 dots per inch.
    const FrameSettings settings;
    Tpagedata metrics(printers, settings);
    EXPECT_TRUE(metrics.Refresh());
    EXPECT_EQ(metrics.Metrics().dpiX, 300);
    // 600 units / 300 dots per inch = 2 inches.
    EXPECT_DOUBLE_EQ(metrics.XUnitsTo(600, 1), 2.0);
    RemoveQtGuiHooks();
}

TEST(QtPrinters, TheHooksAnswerFromTheDriver)
{
    QtPrinterDriver printers;
    InstallQtGuiHooks(&printers);
    EXPECT_FALSE(platform::NoPrinterInstalled());
    EXPECT_GT(platform::CurrentScreen().width, 0);
    RemoveQtGuiHooks();
    // The driver still exists here, but without hooks the answer falls back to no printer.
    EXPECT_TRUE(platform::NoPrinterInstalled());
}

} // namespace
