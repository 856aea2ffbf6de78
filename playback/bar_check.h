#pragma once

// The bar-length check: finds the bars whose contents do not add up to what
// the time signatures ask for. It walks a range of staves part by part (a
// stave, or the staves braced or barred together as one part), times each
// part with the bar timing engine and lists every bar where the notes drift
// from the expected bar grid. One bar too long or too short is listed once,
// not every bar after it.
//
// The check works on private copies of each part's staves, which the
// user's records replace again as soon as the part is done: the score is
// left exactly as it was and the undo ring is never touched.

#include "model/score.h"
#include "playback/bar_timing.h"

#include <cstdint>
#include <string>
#include <vector>

struct TBadBarEntry {
    std::uint16_t stave = 0;   // first stave of the part
    std::uint8_t bar = 0;      // bar of that stave, counted from the first note
    double found = 0;          // crotchets the bar really holds
    double expected = 0;       // crotchets its time signature asks for
    std::uint8_t noTimeSig = 0;   // no time signature in force: 4/4 assumed
};

// The bars of the last check, 1..BadBarCount(); slot 0 is unused. It stays
// until the next check replaces it.
extern std::vector<TBadBarEntry> BadBarList;
int BadBarCount();

struct CheckPagesResult {
    int count = 0;
    bool aborted = false;   // the user pressed "Abort!" in the progress window
};

// Checks staves first..last. braces: staves braced together are one part;
// barsThrough: so are staves joined by bar lines drawn through. heads: the
// note-head shapes that count. With showProgress a progress window shows
// the page being checked and lets the user stop the check.
CheckPagesResult CheckPages(Score& score, const EditSession& session, int first, int last, bool braces, bool showProgress, NoteHeadSet heads,
                            bool barsThrough);

// The upbeat the piece opens with, in crotchets: the music before the
// first bar line of its opening system (timed as one part, on copies of its
// staves) when shorter than a bar; 0 when the piece opens with a whole bar.
double OpeningUpbeat(Score& score, const EditSession& session, NoteHeadSet heads);

// Some stave of first..last is braced to the next one.
bool RangeHasBrace(const Score& score, int first, int last);

// The check's number of the bar of stave `stave`'s system that holds x, and
// of the bar that the top stave's bar line `index` closes: bars are counted
// by the bar lines of the system's top stave, a bar line before any note
// opening the first bar. 0 when there is none.
int BarNumberAtX(const Score& score, int stave, int x);
int CheckedBarClosedBy(const Score& score, int topStave, int index);

// The time (crotchets from the start of its stave) at which the time
// signatures expect bar line `index` of a system's top stave; -1 when it
// is not one. Timed on copies of the stave.
double ExpectedBarlineTime(Score& score, const EditSession& session, int topStave, int index);

// The bars of the timed part (first stave `stave`) that CompareBarTimes
// lists, each with the x of the bar line that closes it; the list is left
// as it is.
struct BadBar {
    TBadBarEntry entry;
    std::int32_t closedAt = 0;
};
std::vector<BadBar> FindBadBars(const BarTimeline& timeline, int stave, bool noTimeSig);

// Appends an entry for every bar of the timed part (first stave `stave`)
// where the real bar grid moves away from the expected one, and for a bar
// of the right length where one of two voices on a stave falls short of
// the other (found: the bar less the shortfall); the number appended.
int CompareBarTimes(const BarTimeline& timeline, int stave, bool noTimeSig);

// "Stave 3 bar 2 (page 1)", as the problem-bar list shows an entry.
std::string BadBarLine(const Score& score, const TBadBarEntry& entry, std::uint8_t terminology);
// "1 error." or "N errors."
std::string BadBarCountText(int count);
// What a one-bar check says of an entry: a mismatch, or a mismatch where
// no time signature was found.
std::string BadBarMessage(const TBadBarEntry& entry, std::uint8_t terminology);
// "Congratulations! No bar length errors found.", noting an aborted check.
std::string NoBadBarsMessage(bool aborted, std::uint8_t terminology);
