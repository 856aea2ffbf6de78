#pragma once

// The tidying routines that need a system's layout: filling empty bars
// with whole-bar rests, aligning the clef, key and time signature at the
// start of each system, and giving a stave an empty key signature. The
// routines that need only the staves are in model/tidy.h.

#include "layout/x_to_time.h"
#include "model/score.h"

#include <string>

// Over staves first..last: every bar of a stave that holds no note (rests
// do not count) loses its rests and gets one whole-bar rest of the score's
// full-bar value in its middle, marked Temporary with temporary. The bars
// are those of the stave's system's top stave, from right after the clef
// when a note of the system stands before the first bar line; an upbeat at
// the start of the score is no empty bar. Nothing happens when a system's
// top stave has no bar line. Returns the bars filled; `removed` receives
// the number of rests taken out.
int FillEmptyBars(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, bool temporary, int& removed);
int FillEmptyBarsWithRests(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, int& removed);

// Appends a whole-bar rest at x (stem down, in the middle of the stave or
// under the line of a one-line stave) when the stave has room, and packs
// the stave.
void AddCentredRest(Score& score, const EditSession& session, int stave, int x, bool temporary);

// Lines up the first clef, key and time signature of every stave of the
// system headed by `top` at the gaps its density calls for, and re-spaces
// the music after them into the room left. 1 when the music was re-spaced,
// else 0. lineLength is the settings' LineLengthSetting, which the re-spacing
// keeps rigid past the left end.
int AlignSystemStart(Score& score, EditSession& session, int top, int lineLength);
// AlignSystemStart on every system from that of stave a to that of stave b;
// the sum of the results.
int AlignSystemStarts(Score& score, EditSession& session, int a, int b, int lineLength);

// Gives the stave a key signature of the key its music is in at its start
// (none, or the pipes' two sharps on a bagpipe stave: StaveImpliedKey)
// when its notes come before any key signature; the first stave of a
// system first opens a gap for it on every stave of the system when none
// of them has one (20 after the clef, or at the system's first note or
// accidental when that comes sooner). False when nothing was added.
bool InsertKeySignature(Score& score, const EditSession& session, int stave);

// Kinds of time bar: the bracket over the first-time bars ends in a leg
// at both ends, over the second-time bars at its left end only.
enum TTimeBarKind : int { tbOther = 0, tbFirstTime = 1, tbSecondTime = 2 };

// Appends a first- or second-time bar over x1..x2 of the stave: a bracket
// line 5 pixels above the highest note there with legs of 15 pixels, and
// its number `text` in a regular font of that name and size. False when
// the stave has no room for both objects.
bool AddTimeBar(Score& score, int stave, int x1, int x2, int fontSize, const std::string& fontName, const std::string& text,
                int kind);
