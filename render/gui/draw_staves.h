#pragma once

// Stave lines and the objects that are one glyph or a short row of glyphs
// placed by simple rules: clefs with their octave digit, key signatures with
// their cancelling naturals, time signatures and the fixed time symbols, the
// bar count over a multi-bar rest, accidental objects, the wiggle chains of
// the "Other" type, ledger lines, small labels and the screen-only break
// marks. Positions are page-image pixels; every drawer draws on the surface it
// is given, whose mapping, print scale and raster rules apply, and takes the
// colour and the direct (XOR) flag from its caller.

#include "model/colours.h"
#include "model/records.h"

#include <array>
#include <cstdint>
#include <string>

class DrawSurface;

// ---------------------------------------------------------------------------
// Tables

// Stave positions of the accidentals of a key, in the order they are written,
// by clef kind 0..6.
struct TKeySigRow {
    std::array<std::int8_t, 7> sharps;
    std::array<std::int8_t, 7> flats;
};
extern const std::array<TKeySigRow, ClefKindCount> KeySigPositions;

// The glyphs of the fixed time symbols (CommonTime objects) by kind 0..14:
// upper and lower glyph, normal and small; 254 where there is none. Kind 14
// (12 over 8) draws its upper digits side by side.
struct TTimeSymbolGlyphs {
    std::uint8_t upper;
    std::uint8_t upperSmall;
    std::uint8_t lower;
    std::uint8_t lowerSmall;
};
extern const std::array<TTimeSymbolGlyphs, 15> TimeSymbolGlyphs;

// Where a clef's octave "8" goes relative to the clef's point.
struct TClefDigitOffset {
    int dx;
    int dy;
};
TClefDigitOffset ClefDigitOffset(int clefKind, bool above, bool smallStave);

// y of stave position p (half-gaps above the centre line) on a stave whose
// centre line is at staveY: staveY - (gap * p) div 2.
int StavePositionY(int staveY, int gap, int p);

// ---------------------------------------------------------------------------
// Stave lines

// The lines of a stave: nothing in preview, for a hidden stave in print, for
// a stave without lines or with its left end not left of its right end. On
// screen a hidden stave takes InvisibleColour. Order: centre line, then
// alternately below and above.
void DrawStaveLines(const DrawSurface& surface, const TStave& stave, Colour colour);
// The same by stave number; nothing for stave 0.
void DrawStaveLinesColour(const Score& score, const DrawSurface& surface, int stave, Colour colour);
void RedrawStaveLines(const Score& score, const DrawSurface& surface, int stave);
void DrawStaveLinesRange(const Score& score, const DrawSurface& surface, int first, int last, Colour colour);
// Stave-dragging feedback: count lines from x1 to x2 around y, gap 8, with a
// not-XOR pen; nothing in print.
void DrawStaveLinesXor(const Score& score, const DrawSurface& surface, int stave, int x1, int y, Colour colour, int count, int x2);

// ---------------------------------------------------------------------------
// Clefs, keys, times

void DrawClef(const DrawSurface& surface, const TClefData& clef, int x, int y, bool small, bool direct, Colour colour);
// The "8" over or under a clef (8up wins); nothing without either flag.
void DrawClefOctaveDigit(const DrawSurface& surface, const TClefData& clef, bool smallStave, bool direct,
                         Colour colour, int y, int x);

// A key signature of `stave` at x; packedKey holds ks in the low byte and nat
// in the next (model/musical_state.h). Cancels the key before it as asked.
void DrawKeySignature(const Score& score, const DrawSurface& surface, int stave, int x, Colour colour, bool direct, std::uint32_t packedKey);
// One accidental of a key: kind -1 flat, 1 sharp, 0 natural; x advances by
// the step of the new key ks (6 on a small stave, else 10 for sharps and 8
// otherwise).
void DrawKeyAccidental(const Score& score, const DrawSurface& surface, int stave, int position, int kind, int ks, int& x,
                       Colour colour, bool direct);

void DrawTimeSignature(const DrawSurface& surface, const TTimesigData& ts, int x, int y, bool small, bool direct, Colour colour);
void DrawTimeSigNumber(const DrawSurface& surface, int n, int x, int y, bool small, bool direct, Colour colour);
void DrawTimeSymbol(const DrawSurface& surface, int kind, int x, int y, bool direct, Colour colour, int gap);

// The number of bars over a multi-bar rest (a symbol row of glyph 137).
void DrawBarCountNumber(const Score& score, const DrawSurface& surface, std::uint16_t stave, std::uint8_t index,
                        Colour colour, bool small, bool direct);

// ---------------------------------------------------------------------------
// Accidentals, wiggles, ledger lines

void DrawAccidentalObject(const DrawSurface& surface, int x, int y, int gap, bool direct, Colour colour,
                          const TAccidentalData& acc);
// packed: ntw in the low byte, the top-mark byte next, the bottom-mark byte
// in the third.
void DrawOrnament(const DrawSurface& surface, int x, int y, Colour colour, bool small, bool direct, std::uint32_t packed);
// A ledger line of half-width w at stave position p.
void DrawLedgerLine(const DrawSurface& surface, int staveY, int x, int w, bool direct, Colour colour, int p, int gap);

// ---------------------------------------------------------------------------
// Screen-only marks

// Kind 0 Arial 7, 1 Arial 6, 2 Arial 8 bold; on the screen only.
void DrawSmallLabel(const DrawSurface& surface, int x, int y, int kind, const std::string& text, Colour colour);
// Drawn by XOR, so a second call removes them; on the editing screen only.
void DrawSectionBreakMark(const Score& score, const DrawSurface& surface, int stave);
void DrawPageBreakMark(const Score& score, const DrawSurface& surface, int stave);

// Registers the drawers of clefs, keys, times, time symbols, accidentals,
// "Other" objects, the bar count, bar lines, brackets and texts with the
// object dispatcher. The program
// calls it once at start-up.
void InstallStaveDrawers();
