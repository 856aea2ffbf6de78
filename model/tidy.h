#pragma once

// Routines that repair and neaten stave contents in bulk. The reflow, the
// whole-score tidy tools and packing call them over ranges of staves; they
// work on the score's staves directly and return counts that the callers
// report. The ones that need the layout of a system (filling empty bars,
// aligning system starts, inserting key signatures) are in
// layout/system_tidy.h.

#include "model/object_kinds.h"
#include "model/score.h"
#include "model/sets.h"

#include <cstdint>

// Whether packing keeps object i of stave s: Nothing and Tie objects go,
// and so does any object left of x = -100 or one its kind finds empty (a
// bar line of style 9 or more, a note outside the stave's ends, a curve
// point linked to nothing, a hairpin of no width, a shape of no known
// kind). A note that goes is first unlinked from the partners of its ties
// and beams, on the staves its cross-stave flags name. With the stave's
// ends ignored, a note outside them is kept.
bool ObjectIsKept(Score& score, int s, int i, StaveEnds ends = StaveEnds::Bind);

// Deletes every Line of no length, every Hairpin narrower than 2 and every
// Drawobject of no size on staves first..last, and packs the staves that
// lost something. Returns the number deleted.
int RemoveZeroSizeObjects(Score& score, const EditSession& session, int first, int last);

// Turns every Line of staves first..last that runs leftwards round, so that
// it starts at its left end (y and rely are kept), and packs the staves
// changed. Returns the number of lines turned.
int NormaliseLines(Score& score, const EditSession& session, int first, int last);

// Moves the objects of the stave right of a so that a lands on b and the
// stave's right end stays where it is; objects in between are spread in
// proportion and immobile texts stay. Nothing when a is the right end.
void OpenGapInStave(Score& score, int stave, int a, int b);

// Moves the lines, curves, symbol rows, hairpins, shapes, tempo marks and
// full texts lying in the stave's start area (up to where the music of its
// system starts) just right of it, and pulls lines and hairpins that end in
// that area out of it. Returns the number moved.
int ClearStaveStartArea(Score& score, int stave);

// The system of the stave is the last on its page: its last stave is the
// score's last or the next stave lies on another page.
bool SystemEndsPage(const Score& score, int stave);
// The system of the stave is the first on its page: its first stave is
// stave 1 or the stave before lies on another page.
bool SystemStartsPage(const Score& score, int stave);

// Gives staves first..last the page number and moves them all so that the
// upper extent of stave first lands at top. True when the lower extent of
// stave last then lies at or above limit.
bool PlaceSystemOnPage(Score& score, int first, int last, std::uint16_t page, std::int32_t limit, std::int32_t top);

// ---------------------------------------------------------------------------
// Small queries over ranges of staves

// Some stave of first..last that heads its system holds no bar line: that
// stave, else 0.
int FindSystemWithoutBarlines(const Score& score, int first, int last);
// Some stave of first..last holds an object.
bool RangeHasObjects(const Score& score, int first, int last);
// Some stave of first..last holds a shape filled with white (a shape that
// paints over what lies under it).
bool RangeHasWhiteDrawObject(const Score& score, int first, int last);
// The first stave of first..last holding a page text or full text marked
// Immobile; -1 when none.
int FirstStaveWithImmobileText(const Score& score, int first, int last);

// The largest right edge of the texts (page, header, footer and full
// texts) marked Replicate in the system of the stave: the texts repeated on
// every system, such as instrument names. 0 when there is none.
int ReplicatedTextRightEdge(Score& score, int stave);

// The largest right end of staves first..last; 0 for an empty range.
int MaxStaveRightEnd(const Score& score, int first, int last);
// Every stave of first..last gets right end x.
void SetStaveRightEnds(Score& score, int first, int last, int x);
// Every right end of first..last beyond limit becomes limit; largest
// receives the largest right end after that (0 for an empty range).
void LimitStaveRightEnds(Score& score, int first, int last, int limit, int& largest);

// Object i of the stave lies where it seems to belong to a neighbouring
// stave on its page: at or above the bottom line of the stave above, or at
// or below the top line of the stave below.
bool ObjectOutsideNeighbours(const Score& score, int stave, int i);
// The symbol rows, page texts and full texts of the stave that lie so.
ByteSet OutsideObjectsSet(const Score& score, int stave);
// Bit 0 of flags set: the number of such objects on staves first..last;
// otherwise 0.
int CountOutsideObjects(const Score& score, int first, int last, int flags);
