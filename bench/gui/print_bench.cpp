// Printing a 20-page score to the virtual printer "Print to PDF" through the
// program's print run: each A4 page (5 systems of two staves at stave size
// 0.27 inch, about 90 objects a stave: clefs, time, notes with accidentals
// and staccato, rests, bar lines, a slanted line with an arrowhead and a
// hairpin per system) drawn at print size, turned into a one-bit picture,
// banded onto the 1200 dpi PDF page, then its slanted lines drawn on the
// sheet. Reports the PDF's bytes per page and the peak resident memory.
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/printer_metrics.h"
#include "render/gui/text_metrics.h"
#include "tests/gui/small_score.h"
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
constexpr int kSystemsPerPage = 5;

using small_score::AddNote;
using small_score::Append;

// Appends one stave's objects from left to right, then one longer shape: role 0 gets the treble
// clef, bar lines and a line, any other role the bass clef and a hairpin. The stave must be
// allocated and its sy set beforehand, because heights are worked out from it.
void FillStave(Score& score, int n, int role, bool first)
{
    TStave& st = score.Stave(n);
    TScoreObject& clef = Append(score, n, otClef, 45);
    clef.clef.clef = role == 0 ? ckTreble : ckBass;
    if (first) {
        TScoreObject& time = Append(score, n, otTimesig, 80);
        time.timesig.top = 4;
        time.timesig.bot = 4;
    }
    for (int bar = 0; bar < 4; ++bar) {
        // The bars start at 110, 260, 410 and 560. With beats 34 apart the last note stands at 560
        // + 102 = 662, and the last bar line at 702, both inside the stave's right end of 725.
        const int x = 110 + bar * 150;
        for (int beat = 0; beat < 4; ++beat) {
            // Runs from -3 to 3, shifted by bar and role so that neighbouring bars and staves
            // differ: beat 1 of bar 2 in role 0 gives 3 % 7 - 3 = 0.
            const int p = (beat + bar + role) % 7 - 3;
            if (beat == 1) {
                // The accidental is appended before its note, 10 units to the left and with the
                // same p. Its type goes -1, 0, 1, -1 over the four bars.
                TScoreObject& acc = Append(score, n, otAccidental, x + beat * 34 - 10);
                acc.accidental.ap = std::int8_t(p);
                acc.accidental.atyp = std::int8_t(bar % 3 - 1);
                // y grows down the page, so a positive p is taken off: p = 3 lies 12 units above
                // sy.
                acc.y = st.sy - p * 4;
            }
            AddNote(score, n, x + beat * 34, p, beat == 3 ? durQuaver : durCrotchet);
            // Objects count from 1, so index nobj is the one just appended. This has to follow
            // AddNote directly, before anything else is appended.
            st.objects[st.nobj].note.stac = beat == 2 ? 1 : 0;
            // The closing quaver becomes a rest in bars 1 and 3, counted from 0.
            if (beat == 3 && bar % 2)
                st.objects[st.nobj].note.rest = 1;
        }
        if (role == 0)
            Append(score, n, otBarline, x + 142);
    }
    if (role == 0) {
        TScoreObject& line = Append(score, n, otLine, 120);
        line.y = st.sy - 40;
        line.line.relx = 200;
        line.line.rely = -14;
        line.line.ldep = 1;
        line.line.leg = 8;
        line.line.wend = 4;
        line.line.arrowtype = 2;
    } else {
        TScoreObject& hairpin = Append(score, n, otHairpin, 300);
        hairpin.y = st.sy + 40;
        hairpin.hairpin.hwid = 160;
        hairpin.hairpin.high = 8;
        hairpin.hairpin.deep = 1;
        hairpin.hairpin.hvol = 127;
    }
}

// Holds all that a print run needs. The window and the page metrics are declared after the objects
// they are made from, so they are destroyed before them.
struct LongScore {
    RecordingMessageBoxes boxes;
    QtTextMetrics metrics;
    Score score;
    EditSession session;
    FrameSettings settings;   // the benchmark's own, which the window draws with
    std::unique_ptr<TPageImageWindow> window;
    std::unique_ptr<QtPrinterDriver> printers;
    std::unique_ptr<Tpagedata> pageMetrics;

