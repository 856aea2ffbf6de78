#include "model/kind_families.h"

#include "model/packing.h"

// Shapes: rectangles, ellipses and their white or solid forms.

namespace {

bool ShapeKept(const TStave&, const TScoreObject& o)
{
    return o.draw.dtyp < 4;
}

void SyncShapeFlags(TStave&, TScoreObject& o)
{
    SyncBit(o.draw.dglobal, 0, o.gaset, oaGlobal);
}

} // namespace

const TObjectKind DrawobjectKind = {
    .type = otDrawobject,
    .name = "Drawobject",
    .keyword = "draw",
    .keptByPacking = ShapeKept,
    .syncFlags = SyncShapeFlags,
    .sameData = SameDrawObject,
};
