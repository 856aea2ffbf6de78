/*
 * Supplies the keyword tables that the enumerations index, and blanks and appends objects in a
 * stave's fixed array.
 */
#include "model/records.h"

#include <algorithm>
#include <cstring>

const char* const ObjectAttributeNames[8] = {
    "Global", "Invisible", "Linestart", "Replicate",
    "Immobile", "Transposable", "Temporary", "Indelible",
};

const char* const ClefKeywords[ClefKindCount] = {
    "G", "F", "C0", "C2", "NONE", "PERC1", "PERC2",
};

const char* const DurationKeywords[DurationCount] = {
    "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64",
};

void ClearObject(TScoreObject& object)
{
    std::memset(&object, 0, sizeof object);
    // Zeroed bytes alone would read as a clef (type 0) with symbol 0.
    object.sy = NoSymbol;
    object.typ = otNothing;
}

TScoreObject* AppendObject(TStave& stave, int limit)
{
    // A limit of 300 still stops at 251, so the increment below cannot run past the last slot.
    if (stave.nobj >= std::min(limit, MaxObjects))
        return nullptr;
    TScoreObject& o = stave.objects[++stave.nobj];
    ClearObject(o);
    return &o;
}

TScoreObject* AppendObject(TStave& stave, const TScoreObject& object, int limit)
{
    const TScoreObject copy = object;   // it may lie in the slot being taken
    TScoreObject* o = AppendObject(stave, limit);
    if (o)
        *o = copy;
    return o;
}
