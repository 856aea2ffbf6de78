#pragma once

// Small measuring routines of the score model: how long a note lasts in the
// program's duration scales, tick counts back to note values, bar lengths,
// tuplet names, multi-bar rest counts, tremolo and volta queries, the play
// marks of a stave and a few unit conversions.
//
// Duration scales, indexed by the duration code (breve 0 .. hemidemisemiquaver 7):
//   ticks             2048 .. 16    the playback builder's unit, crotchet 256
//   note-value units   256 .. 2     only for the divisibility test, crotchet 32
//   crotchets          8.0 .. 0.0625 bar checks and layout, with dots and tuplets

#include "model/geometry_utils.h"
#include "model/score.h"

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Durations and ratios

// Ticks of a duration code; 0 for codes beyond 7.
int NoteValueTicks(int code);
// Note-value units of a duration code; 0 for codes beyond 7.
int NoteValueUnits(int code);

// The tuplet ratio word: n in the low byte, m in the high byte ("n notes in
// the time of m"); a word below 256 is no tuplet.
inline std::uint8_t TupletN(std::uint16_t dm) { return std::uint8_t(dm & 0xFF); }
inline std::uint8_t TupletM(std::uint16_t dm) { return std::uint8_t(dm >> 8); }
inline std::uint16_t MakeTupletRatio(int n, int m) { return std::uint16_t((m & 0xFF) << 8 | (n & 0xFF)); }

// n / m when the word is at least 256, else 1.0.
double TupletRatio(std::uint16_t dm);

// Length in crotchets: an acciaccatura is always 0.0625; otherwise the
// code's length times the dot factor, divided by the tuplet ratio when n is
// not 0. Rests are measured the same way.
double NoteLength(const TNoteData& note);

// A note value for a length in half ticks (a crotchet is 128): the longest
// class that fits, with the ratio n:m that makes it last that long (n notes
// in the time of m). 384 gives a minim with 2:3, 512 a semibreve with 1:1.
// m can exceed a byte for very long counts; callers that pack the ratio into
// a tuplet word must check it. Counts below 1 give a hemidemisemiquaver with
// m = 0, which reads as no tuplet.
struct NoteValueResult {
    std::uint8_t code = 0;
    int n = 0;
    int m = 0;
    bool operator==(const NoteValueResult&) const = default;
};
NoteValueResult TicksToNoteValue(int count);

// "Triplets", "Quintuplets", "Duplets", else "n in the time of m".
std::string TupletText(std::uint16_t dm);

// The triplet button's test: at least two selected Note objects, all on the
// stave of entry 1, contiguous in their voice, whose note-value units add up
// to a multiple of k. Sorts the selection by x.
bool SelectionLengthDivisible(const Score& score, EditSession& session, int k);

// Every non-rest note at exactly x with the given stem byte takes the largest
// duration code (the shortest value) found among them.
void UnifyChordNoteValues(Score& score, int stave, int x, std::uint8_t stem);

// Over the system of the stave, the leftmost of each stave's first Note or
// bar line right of x (a bar line counts 10 units before itself, or halfway
// to itself when nearer to x than that), whole-bar rests and grace notes
// passed over. x itself when no stave has one.
int GapToNextNote(const Score& score, int x, int stave);

// The time signature in force left of every object of the stave.
std::uint32_t TimeSigAtStaveStart(Score& score, int stave);

// ---------------------------------------------------------------------------
// Bars

// A packed time signature: numerator in the low byte, then the denominator,
// the single-figure flag and the common/cut-time code.
std::uint32_t MakeTimeSig(int numerator, int denominator);

// Crotchets in a bar: 4.0 for common and cut time, else numerator x 4 /
// denominator (a denominator of 0 counts as 1).
double BarQuarters(std::uint32_t packed);

// A bar that holds nothing on any stave still lasts a bar where a bar line
// of this type closes it: whatever its look, one that is no repeat sign.
bool EmptyBarLastsABar(int barlineType);

// The glyphs that stand for digits, and the value each stands for (0 for
// every other code).
bool IsDigitGlyph(std::uint8_t code);
int GlyphDigitValue(std::uint8_t code);

// The bar count of a multi-bar rest (a symbol row with glyph 137): cached in
// the object's spare word; the first call reads the digit glyphs and number
// texts just above the rest, clears them and caches the count (at least 1).
// The stave is not packed.
int MultiRestBarCount(Score& score, int stave, int object);
// The same count, read without writing: the cached one, else what the
// digits over the rest spell (at least 1), left where they stand.
int ShownMultiRestBarCount(const Score& score, int stave, int object);
// Caches the count of every multi-bar rest of the stave that has none yet
// (MultiRestBarCount): loading a score and committing an edit do it for the
// staves they bring in or change, so that what reads the rests, drawing
// among them, finds the count in the record.
void CacheMultiRestCounts(Score& score, int stave);

// ---------------------------------------------------------------------------
// Objects

// The first point of a curve chain, reached through the c_lf links; 0 for an
// object that is not a Curve.
int CurveLastPoint(const Score& score, int stave, int object);

// x of the left end of a first/second-time bracket line; -1 when the object
// is not one.
int VoltaBracketX(const Score& score, int stave, int object);
int VoltaBracketX(const TScoreObject& object);

// btrem of the beam-on partner of a note when that partner closes a beamed
// tremolo; else 0.
std::uint8_t BeamedTremoloBars(const Score& score, int stave, int note);
// strem of a non-rest note with tremolo bars; else 0.
std::uint8_t NoteTremoloValue(const Score& score, int stave, int note);
// The note has a real tuplet ratio: n and m both set and different.
bool TwoValuesDiffer(const TNoteData& note);

// Play marks: the chords of a stave that close a beamed tremolo.
bool StaveChannelBit(const Score& score, int stave, int k);
void BuildStavePlayMarks(Score& score, int stave);

// ---------------------------------------------------------------------------
// Anchor points

// The point an object is attached by (the middle of its glyph or text, the
// middle of a line, a note's head): set in `point`. A shape of an unknown
// kind leaves `point` as the caller gave it.
void ObjectAnchorPoint(Score& score, int stave, int object, Point& point);

// ---------------------------------------------------------------------------
// Units and page

inline double InchesToMm(double inches) { return inches * 25.4; }

// Width - left margin - right margin - gutter, in inches.
double UsableWidthInches(const TPageRecord& page);
// Height - top, bottom, header and footer margins, in inches.
double UsableHeightInches(const TPageRecord& page);
// The usable width in page-image pixels at the stave size (four stave gaps
// to the stave's height), rounded; 0 for a stave size of 0 or less.
std::int64_t UsableWidthPixels(const Score& score, const TPageRecord& page, double staveSize);

struct TPageImageSize {
    int width = 0;
    int height = 0;
    std::int64_t bytes = 0;   // at the colour depth asked for
};
// The page image for the page record at the stave size: round(usable inches
// x 32 / staveSize) each way, halves to even. The score window sizes its
// page image so; pagination fills its height.
TPageImageSize PageImageSizeFor(const TPageRecord& page, double staveSize, int colourBits);

// count + step, wrapped: past +7 it becomes -7 and past -7 it becomes +7.
std::int8_t WrapStep7(int count, int step);

// The page bitmap's scale: sqrt(colour depth x usable width x usable height
// / 131072), the measures in inches; 0 for an empty page. The score window
// passes the screen's colour depth in bits.
double PageBitmapScale(const TPageRecord& page, int colourDepthBits);
