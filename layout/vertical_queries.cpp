/*
 * Turns a system number into its first stave, and a stave into its system number.
 */
#include "layout/vertical_queries.h"

#include "model/score.h"

int SystemFirstStave(const Score& score, int k)
{
    if (k <= 1)
        return 1;
    int system = 1;
    // With join set on staves 1 and 3 of 4, system 2 starts at stave 3.
    for (int n = 1; n < score.NStaves; ++n)
        if (!score.Stave(n).join && ++system == k)
            return n + 1;
    return score.NStaves + 1;
}

int SystemNumberOfStave(const Score& score, int n)
{
    int system = 1;
    // The last stave ends the last system; nothing follows it.
    for (int s = 1; s < n && s < score.NStaves; ++s)
        if (!score.Stave(s).join)
            ++system;
    return system;
}
