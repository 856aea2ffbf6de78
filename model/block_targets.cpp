/*
 * Works out where a block's first target stave lands one system or page away. Both functions leave
 * the session unchanged and use 0 for no move, so storing the result is up to the caller.
 */
#include "model/block_targets.h"

#include "model/block_state.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/score.h"

int FitBlockTargetStave(const Score& score, const EditSession& session, int direction)
{
    if (!StaveExists(score, session.TargetFirstStave))
        return 0;
    const StaveRange system = GetStaveGroup(score, session.TargetFirstStave);
    const int offset = session.TargetFirstStave - system.first;
    if (direction > 0) {
        const int t = system.last + 1 + offset;
        // With systems of two staves, target stave 2 and a two-stave block, t is 4 and the block
        // would end on stave 5; a score of four staves gives 0.
        return session.BlockLastStave - session.BlockFirstStave + t > score.NStaves ? 0 : t;
    }
    if (system.first == 1)
        return 1;
    return GetStaveGroup(score, system.first - 1).first + offset;
}

int TargetStaveByPages(Score& score, const EditSession& session, int d)
{
    if (d == 0 || !StaveExists(score, session.TargetFirstStave))
        return 0;
    const int page = score.Stave(session.TargetFirstStave).pagen;
    if ((d < 0 && page <= 1) || (d > 0 && page >= score.Stave(score.NStaves).pagen))
        return 0;
    const int t = firststaveonpage(score, std::uint16_t(page + (d > 0 ? 1 : -1)));
    return t >= 1 && t <= score.NStaves ? t : 0;
}
