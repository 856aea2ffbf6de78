/*
 * Looks a gap up by its left and right column class: the line start is answered by code alone, and
 * the other pairs by a linear search of a small table with one pixel value per style.
 */
#include "layout/start_gaps.h"

namespace {

struct GapRow {
    int left;
    int right;
    int gaps[3];   // tight, standard, broad
};

constexpr GapRow Gaps[] = {
    {scClef, scKeysig, {5, 7, 9}},
    {scClef, scTimesig, {5, 7, 9}},
    {scClef, scBarline, {18, 24, 32}},
    {scClef, scNote, {18, 24, 32}},
    {scClef, scAccidental, {15, 20, 30}},
    {scKeysig, scTimesig, {10, 14, 21}},
    {scKeysig, scBarline, {16, 22, 30}},
    {scKeysig, scNote, {16, 22, 30}},
    {scKeysig, scAccidental, {12, 16, 24}},
    {scTimesig, scBarline, {12, 16, 24}},
    {scTimesig, scNote, {14, 18, 22}},
    {scTimesig, scAccidental, {10, 14, 21}},
};

} // namespace

int SpacingGap(int left, int right, int style)
{
    if (style < 0 || style > 2)
        style = 1;
    // Style plays no part here, and a class other than the clef gets 16.
    if (left == scStart)
        return right == scClef ? 8 : 16;
    for (const GapRow& row : Gaps)
        if (row.left == left && row.right == right)
            return row.gaps[style];
    return 0;
}
