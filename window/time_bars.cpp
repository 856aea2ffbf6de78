/*
 * Tests the bar lines on either side of an x position to decide whether a time bar fits there, and
 * words the advice shown when it does not. The advice runs the same test first, so the two always
 * agree.
 */
#include "window/time_bars.h"

#include "layout/justify.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/score.h"

namespace {

bool IsRepeatEnd(int style) { return style == blRepeatEnd || style == blRepeatBoth; }

// What the scan back answers where no bar line stands before the bar.
constexpr int NoBarlineBefore = 9;

} // namespace

bool TimeBarAllowed(const Score& score, int stave, int x, int kind)
{
    // Guards the group lookup below; a stave that does not exist is refused, and the caller still
    // gets advice text.
    if (!StaveExists(score, stave))
        return false;
    const int top = GetStaveGroup(score, stave).first;
    // Every kind other than 1 falls through to the second-time rule.
    if (kind == 1)
        return IsRepeatEnd(BarlineStyleAfter(score, top, x));
    const int before = BarlineStyleBefore(score, top, x);
    return IsRepeatEnd(before) || before == NoBarlineBefore;
}

std::string TimeBarUnavailable(const Score& score, int stave, int x, int kind)
{
    if (TimeBarAllowed(score, stave, x, kind))
        return {};
    if (kind == 1)
        return "A first-time bar closes a repeat: right-click (or click) in the bar that ends with the repeat "
               "end bar line, or add that bar line first";
    return "A second-time bar follows a repeat: right-click (or click) in the bar just after the repeat end "
           "bar line";
}
