#include "playback/performance_timing.h"

#include "model/object_queries.h"
#include "model/score.h"
#include "playback/performance.h"
#include "playback/timed_events.h"
#include "playback/value_timing.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>

double PerformanceTiming::UpbeatTimeAfter(Score& score, const EditSession& session, int first, int last, int x, bool graceNotes) const
{
    if (!BuildPerformance(score, session, PerformanceOptions::UpbeatTest(first, last, score.ScoreSettings.proximity, graceNotes)))
        return 0;
    for (int r = 1; r <= PlayXtoTCount(); ++r)
        if (PlayXtoTMap[std::size_t(r)].key % SystemKeyStep > x)
            return PlayXtoTMap[std::size_t(r)].time;
    return 0;
}

std::vector<XTimeRow> PerformanceTiming::NeatenTimes(Score& score, const EditSession& session, int first, int last, int proximity) const
{
    std::vector<XTimeRow> rows;
    if (!BuildPerformance(score, session, PerformanceOptions::Neatening(first, last, proximity)))
        return rows;
    rows.reserve(std::size_t(PlayXtoTCount()));
    for (int r = 1; r <= PlayXtoTCount(); ++r) {
        const TPlayXtoTRow& row = PlayXtoTMap[std::size_t(r)];
        rows.push_back({row.key % SystemKeyStep, row.time, row.longest});
    }
    return rows;
}

int PerformanceTiming::LineUpByValues(Score& score, const EditSession& session, int first, int last, int proximity) const
{
    return ::LineUpByValues(score, session, first, last, proximity);
}

double SystemNoteTiming::After(int x) const
{
    const auto at = columns.upper_bound(x);
    if (at != columns.end())
        return at->second;
    return columns.empty() ? 0 : end;
}

SystemNoteTiming SystemNoteStarts(Score& score, const EditSession& session, int first, int last)
{
    SystemNoteTiming timing;
    timing.notes.resize(std::size_t(std::max(0, last - first + 1)));
    std::vector<std::map<int, double>>& starts = timing.notes;
    if (starts.empty())
        return timing;
    // Where the build stands each note before it lines up its columns.
    const ValueLineUp lineUp(score, TimeSystemByValues(score, session, first, last, score.ScoreSettings.proximity));
    // The map is read whatever the result: a build whose notes would not
    // sound (all silent heads, say) still times them.
    // As the score is heard: a stave that opens with a bar line starts at
    // once, its stretch before that bar line no bar of rest.
    PerformanceOptions heard = PerformanceOptions::UpbeatTest(first, last, score.ScoreSettings.proximity, false);
    heard.openingBarFills = false;
    BuildPerformance(score, session, heard);
    for (int r = 1; r <= PlayXtoTCount(); ++r) {
        const TPlayXtoTRow& row = PlayXtoTMap[std::size_t(r)];
        timing.columns.emplace(row.key % SystemKeyStep, row.time);
        timing.end = std::max(timing.end, row.time + row.longest);
    }
    // The build lines each note up with its column, so a note is found at
    // the column its stave has nearest to where the build stood it. A cue
    // note (the only small note this build plays) keeps its own time in the
    // bar, and is found among the cues of its stave.
    std::vector<std::map<int, double>> columns(starts.size());
    std::vector<std::map<int, double>> cueColumns(starts.size());
    for (int e = 1; e <= PlayEventCount(); ++e) {
        const TPlayEvent& event = PlayEvents[std::size_t(e)];
        if (event.kind == pkNote && event.stave >= first && event.stave <= last)
            (event.note.nsize == 0 ? columns : cueColumns)[std::size_t(event.stave - first)].emplace(
                event.positionKey % SystemKeyStep, event.startTime);
    }
    // A lower stave's bars end at the bar lines of the system's top stave.
    std::vector<int> topBars;
    for (int i = 1; score.Staves[first] && i <= score.Stave(first).nobj; ++i)
        if (score.Stave(first).objects[i].typ == otBarline)
            topBars.push_back(score.Stave(first).objects[i].x);
    std::sort(topBars.begin(), topBars.end());
    const auto nearest = [](const std::map<int, double>& stave, int x) {
        auto at = stave.lower_bound(x);
        if (at == stave.end() || (at != stave.begin() && x - std::prev(at)->first <= at->first - x))
            at = std::prev(at);
        return at->second;
    };
    for (int s = first; s <= last; ++s) {
        const std::map<int, double>& stave = columns[std::size_t(s - first)];
        const std::map<int, double>& cues = cueColumns[std::size_t(s - first)];
        if ((stave.empty() && cues.empty()) || !score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ != otNote)
                continue;
            if (o.note.nsize == 0) {
                if (!stave.empty())
                    starts[std::size_t(s - first)].emplace(int(o.x), nearest(stave, lineUp.Map(s, o.x)));
                continue;
            }
            const auto barEnd = std::upper_bound(topBars.begin(), topBars.end(), int(o.x));
            const int end = s == first || barEnd == topBars.end() ? std::numeric_limits<int>::max() : *barEnd;
            if (!cues.empty() && IsCueNote(st, i, end))
                starts[std::size_t(s - first)].emplace(int(o.x), nearest(cues, lineUp.Map(s, o.x)));
        }
    }
    return timing;
}
