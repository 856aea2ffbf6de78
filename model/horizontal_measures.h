#pragma once

// Horizontal measures of objects: glyph widths and bounds, the left and
// right edge of every kind of object, where the music of a stave or system
// starts after its clef, key and time signatures, and how many pixel
// columns the objects of a run of staves occupy. Every horizontal layout
// decision (justification, neatening, moving bars, stave starts, density
// figures) measures objects through these routines.
//
// All measures are page-image pixels. Glyph boxes come from the second,
// unadjusted copy of the symbol metrics (LayoutSymbolMetrics), whose
// stem-up flag pictures keep their own left edge.

#include "model/geometry_utils.h"
#include "model/primitives.h"
#include "model/score.h"

#include <cstdint>
#include <vector>

// A set of object types, bit t for TObjectType t (TypeBit, TypeInMask:
// model/primitives.h).
using TTypeMask = std::uint32_t;

// "None" of the x searches.
constexpr std::int32_t MaxInt = 2147483647;

// ---------------------------------------------------------------------------
// Glyphs

// right - left of the glyph's ink when that lies in 0..31, else 0.
int LayoutSymbolWidth(std::uint8_t code);
// The inked box relative to the glyph's reference point (20, 32).
Rect SymbolBounds(std::uint8_t code);
// The middle of the inked box relative to the reference point (halves
// truncated towards zero).
Point SymbolCentre(std::uint8_t code);

// ---------------------------------------------------------------------------
// Object edges (stave n, object i). With useX a note is measured at its own
// x, otherwise at its laid-out head x.

// The note's head x, laying its chord out first when needed.
int NoteHeadX(Score& score, int n, int i);
int ObjectLeftEdge(Score& score, int n, int i, bool useX);
int ObjectRightEdge(Score& score, int n, int i, bool useX);
// The pieces the object kinds measure with: a key signature's fields as one
// key; a symbol row that is a multi-bar rest; columns lo..hi marked where
// they lie within the array.
std::uint32_t PackedKey(const TKeysigData& key);
bool IsMultiBarRest(const TScoreObject& object);
void MarkClipped(int lo, int hi, std::vector<std::uint8_t>& columns);
// x - ObjectLeftEdge(n, i, false).
int ObjectLeftExtent(Score& score, int n, int i);
// The left and right limits of the glyph that stands for a note or rest,
// relative to its x; withLength adds ten pixels per crotchet of its length.
void NoteGlyphExtent(const TScoreObject& note, bool withLength, int& left, int& right);

// ---------------------------------------------------------------------------
// Texts (a head with its chained pieces, in its FontTable font)

int TextObjectWidth(const Score& score, int n, int i);
int TextObjectHeight(const Score& score, int n, int i);
// x + width / 2.
int TextObjectCentreX(const Score& score, int n, int i);

// ---------------------------------------------------------------------------
// Music starts

// Where the music of one stave starts; barFirst is set when a bar line comes
// before every note.
int StaveRecordMusicStartX(const TStave& stave, bool& barFirst);
int MusicStartX(const Score& score, int n, bool& barFirst);
int MusicStartXOf(const Score& score, int n);
// Over staves first..last: the smallest right edge of the first object of
// each stave whose type is in kinds (a multi-bar rest counts as a note) and
// whose edge beats the smallest so far; MaxInt when none counts.
int KindsFirstRightEdge(Score& score, int first, int last, TTypeMask kinds);
// Where the music of staves first..last starts.
int StavesMusicStartEx(Score& score, int first, int last, bool& barFirst);
int StavesMusicStart(Score& score, int first, int last);
// Where typing starts on stave n when the insertion point goes to its start:
// right of the clef, key and time signatures its system starts with, and
// never nearer its left end than 20 pixels.
int TypingStartX(Score& score, int n);
// x of the first bar line of the top stave of stave n's system; MaxInt when
// it has none.
int FirstBarlineX(const Score& score, int n);
// x + width of stave n's first key signature; 0 when it has none.
int KeySigEndX(const Score& score, int n);
// x of the first note object of stave n; 0 when none.
int FirstNoteX(const Score& score, int n);
// The smallest positive FirstNoteX over staves first..last; 0 when none.
int StaveRangeFirstNoteX(const Score& score, int first, int last);
// x of the first note with a stem within tolerance of x; the smallest
// 32-bit integer when none.
int StemmedNoteNearX(const TStave& stave, int x, int tolerance);

