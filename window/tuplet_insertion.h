#pragma once

// "Insert tuplets": notes written between two selected notes of one stave
// so that, with the first of them (and the second too when the count
// includes it), they make a tuplet of n in the time of m. The new notes
// are spaced evenly between the two, take the first note's value and stem,
// stand just beyond the notes between (above them for stems up, below
// otherwise), and are beamed in a chain from the first note when asked.
// The tuplet's number goes over its notes (MarkTupletGroups,
// model/tuplet_marks.h).

#include "model/frame.h"

#include <optional>

struct EditSession;
struct Score;

namespace tuplets {

struct TTupletEnds {
    int stave = 0;
    int first = 0;    // the left of the two selected notes
    int second = 0;
};

// The two selected notes of one stave, left one first: the selection's
// entries are swapped when the second lies left of the first. Nothing
// (after the error box) when their stems go different ways.
std::optional<TTupletEnds> TupletEnds(const Score& score, EditSession& session);

// Whether the notes may be beamed: the first end note, and the second too
// when the count includes it, shorter than a crotchet.
bool TupletBeamAllowed(Score& score, const TTupletEnds& ends, bool includeLast);

struct TTupletAnswers {
    int count = 3;          // notes of the tuplet in all, 2..99
    int timeOf = 2;         // played in the time of, 1..63
    bool beamed = false;
    bool includeLast = false;
    int legLength = StandardTupletLegLength;   // of a bracket's legs
};

// Writes the tuplet as one edit of the stave. False, after its error box
// and with nothing written, when the two notes stand closer than 12 pixels
// a note ("Not enough room to put in k notes.") or the stave cannot take
// the new notes ("Too many objects on stave"). A tuplet of the two notes
// alone (two in all, the last included) puts nothing in and needs no room.
bool InsertTuplet(Score& score, EditSession& session, const TTupletEnds& ends, const TTupletAnswers& answers);

} // namespace tuplets
