#pragma once

// Small queries on objects that editing, layout and drawing share: chord
// membership (and the dots of a whole chord), joined text chains,
// selectability, curve point preparation.

#include "model/score.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using TObjectSet = ByteSet;   // object indexes of one stave

// The notes (type Note, not rests) of the stave at exactly x.
TObjectSet NotesAtXOf(const TStave& stave, int x);
TObjectSet NotesAtX(const Score& score, int stave, int x);

// One chord: the notes at exactly x whose stem byte equals stem.
TObjectSet ChordMembersOf(const TStave& stave, int x, std::uint8_t stem);
TObjectSet ChordMembers(const Score& score, int stave, int x, std::uint8_t stem);

// The grace notes (small notes and acciaccaturas, not rests) at exactly x.
TObjectSet GraceNotesAtXOf(const TStave& stave, int x);
TObjectSet GraceNotesAtX(const Score& score, int stave, int x);

// A cue note: a small note (size 1, not a rest) that leads to no note,
// written in a part to show another instrument's music. No note or rest of
// normal size stands with it (one that does is the cue's time), and no note
// of normal size follows it in its bar: its bar ends (at the next bar line
// of the stave, or at barEnd, where a lower stave of a system takes the bar
// lines of its top stave) or a rest of normal size comes first. A grace
// note leads to the note after it and sounds in that note's time; a cue
// note takes its own time in the bar and is never heard.
bool IsCueNote(const TStave& stave, int i, int barEnd = std::numeric_limits<int>::max());

// A grace note: a note or rest of any size but normal that is not a cue
// note. It takes no time of its own in its bar: when small notes are played
// it sounds in the time of the note it leads to, else not at all.
bool IsGraceNote(const TStave& stave, int i, int barEnd = std::numeric_limits<int>::max());

// The accidental of a note at x and stave position p: the accidental at
// that position standing before it, from AccidentalReach pixels left of x
// to its packing lead right of it, with no other note column between them
// (the nearest when there are two); 0 when there is none.
constexpr int AccidentalReach = 20;
int AccidentalOfNote(const Score& score, int stave, int x, int p);

// Every note of the chord of object i (its x and stem) and every grace note
// at its x take the dots count. Returns how many notes changed; 0 when
// (stave, i) is not a note.
int SetChordDots(Score& score, int stave, int i, std::uint8_t dots);

// The text of a text piece or full text followed by the texts of the pieces
// it links to, at most 255 characters; empty for other objects.
std::string JoinedObjectTextOf(const TStave& stave, int index);
std::string JoinedObjectText(const Score& score, int stave, int index);

// The smallest (largest) y of the objects of the stave whose indexes are in
// the set; MaxInt (-MaxInt) for an empty set.
std::int32_t MinYOfObjectSet(const Score& score, int stave, const TObjectSet& set);
std::int32_t MaxYOfObjectSet(const Score& score, int stave, const TObjectSet& set);

// The tremolo bar count a further press of the tremolo key gives the note:
// one more, 4 going round to 0, and a count that would not show beside the
// note value's own beams jumping past them (a quaver's one, a semiquaver's
// two, a demisemiquaver's three). A hemidemisemiquaver keeps its count.
std::uint8_t NextTremoloBars(const TNoteData& note);

// A continuation piece of a chained text: it has no position of its own.
bool IsUnselectableText(const TScoreObject& object);
bool IsSelectableObject(const TScoreObject& object);

struct TCurvePoint {
    std::int16_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TCurvePoint&) const = default;
};

// Orders curve points by x (equal x keep their order) and drops every point
// whose x is within 1 of the point before it in that order.
void PrepareCurvePoints(std::vector<TCurvePoint>& points);
