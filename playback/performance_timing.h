#pragma once

// Page layout's x-to-time query answered by a timing-only build of the
// performance. It keeps no state: callers make one where they need it.

#include "layout/x_to_time.h"
#include "model/score.h"

class PerformanceTiming : public XToTimeQuery {
public:
    // Builds the system's performance with the score's proximity setting
    // and reads the x-to-time map the build leaves.
    double UpbeatTimeAfter(Score& score, const EditSession& session, int first, int last, int x, bool graceNotes) const override;
    // Builds the system's performance as neatening asks for it and reads the
    // map's rows, each x taken back to its stave's own x.
    std::vector<XTimeRow> NeatenTimes(Score& score, const EditSession& session, int first, int last, int proximity) const override;
};
