#pragma once

// The entries of the object kinds, each defined in its family's file, and
// the helpers the families share. Only the kind table and the families
// include this; everyone else asks ObjectKind (model/object_kinds.h).

#include "model/object_kinds.h"
#include "model/score.h"

// Notes and rests.
extern const TObjectKind NoteKind;
extern const TObjectKind AccidentalKind;
// Signatures and clefs.
extern const TObjectKind ClefKind;
extern const TObjectKind KeysigKind;
extern const TObjectKind TimesigKind;
extern const TObjectKind CommonTimeKind;
// Bar lines.
extern const TObjectKind BarlineKind;
// Lines and hairpins.
extern const TObjectKind LineKind;
extern const TObjectKind HairpinKind;
extern const TObjectKind HairpinendKind;
// Curves.
extern const TObjectKind TieKind;
extern const TObjectKind CurveKind;
extern const TObjectKind SlurKind;
extern const TObjectKind ArcKind;
// Texts.
extern const TObjectKind TextKind;
extern const TObjectKind PageTextKind;
extern const TObjectKind HeadertextKind;
extern const TObjectKind FootertextKind;
extern const TObjectKind FulltextKind;
extern const TObjectKind StavenameKind;
extern const TObjectKind TempoKind;
// Shapes.
extern const TObjectKind DrawobjectKind;
// Symbols.
extern const TObjectKind SymbolKind;
extern const TObjectKind NothingKind;
extern const TObjectKind SymbolRowKind;
extern const TObjectKind OtherKind;
extern const TObjectKind DynamicKind;

// A coordinate of a moved object, kept within the 16 bits it is stored in.
std::int16_t ClampShort(long value);

// One flag bit set or cleared.
void SetFlagBit(std::uint8_t& flags, int bit, bool on);

// The y of stave position p (half stave gaps above the middle line).
int StavePositionY(const Score& score, int s, int position);

// A bit set on either side ends set on both.
void SyncBit(std::uint8_t& a, int bitA, std::uint8_t& b, int bitB);

// The distance of kinds that pointing never picks.
int CannotBePicked(const Score&, const EditSession&, const Point& point, const TScoreObject& object);

// Vertical room: the ink of the object's own symbol.
void WidenByOwnGlyph(const Score&, TExtents& extents, const TStave& stave, int index, int gap);

// Hit rectangles: one rectangle; the ink of the object's own symbol; the
// handle square at the object's x and y.
void SetHitRect(ObjectHitRects& rects, const Rect& rect);
void GlyphHitRects(Score& score, int s, int index, TScoreObject& object, int mode, ObjectHitRects& rects);
void HandleHitRects(Score& score, int s, int index, TScoreObject& object, int mode, ObjectHitRects& rects);

// Beyond the sides of the page image, or above or below it.
bool OffPageImage(Score& score, int s, int index, const TScoreObject& object, long long w, long long h);
// A note or accidental stands where its pitch puts it, as far above or below
// its stave as the music goes: it lies on the page its stave stands on, off
// the paper only beyond the page's sides or with its stave off the page.
bool OffPageAtItsStave(Score& score, int s, int index, const TScoreObject& object, long long w, long long h);

// Justification counts the object to its right edge, or to its x.
long long JustifiedAtRightEdge(Score& score, int s, int index, const TScoreObject& object);
long long JustifiedAtX(Score& score, int s, int index, const TScoreObject& object);

// An edge at the object's x.
int EdgeAtX(Score& score, int s, int index, const TScoreObject& object, bool useX);
