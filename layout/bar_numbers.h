#pragma once

// Bar numbering. Every bar line carries the number of the bar that begins
// at it (bn), every stave the number of the bar it starts with (sbarn).
// Renumbering walks the top stave of each system, which holds the system's
// bar lines: a bar line advances the number once the system has shown some
// content left of it on any of its staves (a note, a one-bar repeat sign, a
// multi-bar rest, which adds its bar count less one, once for the bar), a
// forced number (fbn) restarts the sequence, and an upbeat at the start of
// the range keeps the first bar line at the start number. Positions and
// frequency decide which numbers are drawn.
//
// Also here: what the Bar Maintenance and forced-number dialogs apply when
// they close with OK, so that it runs without the dialogs.

#include "model/geometry_utils.h"
#include "model/score.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class XToTimeQuery;

// Bar-number positions (ScoreSettings.barnumtype).
enum TBarNumberPosition : std::uint8_t {
    bnpNone = 0,
    bnpStaveUpperLeft = 1,
    bnpLeftOfStave = 2,
    bnpAboveBarline = 3,
};

// "bar" / "Bar", or "measure" / "Measure" for American wording.
std::string BarWord(bool capital, std::uint8_t terminology);

// Renumbers the systems from the one holding `first` to the one holding
// `last`, from startNumber. Unless skipForcedCheck, forced numbers in the
// range (other than the excluded bar line) are counted first and message
// 1079, after the prefix, asks whether to clear them. Bar lines standing at
// one x are merged first. The position setting of the score is used; the
// position argument is not read. With redraw the current page is redrawn.
// The upbeat test times the first system with `times`. An object in hand
// (the reserved slot) is no part of the numbering.
void RenumberBars(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, int startNumber, const std::string& prefix,
                  bool skipForcedCheck, int excludedObject, int excludedStave, bool redraw, int position,
                  int frequency);
// The whole score from stave 1's starting number, without the forced check
// or a redraw.
void RenumberAllBars(Score& score, const EditSession& session, const XToTimeQuery& times);

// The number of one bar line: for the first bar line of the range the start
// number, plus the content before it when there is no upbeat; for the
// others the current number plus one when the bar has content. A forced
// number wins.
std::uint16_t NextBarNumber(std::uint16_t current, const TBarlineData& bar, bool firstOfRange,
                            std::uint16_t startNumber, int content, bool upbeat);

// Bar lines with a forced number right of afterX (on the first system) and
// anywhere on the later ones, counted on the top stave of each system from
// the system of `first` through the system of `last`; the excluded bar line
// (its stave and object index) does not count.
int CountForcedBarNumbers(const Score& score, int first, int afterX, int last, int excludedObject, int excludedStave);
int CountForcedOnStave(const Score& score, int stave, int afterX, int excludedObject, int excludedStave);

// Where drawing puts the number at the start of a system for position 3;
// false (and x = 0) when no such number is drawn.
bool BarNumberIndent(Score& score, int stave, int& x);
// The offset of a system-start number from its anchor for the position.
void BarNumberOffset(const Score& score, int stave, Point& offset);
// x just right of the stave's opening clef; 0 when it has none.
int AfterClefX(const Score& score, int stave);

// The time, in quarter notes, at which the first bar line of the stave's
// system stands, as `times` finds it for the system; 0 when the system has
// no bar line.
double DurationBeforeFirstBarline(Score& score, const EditSession& session, const XToTimeQuery& times, int stave);
// The music before the first bar line is not empty and shorter than a full
// bar of the stave's opening time signature.
bool StartsWithUpbeat(Score& score, const EditSession& session, const XToTimeQuery& times, int stave);

// Bar lines standing at one x (members in index order) become one: a
// repeat end with a repeat start become a repeat at both sides, kept in the
// last member (the others cleared, no packing); otherwise the first of the
// highest rank stays and the others are cleared. Answers whether the stave
// needs packing.
bool MergeBarlineGroup(TStave& s, const std::vector<int>& members);
// Bar lines at one x on a stave become one; the number removed.
int MergeDuplicateBarlines(Score& score, const EditSession& session, int first, int last);

// ---------------------------------------------------------------------------
// What the dialogs apply

// The Bar Maintenance dialog's values.
struct BarMaintenanceValues {
    TFont font;
    int position = bnpNone;
    int frequency = 0;
    bool boxed = false;
    int operation = 2;   // 1 go to bar, 2 renumber, 3 move first bar up, 4 move last bar down
    int barNumber = 1;
};

// The score window's commands that the bar operations run.
struct BarMaintenanceCommands {
    std::function<void(int)> gotoBar;
    std::function<void()> moveFirstBarUp;
    std::function<void()> moveLastBarDown;
};

// The dialog's preset: the bar-number settings of the score and stave 1's
// starting number (1 for a score of fewer than two staves).
BarMaintenanceValues BarMaintenancePreset(const Score& score);
// Stores font, position, frequency and boxed back into the score settings,
// then runs the operation: 1 goes to the bar; 2 renumbers from the number
// (flagging every system-start stave first when numbering was just
// switched on); 3 and 4 move a bar. Operations 2 to 4, and settings that
// changed, mark the score modified in one edit, which repaints the page
// when the numbers were renumbered or their settings changed.
void ApplyBarMaintenance(Score& score, EditSession& session, const BarMaintenanceValues& values, const BarMaintenanceCommands& commands,
                         const XToTimeQuery& times);

// The forced number of bar line (stave, index) becomes `number`. When it
// changed, in one edit that saves the bar line's stave for undo first, the
// whole score is renumbered with that bar line left out of the
// forced-number question and the page is repainted. True when it changed.
bool ApplyForcedBarNumber(Score& score, EditSession& session, int stave, int index, int number, const XToTimeQuery& times);
