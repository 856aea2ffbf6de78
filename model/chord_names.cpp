/*
 * Respells and transposes the note names inside chord text. Respelling swaps the one accidental in
 * second place and moves the first letter to match. Transposing scans the whole text, turns each
 * note into a pitch class 0..11, moves its letter separately, and then writes the accidental that
 * closes the gap between the two. No state is kept between calls.
 */
#include "model/chord_names.h"

#include <array>
#include <cstdlib>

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

// The semitone of each natural letter A..G above C.
constexpr std::array<int, 7> NaturalSemitone = {9, 11, 0, 2, 4, 5, 7};

// In C++ the remainder takes the sign of the dividend, so -1 % 12 is -1; adding b and reducing
// again gives 11, which keeps the result usable as an array index.
int Modulo(int a, int b) { return ((a % b) + b) % b; }

// How far the pitch class lies above the letter's natural note, -6..5.
int AlterationFrom(int letter, int pitchClass)
{
    // Pitch class 10 against B (11) gives 11, folded to -1, one flat; against A (9) it gives 1,
    // one sharp.
    const int a = Modulo(pitchClass - NaturalSemitone[std::size_t(letter)], 12);
    return a > 5 ? a - 12 : a;
}

char SharpLike(char written) { return written == 'b' || written == '#' ? '#' : ChordSharpGlyph; }
char FlatLike(char written) { return written == 'b' || written == '#' ? 'b' : ChordFlatGlyph; }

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
        // B to C and E to F are single semitones, so the next natural letter is already the
        // sounding note and the accidental goes.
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

std::string TransposeChordName(std::string_view name, int semitones, int letters)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c < 'A' || c > 'G') {
            out += c;
            continue;
        }
        // One accidental, or two of a kind for a double sharp or flat.
        char written = 0;
        int alteration = 0;
        for (int k = 0; k < 2 && i + 1 < name.size(); ++k) {
            const char next = name[i + 1];
            const bool sharp = IsSharp(next);
            // A mixed pair such as "#b" stops here, and its second character is copied as ordinary
            // text.
            if (!(sharp || IsFlat(next)) || (written && IsSharp(written) != sharp))
                break;
            written = next;
            alteration += sharp ? 1 : -1;
            ++i;
        }
        const int pitchClass = Modulo(NaturalSemitone[std::size_t(c - 'A')] + alteration + semitones, 12);
        int letter = Modulo(c - 'A' + letters, 7);
        alteration = AlterationFrom(letter, pitchClass);
        // Beyond a double sharp or flat the neighbouring letter is taken.
        while (alteration > 2 || alteration < -2) {
            // C moved by 6 semitones and 0 letters starts at -6, then steps down through B (-5)
            // and A (-3) to G (-1): G flat.
            letter = Modulo(letter + (alteration > 0 ? 1 : -1), 7);
            alteration = AlterationFrom(letter, pitchClass);
        }
        out += char('A' + letter);
        out.append(std::size_t(std::abs(alteration)), alteration > 0 ? SharpLike(written) : FlatLike(written));
    }
    return out;
}
