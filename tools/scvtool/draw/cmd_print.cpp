// scvtool print: load a score file as the score window does and print it
// through the program's own print run to the virtual printer "Print to PDF",
// writing OUT.pdf: the pages drawn at print size, each page's one-bit
// picture sampled onto the sheet's dots and fax-coded into a PDF the
// program writes itself, the slanted lines drawn on the sheet. The PDF's
// paper is the score's page.
#include "tools/scvtool/draw/drawing_commands.h"
#include "tools/scvtool/score_tool.h"
#include "tools/scvtool/draw/tool_application.h"

#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/file_name_text.h"
#include "render/gui/page_image.h"
#include "render/gui/page_printing.h"
#include "render/gui/printer_metrics.h"
#include "render/gui/text_metrics.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_window.h"
#include "model/undo_ring.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace scvtool {
namespace {

// Reads "5" as pages 5 to 5 and "2-4" as 2 to 4. Refuses "0", "3-", "4-2" and anything after the
// second number. from and to may already be overwritten when it returns false, so callers must not
// use them then.
bool ParsePages(const std::string& text, int& from, int& to)
{
    char* end = nullptr;
    from = int(std::strtol(text.c_str(), &end, 10));
    // strtol leaves end at the start of the text when it finds no digits, which tells "no number"
    // from a real 0.
    if (end == text.c_str())
        return false;
    if (*end == '\0') {
        to = from;
        return from >= 1;
    }
    if (*end != '-')
        return false;
    const char* second = end + 1;
    to = int(std::strtol(second, &end, 10));
    // end was reused for the second number, so comparing it with second catches a missing one, as
    // in "3-".
    return end != second && *end == '\0' && from >= 1 && to >= from;
}

// Prints the usage and hands back the exit code 2, so that a caller can return the call itself.
int Usage()
{
    std::fprintf(stderr, "usage: scvtool print FILE OUT.pdf [--pages A-B]\n");
    return 2;
}

} // namespace

int RunPrint(FrameSettings& settings, const Args& args)
{
    Args rest;
    // 0 means that no --pages was given, since ParsePages accepts no page below 1.
    int from = 0;
    int to = 0;
    // The option may stand before, between or after the two file names; if it is repeated, the
    // last range counts.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pages") {
            if (i + 1 >= args.size() || !ParsePages(args[i + 1], from, to))
                return Usage();
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 2)
        return Usage();

    // Declared ahead of the other Qt objects here, so it is destroyed after them.
    const auto app = MakeToolApplication<QApplication>();
    ToolBoxes boxes;
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    // Takes the metrics back on every way out, early returns included. It is declared after
    // metrics and so destroyed before it; the installed pointer never outlives its object.
    struct MetricsBack {
        ~MetricsBack() { SetTextMetrics(nullptr); }
    } metricsBack;
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    UndoDepth = 0;   // nothing is edited

    int result = 0;
    {
        // Nothing is shown: the page image stays unpainted, so that the
        // run's memory beyond the score is the print run's own.
        const std::unique_ptr<TMDIChild> window = LoadScoreForPrinting(settings, rest[0]);
        if (!window) {
            std::fprintf(stderr, "scvtool: %s: not loaded\n", rest[0].c_str());
            return 1;
        }
        const Score& score = window->EditedScore();
        // A range running past the end is refused, not cut short: 3-9 of a five-page score prints
        // nothing. Without --pages both are 0 and pass.
        if (from > score.PageCount || to > score.PageCount) {
            std::fprintf(stderr, "scvtool: %s has %d page%s\n", rest[0].c_str(), int(score.PageCount),
                         score.PageCount == 1 ? "" : "s");
            return 1;
        }

        QtPrinterDriver printers;
        if (!printers.SelectPrinter(QtPrinterDriver::PdfPrinterName()) || !printers.Printer()) {
            std::fprintf(stderr, "scvtool: no printer to print to\n");
            return 1;
        }
        QPrinter& printer = *printers.Printer();
        printer.setOutputFileName(FileNameText(rest[1]));
        // The layout's width and height are passed as inches. ExactMatch keeps Qt from replacing
        // the score's page with a standard size that is nearly the same.
        printers.SetPageSize(QPageSize(QSizeF(score.PageLayout.width, score.PageLayout.height), QPageSize::Inch, QString(),
                                        QPageSize::ExactMatch));
        Tpagedata pageMetrics(printers, settings);
        Tpagedata* previousMetrics = PrinterMetrics;
        // The shared pointer now refers to a local object. It must be put back before this block
        // ends, so no return may be added between here and that line.
        PrinterMetrics = &pageMetrics;
        pageMetrics.SetLandscape(score.PageLayout.landscape ? 1 : 0);

        TPrintChoices choices;
        if (from > 0) {
            choices.range = TPrintChoices::Range::Pages;
            choices.from = from;
            choices.to = to;
        }
        const TPrintPlan plan = PlanPrintRun(choices, score.PageCount, 1, false, settings);
        const auto start = std::chrono::steady_clock::now();
        // Starts as Failed, so an empty plan or a page the check turns down is reported as not
        // printed, without PrintScore being called.
        PrintOutcome outcome = PrintOutcome::Failed;
        if (plan.PageCount() > 0 && CheckPrinterPage(score, pageMetrics, window->Settings().MeasureUnits))
            outcome = PrintScore(window->EditedScore(), window->PageImage(), printer, pageMetrics, plan,
                                 std::filesystem::path(rest[0]).filename().string());
        // The time covers the page check and the print run, but not loading the score or setting
        // up the printer.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        PrinterMetrics = previousMetrics;

        if (outcome != PrintOutcome::Printed) {
            std::fprintf(stderr, "scvtool: %s was not printed\n", rest[0].c_str());
            result = 1;
        } else {
            std::error_code error;
            // Asks for the size through an error code instead of an exception. A run that reports
            // success but leaves no file at that name still ends with 1.
            const auto bytes = std::filesystem::file_size(rest[1], error);
            if (error) {
                std::fprintf(stderr, "scvtool: %s was printed, but %s cannot be found: %s\n", rest[0].c_str(),
                             rest[1].c_str(), error.message().c_str());
                return 1;
            }
            // The page numbers come from the plan, so they are also right when no range was asked
            // for.
            std::printf("%s: pages %d-%d of %d, %d dpi, %.2f s, %lld bytes\n", rest[1].c_str(), plan.first,
                        plan.last, int(score.PageCount), printer.resolution(), seconds, static_cast<long long>(bytes));
        }
    }
    return result;
}

} // namespace scvtool
