#include "model/chord_names.h"

namespace {

bool IsSharp(char c) { return c == ChordSharpGlyph || c == '#'; }
bool IsFlat(char c) { return c == ChordFlatGlyph || c == 'b'; }

// G to A, g to a; anything else one letter on.
char NextChordLetter(char c)
{
    if (c == 'G')
        return 'A';
    if (c == 'g')
        return 'a';
    return char(c + 1);
}

char PrevChordLetter(char c)
{
    if (c == 'A')
        return 'G';
    if (c == 'a')
        return 'g';
    return char(c - 1);
}

bool IsLetterOf(char c, char upper) { return c == upper || c == char(upper - 'A' + 'a'); }

} // namespace

bool ChordNameHasAccidental(const std::string& name)
{
    return name.size() >= 2 && (IsSharp(name[1]) || IsFlat(name[1]));
}

std::string SpellChordEnharmonic(const std::string& name, bool plain)
{
    if (!ChordNameHasAccidental(name))
        return name;
    std::string out = name;
    const char letter = name[0];
    const char accidental = name[1];
    if (IsSharp(accidental)) {
        out[0] = NextChordLetter(letter);
        if (IsLetterOf(letter, 'B') || IsLetterOf(letter, 'E'))
            out.erase(1, 1);
        else
            out[1] = accidental == '#' ? 'b' : ChordFlatGlyph;
    } else {
        out[0] = PrevChordLetter(letter);
        if (IsLetterOf(letter, 'C') || IsLetterOf(letter, 'F'))
            out.erase(1, 1);
        else
            out[1] = accidental == 'b' ? '#' : ChordSharpGlyph;
    }
    if (plain && out.size() >= 2) {
        if (out[1] == ChordSharpGlyph)
            out[1] = '#';
        else if (out[1] == ChordFlatGlyph)
            out[1] = 'b';
    }
    return out;
}
