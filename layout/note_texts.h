#pragma once

// The lyric syllables and chord names that stand under or over the notes
// of a system. Whatever moves the notes sideways (neatening, justifying a
// system) puts each of these texts back where it stood against its note,
// whatever the move did to the room around it, and each hyphen between two
// syllables in the middle of the gap between them: a text belongs to its
// note, not to the place on the page it once had.

#include "model/score.h"

#include <vector>

struct NoteText {
    int stave = 0;
    int index = 0;
    int note = 0;          // its note on the same stave; 0 for a hyphen
    int fromNote = 0;      // its x less the note's x
    int width = 0;
    int top = 0;
    int bottom = 0;
    int space = 0;         // the room kept after it on its line
    int hyphenWidth = 0;
    bool hyphen = false;
    int before = -1;       // a hyphen's syllables, as indexes of the list
    int after = -1;
};

// The lyric syllables, chord names and transposable texts of staves
// first..last that stand over or under a note of their stave (the note
// nearest their middle, within their half width and a little), and the
// hyphens between syllables; none without the text measures.
std::vector<NoteText> CollectNoteTexts(const Score& score, int first, int last);

// Adds to `texts` the other words of staves first..last that reach over a
// note (or rest) of their stave, a "rit." typed a little left of its note,
// say: each held by the leftmost note under it. Headings stay out: an
// immobile text, a title, composer or copyright line, and a text that
// reaches over a bar line of the staves as well. Texts in `texts` already
// keep their place in it; none without the text measures.
void AddWordsOverNotes(const Score& score, int first, int last, std::vector<NoteText>& texts);

// Each text back where it stood against its note (an extender line keeps
// the end the move gave it); each hyphen in the middle of the gap between
// its syllables.
void PlaceNoteTexts(Score& score, const std::vector<NoteText>& texts);
