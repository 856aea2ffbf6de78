/*
 * Takes a stave out by passing its place in the system to a neighbour, copying the later records
 * down one slot and freeing the last slot. The neighbour is settled first, while the old numbers
 * still hold. Closing the gap adds a measurement before the deletion and a move of the page's
 * remaining staves after it.
 */
#include "model/stave_deletion.h"

#include "model/groups.h"
#include "model/packing.h"
#include "model/score.h"
#include "model/stave_moves.h"
#include "model/systems.h"

#include <cstdint>

bool DeleteStave(Score& score, EditSession& session, int n)
{
    if (n < 1 || n > score.NStaves || !score.Staves[n])
        return false;
    const TStave& gone = score.Stave(n);
    const bool opensSystem = n == 1 || !score.Staves[n - 1] || !score.Stave(n - 1).join;
    bool barlinesHanded = false;
    if (!opensSystem) {
        TStave& above = score.Stave(n - 1);
        above.join = gone.join;
        above.brackdown = gone.brackdown;
        above.bthru = gone.bthru;
    } else if (gone.join && n < score.NStaves && score.Staves[n + 1]) {
        // The system's bar lines stand on its first stave: the next stave
        // opens the system now and carries them.
        HandSystemBarlinesOver(score, n, n + 1);
        barlinesHanded = true;
    }
    // From here slot n holds the next stave's record, so the fields of `gone` had to be read
    // earlier.
    for (int i = n + 1; i <= score.NStaves; ++i)
        *score.Staves[i - 1] = *score.Staves[i];
    score.Staves[score.NStaves].reset();
    score.NStaves = std::uint16_t(score.NStaves - 1);
    if (barlinesHanded)
        PackStave(score, session, n, true);
    // The current stave must name a stave that still exists.
    if (session.CurStave > score.NStaves)
        session.CurStave = score.NStaves;
    return true;
}

bool DeleteStaveCloseGap(Score& score, EditSession& session, int n)
{
    if (n < 1 || n > score.NStaves || !score.Staves[n])
        return false;
    if (n == laststaveonpage(score, score.Stave(n).pagen))
        return DeleteStave(score, session, n);
    // Measured while both staves exist: tops at 100 and 180 give -80, added to each stave moved.
    const std::int32_t dy = score.Stave(n).miny - score.Stave(n + 1).miny;
    DeleteStave(score, session, n);
    const int last = laststaveonpage(score, score.Stave(n).pagen);
    for (int s = n; s <= last; ++s)
        MoveStaveBy(score, s, dy);
    return true;
}
