#pragma once

// Chord names: a short text whose first character is the note letter and
// whose second may be an accidental, the sharp glyph code 27, the flat glyph
// code 29, "#" or "b".

#include <string>
#include <string_view>

constexpr char ChordSharpGlyph = 27;
constexpr char ChordFlatGlyph = 29;

// At least two characters, the second one of the four accidentals.
bool ChordNameHasAccidental(const std::string& name);

// The name respelled: a sharp becomes the next letter with a flat, a flat
// the previous letter with a sharp (glyphs stay glyphs, "#" and "b" swap);
// B and E sharp, C and F flat lose the accidental instead (B sharp gives
// C). With plain, a sharp or flat glyph in the second place becomes "#" or
// "b". A name without an accidental comes back unchanged.
std::string SpellChordEnharmonic(const std::string& name, bool plain);

// The name transposed by a number of semitones (negative: down) with its
// note names moved by a number of letter names (the notes' own spelling of
// the interval). Every capital A..G is a note name, and a sharp or flat
// right after it (either glyph, "#" or "b"; two of a kind for a double) is
// that note's own accidental, so "Bb6/D" names B flat and D. Each note takes
// the accidental that makes up the semitones, as a note on the stave would
// (a double sharp or flat where the letters call for one). An accidental
// keeps the form it was written in; one the note did not have is written
// as a glyph. Everything else is copied.
std::string TransposeChordName(std::string_view name, int semitones, int letters);
