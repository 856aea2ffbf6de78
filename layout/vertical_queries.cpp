#include "layout/vertical_queries.h"

#include "model/score.h"

int SystemFirstStave(int k)
{
    if (k <= 1)
        return 1;
    int system = 1;
    for (int n = 1; n < NStaves; ++n)
        if (!Stave(n).join && ++system == k)
            return n + 1;
    return NStaves + 1;
}

int SystemNumberOfStave(int n)
{
    int system = 1;
    // The last stave ends the last system; nothing follows it.
    for (int s = 1; s < n && s < NStaves; ++s)
        if (!Stave(s).join)
            ++system;
    return system;
}
