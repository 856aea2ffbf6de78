#pragma once

// Finding what the pointer points at: the object of the current stave
// nearest a point, the object nearest an x, the stave nearest a point. The
// score window's mouse handling calls these; distances are in page-image
// pixels, measured as |dx| + |dy| unless a type says otherwise.

#include "model/geometry_utils.h"
#include "model/score.h"

#include <cstdint>

struct FrameSettings;

// The distance of an object that pointing never picks.
inline constexpr int FarDistance = 2147483647;
// A strict search only takes an object nearer than this.
inline constexpr int StrictPickDistance = 26;

// |dx| + |dy| from the point to (x, y), at most FarDistance.
int ManhattanDistance(const Point& point, long long x, long long y);
// The distance to a line: to the line itself when it is upright or level
// and the point lies alongside it, else to its middle.
int LineDistance(const Score&, const EditSession&, const Point& point, const TScoreObject& line);
// Hit rectangles: the square of half-side r around (x, y); the ink box of a
// glyph with its placement nudge, its cell's corner at (x, y); the
// rectangle within which a rest of the duration is hit.
Rect SquareAround(int x, int y, int r);
Rect GlyphRect(std::uint8_t code, int x, int y);
Rect RestHitRect(const Point& at, int duration);
// The current stave is being edited (its curve points can be picked).
bool CurrentStaveEdited(const Score& score, const EditSession& session);

// The distance from the point to the object. Lines measure to the line
// itself when it is upright or level and the point lies alongside it, else
// to its middle; curve points count only while the current stave is being
// edited; continuation pieces of chained texts and blank objects are never
// near.
int ObjectDistance(const Score& score, const EditSession& session, const Point& point, const TScoreObject& object);

// The selectable object of CurStave nearest the point (the first on ties);
// 0 when the stave is empty, and with strict also when the nearest lies
// StrictPickDistance or more away.
int NearestObjectOnStave(const Score& score, const EditSession& session, const Point& point, bool strict);

// Moves the drag highlight to the object of CurStave nearest (x, y): the
// old one (DragObject) is drawn back in ink, the new one becomes DragObject,
// the pointer moves onto it, it is drawn as the moving object and its
// position is kept in DragOriginX/Y. Returns its index, 0 for none.
int HighlightObjectAt(const Score& score, EditSession& session, const FrameSettings& settings, int x, int y, bool strict);

// The object of the stave whose x is nearest x (the first on ties); 0 for
// an empty stave.
int NearestObjectToX(const Score& score, int x, int stave);

// Among the staves of the page (the page shown) whose left end lies left of
// x, the one nearest the point: |y - sy|, plus how far x lies beyond the
// right end. The page's first stave when none qualifies.
int NearestStaveToPoint(Score& score, std::uint16_t page, int x, int y);
// The same among the staves whose line lies at or above the point (side
// -1: the stave a lyric line hangs from) or at or below it (side 1: the
// stave a chord name stands on); the nearest of all when none lies there.
int NearestStaveToPoint(Score& score, std::uint16_t page, int x, int y, int side);
