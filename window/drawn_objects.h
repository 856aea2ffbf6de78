#pragma once

// Storing the objects drawn with the mouse: lines, hairpins, shapes, curves
// and symbol rows. The score window's drawing modes collect the points and
// the tool settings; these functions turn them into records of a stave in
// one edit each: the stave's room is checked first (a refusal stores
// nothing and tells the user why), the undo record is written, the records
// are appended, and the edit packs the stave, marks the score modified and
// repaints it.

#include "layout/curve_geometry.h"
#include "model/geometry_utils.h"
#include "model/records.h"

#include <cstdint>
#include <vector>

struct EditSession;
struct Score;

// How the next line or hairpin is drawn (the line tool bar).
struct TLineTool {
    std::uint8_t style = 0;     // ltyp: 0 solid, 1 dashed, 2 wavy, 3 with break
    std::uint8_t segment = 5;   // dash length
    std::uint8_t gap = 5;       // dash gap
    int thickness = 1;          // 0..5
};

// How the next curve is drawn (the curve tool bar).
struct TCurveTool {
    std::uint8_t style = 0;     // catt bits: 1 dotted, 2 editorial, 4 flat
    int thickness = 2;          // 0..5
};

// Each answers whether the object was stored (false: the stave refused it).

// A line from start to end.
bool CompleteLine(Score& score, EditSession& session, int stave, Point start, Point end, const TLineTool& tool);
// A hairpin whose point is start and whose mouth opens at end (the other
// jaw mirrored about start's y). Drawn into the next system (or back into
// the one before), it is stored in two pieces that meet at the break with
// one opening (model/hairpins.h).
bool CompleteHairpin(Score& score, EditSession& session, int stave, Point start, Point end, int thickness);
// A shape built while it was drawn (type Drawobject).
bool CompleteShape(Score& score, EditSession& session, int stave, const TScoreObject& shape);
// Sizes a shape whose first corner is its x and y by the pointer at `to`:
// circles and squares (codes 2, 3, 6, 7) take the distance as their radius,
// rectangles and ellipses (codes 0, 1, 4, 5) the x and y differences as
// their width and height; other codes keep the size.
void SizeShape(TScoreObject& shape, std::uint8_t code, Point to);
// A symbol row of the glyph at `at`, repeated rep times.
bool CompleteSymbol(Score& score, EditSession& session, int stave, const TScoreObject& row, Point at);

// The points of a curve being drawn on a stave: further points are taken
// while the curve and the stave have room for them.
class TCurveDrawing {
public:
    // Adds a point; a point equal or near to one already taken is ignored
    // (false). A curve of MaxCurvePoints points, or one that would fill the
    // stave, refuses with message 905 (false).
    bool Add(const Score& score, int stave, Point p);
    const std::vector<Point>& Points() const { return points_; }
    bool Empty() const { return points_.empty(); }
    void Clear() { points_.clear(); }

private:
    std::vector<Point> points_;
};

// Stores the points as one curve chain, in ascending x (points of equal x
// keep their order); nothing without points. The whole curve is refused
// when the stave has no room for every point.
bool FinishCurve(Score& score, EditSession& session, int stave, const std::vector<Point>& points, const TCurveTool& tool);

// The points in the order a curve takes them: ascending x, equal x in the
// order given.
std::vector<Point> CurveOrder(std::vector<Point> points);
