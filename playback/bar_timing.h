#pragma once

// The bar timing engine: the notes, rests, time signatures and bar lines of
// a range of staves become a time line, so that the bar-length check can
// compare where each bar really starts with where the time signatures say
// it should start.
//
// A note or rest lasts NoteLength crotchets and notes that share an x start
// together. Every voice is timed by itself (two voices of one stave, or the
// staves of a part checked as one) and the voices meet at shared x
// positions: the x-to-time map gives each distinct x one time, and a voice
// that needs more time than another gave a position pushes it and every
// later one on.
//
// The collection changes the staves it reads: bar lines are copied into
// lower staves, a whole-bar rest gets the length of its bar. Callers that
// must leave the score alone give the engine working copies of the staves
// (WorkingStaves). Each note's voice number and two-voice flag are kept in
// its timed record (stave, object), where part extraction reads them.
//
// Choices beyond the plain rules: a bar of the part that holds nothing at
// all lasts a bar (as a performance plays it), and a multi-bar rest lasts
// all its bars, also in the expected grid.

#include "model/groups.h"
#include "model/records.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

enum TTimedKind : std::uint8_t {
    tkNote = 1,      // note or rest (also a multi-bar rest or an empty bar)
    tkTimeSig = 3,
    tkBarline = 4,
    tkEnd = 5,       // the end marker after the last record
};

struct TTimedRecord {
    std::uint16_t stave = 0;
    std::uint8_t object = 0;
    std::uint8_t voice = 0;    // 2 x (stave - first of its part) + 1 or + 2
    std::int32_t x = 0;
    double time = 0;           // start time; a bar line's expected time
    double length = 0;         // notes and rests
    std::uint8_t counted = 0;  // notes, rests and the end marker
    std::uint8_t kind = 0;     // TTimedKind
    std::uint32_t timeSig = 0; // packed, time signatures only
    std::array<std::uint8_t, 12> barline{};   // the bar line's first data bytes
    std::uint16_t bars = 0;    // a multi-bar rest: the bars it stands for
    std::uint8_t twoVoices = 0;   // the note lies where two voices overlap
};

struct TXtoTRow {
    std::int32_t x = 0;
    double time = 0;           // -1.0 while untimed
    double longest = 0;
    double shortest = 0;
};

// One timing's lists. Both are 1-based: slot 0 of the records is unused,
// row 0 of the map holds zeros, so an x without a row maps to time 0.0.
struct BarTimeline {
    BarTimeline();

    std::vector<TTimedRecord> records;
    std::vector<TXtoTRow> map;
    // The time signature in force where a stave starts, before its own
    // objects; 0 when none. Answered from the part in earlier systems
    // unless the caller knows better (the check keeps a table).
    std::function<std::uint32_t(int stave)> sigBefore;
    // The upbeat the piece opens with, in crotchets; 0 when it opens with a
    // whole bar. The caller gives it (OpeningUpbeat); a part of the opening
    // system that opens with an upbeat of its own gives its own instead.
    double upbeat = 0;
    // The music of the system before after its last bar line, in crotchets:
    // the bar it opens goes on in this system's first bar, which completes
    // it. The caller gives it; 0 in the opening system.
    double carried = 0;

    int RecordCount() const { return int(records.size()) - 1; }
    int RowCount() const { return int(map.size()) - 1; }
    // The row of x (binary search); 0 when x has none.
    int RowOf(std::int32_t x) const;
};

// Sets of small numbers: bit n for member n.
using NoteHeadSet = std::uint16_t;          // head shapes 0..15
constexpr NoteHeadSet AllNoteHeads = 0xFFFF;

// Empties the timing list (ClearTimedRecords is the same).
void ResetTimingLists(BarTimeline& timeline);
void ClearTimedRecords(BarTimeline& timeline);

// Collects the normal-size notes and rests of staves first..last (bar lines
// from the first only), sorts the list by x and appends the end marker.
// braces: the staves braced to each one are its part. The range is timed
// as one part: its staves each have their own voices and a whole-bar rest
// lasts from its bar's first onset on any of them, so staves joined only by
// their bar lines are timed as rightly as braced ones. As a performance
// does, it gives each stemless note its voice and each rest in a chord its
// side, and marks the notes that close a two-note tremolo (the pair lasts
// its first note), on the staves themselves: time copies of the user's
// staves.
void CollectStaveRangeTimes(Score& score, const EditSession& session, BarTimeline& timeline, int first, int last, NoteHeadSet heads, bool braces);

// Collects every note of stave s (all sizes, plain heads, no bar lines),
// each record with its voice number and two-voice flag; the list is
// neither emptied nor sorted. The stave keeps the changes.
void CollectStaveTimes(Score& score, const EditSession& session, BarTimeline& timeline, int stave);

// The map from the collected records, and every record's start time; the
// list is left sorted by voice, then x.
void BuildXToTimeMap(BarTimeline& timeline, int first, int last);

// Sorts the list by x and gives every bar line its expected start time.
// False when no time signature is in force at the start of the range
// (4/4 is then assumed). A bar that completes the timeline's upbeat, short
// of its time signature by just that much, is expected so: the piece's last
// bar, and a bar closed by a repeat end (a first-time bar, the music going
// back to the upbeat); in full, such a bar is expected in full.
bool AssignBarStartTimes(const Score& score, BarTimeline& timeline, int first, int last, int x);

// Gives each bar of stave s that holds one normal-size note or rest, a
// whole-bar rest, the length of its bar under the time signature ts (or,
// with restore, takes it back to its written value); in a system of several
// staves the rest moves to the bar's first onset on the staves of its part
// (braces: the staves braced with it; else the range given). The number of
// such bars.
int SetWholeBarRests(Score& score, int stave, std::uint32_t timeSig, bool braces, bool restore);
int SetWholeBarRests(Score& score, int stave, std::uint32_t timeSig, StaveRange part, bool restore);

// The smallest x of the first note or rest of each stave first..last in the
// bar around x (bars by the bar lines of the system's top stave), whole-bar
// rests passed over; x when none.
int BarFirstOnsetX(const Score& score, int x, int first, int last);

// Splits the two-note chords of the stave record whose notes share a stem
// into an upper voice (stem up, the first voice) and a lower one (stem
// down, the second); the number of chords split.
int SplitTwoNoteChords(TStave& stave);
