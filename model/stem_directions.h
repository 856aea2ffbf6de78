#pragma once

// Stems set by the program. The stem byte of a note doubles as its voice,
// so one stave's notes are given directions in three passes: a beam group
// takes one direction by a vote of its chords, a chord one direction by its
// outer notes, a single note by its side of the middle line. Notes that lie
// in a passage where two voices run together (`kept`, found by timing the
// stave) keep the stems the user gave them.
//
// Also here: small questions about chords, beam groups and tremolos, and
// the scale that fits the widest stave on the paper.

#include "model/score.h"
#include "model/sets.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Beam groups

// Among the notes at x, the first in index order with a beam link: isStart
// false when it has a beam-back link, true when only a beam-on link; 0 with
// isStart true when none has a beam link.
int BeamedChordMemberAt(const TStave& stave, int x, bool& isStart);
// The first note of the note's beam group, walking back chord by chord; -1
// when the walk reaches a note beamed back from another stave; 0 when the
// notes at an x have no beam links.
int BeamGroupStart(const TStave& stave, int note);
// The chords of the beam group of a note with a beam-on link, into out, and
// the direction the group's vote gives (0 up, 1 down). out is empty when the
// group is beamed across staves, mixes stems, or holds a kept note.
std::uint8_t BeamGroupOf(const TStave& stave, int note, ByteSet& out, const ByteSet& kept = {});

// ---------------------------------------------------------------------------
// Chords

// The lowest and highest p of the set's members and their number.
int PitchRangeOfSet(const TStave& stave, const ByteSet& set, int& low, int& high);
// Over the members that are non-rest notes with stem 0 or 1: 1 (down) when
// highest + lowest >= 0, else 0; 0 when none qualifies.
std::uint8_t ChordStemDirection(const TStave& stave, const ByteSet& set);
// A tied note alone in its chord bends its tie away from its stem.
void FixTieSides(TStave& stave);
// The note's p is the lowest (highest) of the Notes, rests included, at its x.
bool IsLowestAtX(const Score& score, int stave, int note);
bool IsHighestAtX(const Score& score, int stave, int note);
// The largest tremolo count of the members of the note's chord that close a
// tremolo beam; 0 when none.
std::uint8_t ChordMaxTremolo(const Score& score, int stave, int note);
// The first member of the note's chord that shows its tail; 0 when none.
int ChordMemberWithFlag(const Score& score, int stave, int note);

// ---------------------------------------------------------------------------
// Setting stems

// Sets the stems of the notes of the set (see above); returns the number of
// notes whose stem changed. The stave's extents are recomputed and the tie
// sides of single notes follow their stems.
int AutoStemDirections(Score& score, int stave, const ByteSet& set, const ByteSet& kept = {});

// ---------------------------------------------------------------------------
// Whole score

// No Note (rests included) and no multi-bar rest on the staves.
bool NoNotesInStaves(const Score& score, int first, int last);
bool StavesHaveNotes(const Score& score, int first, int last);
// The scale at which the object lying furthest right fits the printable
// width of the paper; at most 1.
double FitWidthScale(const Score& score);
