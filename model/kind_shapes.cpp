/*
 * Describes drawn shapes to the rest of the program through one table, DrawobjectKind, whose
 * entries point at the functions above it. Those functions keep no state and work from the object
 * they are handed. The geometry branches on dtyp, so anchor, alignment, vertical extent, hit
 * rectangle and the test for no size have to agree on which values mean a radius and which a box.
 */
#include "model/kind_families.h"

#include "model/hit_tests.h"
#include "model/packing.h"

#include <algorithm>

// Shapes: rectangles, ellipses and their white or solid forms.

namespace {

bool ShapeKept(const TStave&, const TScoreObject& o)
{
    // Packing keeps dtyp 0 to 3 only, the same four values the geometry below can measure. A new
    // form needs this bound raised and a branch in each of those functions.
    return o.draw.dtyp < 4;
}

void SyncShapeFlags(TStave&, TScoreObject& o)
{
    // The global mark lives twice, in the shape's own dglobal and in the oaGlobal bit of gaset.
    SyncBit(o.draw.dglobal, 0, o.gaset, oaGlobal);
}

// Rectangles and ellipses (dtyp 2, 3) reach from their x and y by p1x, p1y;
// circles (0, 1) have the radius p1x around it. Halves are truncated
// towards zero.
bool IsBox(const TDrawobjectData& d)
{
    return d.dtyp == 2 || d.dtyp == 3;
}

void ShapeAnchor(Score&, int, int, const TScoreObject& o, Point& point)
{
    // With dtyp above 3 the point stays as the caller set it. A box at x 10 with p1x -5 is
    // anchored at 8, since -5 / 2 gives -2.
    if (o.draw.dtyp <= 1)
        point = {o.x, o.y};
    else if (o.draw.dtyp <= 3)
        point = {o.x + o.draw.p1x / 2, o.y + o.draw.p1y / 2};
}

int ShapeAlignX(Score&, int, int, const TScoreObject& o)
{
    return IsBox(o.draw) ? o.x + o.draw.p1x / 2 : o.x;
}

int ShapeAlignY(Score&, int, int, const TScoreObject& o)
{
    return IsBox(o.draw) ? o.y + o.draw.p1y / 2 : o.y;
}

void WidenByShape(const Score&, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    const TDrawobjectData& d = o.draw;
    const std::int32_t y = o.y;   // a copy: std::min takes references
    // A circle at y 100 with p1x 12 widens the extents to 88 and 112.
    if (d.dtyp <= 1)
        e.Widen(y - d.p1x, y + d.p1x);
    else if (d.dtyp <= 3)
        e.Widen(std::min(y, y - d.p1y), std::max(y, y + d.p1y));
}

void ShapeHitRects(Score&, int, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    if (o.draw.dtyp <= 1)
        SetHitRect(rects, SquareAround(o.x, o.y, o.draw.p1x));
    else if (o.draw.dtyp <= 3)
        SetHitRect(rects, Rect{o.x, o.y, o.x + o.draw.p1x, o.y + o.draw.p1y});
}

// Circles and squares are sized by p1x alone; rectangles and ellipses by both.
bool ShapeHasNoSize(const TScoreObject& o)
{
    if (o.draw.dtyp <= 1)
        return o.draw.p1x == 0;
    // Both sides must be zero: a box with p1x 0 and p1y 20 is a plain line and still has a size.
    if (o.draw.dtyp <= 3)
        return o.draw.p1x == 0 && o.draw.p1y == 0;
    return false;
}

bool ShapeDrawnWhite(const TScoreObject& o)
{
    return o.draw.dwhite != 0;
}

using namespace record_pairs;
using K = FieldKind;

const RecordPair DrawobjectPairs[] = {
    Always("dtyp", K::U8, OBJECT_FIELD(draw.dtyp)),
    Flag("solid", OBJECT_FIELD(draw.solid), WriteWhen::Always),
    Flag("dwhite", OBJECT_FIELD(draw.dwhite)),
    Always("p1x", K::S16, OBJECT_FIELD(draw.p1x)),
    Num("p1y", K::S16, OBJECT_FIELD(draw.p1y)),
    Bit("dglobal", PairForm::GlobalBit, OBJECT_FIELD(draw.dglobal), 1),
};

} // namespace

// Designated initialisers must stand in the order in which TObjectKind declares its members; a
// member left out takes its default.
const TObjectKind DrawobjectKind = {
    .type = otDrawobject,
    .name = "Drawobject",
    .keyword = "draw",
    .pairs = DrawobjectPairs,
    .compactBytes = 8,
    .keptByPacking = ShapeKept,
    .syncFlags = SyncShapeFlags,
    .mayBeGlobal = true,
    .sameData = SameDrawObject,
    .hasNoSize = ShapeHasNoSize,
    .hitRects = ShapeHitRects,
    .selectedByRect = true,
    .anchorPoint = ShapeAnchor,
    .alignX = ShapeAlignX,
    .alignY = ShapeAlignY,
    .widenExtents = WidenByShape,
    .movedByTidy = true,
    .freelyPlaced = true,
    .setAttribute = SetOwnAttribute,
    .drawer = TDrawerId::Shape,
    .screenErases = ShapeDrawnWhite,
    .movingForm = TFeedbackForm::Shape,
    .tiedByString = true,
    .guideTopic = 30000,
};
