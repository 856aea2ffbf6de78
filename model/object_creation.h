#pragma once

// Objects that are made or linked for other objects: the bracket and number
// of a tuplet, ties and beams between two notes, chord symbols tied to their
// notes, flat and sharp signs in chord symbols, and lyric hyphens as objects
// of their own. Most of these work on a stave record handed to them, since
// the importers build their staves before those enter the score; none of
// them packs the record.

#include "model/geometry_utils.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TextMetrics;

// The italic digit glyphs of tuplet numbers: digit n has code (n - 87) mod 256.
constexpr std::uint8_t TupletDigitCode(int n) { return std::uint8_t((n - 87) & 0xFF); }

// A note's tuplet ratio says something other than nothing or 1:1.
bool HasTuplet(std::uint16_t dm);

// Appends the mark of a tuplet of n over the notes of the set (other
// objects in it are passed over): the number alone over notes under one
// beam, otherwise a bracket (a Line) and the number. Nothing when the beam
// runs on to another stave, or when the stave is full. A bracket's legs are
// legLength long (the settings' TupletBracketLegLength).
void AddTupletMark(TStave& stave, const ByteSet& set, int n, int legLength);
// One mark for each beamed run of notes that carries a tuplet ratio.
void AddTupletMarksOnStave(const Score& score, TStave& stave, int legLength);
// Marks the selected notes of the first entry's stave as tuplets of n, one
// mark over each group of them (MarkTupletGroups, model/tuplet_marks.h),
// replacing the bracket and number of a mark that already spans one.
void TupletFromSelection(Score& score, const EditSession& session, int n, int legLength);

// Ties note a to note b when both are notes and not rests: underhand when
// both lie above the middle line, else overhand.
void TieNotesInRecord(TStave& stave, int a, int b);
// Beams note a on to note b; false (and nothing changed) unless both are
// notes and not rests.
bool BeamTwoNotes(const Score& score, TStave& stave, int a, int b);

constexpr std::uint32_t PackFourBytes(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}

// A chord symbol: the head of a Text or Fulltext chain with the Transposable
// text flag, or a Fulltext typed as a chord name (its role).
bool IsChordSymbol(const TScoreObject& object);
// Each chord symbol is attached to the note (rests included) nearest in x
// to its centre, its width measured in its font of the table through the
// metrics (its left end when none are given): the note's spare byte gives
// the highest of its symbols, and each symbol's spare byte the next one
// down (0 after the last); every other spare byte becomes 0.
void AttachChordSymbols(TStave& stave, const std::array<TFont, FontTableSize>& fonts, const TextMetrics* metrics);
// The chord symbols attached to the note, from the top down.
std::vector<int> NoteChordSymbols(const TStave& stave, int note);
// The chord symbols of the first note at exactly x that has any, each whole
// and in double quotes, from the top down ("\"G\"\"Em\""); empty when none.
// The scan stops at the first note beyond x.
std::string NoteChordSymbolText(const TStave& stave, int x);
// "b" and "#" in chord symbols become the music font's flat and sharp.
void ChordSymbolAccidentals(const Score& score, TStave& stave);
// Each lyric syllable ending in "-" loses it, and a separate "-" text is
// placed between it and the next syllable of its line.
void SeparateLyricHyphens(const Score& score, TStave& stave);

// The settings a score starts a load with; the fields the file header
// carries keep their values.
void ResetScoreSettings(TScoreSettings& settings);
// What a score window gives the settings when it is made, before a file it
// loads may override them: left spacing 1 for neatening, no quarter-tones,
// page numbers at position 4, the first page numbered 1.
void SetScoreWindowSettings(TScoreSettings& settings);

// The first of the favourite fonts (1-based) whose used-for text equals the
// name, case ignored; 0 when none. usedFor holds the used-for texts of
// entries 1 to 16 in order.
int FindNameTableIndex(const std::string& name, std::span<const std::string> usedFor);

// Clamps x into [left, right] and y into [top, bottom].
void ClampPointToRect(const Rect& rect, std::int32_t& x, std::int32_t& y);
