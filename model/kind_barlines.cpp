#include "model/kind_families.h"

#include "model/packing.h"

// Bar lines.

namespace {

// Markers are edit-time marks of the bar commands, never kept.
bool BarlineKept(const TStave&, const TScoreObject& o)
{
    return o.barline.btyp < blMarker;
}

} // namespace

const TObjectKind BarlineKind = {
    .type = otBarline,
    .name = "Barline",
    .keyword = "barl",
    .keptByPacking = BarlineKept,
    .sameData = SameFirstByte,
};
