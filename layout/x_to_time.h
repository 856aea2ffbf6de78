#pragma once

// When the music of a system sounds at an x: page layout asks, the
// performance builder answers. Layout declares the question here and the
// caller passes in an answer (playback/performance_timing.h), so that
// layout never reaches up into playback; tests pass their own.

// x-to-time for the upbeat test.
class XToTimeQuery {
public:
    virtual ~XToTimeQuery() = default;
    // Times the system of staves first..last as the upbeat test plays it
    // (grace notes sound only with graceNotes) and returns the time, in
    // quarter notes, of its first timed position right of x; 0 when the
    // system cannot be timed or nothing timed stands right of x.
    virtual double UpbeatTimeAfter(int first, int last, int x, bool graceNotes) const = 0;
};
