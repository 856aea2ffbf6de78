#pragma once

// Page layout's x-to-time query answered by a timing-only build of the
// performance. It keeps no state: callers make one where they need it.

#include "layout/x_to_time.h"
#include "model/score.h"

#include <map>
#include <vector>

class PerformanceTiming : public XToTimeQuery {
public:
    // Builds the system's performance with the score's proximity setting
    // and reads the x-to-time map the build leaves.
    double UpbeatTimeAfter(Score& score, const EditSession& session, int first, int last, int x, bool graceNotes) const override;
    // Builds the system's performance as neatening asks for it and reads the
    // map's rows, each x taken back to its stave's own x.
    std::vector<XTimeRow> NeatenTimes(Score& score, const EditSession& session, int first, int last, int proximity) const override;
    // Lines the bars timed by values up in their columns
    // (playback/value_timing.h), as the performance does on its copies.
    int LineUpByValues(Score& score, const EditSession& session, int first, int last, int proximity) const override;
};

// Where the notes and rests of normal size and the cue notes (which keep
// their own time in the bar) of the system of staves first..last start, as
// the score plays them: the system's note columns
// lined up within the score's proximity setting and each timed after the
// one before it, across all the staves, the notes of a bar timed by values
// in the columns of their times. Times are in crotchets from where
// the build starts, so only their differences mean anything; all empty when
// the system has nothing to play.
struct SystemNoteTiming {
    // One map a stave, first to last, from each note's own x to its start.
    std::vector<std::map<int, double>> notes;
    // The columns, by the x they were lined up at.
    std::map<int, double> columns;
    // Where the music after x starts: the first column right of x (where
    // the system's music ends when none is).
    double After(int x) const;
    // Where the system's music ends: where its last note to end ends, as
    // each stave's line of the system lasts until then.
    double end = 0;
};
SystemNoteTiming SystemNoteStarts(Score& score, const EditSession& session, int first, int last);
