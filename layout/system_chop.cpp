/*
 * Cuts every stave of one system to a cursor position by moving its left or right end, once a
 * first pass over the whole system finds no musical object in the way, so a refusal changes
 * nothing.
 */
#include "layout/system_chop.h"

#include "model/groups.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/score.h"

#include <string>

namespace {

constexpr int ChopLeft = 1;
constexpr int ChopRight = 2;


// An object exactly at the cut blocks a left chop but not a right one: at x 100, 100 > 100 fails
// and 100 <= 100 holds.
bool InsideCut(const TScoreObject& object, int x, int side)
{
    return side == ChopLeft ? object.x > x : object.x <= x;
}

} // namespace

bool ChopStaveAtCursor(Score& score, EditTransaction& edit, int stave, int x, int side)
{
    if (side != ChopLeft && side != ChopRight)
        return false;
    if (stave < 1 || stave > score.NStaves)
        return false;
    const StaveRange system = GetStaveGroup(score, stave);
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= s.nobj && i <= MaxObjects; ++i) {
            const TScoreObject& object = s.objects[i];
            // Objects of other kinds never block; they may end up outside the new ends.
            if (ObjectKind(object.typ).musical && !InsideCut(object, x, side)) {
                ErrorBox("Objects beyond current cursor position on stave " + std::to_string(n)
                         + ".\nCannot chop here");
                return false;
            }
        }
    }

    // Must precede the loop below, which overwrites the old ends.
    edit.Save(UndoScope::System(score, stave));
    for (int n = system.first; n <= system.last; ++n) {
        if (side == ChopLeft)
            score.Stave(n).minx = std::int16_t(x);
        else
            score.Stave(n).maxx = std::int16_t(x);
    }
    edit.Repaint(system.first, system.last);
    return true;
}
