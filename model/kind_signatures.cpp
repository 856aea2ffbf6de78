#include "model/kind_families.h"

#include "model/packing.h"

// Clefs, key signatures, time signatures and the common-time sign.

namespace {

bool SameClef(const TScoreObject& a, const TScoreObject& b)
{
    return SameTimeSig(PackedDataWord(a), PackedDataWord(b));
}

bool SameTimesig(const TScoreObject& a, const TScoreObject& b)
{
    return SameTimeSigOrKind(PackedDataWord(a), PackedDataWord(b));
}

} // namespace

const TObjectKind ClefKind = {
    .type = otClef,
    .name = "Clef",
    .keyword = "clef",
    .sameData = SameClef,
};

const TObjectKind KeysigKind = {
    .type = otKeysig,
    .name = "Keysig",
    .keyword = "ks",
    .sameData = SameKeySig,
};

const TObjectKind TimesigKind = {
    .type = otTimesig,
    .name = "Timesig",
    .keyword = "ts",
    .sameData = SameTimesig,
};

const TObjectKind CommonTimeKind = {
    .type = otCommonTime,
    .name = "CommonTime",
    .keyword = "ctime",
};
