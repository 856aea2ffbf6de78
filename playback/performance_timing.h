#pragma once

// Page layout's x-to-time query answered by a timing-only build of the
// performance. It keeps no state: callers make one where they need it.

#include "layout/x_to_time.h"

class PerformanceTiming : public XToTimeQuery {
public:
    // Builds the system's performance with the score's proximity setting
    // and reads the x-to-time map the build leaves.
    double UpbeatTimeAfter(int first, int last, int x, bool graceNotes) const override;
};
