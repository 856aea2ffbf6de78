#include "playback/stem_timing.h"

#include "model/measures.h"
#include "model/object_access.h"
#include "model/stem_directions.h"
#include "playback/stave_voices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace playback {

namespace {

int VoiceOf(const TNoteData& n)
{
    if (n.s == stemUp || n.s == stemDown)
        return n.s;
    return n.p >= 0 ? stemDown : stemUp;
}

// The notes and rests at one x, with the length of each voice's first.
struct Column {
    int x = 0;
    ByteSet members;
    std::array<double, 2> length{0, 0};
    std::array<bool, 2> present{false, false};
};

std::vector<Column> ColumnsOf(const TStave& stave)
{
    std::vector<Column> columns;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote)
            continue;
        auto at = std::find_if(columns.begin(), columns.end(), [&o](const Column& c) { return c.x == o.x; });
        if (at == columns.end()) {
            columns.push_back({o.x, {}, {0, 0}, {false, false}});
            at = columns.end() - 1;
        }
        at->members.set(std::size_t(i));
        const std::size_t v = std::size_t(VoiceOf(o.note));
        if (!at->present[v]) {
            at->present[v] = true;
            at->length[v] = NoteLength(o.note);
        }
    }
    std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.x < b.x; });
    return columns;
}

// The passages of two voices: each the run of columns from one where a
// stem-up and a stem-down note (or rest) start together to the one where
// both voices have used up the same time (or the stave's end).
// With bar lines (their x, in order), a voice that falls short of its bar
// waits for the other at the bar line, as playback lines the bar up: a
// passage ends at a bar line (notes at its x come before it).
std::vector<std::vector<Column>> TwoVoicePassages(const TStave& stave, const std::vector<int>* bars = nullptr)
{
    std::vector<std::vector<Column>> passages;
    bool twoVoices = false;
    std::array<double, 2> clock{0, 0};
    std::size_t nextBar = 0;
    for (const Column& c : ColumnsOf(stave)) {
        bool crossed = false;
        for (; bars && nextBar < bars->size() && (*bars)[nextBar] < c.x; ++nextBar)
            crossed = true;
        if (crossed)
            twoVoices = false;
        if (!twoVoices && c.present[0] && c.present[1]) {
            twoVoices = true;
            clock = {0, 0};
            passages.emplace_back();
        }
        if (!twoVoices)
            continue;
        for (std::size_t v : {0u, 1u})
            if (c.present[v])
                clock[v] += c.length[v];
        passages.back().push_back(c);
        // Sums of tuplet lengths are not exact in binary.
        if (std::abs(clock[0] - clock[1]) < 1e-9)
            twoVoices = false;
    }
    return passages;
}

} // namespace

ByteSet TwoVoiceNotes(const TStave& stave)
{
    ByteSet marked;
    for (const std::vector<Column>& passage : TwoVoicePassages(stave))
        for (const Column& c : passage)
            marked |= c.members;
    return marked;
}

ByteSet LowerVoiceNotes(const TStave& stave, const TStave* barsFrom)
{
    std::vector<int> bars;
    const TStave& barred = barsFrom ? *barsFrom : stave;
    for (int i = 1; i <= ObjectCount(barred); ++i)
        if (barred.objects[i].typ == otBarline)
            bars.push_back(barred.objects[i].x);
    std::sort(bars.begin(), bars.end());
    ByteSet passages;
    // One x whose voices' notes are not as long ends at a bar line, not as
    // a chord of both.
    for (const std::vector<Column>& passage : TwoVoicePassages(stave, &bars))
        if (passage.size() >= 2 || std::abs(passage.front().length[0] - passage.front().length[1]) > 1e-9)
            for (const Column& c : passage)
                passages |= c.members;
    ByteSet lower;
    for (int i = 1; i <= ObjectCount(stave); ++i)
        if (passages.test(std::size_t(i)) && VoiceOf(stave.objects[i].note) == stemDown)
            lower.set(std::size_t(i));
    return lower;
}

int AutoStemsOfStave(Score& score, int stave, const ByteSet& set)
{
    if (!StaveExists(score, stave))
        return 0;
    if (StaveChordsMixed(score, stave, true) == 2)
        OrientRestsInChords(score, stave);
    return AutoStemDirections(score, stave, set, TwoVoiceNotes(score.Stave(stave)));
}

int AutoStemDirectionsRange(Score& score, int first, int last)
{
    int changed = 0;
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s) {
        ByteSet all;
        for (int i = 1; StaveExists(score, s) && i <= ObjectCount(score.Stave(s)); ++i)
            all.set(std::size_t(i));
        changed += AutoStemsOfStave(score, s, all);
    }
    return changed;
}

} // namespace playback
