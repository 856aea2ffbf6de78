#pragma once

// Notes that sound together stand together.
//
// A performance times a system by where its notes stand
// (playback/timed_events.h): notes of several staves at one x sound
// together, and a note between two columns sounds between them. But a
// stave typed after the one above it seldom stands exactly under it, while
// its own values say when each of its notes sounds, as the bar-length check
// times it. So where every stave of a bar adds up by the check's reckoning,
// each to the same length, the notes of the bar sound at the times their
// own stave's values give them from the bar line, wherever they stand: the
// performance builder first stands them in columns on its working copies of
// the staves, one column for each time at which a note of the bar starts,
// and then times the system by position as before. The x-to-time map,
// neatening, the ABC export and playback all follow from that. A bar that
// does not add up on some stave is timed by where its notes stand, as it
// always was, and the check lists it.
//
// Neatening lines the user's staves up the same way before it spaces them,
// and a note typed on one stave of a system goes to the column of the other
// staves where its time falls.

#include "model/score.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The time signature in force where a stave starts; unset, it is found for
// the stave alone.
using SignatureBefore = std::function<std::uint32_t(int stave)>;

// A note or rest of normal size as its own stave's values time it.
struct ValueNote {
    int x = 0;
    int bar = 0;          // its bar, an index of SystemValues::bars
    double time = 0;      // crotchets from the start of its bar
    // It shows where its time stands: not a whole-bar rest alone in its
    // bar (which stands in the middle of the bar, whatever its time).
    bool column = true;
};

// Where one time of a bar stands.
struct BarColumn {
    double time = 0;
    int x = 0;
};

// A bar of the system, between two bar lines of its top stave: the first
// opens where its first note stands, the last runs to the staves' end.
struct ValueBar {
    int left = 0;            // the bar line that opens it (the first bar: just left of its first note)
    int right = 0;           // the bar line that closes it, or the end of the staves
    bool closed = false;     // a bar line closes it
    // Timed by values: a bar line closes it, two staves or more hold notes
    // in it, and every one of them adds up, to the same length.
    bool lined = false;
    double length = 0;                // lined: the bar's time in crotchets
    std::vector<BarColumn> columns;   // lined: each time a note starts at, ascending, and its x
};

// Each stave of a system timed by its own values, bar by bar.
struct StaveValues {
    std::vector<ValueNote> notes;   // by x
    // By bar: the stave holds a note, rest or multi-bar rest in it; the bar
    // adds up on the stave as the check times it alone; the time the bar
    // takes on the stave.
    std::vector<bool> holds;
    std::vector<bool> addsUp;
    std::vector<double> length;
};

struct SystemValues {
    int first = 0;
    int last = 0;
    std::vector<ValueBar> bars;
    std::vector<StaveValues> staves;   // first..last
};

// Times each stave of the system first..last on its own with the bar
// timing engine, as the bar-length check does, and finds the bars timed by
// values and their columns: the x of a column is that of its notes on the
// highest stave that has one there, while the columns stay in the order of
// their times, more than `proximity` apart and inside their bar; a time that
// no stave's notes place there stands between its neighbours in proportion
// to the times. A bar whose columns do not fit is timed by position. The
// score is left as it was.
SystemValues TimeSystemByValues(Score& score, const EditSession& session, int first, int last, int proximity,
                                const SignatureBefore& sigBefore = {});

// Where the line-up moves an x of each stave: every note and rest of a
// bar timed by values to its column, every other object of the stave
// (accidentals, grace notes, texts, lines) along in proportion between the
// notes around it, bar lines staying. A grace note keeps its distance from
// the note it ornaments, but stays right of every column of an earlier time.
class ValueLineUp {
public:
    ValueLineUp(const Score& score, const SystemValues& values);
    // The new x of an x of stave s; x itself outside the system's staves.
    int Map(int stave, int x) const;
    bool Moves() const { return moves_; }

private:
    struct Anchor {
        int from = 0;
        int to = 0;
    };
    int first_ = 0;
    std::vector<std::vector<Anchor>> anchors_;   // by stave - first, ascending
    bool moves_ = false;
};

// Lines up the bars timed by values of the system first..last: each object
// moves as ValueLineUp says, lengths stretched with it, and every stave
// moved is packed. The number of objects moved.
int LineUpByValues(Score& score, const EditSession& session, int first, int last, int proximity,
                   const SignatureBefore& sigBefore = {});

// Where the other staves of the system of stave `stave` place a time of
// the note or rest standing at x on the stave: `after` crotchets past its
// start as its own stave's values time it in its bar. Each of the other
// staves is timed by its own values where its bar adds up, the closing bar
// line standing at the bar's end; a time at or past the end of a full bar
// falls in the bar after it (where the note's stave holds nothing, for the
// note's own start). Where the other staves only rest the whole of a full
// bar, the time stands among the stave's own notes of the bar, the bar
// starting at the rests. None when no other stave has notes in that bar, or
// when the time lies past the last of them in an open bar.
std::optional<int> ColumnOfTime(Score& score, const EditSession& session, int stave, int x, double after = 0);
