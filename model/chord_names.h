#pragma once

// Chord names: a short text whose first character is the note letter and
// whose second may be an accidental, the sharp glyph code 27, the flat glyph
// code 29, "#" or "b".

#include <string>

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
