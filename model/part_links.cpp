#include "model/part_links.h"

#include "model/groups.h"
#include "model/object_access.h"
#include "model/text_compare.h"

#include <string>

namespace {

bool HasName(const TStave& s)
{
    return s.sname.view().find_first_not_of(' ') != std::string_view::npos;
}

} // namespace

int FindPartContinuation(const Score& score, int start, int referenceStave, bool brace, bool toEnd)
{
    if (!StaveExists(score, start) || !StaveExists(score, referenceStave))
        return 0;
    const StaveRange system = GetStaveGroup(score, start);
    const int last = toEnd ? score.NStaves : system.last;
    const TStave& ref = score.Stave(referenceStave);
    for (int n = system.first; n <= last; ++n) {
        const TStave& s = score.Stave(n);
        if ((s.brace != 0) == brace && SameTextTrimmed(s.sname.view(), ref.sname.view()))
            return n;
    }
    return 0;
}

void LinkPartStaves(Score& score)
{
    if (score.NStaves == 0)
        return;
    for (int n = 1; n <= score.NStaves; ++n) {
        score.Stave(n).nextPartStave = 0;
        score.Stave(n).prevPartStave = 0;
    }

    const StaveRange firstSystem = GetStaveGroup(score, 1);
    bool byName = false;
    for (int n = firstSystem.first; n <= firstSystem.last && !byName; ++n)
        byName = HasName(score.Stave(n));

    int first = 1;
    for (int k = 1; first <= score.NStaves; ++k) {
        const StaveRange system = GetStaveGroup(score, first);
        const int last = system.last;
        const bool lastSystem = last >= score.NStaves;
        StaveRange next{};
        if (!lastSystem)
            next = GetStaveGroup(score, last + 1);
        for (int i = first; i <= last; ++i) {
            TStave& s = score.Stave(i);
            // The last system is numbered too: readers of systemNo do not
            // expect a stale number there.
            s.systemNo = std::uint16_t(k);
            if (lastSystem)
                continue;
            int j;
            if (byName) {
                j = FindPartContinuation(score, last + 1, i, s.brace != 0, true);
            } else {
                // A position the next system does not have links nowhere.
                j = last + 1 + i - first;
                if (j > next.last)
                    j = 0;
            }
            s.nextPartStave = std::uint16_t(j);
        }
        first = last + 1;
    }

    for (int i = 1; i <= score.NStaves; ++i) {
        const int j = score.Stave(i).nextPartStave;
        if (j >= 1 && j <= score.NStaves)
            score.Stave(j).prevPartStave = std::uint16_t(i);
    }
}
