/*
 * Compares and measures the systems of a score without changing it. Most walks ask GetStaveGroup
 * for the range of a stave's system and step to the stave after its last, so they rest on systems
 * being unbroken runs of staves. The name comparison needs the size comparison to pass first. The
 * search for stray objects goes stave by stave instead.
 */
#include "model/system_checks.h"

#include "model/groups.h"
#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"
#include "model/text_utils.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdint>

namespace {

// Objects of the music itself, which must lie on their stave.
constexpr std::uint32_t StaveBoundTypes = (1u << otClef) | (1u << otKeysig) | (1u << otTimesig)
                                          | (1u << otBarline) | (1u << otNote) | (1u << otAccidental);
// How far right of its stave's right end such an object may stand.
constexpr int RightEndTolerance = 2;

int SystemSize(const Score& score, int s)
{
    const StaveRange system = GetStaveGroup(score, s);
    return system.last - system.first + 1;
}

} // namespace

bool SystemsHaveSize(const Score& score, int a, int b, int n)
{
    a = std::max(a, 1);
    b = std::min<int>(b, score.NStaves);
    // A range that starts or ends inside a system still has that whole system measured: with
    // systems 1..4 and 5..8, a = 3 and b = 6 test both.
    for (int s = a; s <= b; s = GetStaveGroup(score, s).last + 1)
        if (SystemSize(score, s) != n)
            return false;
    return true;
}

bool LaterSystemsMatchSize(const Score& score, int s, int b)
{
    if (score.NStaves == 0)
        return true;
    const StaveRange first = GetStaveGroup(score, s);
    return SystemsHaveSize(score, first.last + 1, b, first.last - first.first + 1);
}

bool LaterSystemsMatchNames(const Score& score, int s, int b)
{
    if (!LaterSystemsMatchSize(score, s, b))
        return false;
    if (score.NStaves == 0)
        return true;
    const StaveRange first = GetStaveGroup(score, s);
    const int size = first.last - first.first + 1;
    for (int n = first.last + 1; n <= std::min<int>(b, score.NStaves); ++n) {
        // Equal sizes make this mapping hold. With a first system of 1..4, stave 5 is compared
        // with 1, stave 8 with 1 + 3 % 4 = 4, and stave 9 with 1 again.
        const int model = first.first + (n - first.last - 1) % size;
        if (!SameIgnoringBlanks(score.Stave(n).sname.str(), score.Stave(model).sname.str()))
            return false;
    }
    return true;
}

int FindObjectOffStave(const Score& score, int a, int b, int& stave, int& index, int& type)
{
    for (int n = std::max(a, 1); n <= std::min<int>(b, score.NStaves); ++n) {
        if (!StaveExists(score, n))
            continue;
        const TStave& st = score.Stave(n);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            // The type must be below 32 before it serves as a shift count, since shifting a 32-bit
            // value further is undefined.
            if (o.typ >= 32 || !((StaveBoundTypes >> o.typ) & 1))
                continue;
            int side = osNone;
            // The left end has no tolerance: with minx 40 and maxx 500, x = 39 is reported, 502
            // passes and 503 is reported.
            if (o.x < st.minx)
                side = osLeft;
            else if (o.x > st.maxx + RightEndTolerance)
                side = osRight;
            if (side == osNone)
                continue;
            stave = n;
            index = i;
            type = o.typ;
            return side;
        }
    }
    stave = 0;
    index = 0;
    type = otNothing;
    return osNone;
}

int AverageSystemExtents(const Score& score, int& height, int& gap)
{
    height = 0;
    gap = 0;
    int systems = 0;
    int gaps = 0;
    double tops = 0, bottoms = 0, room = 0;
    int previousLast = 0;
    for (int s = 1; s <= score.NStaves; ) {
        const StaveRange system = GetStaveGroup(score, s);
        const TStave& top = score.Stave(system.first);
        ++systems;
        tops += top.miny;
        bottoms += score.Stave(system.last).maxy;
        // previousLast is 0 at the first system, and a system that opens a new page has no gap to
        // measure.
        if (previousLast != 0 && score.Stave(previousLast).pagen == top.pagen) {
            room += double(top.miny) - score.Stave(previousLast).maxy;
            ++gaps;
        }
        previousLast = system.last;
        s = system.last + 1;
    }
    if (systems == 0)
        return 0;
    // The means are rounded before the subtraction: 100.6 and 20.4 give 101 - 20 = 81, although
    // their difference is 80.2.
    height = int(RoundHalfEven(bottoms / systems) - RoundHalfEven(tops / systems));
    if (gaps > 0)
        gap = int(RoundHalfEven(room / gaps));
    return systems;
}
