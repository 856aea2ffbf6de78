// Reading a recognition output at the capacity of its tables: a page of 50
// staves in 10 systems, 500 bars, 5,000 chords of 2 or 3 notes (12,500
// notes), each chord with its beam group and flag position, bar lines,
// clefs, key and time signatures, 500 texts, 2,500 lyric elements, 1,250
// dynamics and 500 slurs, written as the engine writes it (one entry a
// line, about 1.6 MB). The text is made once, outside the timing; each run
// clears the tables and reads the whole text into them.
#include "interchange/recognition_output.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Measures how fast ReadRecognitionText takes in a full page, which nested loops append to one
// string, from system down to stave, bar, chord and note. Each list opens with a nof count that
// must agree with the turns of the loop writing its entries, so the two are changed together. The
// benchmark builds the text before its loop, gives the same string and tables to each run, and
// afterwards reports the tables' own counts, to be held against the 12,500 notes and 5,000 chords
// written here.
std::string FullCapacityOutput()
{
    std::string t = "FileHeader { Version 2011 }\nScore {\n title$ \"Bench\"\n pages { nof 1\n  page {\n"
                    "   width 4960 height 7016 spacing 20480 imagefpath$ \"OMRin.BMP\"\n   systems { nof 10\n";
    int notes = 0;
    for (int system = 0; system < 10; ++system) {
        t += "    system { top " + std::to_string(400 + system * 650) + " left 200 width 4500 height 600\n"
             "     staves { nof 5\n";
        for (int stave = 0; stave < 5; ++stave) {
            t += "      stave { top " + std::to_string(400 + system * 650 + stave * 120) +
                 " left 200 width 4500 size 80 joinedtobelow " + (stave < 4 ? "t" : "f") + "\n"
                 "       bars { nof 10\n";
            for (int bar = 0; bar < 10; ++bar) {
                // Only the first bar of the upper four staves carries a clef, key and time, 40 of
                // each on the page; elsewhere the clefs list is still written, with nof 0.
                t += "        bar { bartime 4/4\n"
                     "         clefs { nof " + std::string(bar == 0 && stave < 4 ? "1" : "0") +
                     (bar == 0 && stave < 4 ? "\n          clef { shape treble centre 500,250 pitchposn 2 }\n" : "\n") +
                     "         }\n";
                if (bar == 0 && stave < 4)
                    t += "         keysigs { nof 1\n          keysig { key -3 centre 500,300 }\n         }\n"
                         "         timesig { showasalpha f top 4 bottom 4 centre 500,380 timeslice 4/4 }\n";
                t += "         chords { nof 10\n";
                for (int chord = 0; chord < 10; ++chord) {
                    // Chords stand 40 apart and bars 420: bar 0 runs from 450 to 810, short of its
                    // bar line at 860, and bar 1 starts at 870.
                    const int x = 450 + bar * 420 + chord * 40;
                    // The whole && test picks between 3 and 2. Five chords of 3 and five of 2 make
                    // 25 notes a bar, so 500 bars reach exactly 12,500. The last chord of 3 starts
                    // from 12,495 and still passes; the limit would only act if the loops grew.
                    const int count = notes + 3 <= 12500 && (chord % 2 == 0) ? 3 : 2;
                    // Neighbouring chords share a beam: 6 and 7 both get id 3, chord 6 with one
                    // partner to its right, chord 7 with one to its left. The ids start again at 0
                    // in each bar.
                    t += "          chord { virtualstem f stemup t staccato f nflags 1 naugdots 0 flagposn 380," +
                         std::to_string(x) + " headend 2 tuplettransform 1/1\n"
                         "           beam { id " + std::to_string(chord / 2) + " nofleft " +
                         std::to_string(chord % 2) + " nofnodes 2 nofright " + std::to_string(1 - chord % 2) + " }\n"
                         "           notes { nof " + std::to_string(count) + "\n";
                    for (int n = 0; n < count; ++n)
                        t += "            note { shape solid staveoffset 0 p " + std::to_string(2 - 2 * n) +
                             " accid none accid_dc 0 normalside t }\n";
                    notes += count;
                    t += "           }\n          }\n";
                }
                t += "         }\n         barline { type single leftlinex " + std::to_string(860 + bar * 420) +
                     " rightlinex " + std::to_string(870 + bar * 420) + " invented f trueend f }\n        }\n";
            }
            t += "       }\n       texts { nof 10\n";
            for (int k = 0; k < 10; ++k)
                t += "        text { abot 200 c0 " + std::to_string(300 + k * 400) +
                     " height 40 style 4 type 0 text$ \"Allegro moderato\" }\n";
            t += "       }\n       lyriclines { nof 1\n        lyricline { abot 500 height 40\n         elements { nof 50\n";
            for (int k = 0; k < 50; ++k)
                t += "          lyricelement { extender f c0 " + std::to_string(400 + k * 80) + " c1 " +
                     std::to_string(450 + k * 80) + " text$ \"Syl-\" midc " + std::to_string(425 + k * 80) +
                     " bar 1 symbol 0 }\n";
            t += "         }\n        }\n       }\n       dynamics { nof 25\n";
            for (int k = 0; k < 25; ++k)
                t += "        { type " + std::string(k % 2 ? "dyn_mf" : "hairpincresc") + " c " +
                     std::to_string(400 + k * 160) + " c0 " + std::to_string(400 + k * 160) + " c1 " +
                     std::to_string(500 + k * 160) + " r 120 }\n";
            t += "       }\n      }\n";
        }
        // Slurs belong to the system, so they follow its closed staves list: 50 in each of 10
        // systems.
        t += "     }\n     slurs { nof 50\n";
        for (int k = 0; k < 50; ++k)
            t += "      { leftpt 100," + std::to_string(300 + k * 80) + " rightpt 100," + std::to_string(360 + k * 80) +
                 " radius 80 }\n";
        t += "     }\n    }\n";
    }
    t += "   }\n  }\n }\n}\n";
    return t;
}

void BM_ReadFullRecognitionOutput(benchmark::State& state)
{
    const std::string text = FullCapacityOutput();
    RecognitionOutput output;
    for (auto _ : state) {
        if (ReadRecognitionText(text, output) != MroReadStatus::Read)
            state.SkipWithError("the output was refused");
        benchmark::DoNotOptimize(output.notes.count());
    }
    // Read from the tables after the last run, so a reader that drops entries shows up here as a
    // lower count.
    state.counters["notes"] = output.notes.count();
    state.counters["chords"] = output.chords.count();
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ReadFullRecognitionOutput)->Unit(benchmark::kMillisecond);

} // namespace
