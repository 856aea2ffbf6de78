#pragma once

// Horizontal justification of a system and the alignment of its bar lines.
//
// Justify stretches (or squeezes) everything right of a start x so that the
// rightmost object ends at the staves' right end. Bar-boundary respacing
// (JustifySystemBars) moves a system's bar lines from old to new positions
// and carries every object with them through a column map: occupied pixel
// columns keep their width, only the free ones stretch. Bar balancing gives
// each bar a width in proportion to its occupied columns. The small queries
// at the end answer where a stave's bar lines are.
//
// Under debug option "H" the respacing draws guide lines through the
// layout guide drawer, and bar balancing and the statistics renumbering
// write LAYOUT.LOG and Bars.LOG into the program's data folder.

#include "model/edit_transaction.h"
#include "model/horizontal_measures.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>

// Justifies the system of the stave from startX to the stave's right end,
// as part of an edit: the system is named to the edit (its undo record)
// before anything moves, and repainted when the edit commits. With
// messages, "Nothing to do. Justify aborted." when nothing lies right of
// startX, and a warning when objects lay off the paper. False only when
// there was nothing to do; the edit is left as it was then. Without
// saveUndo the caller has saved the system in the edit already.
bool Justify(Score& score, EditTransaction& edit, int stave, int startX, bool messages, bool saveUndo = true);
// Justify(CurStave, startX, messages) as one edit: the system of CurStave
// is saved for undo first, and when it was justified the score is marked
// modified and the system repainted once; nothing to do drops the record.
bool JustifyCurrent(Score& score, EditSession& session, int startX, bool messages);

// Bar-line positions. Entry 0 is the music start where a list has one;
// entries 1..count are the bar lines. A stave holds at most 250 objects, so
// 255 entries always suffice.
using BarlinePositions = std::array<std::int32_t, 256>;

// Moves bars firstBar+1..lastBar of the stave's system from the boundaries
// of oldList to those of newList (oldList[0] stands for the system's music
// start). W bounds the columns that are measured and mapped; objects of the
// kinds count as occupying their columns.
void JustifySystemBars(Score& score, int stave, int W, const BarlinePositions& oldList, const BarlinePositions& newList,
                       int firstBar, int lastBar, TTypeMask kinds);
// The same for bars 2..count of two lists without a start entry, the bar
// lines taken from the stave alone; columns from oldList[count] on keep
// their place.
void JustifySystemBarsFrom(Score& score, int stave, int W, const BarlinePositions& oldList,
                           const BarlinePositions& newList, int count, TTypeMask kinds);
// When the music start of the system whose top stave is `stave` moves from
// oldStart to newStart (key signatures of another width), its bar lines are
// spread over the new room, the stave's right end staying fixed.
void RescaleStaveBars(Score& score, int stave, int oldStart, int newStart);
// New bar widths for the stave's system in proportion to the columns each
// bar occupies (counted in the session's RigidColumns), applied with
// JustifySystemBars.
void BalanceSystemBars(Score& score, EditSession& session, int stave, TTypeMask kinds);

// Renumbers the bar lines of the systems from that of `first` to that of
// `last`. Over the whole score without keepNumbers it also records one
// JustifyRecords entry per bar (width, occupied columns, density). With
// redraw the current page's systems are redrawn.
void RenumberBarsWithStatistics(Score& score, const EditSession& session, int first, int last, bool keepNumbers, bool withTexts,
                                bool redraw);
// Staves first+1..last take the starting bar number of stave first.
void SyncSystemBarNumbers(Score& score, int first, int last);

// The stave's bar lines in object order at list[1..count]; when the first
// note of the system comes before the first bar line, an entry 15 pixels
// before that note comes first. A stave without bar lines gives one entry,
// the stave's right end (or 15 pixels before the first note when that is
// further left).
void BarlineXList(const Score& score, int stave, BarlinePositions& list, int& count);

// Scanning back from the last object: the index of the first bar line met,
// 0 when a note comes first or there is none.
int LastBarlineIndex(const Score& score, int stave);
int CountBarlines(const TStave& stave);
// Scanning back: a bar line comes before any note, clef, key or time
// signature.
bool EndsWithBarline(const Score& score, int stave);
// Scanning back: x of the first bar line at or before x; else the stave's
// music start.
int BarlineAtOrBefore(const Score& score, int stave, int x);
// x of the first bar line with an index above i; else the stave's right end.
int NextBarlineAfterIndex(const Score& score, int stave, int i);
// The style of the first repeat bar line (styles 2, 3, 4) at or after x;
// 9 when none.
int BarlineStyleAfter(const Score& score, int stave, int x);
// Scanning back: the style of the first bar line at or before x; 9 when
// none.
int BarlineStyleBefore(const Score& score, int stave, int x);
// x of the first bar line at or after x whose style is in the set (bit s
// for style s); else the stave's right end. The two are the same search;
// the first- and second-time bar commands use one each.
int NextBarlineInMask(const Score& score, int stave, int x, std::uint16_t styles);
int NextBarlineInMaskAfter(const Score& score, int stave, int x, std::uint16_t styles);

// The bar densities drawn above the staves under debug option "H". The
// score window installs a drawer; without one nothing is drawn.
class StaveValueDrawer {
public:
    virtual ~StaveValueDrawer() = default;
    // The value as "%4.2f", 30 pixels above the stave at x.
    virtual void DrawStaveValue(int stave, int x, double value) = 0;
};
void SetStaveValueDrawer(StaveValueDrawer* drawer);
// Under debug option "H": the density of every bar of the last statistics
// (RenumberBarsWithStatistics) above its stave at its bar line.
void DrawBarDensities(const Score& score);

// The layout logs of debug option "H", in the program's data folder.
std::string LayoutLogPath();   // LAYOUT.LOG
std::string BarsLogPath();     // Bars.LOG