    LongScore()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        // Stave 0 is set up apart and made invisible; the music starts at stave 1, as n is raised
        // before each allocation.
        TStave& page = AllocateStave(score, 0);
        page.invisible = 1;
        score.PageLayout = small_score::A4Page();
        score.StaveSize = 0.27;
        score.FontTable[0] = TFont{"Arial", 10, 0, 1};
        score.ScoreSettings.barNumberFont = score.FontTable[0];
        int n = 0;
        for (int pg = 1; pg <= kPages; ++pg) {
            for (int sys = 0; sys < kSystemsPerPage; ++sys) {
                for (int k = 0; k < 2; ++k) {
                    TStave& s = AllocateStave(score, ++n);
                    // Systems lie 240 apart and the two staves of one 100 apart, from 70 down to
                    // 70 + 960 + 100 = 1130. The sum starts again on each page; pagen tells the
                    // pages apart. In all 20 * 5 * 2 = 200 staves are made.
                    s.sy = 70 + 240 * sys + 100 * k;
                    s.minx = 25;
                    s.maxx = 725;
                    s.pagen = std::uint16_t(pg);
                    s.lines = 5;
                    s.join = k == 0 ? 1 : 0;
                    score.NStaves = std::uint16_t(n);
                    FillStave(score, n, k, pg == 1 && sys == 0);
                    // Done after filling, so that the extents take in the objects just appended.
                    RecalcStaveExtents(score, s);
                }
            }
        }
        score.PageCount = kPages;
        session.CurStave = 1;
        window = std::make_unique<TPageImageWindow>(score, session, settings);
        if (window->AllocatePageImage())
            window->UpdatePageExtent();
        printers = std::make_unique<QtPrinterDriver>();
        printers->SelectPrinter(QtPrinterDriver::PdfPrinterName());
        printers->SetPageSize(QPageSize(QPageSize::A4));
        pageMetrics = std::make_unique<Tpagedata>(*printers, settings);
        pageMetrics->SetLandscape(0);
    }
};

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_PrintTwentyPagesToPdf(benchmark::State& state)
{
    // Built on the first call, before the timing starts, and kept until the process ends, so its
    // memory also counts in the peak that later benchmarks report.
    static LongScore printed;
    QTemporaryDir folder;
    const std::string pdf = folder.filePath("score.pdf").toStdString();
    QPrinter* printer = printed.printers->Printer();
    // The constructor carries on when the page image cannot be allocated, so the bitmap is tested
    // here before anything is printed.
    if (!printer || printed.window->PageImage().PageBitmap().isNull()) {
        state.SkipWithError("no printer or page image");
        return;
    }
    printer->setOutputFileName(QString::fromStdString(pdf));
    TPrintChoices choices;
    const TPrintPlan plan = PlanPrintRun(choices, printed.score.PageCount, 1, false, printed.settings);
    PrintOutcome outcome = PrintOutcome::Printed;
    // Each run prints all 20 pages to the same file; the outcome and size read afterwards belong
    // to the last one.
    for (auto _ : state)
        outcome = PrintScore(printed.score, printed.window->PageImage(), *printer, *printed.pageMetrics, plan, "bench.scv");
    if (outcome != PrintOutcome::Printed) {
        state.SkipWithError("not printed");
        return;
    }
    state.counters["pages"] = kPages;
    // Bytes to kilobytes, then shared among the pages: 2048000 bytes are 2000 KB, or 100 KB a
    // page.
    state.counters["pdf_KB_per_page"] = double(std::filesystem::file_size(pdf)) / 1024.0 / kPages;
    state.counters["peak_MB"] = double(MaxRssKb()) / 1024.0;
    state.counters["dpi"] = printer->resolution();
}
// The time shown is for a whole run of 20 pages, not for one page; three runs print 60.
BENCHMARK(BM_PrintTwentyPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