// ---------------------------------------------------------------------------
// Occupancy and density. A column array holds one byte per page-image
// column plus one (its highest index is the page image width); 1 marks an
// occupied column.

// Lays out every chord of stave n whose x lies between x1 and x2 (either
// order).
void LayOutChordsInRange(Score& score, int n, int x1, int x2);
// Marks columns max(x1 - 21, 0) .. min(x2 - 21, highest index).
void MarkColumns(int x1, int x2, std::vector<std::uint8_t>& columns);
// A text that takes part in spacing: neither Immobile nor a continuation
// piece, and Transposable, or a lyric or chord name at or below the stave.
bool IsSpacedText(const Score& score, int n, int i);
// Marks the columns of the objects of staves first..last with x in x1..x2
// whose kind is in kinds (the array is grown to highest + 1 when shorter);
// count receives the occupied columns of the whole array. asCrotchets
// measures every note as a plain crotchet at its x.
void MarkOccupiedColumns(Score& score, int first, int last, int x1, int x2, TTypeMask kinds,
                         std::vector<std::uint8_t>& columns, int highest, int& count,
                         bool asCrotchets, bool clearFirst);
// MarkOccupiedColumns without laying the chords out first: for a caller
// that measures many ranges of staves whose chords it has laid out.
void MarkLaidOutColumns(Score& score, int first, int last, int x1, int x2, TTypeMask kinds, std::vector<std::uint8_t>& columns,
                        int highest, int& count, bool asCrotchets, bool clearFirst);
// The kinds counted by the density figures.
constexpr TTypeMask DensityKinds = TypeBit(otClef) | TypeBit(otKeysig) | TypeBit(otTimesig)
                                   | TypeBit(otNote) | TypeBit(otAccidental);
constexpr TTypeMask DensityTextKinds =
    TypeBit(otPageText) | TypeBit(otHeadertext) | TypeBit(otFootertext);
// Occupied columns between x1 and x2 over staves first..last in a fresh
// array as wide as the page image (pageWidth pixels).
void StaveDensity(Score& score, int pageWidth, int first, int last, int x1, int x2, bool withTexts, int& count);
// StaveDensity over the system of stave n.
void SystemDensity(Score& score, int pageWidth, int n, int x1, int x2, int& count, bool withTexts);
// MarkOccupiedColumns into RigidColumns, sized to the page image width + 1
// and cleared first.
void CountOccupiedColumns(Score& score, EditSession& session, int first, int last, int x1, int x2, TTypeMask kinds, bool asCrotchets,
                          int& count);

// For the compress operation: RigidColumns cleared, then columns 0 ..
// (lineLength + leftEnd) marked; lineLength is the LCL setting
// (LineLengthSetting).
void ClearSpreadMarks(EditSession& session, int leftEnd, int lineLength);
// Marks column x - 16 (0 when x <= 16) when 0 <= x <= the highest index.
void MarkSpreadColumn(EditSession& session, int x);

// ---------------------------------------------------------------------------
// Layout guide lines (debug option "H"). The score window installs a
// drawer; without one nothing is drawn.

class LayoutGuideDrawer {
public:
    virtual ~LayoutGuideDrawer() = default;
    // The guides are wanted: debug option "H" of the window drawn on.
    virtual bool Shown() const = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour, int width) = 0;
};
void SetLayoutGuideDrawer(LayoutGuideDrawer* drawer);
LayoutGuideDrawer* GetLayoutGuideDrawer();
