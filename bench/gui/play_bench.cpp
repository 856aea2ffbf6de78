// Press Play to first sound: the play dialog of a window holding a one-page
// score (the light page: 48 staves of up to 120 objects), the whole piece
// chosen, from pressing Play until the synthesiser takes the first note on:
// the performance built into a temporary MIDI file, read back and handed to
// the sound thread, which resets the synthesiser and starts the player. The
// sound font is loaded by then (the dialog loads it when it is made; one
// playing before the timing waits for it). Played into nothing
// (SCORVANE_AUDIO_DRIVER=none); a sound device adds at most its buffer
// (FluidSynth's 16 periods of 64 frames: 23 ms at 44.1 kHz). Under 200 ms.
#include "bench/gui/light_page_window.h"
#include "window/gui/play_form.h"
#include "window/gui/score_window.h"

#include <benchmark/benchmark.h>

#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Waits until the first note sounds; false when the playing ended first.
bool WaitForSound(const TPlayForm& form)
{
    while (!form.Sounded()) {
        if (!form.IsPlaying())
            return form.Sounded();
        std::this_thread::yield();
    }
    return true;
}

void BM_PressPlayToFirstSound(benchmark::State& state)
{
    setenv("SCORVANE_AUDIO_DRIVER", "none", 1);
    dense_page::TLightPageWindow page(dense_page::FillLightStave);
    TPlayForm& form = PlayFormOf(page.window->Context());
    form.SelectExtent(4);
    auto* play = form.findChild<QPushButton*>("bbPlay");
    if (!play || !form.PlayScore() || !WaitForSound(form)) {
        state.SkipWithError("the page does not play");
        delete page.window;
        return;
    }
    form.StopPlaying();
    for (auto _ : state) {
        play->click();
        if (!WaitForSound(form)) {
            state.SkipWithError("nothing sounded");
            break;
        }
        state.PauseTiming();
        form.StopPlaying();
        state.ResumeTiming();
    }
    state.counters["staves"] = page.window->EditedScore().NStaves;
    delete page.window;
    unsetenv("SCORVANE_AUDIO_DRIVER");
}
BENCHMARK(BM_PressPlayToFirstSound)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
