#include "model/report_window.h"

namespace {

ReportWindow g_defaultReport;
ReportWindow* g_report = nullptr;

FlashWindow g_defaultFlash;
FlashWindow* g_flash = nullptr;

} // namespace

void SetReportWindow(ReportWindow* window)
{
    g_report = window;
}

ReportWindow& Report()
{
    return g_report ? *g_report : g_defaultReport;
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
