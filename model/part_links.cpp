/*
 * Works out which stave continues each part in a later system. The score is walked system by
 * system to fill the forward links, by name if the first system has any names and by position if
 * not. The back links are then derived from the finished forward links, and a separate step copies
 * the result into the staves.
 */
#include "model/part_links.h"

#include "model/groups.h"
#include "model/object_access.h"
#include "model/text_compare.h"

#include <string>

namespace {

bool HasName(const TStave& s)
{
    // A name made up of spaces counts as no name.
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
    // The search begins at the first stave of the system, even when start lies further down in it.
    for (int n = system.first; n <= last; ++n) {
        const TStave& s = score.Stave(n);
        if ((s.brace != 0) == brace && SameTextTrimmed(s.sname.view(), ref.sname.view()))
            return n;
    }
    return 0;
}

PartStaveLinks FindPartLinks(const Score& score)
{
    PartStaveLinks links;
    const std::size_t slots = std::size_t(score.NStaves) + 1;
    links.systemNo.assign(slots, 0);
    links.next.assign(slots, 0);
    links.prev.assign(slots, 0);
    if (score.NStaves == 0)
        return links;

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
            // The last system is numbered too: readers of systemNo do not
            // expect a stale number there.
            links.systemNo[std::size_t(i)] = std::uint16_t(k);
            if (lastSystem)
                continue;
            int j;
            if (byName) {
                // Searching to the end of the score lets a part skip systems in which it does not
                // appear.
                j = FindPartContinuation(score, last + 1, i, score.Stave(i).brace != 0, true);
            } else {
                // A position the next system does not have links nowhere.
                j = last + 1 + i - first;
                if (j > next.last)
                    j = 0;
            }
            links.next[std::size_t(i)] = std::uint16_t(j);
        }
        first = last + 1;
    }

    // If several staves lead to the same continuation, the last of them becomes its prev, as i
    // runs upwards.
    for (int i = 1; i <= score.NStaves; ++i) {
        const int j = links.next[std::size_t(i)];
        if (j >= 1 && j <= score.NStaves)
            links.prev[std::size_t(j)] = std::uint16_t(i);
    }
    return links;
}

void LinkPartStaves(Score& score)
{
    const PartStaveLinks links = FindPartLinks(score);
    for (int n = 1; n <= score.NStaves; ++n) {
        TStave& s = score.Stave(n);
        s.systemNo = links.systemNo[std::size_t(n)];
        s.nextPartStave = links.next[std::size_t(n)];
        s.prevPartStave = links.prev[std::size_t(n)];
    }
}
