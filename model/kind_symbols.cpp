#include "model/kind_families.h"

#include "model/packing.h"
#include "model/symbols.h"

// Symbols: single glyphs, rows of a repeated glyph (trills, multi-bar
// rests), arpeggios, dynamics, and the blank object.

namespace {

// A blank object is what deleting leaves; packing drops it.
bool NothingKept(const TStave&, const TScoreObject&)
{
    return false;
}

// A multi-bar rest sits on its stave.
void RepairSymbolRow(int, TStave& st, int i, int)
{
    TScoreObject& o = st.objects[i];
    if (o.sy == SymMultiBarRest)
        o.y = st.sy;
}

bool SameSymbolRow(const TScoreObject& a, const TScoreObject& b)
{
    return a.sy == b.sy && a.row.rep == b.row.rep;
}

} // namespace

const TObjectKind SymbolKind = {
    .type = otSymbol,
    .name = "Symbol",
    .keyword = "other",
};

const TObjectKind NothingKind = {
    .type = otNothing,
    .name = "Nothing",
    .keyword = "null",
    .keptByPacking = NothingKept,
    .distance = CannotBePicked,
};

const TObjectKind SymbolRowKind = {
    .type = otSymbolRow,
    .name = "~~~",
    .keyword = "symb",
    .repairLinks = RepairSymbolRow,
    .sameData = SameSymbolRow,
};

const TObjectKind OtherKind = {
    .type = otOther,
    .name = "Other",
    .keyword = "twid",
    .sameData = SameLowByte,
};

const TObjectKind DynamicKind = {
    .type = otDynamic,
    .name = "Dynamic",
    .keyword = "dyn",
};
