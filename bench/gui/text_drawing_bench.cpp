// Drawing a page dense with texts: 12 systems of one stave on an A4 page
// at a stave size of 0.13 inch, each with 40 crotchets in 10 bars, a chord
// name over each bar (some with an in-text sharp or flat) and four lines of
// lyrics under the notes: a syllable under every note, every syllable of
// the page a different one, every eighth with an extender line. The page is
// drawn as the score window draws it, into the page image, and in print
// mode into the one-bit print image at three times its size; the first
// drawing of each, which renders every text's picture, is timed apart.

#include "bench/gui/dense_page.h"
#include "model/chord_layout.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/page_image.h"
#include "render/gui/score_text.h"
#include "render/gui/surface.h"
#include "render/gui/text_metrics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kTextSystems = 12;
constexpr int kLyricLines = 4;
constexpr int kBars = 10;
constexpr int kNotesPerBar = 4;
constexpr int kNoteStep = 40;
constexpr int kSystemPitch = 195;

// A syllable of its own for every note of every line: consonant, vowel and
// a letter pair counted up from the note's number.
std::string Syllable(int number)
{
    static const char consonants[] = "bcdfghjklmnprstvwz";
    static const char vowels[] = "aeiou";
    std::string s;
    s += consonants[number % 18];
    s += vowels[(number / 18) % 5];
    s += char('a' + (number / 90) % 26);
    if (number % 3 == 0)
        s += consonants[(number / 7) % 18];
    return s;
}

std::string ChordName(int number)
{
    static const char* const roots[] = {"C", "D", "E", "F", "G", "A", "B"};
    std::string name = roots[number % 7];
    if (number % 4 == 1)
        name += char(29);   // flat
    else if (number % 4 == 3)
        name += char(27);   // sharp
    name += number % 3 == 0 ? "m7" : number % 3 == 1 ? "" : "maj7";
    return name;
}

struct TextPage {
    RecordingMessageBoxes boxes;
    QtTextMetrics metrics;
    Score score;
    EditSession session;
    FrameSettings settings;   // the benchmark's own, which the window draws with
    std::unique_ptr<TPageImageWindow> window;
    int texts = 0;

    TextPage()
    {
        SetTextMetrics(&metrics);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        TStave& page = AllocateStave(score, 0);
        page.invisible = 1;
        score.FontTable[0] = TFont{"Arial", 10, 0, 1};
        score.FontTable[1] = TFont{"Arial", 10, 0, 1};
        score.FontTable[2] = TFont{"Times New Roman", 12, fsBold, 1};
        score.ScoreSettings.barNumberFont = score.FontTable[0];
        score.PageLayout = small_score::A4Page();
        score.StaveSize = dense_page::kStaveSize;
        int syllable = 0;
        for (int n = 1; n <= kTextSystems; ++n) {
            TStave& s = AllocateStave(score, n);
            s.sy = 70 + kSystemPitch * (n - 1);
            s.minx = 20;
            s.maxx = 1770;
            s.pagen = 1;
            s.lines = 5;
            score.NStaves = std::uint16_t(n);
            dense_page::AddStaveStart(score, n, 0);
            for (int bar = 0; bar < kBars; ++bar) {
                const int barX = 130 + bar * kNotesPerBar * kNoteStep;
                TScoreObject& chord = small_score::Append(score, n, otFulltext, barX);
                chord.y = s.sy - 44;
                chord.fulltext.ffnt = 2;
                chord.fulltext.fstr.assign(ChordName(n * kBars + bar));
                chord.role = trChordName;
                ++texts;
                for (int k = 0; k < kNotesPerBar; ++k) {
                    const int x = barX + k * kNoteStep;
                    small_score::AddNote(score, n, x, (bar + k + n) % 7 - 3, durCrotchet);
                    for (int line = 0; line < kLyricLines; ++line) {
                        TScoreObject& lyric = small_score::Append(score, n, otFulltext, x - 6);
                        lyric.y = s.sy + 34 + 15 * line;
                        lyric.fulltext.ffnt = 1;
                        lyric.fulltext.fstr.assign(Syllable(syllable));
                        if (syllable % 8 == 7)
                            lyric.fulltext.fmel = kNoteStep + 20;
                        lyric.role = trLyrics;
                        ++syllable;
                        ++texts;
                    }
                }
                small_score::Append(score, n, otBarline, barX + kNotesPerBar * kNoteStep - 14);
            }
            RecalcStaveExtents(score, score.Stave(n));
        }
        score.PageCount = 1;
        session.CurStave = 1;
        window = std::make_unique<TPageImageWindow>(score, session, settings);
        if (window->AllocatePageImage())
            window->UpdatePageExtent();
    }
};

TextPage& Page()
{
    static TextPage page;
    return page;
}

// Each benchmark draws the page once before its runs, so that they time the
// page redrawn with every text's picture kept; the First ones let the
// pictures go before every run, as on the first drawing of a page.
void DrawPage(benchmark::State& state, TextPage& page, const DrawSurface& surface, bool first)
{
    // The process's very first drawing at a scale also sets up Qt's fonts:
    // reported apart, as it is paid once a run.
    static double firstInProcess[2] = {-1, -1};
    double& once = firstInProcess[surface.IsPrint() ? 1 : 0];
    const auto start = std::chrono::steady_clock::now();
    page.window->PageImage().DrawPage(surface, 1);
    if (once < 0)
        once = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            ForgetScoreTextPictures();
            state.ResumeTiming();
        }
        page.window->PageImage().DrawPage(surface, 1);
        benchmark::DoNotOptimize(surface.Image()->constBits());
    }
    state.counters["texts"] = page.texts;
    state.counters["objects_a_stave"] = page.score.Stave(1).nobj;
    state.counters["first_in_process_ms"] = once;
}

void DrawLyricsPage(benchmark::State& state, bool first)
{
    TextPage& page = Page();
    if (dense_page::PageImageMissing(state, page.window->PageImage()))
        return;
    DrawPage(state, page, page.window->PageImage().PageSurface(), first);
}

void PrintLyricsPage(benchmark::State& state, bool first)
{
    TextPage& page = Page();
    if (dense_page::PageImageMissing(state, page.window->PageImage()))
        return;
    const TPageImage::PrintingPage printing(page.window->PageImage());
    const DrawSurface surface = dense_page::StartPrintDrawing(page.window->PageImage());
    QImage& target = *surface.Image();
    DrawPage(state, page, surface, first);
    dense_page::FailIfNotDrawn(state, target);
    target = QImage();
}

void BM_DrawLyricsPage(benchmark::State& state) { DrawLyricsPage(state, false); }
void BM_DrawLyricsPageFirst(benchmark::State& state) { DrawLyricsPage(state, true); }
void BM_PrintLyricsPage(benchmark::State& state) { PrintLyricsPage(state, false); }
void BM_PrintLyricsPageFirst(benchmark::State& state) { PrintLyricsPage(state, true); }
BENCHMARK(BM_DrawLyricsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLyricsPageFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLyricsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLyricsPageFirst)->Unit(benchmark::kMillisecond);

} // namespace
