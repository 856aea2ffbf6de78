#include "model/kind_families.h"

#include "model/hit_tests.h"
#include "model/packing.h"

// Lines and hairpins; a hairpin's far end is an object of its own.

namespace {

void SyncLineFlags(TStave&, TScoreObject& o)
{
    SyncBit(o.line.lglobal, 0, o.gaset, oaGlobal);
}

// A hairpin of no width is nothing.
bool HairpinKept(const TStave&, const TScoreObject& o)
{
    return o.hairpin.hwid != 0;
}

bool SameHairpin(const TScoreObject& a, const TScoreObject& b)
{
    return SameWordPair(PackedDataWord(a), PackedDataWord(b));
}

} // namespace

const TObjectKind LineKind = {
    .type = otLine,
    .name = "Line",
    .keyword = "line",
    .syncFlags = SyncLineFlags,
    .sameData = SameLineOffset,
    .distance = LineDistance,
};

const TObjectKind HairpinKind = {
    .type = otHairpin,
    .name = "Hairpin",
    .keyword = "hair",
    .keptByPacking = HairpinKept,
    .sameData = SameHairpin,
};

// Picked through its hairpin.
const TObjectKind HairpinendKind = {
    .type = otHairpinend,
    .name = "Hairpinend",
    .keyword = "hairend",
    .keptByPacking = HairpinKept,
    .distance = CannotBePicked,
};
