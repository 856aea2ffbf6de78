// A tune book imported tune by tune and every tune printed to PDF (the
// import's score file opened as the import command opens it, neatened by
// its queued command, printed through the print run to "Print to PDF"),
// beside abcm2ps writing the PostScript of the same book. The two take turns
// within each iteration; the counters give each one's time per page and the
// ratio (ours to abcm2ps's, target: below 1).
#include "bench/abc_tune_book.h"
#include "support/run_program.h"

#include "model/chord_layout.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/undo_ring.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/printer_metrics.h"
#include "render/gui/text_metrics.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_window.h"

#include <benchmark/benchmark.h>

#include <QPageSize>
#include <QPrinter>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The printers and page measures the frame makes once for the program's
// life, with "Print to PDF" chosen, and the print dialog answered with the
// PDF file of the tune being printed and the score's own paper.
class FramePrinters {
public:
    explicit FramePrinters(RecordingMessageBoxes& boxes) : boxes_(boxes)
    {
        settings_.ChosenPrinter = QtPrinterDriver::PdfPrinterName().toStdString();
        metrics_.Refresh();
        SetPrintingPrinters(&printers_, &metrics_);
        SetPrintDialogRunner([this](QPrinter& printer, int, TPrintChoices&) {
            printer.setOutputFileName(QString::fromStdString(pdf_.string()));
            const TPageRecord& paper = printing_->PageLayout;
            printer.setPageSize(QPageSize(QSizeF(paper.width, paper.height), QPageSize::Inch, QString(),
                                          QPageSize::ExactMatch));
            return true;
        });
        SetPrintPageObserver([this](int) { ++pagesPrinted_; });
    }
    ~FramePrinters()
    {
        SetPrintPageObserver({});
        SetPrintDialogRunner({});
        SetPrintingPrinters(nullptr, nullptr);
    }
    FramePrinters(const FramePrinters&) = delete;
    FramePrinters& operator=(const FramePrinters&) = delete;

    // Opens the imported score and prints it with the Print command to the
    // PDF file; its page count, 0 when it was not printed or a message
    // other than the progress box was shown.
    int PrintImportedScore(const fs::path& score, const fs::path& pdf)
    {
        settings_.MacroCommandList = {"NEATEN 3"};
        auto window = std::make_unique<TMDIChild>(settings_);
        window->SetFileName(score.string());
        if (!window->LoadScore())
            return 0;
        printing_ = &window->EditedScore();
        pdf_ = pdf;
        pagesPrinted_ = 0;
        boxes_.clear();
        acPrintExecute(window->Context(), window->PageImage());
        for (const RecordedMessage& message : boxes_.messages())
            if (message.kind != MessageKind::Progress)
                return 0;
        return pagesPrinted_ == printing_->PageCount ? pagesPrinted_ : 0;
    }

private:
    RecordingMessageBoxes& boxes_;
    FrameSettings settings_;   // the frame's, which its score windows run on
    QtPrinterDriver printers_;
    Tpagedata metrics_{printers_, settings_};
    const Score* printing_ = nullptr;   // the score of the window printing
    fs::path pdf_;
    int pagesPrinted_ = 0;
};

int PostScriptPages(const fs::path& ps)
{
    std::ifstream in(ps);
    int pages = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("%%Page:", 0) == 0)
            ++pages;
    return pages;
}

void BM_AbcBookToPdfBesideAbcm2ps(benchmark::State& state)
{
    if (const std::string missing = abc_peers::MissingTools(); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    RecordingMessageBoxes boxes;
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    const std::int32_t undoDepth = UndoDepth;
    UndoDepth = 0;

    const fs::path folder = fs::temp_directory_path() / ("scv-abc-print-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const bench_abc::TuneBook book = bench_abc::WriteTuneBook(folder, int(state.range(0)));
    const fs::path ours = folder / "ours";
    fs::create_directories(ours);
    const fs::path ps = folder / "tunes.ps";

    FramePrinters printers(boxes);
    double ourSeconds = 0, theirSeconds = 0;
    int ourPages = 0, theirPages = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ourPages = 0;
        for (const abc_peers::AbcTune& tune : book.tunes) {
            fs::path score;
            const std::string error = abc_peers::ImportTune(tune, ours, score);
            const int pages = error.empty() ? printers.PrintImportedScore(score, ours / (std::to_string(tune.number) + ".pdf")) : 0;
            if (pages == 0) {
                state.SkipWithError(("tune " + std::to_string(tune.number) + " not printed " + error).c_str());
                break;
            }
            ourPages += pages;
        }
        ourSeconds += SecondsSince(start);

        start = Clock::now();
        const ProgramRun run = RunProgram({abc_peers::kAbcm2ps, "-q", book.path.string(), "-O", ps.string()});
        theirSeconds += SecondsSince(start);
        theirPages = PostScriptPages(ps);
        if (run.exitCode != 0 || theirPages == 0)
            state.SkipWithError("abcm2ps failed");
    }
    const double iterations = double(state.iterations());
    state.counters["tunes"] = double(book.tunes.size());
    state.counters["our_pages"] = ourPages;
    state.counters["abcm2ps_pages"] = theirPages;
    const double ourPerPage = ourPages ? ourSeconds / iterations / ourPages : 0;
    const double theirPerPage = theirPages ? theirSeconds / iterations / theirPages : 0;
    state.counters["ours_ms_per_page"] = 1000 * ourPerPage;
    state.counters["abcm2ps_ms_per_page"] = 1000 * theirPerPage;
    state.counters["ratio"] = theirPerPage > 0 ? ourPerPage / theirPerPage : 0;
    fs::remove_all(folder);
    UndoDepth = undoDepth;
    SetTextMetrics(nullptr);
}
// The argument: how many times each chosen tune stands in the book.
BENCHMARK(BM_AbcBookToPdfBesideAbcm2ps)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
