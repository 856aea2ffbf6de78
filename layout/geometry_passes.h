#pragma once

// The geometry passes: what layout computes for an object beyond its record
// before it is drawn, one pass per way of laying objects out. An object's
// kind names its pass (TObjectKind::geometry, model/object_kinds.h); layout
// keeps the passes, so the kind table stays below layout.

#include "model/object_kinds.h"
#include "model/score.h"

#include <string>

struct TGeometryPassEntry {
    TGeometryPassId id;
    const char* name;
    // The geometry the pass computes for object `index` of stave s, as the
    // layout dump shows it (a leading space before each field).
    std::string (*text)(const Score& score, int s, int index, const TScoreObject& object);
};

// The pass of that name; null for None.
const TGeometryPassEntry* GeometryPass(TGeometryPassId id);

// The pass that lays out the object's kind; null when its record is all
// there is.
const TGeometryPassEntry* GeometryPassOf(const TScoreObject& object);
