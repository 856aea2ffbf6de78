#include "model/stave_deletion.h"

#include "model/groups.h"
#include "model/score.h"
#include "model/stave_moves.h"

#include <cstdint>

bool DeleteStave(int n)
{
    if (n < 1 || n > NStaves || !Staves[n])
        return false;
    if (n > 1 && Staves[n - 1]) {
        TStave& above = Stave(n - 1);
        const TStave& gone = Stave(n);
        above.join = gone.join;
        above.brackdown = gone.brackdown;
        above.bthru = gone.bthru;
    }
    for (int i = n + 1; i <= NStaves; ++i)
        *Staves[i - 1] = *Staves[i];
    Staves[NStaves].reset();
    NStaves = std::uint16_t(NStaves - 1);
    // The current stave must name a stave that still exists.
    if (CurStave > NStaves)
        CurStave = NStaves;
    return true;
}

bool DeleteStaveCloseGap(int n)
{
    if (n < 1 || n > NStaves || !Staves[n])
        return false;
    if (n == laststaveonpage(Stave(n).pagen))
        return DeleteStave(n);
    const std::int32_t dy = Stave(n).miny - Stave(n + 1).miny;
    DeleteStave(n);
    const int last = laststaveonpage(Stave(n).pagen);
    for (int s = n; s <= last; ++s)
        MoveStaveBy(s, dy);
    return true;
}
