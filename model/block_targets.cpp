#include "model/block_targets.h"

#include "model/block_state.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/score.h"

int FitBlockTargetStave(int direction)
{
    if (!StaveExists(TargetFirstStave))
        return 0;
    const StaveRange system = GetStaveGroup(TargetFirstStave);
    const int offset = TargetFirstStave - system.first;
    if (direction > 0) {
        const int t = system.last + 1 + offset;
        return BlockLastStave - BlockFirstStave + t > NStaves ? 0 : t;
    }
    if (system.first == 1)
        return 1;
    return GetStaveGroup(system.first - 1).first + offset;
}

int TargetStaveByPages(int d)
{
    if (d == 0 || !StaveExists(TargetFirstStave))
        return 0;
    const int page = Stave(TargetFirstStave).pagen;
    if ((d < 0 && page <= 1) || (d > 0 && page >= Stave(NStaves).pagen))
        return 0;
    const int t = firststaveonpage(std::uint16_t(page + (d > 0 ? 1 : -1)));
    return t >= 1 && t <= NStaves ? t : 0;
}
