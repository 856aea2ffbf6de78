/*
 * Gives the hairpins of a stave a common mouth, and pairs the two pieces of a hairpin broken
 * between systems. No link between pieces is stored: HairpinGoesOnIn judges it from position,
 * direction and opening, looking forward. HairpinGoesOnFrom looks back by running that same test
 * on the hairpins of the system before, so a change to the matching rules in the first carries
 * over to the second.
 */
#include "model/hairpins.h"

#include "model/groups.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// How far short of its stave's end a first piece, and after the next
// stave's first note a second piece, may stand (a hand's width of pixels).
constexpr int BreakReach = 10;

bool IsHairpin(const TStave& stave, int i)
{
    return i >= 1 && i <= std::min<int>(stave.nobj, MaxObjects) && stave.objects[i].typ == otHairpin
        && stave.objects[i].hairpin.hwid != 0;
}

// A negative hwid runs leftwards from x: x = 200 with hwid = -60 covers 140 to 200.
int LeftEnd(const TScoreObject& o) { return std::min<int>(o.x, o.x + o.hairpin.hwid); }
int RightEnd(const TScoreObject& o) { return std::max<int>(o.x, o.x + o.hairpin.hwid); }

// The x of the stave's first note or rest; its right end when it has none.
int FirstNoteX(const TStave& stave)
{
    for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i)
        if (stave.objects[i].typ == otNote)
            return stave.objects[i].x;
    return stave.maxx;
}

std::int16_t InProportion(int value, int from, int to)
{
    // The product is taken in 64 bits and clamped before narrowing; a hairpin with no old height
    // keeps its value.
    return from == 0 ? std::int16_t(value) : std::int16_t(std::clamp<long long>(1LL * value * to / from, -32768, 32767));
}

} // namespace

int AlignHairpins(TStave& stave, int mouth, bool sameVertical)
{
    std::vector<TScoreObject*> above, below;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ != otHairpin)
            continue;
        const auto high = std::int16_t(std::abs(mouth) / 2);
        // The opening is scaled while the old height is still there to compare with: hopen 4 at
        // high 10 becomes 2 for a mouth of 10, whose high is 5.
        o.hairpin.hopen = InProportion(o.hairpin.hopen, o.hairpin.high, high);
        o.hairpin.high = high;
        (o.y < stave.sy ? above : below).push_back(&o);
    }
    if (sameVertical) {
        for (const std::vector<TScoreObject*>* group : {&above, &below}) {
            if (group->empty())
                continue;
            std::int64_t sum = 0;
            for (const TScoreObject* o : *group)
                sum += o->y;
            // The size is cast to signed so that a negative sum divides properly. The mean drops
            // its fraction: 100 and 103 give 101.
            const auto mean = std::int32_t(sum / std::int64_t(group->size()));
            for (TScoreObject* o : *group)
                o->y = mean;
        }
    }
    return int(above.size() + below.size());
}

HairpinPiece HairpinGoesOnIn(const Score& score, int stave, int index)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return {};
    const TStave& st = score.Stave(stave);
    if (!IsHairpin(st, index))
        return {};
    const TScoreObject& o = st.objects[index];
    // With maxx at 500, a right end of 490 still counts as reaching the break and 489 does not.
    if (RightEnd(o) < st.maxx - BreakReach)
        return {};
    const StaveRange own = GetStaveGroup(score, stave);
    if (own.last >= score.NStaves || !score.Staves[own.last + 1])
        return {};
    const StaveRange next = GetStaveGroup(score, own.last + 1);
    // The piece is sought on the stave at the same place in the next system, or on its last stave
    // if that system is smaller: from stave 5 of 3..5 into 6..7, 6 + 2 = 8 is held to 7.
    const int placed = std::min<int>(next.first + (stave - own.first), next.last);
    if (!score.Staves[placed])
        return {};
    const TStave& later = score.Stave(placed);
    const bool crescendo = o.hairpin.hwid > 0;
    const int reach = FirstNoteX(later) + BreakReach;
    int found = 0;
    for (int j = 1; j <= std::min<int>(later.nobj, MaxObjects); ++j) {
        if (!IsHairpin(later, j) || (later.objects[j].hairpin.hwid > 0) != crescendo || LeftEnd(later.objects[j]) > reach)
            continue;
        // The leftmost candidate wins; on a tie, the one stored first.
        if (found == 0 || LeftEnd(later.objects[j]) < LeftEnd(later.objects[found]))
            found = j;
    }
    if (found == 0)
        return {};
    // The piece whose point end lies at the break is open there.
    const bool open = crescendo ? later.objects[found].hairpin.hopen != 0 : o.hairpin.hopen != 0;
    // The point lies at x, the left end of a crescendo and the right end of a diminuendo, so the
    // second piece is tested for the one and the first for the other. A closed point means two
    // separate hairpins.
    return open ? HairpinPiece{placed, found} : HairpinPiece{};
}

HairpinPiece HairpinGoesOnFrom(const Score& score, int stave, int index)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave] || !IsHairpin(score.Stave(stave), index))
        return {};
    const StaveRange own = GetStaveGroup(score, stave);
    if (own.first <= 1)
        return {};
    const StaveRange before = GetStaveGroup(score, own.first - 1);
    // The whole system is searched because several of its staves can lead to the same one when the
    // later system is smaller. The first match from the top is returned.
    for (int s = before.first; s <= before.last; ++s) {
        if (!score.Staves[s])
            continue;
        for (int i = 1; i <= std::min<int>(score.Stave(s).nobj, MaxObjects); ++i)
            if (IsHairpin(score.Stave(s), i) && HairpinGoesOnIn(score, s, i) == HairpinPiece{stave, index})
                return {s, i};
    }
    return {};
}
