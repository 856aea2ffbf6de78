#include "playback/performance_timing.h"

#include "model/score.h"
#include "playback/performance.h"
#include "playback/timed_events.h"

#include <cstddef>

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
