#include "model/hairpins.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

int AlignHairpins(TStave& stave, int mouth, bool sameVertical)
{
    std::vector<TScoreObject*> above, below;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ != otHairpin)
            continue;
        o.hairpin.high = std::int16_t(std::abs(mouth) / 2);
        (o.y < stave.sy ? above : below).push_back(&o);
    }
    if (sameVertical) {
        for (const std::vector<TScoreObject*>* group : {&above, &below}) {
            if (group->empty())
                continue;
            std::int64_t sum = 0;
            for (const TScoreObject* o : *group)
                sum += o->y;
            const auto mean = std::int32_t(sum / std::int64_t(group->size()));
            for (TScoreObject* o : *group)
                o->y = mean;
        }
    }
    return int(above.size() + below.size());
}
