// Printing the benchmark music (bench/music) to "Print to PDF" through the
// program's print run: 20 dense pages (12 systems of 4 staves, 19 bars a
// stave) and 20 light ones (5 systems of 2 staves, 4 bars), the scores
// bench/peers.sh gives abcm2ps. Reports seconds and PDF bytes a page and
// the peak resident memory.
#include "bench/music/bench_music.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/printer_metrics.h"
#include "render/gui/text_metrics.h"
#include "render/gui/page_image.h"
#include "window/gui/print_commands.h"

#include <benchmark/benchmark.h>

#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

namespace {

constexpr int kPages = 20;

// ru_maxrss is in kilobytes on Linux. It is the peak of the whole process and never falls, so a
// benchmark run later reports at least what an earlier one reached.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Builds score, page image and printer afresh for each call, all before the loop, so that the
// timing covers PrintScore alone. A step that fails marks the benchmark as skipped with its
// reason.
void PrintMusic(benchmark::State& state, const bench_music::Shape& shape)
{
    RecordingMessageBoxes boxes;
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    Score score;
    EditSession session;
    bench_music::BuildScore(score, session, shape, kPages);
    const FrameSettings settings;
    TPageImageWindow window(score, session, settings);
    if (!window.AllocatePageImage()) {
        state.SkipWithError("no page image");
        return;
    }
    window.UpdatePageExtent();
    QtPrinterDriver printers;
    printers.SelectPrinter(QtPrinterDriver::PdfPrinterName());
    printers.SetPageSize(QPageSize(QPageSize::A4));
    Tpagedata pageMetrics(printers, settings);
    pageMetrics.SetLandscape(0);
    QPrinter* printer = printers.Printer();
    if (!printer) {
        state.SkipWithError("no printer");
        return;
    }
    // The folder and the PDF in it are deleted when this goes out of scope, so the file's size is
    // read before the function returns.
    QTemporaryDir folder;
    const std::string pdf = folder.filePath("score.pdf").toStdString();
    printer->setOutputFileName(QString::fromStdString(pdf));
    const TPrintPlan plan = PlanPrintRun(TPrintChoices{}, score.PageCount, 1, false, settings);
    PrintOutcome outcome = PrintOutcome::Printed;
    // Every run prints to the same file name, so the outcome and the file size used below are
    // those of the last run.
    for (auto _ : state)
        outcome = PrintScore(score, window.PageImage(), *printer, pageMetrics, plan, "bench.scv");
    if (outcome != PrintOutcome::Printed) {
        state.SkipWithError("not printed");
        return;
    }
    // kIsRate divides the pages by the timed seconds, and kInvert turns pages a second into
    // seconds a page: 2 runs in 8 s are 40 / 8 = 5, shown as 0.2. The seconds are CPU time, as
    // UseRealTime is not asked for.
    state.counters["s_per_page"] =
        benchmark::Counter(double(state.iterations()) * kPages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pdf_KB_per_page"] = double(std::filesystem::file_size(pdf)) / 1024.0 / kPages;
    state.counters["peak_MB"] = PeakMegabytes();
    SetTextMetrics(nullptr);
}

void BM_PrintTwentyDensePagesToPdf(benchmark::State& state) { PrintMusic(state, bench_music::Dense()); }
// The fixed count spares the library's trial runs to find one: 2 runs print 40 pages.
BENCHMARK(BM_PrintTwentyDensePagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PrintTwentyLightPagesToPdf(benchmark::State& state) { PrintMusic(state, bench_music::Light()); }
BENCHMARK(BM_PrintTwentyLightPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
