/*
 * Drops cached stem ends and free beam points lying far from both their stave and their note.
 * ClearFarStemPoints passes a stave of the score to ClearFarStemPointsOf, which tests each
 * non-rest note with IsFarPoint and zeroes what fails.
 */
#include "model/stem_points.h"

#include "model/primitives.h"

#include <cstdlib>

bool IsFarPoint(std::int32_t staveY, std::int32_t noteY, std::int32_t v)
{
    // 0 stands for "not set". With staveY 100 and noteY 90, v 130 is far (30 and 40 away), while v
    // 110 is not, being only 10 from the stave.
    return v != 0 && std::abs(v - staveY) > 15 && std::abs(v - noteY) > 31;
}

int ClearFarStemPointsOf(const Score& score, TStave& stave)
{
    int cleared = 0;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        TScoreObject& object = stave.objects[i];
        if (object.typ != otNote || object.note.rest)
            continue;
        TNoteData& note = object.note;
        if (IsFarPoint(stave.sy, object.y, note.fby)) {
            note.fbx = 0;
            note.fby = 0;
            ++cleared;
        }
        if (IsFarPoint(stave.sy, object.y, note.stemEnd.y)) {
            note.stemEnd = TPoint32{0, 0};
            ++cleared;
        }
    }
    // The extents are recomputed once, after all points have been cleared.
    if (cleared > 0)
        RecalcStaveExtents(score, stave);
    return cleared;
}

int ClearFarStemPoints(Score& score, int n)
{
    return ClearFarStemPointsOf(score, score.Stave(n));
}
