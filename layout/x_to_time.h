#pragma once

// When the music of a system sounds at an x: page layout asks, the
// performance builder answers. Layout declares the question here and the
// caller passes in an answer (playback/performance_timing.h), so that
// layout never reaches up into playback; tests pass their own.

#include <cstdint>
#include <vector>

struct EditSession;
struct Score;

// One timed position of a system: the x at which notes start (on their own
// stave), their start time and the longest of their written lengths, in
// quarter notes.
struct XTimeRow {
    std::int32_t x = 0;
    double time = 0;
    double longest = 0;
};

// x-to-time for the upbeat test and for neatening.
class XToTimeQuery {
public:
    virtual ~XToTimeQuery() = default;
    // Times the system of staves first..last as the upbeat test plays it
    // (grace notes sound only with graceNotes) and returns the time, in
    // quarter notes, of its first timed position right of x; 0 when the
    // system cannot be timed or nothing timed stands right of x.
    virtual double UpbeatTimeAfter(Score& score, const EditSession& session, int first, int last, int x, bool graceNotes) const = 0;
    // Times the system of staves first..last as neatening plays it (grace
    // notes sounding, notes closer than proximity together) and returns its
    // timed positions in increasing x; empty when it cannot be timed.
    virtual std::vector<XTimeRow> NeatenTimes(Score& score, const EditSession& session, int first, int last, int proximity) const
    {
        (void)score, (void)session, (void)first, (void)last, (void)proximity;
        return {};
    }
    // Stands the notes of the system of staves first..last that sound
    // together in one column, where the music is timed by the staves'
    // values rather than by where the notes stand (notes closer than
    // proximity count as one column), so that the system's timed positions
    // are those of its own notes; the number of objects moved.
    virtual int LineUpByValues(Score& score, const EditSession& session, int first, int last, int proximity) const
    {
        (void)score, (void)session, (void)first, (void)last, (void)proximity;
        return 0;
    }
};
