/*
 * Holds the report and flash windows in use, falling back to built-in recording ones. A report
 * window is either installed outright or made by the first Report() call; setting one way drops
 * the other.
 */
#include "model/report_window.h"

#include <utility>

namespace {

ReportWindow g_defaultReport;
// The installed report window, or what makes it when first wanted.
struct InstalledReport {
    ReportWindow* window = nullptr;
    std::function<ReportWindow*()> make;
};
InstalledReport g_report;

FlashWindow g_defaultFlash;
FlashWindow* g_flash = nullptr;

} // namespace

void SetReportWindow(ReportWindow* window)
{
    g_report = {window, nullptr};
}

void SetReportWindowMaker(std::function<ReportWindow*()> make)
{
    g_report = {nullptr, std::move(make)};
}

ReportWindow& Report()
{
    if (!g_report.window && g_report.make)
        g_report.window = std::exchange(g_report.make, nullptr)();
    return g_report.window ? *g_report.window : g_defaultReport;
}

void SetFlashWindow(FlashWindow* window)
{
    g_flash = window;
}

FlashWindow& FlashWin()
{
    return g_flash ? *g_flash : g_defaultFlash;
}

void Flash(const std::string& text)
{
    FlashWin().Flash(text);
}
