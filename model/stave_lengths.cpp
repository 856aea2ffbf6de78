// Lengthening and shortening every stave when the paper width or the stave
// size changes, and the check that a narrower paper loses no object.

#include "model/blocks.h"

#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/object_queries.h"
#include "model/range_text.h"
#include "model/utilities.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

const char* const SpreadQuestion =
    "... and would you like me to spread the objects proportionately across the page?";
const char* const OffEdgeText = "The staves below have objects which would fall off the edge of the paper if I "
                                "reduced the paper width:\n\nStaves %s\n\nSorry.";

// Stave and object x are 16-bit, so a value out of range stops at the limit and does not wrap:
// 40000 becomes 32767.
std::int16_t ClampX(long long v)
{
    return std::int16_t(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
}

// from + (x - from) scaled by newSpan / oldSpan, multiplied first and
// rounded at the end.
long long Rescale(long long x, long long from, long long newSpan, long long oldSpan)
{
    // A span of zero has no proportion to keep and would divide by zero, so x stays as it is.
    if (oldSpan == 0)
        return x;
    // With from 100, x 300, an old span of 400 and a new one of 600, 200 * 600 / 400 gives 300, so
    // the result is 400.
    return from + RoundHalfEven(double((x - from) * newSpan) / double(oldSpan));
}

} // namespace

// The question is asked once for the whole score. Every stave gets its new right end whatever the
// answer; only the spreading of objects depends on it.
void SpreadProportionately(Score& score, int d)
{
    const bool spread = AskQuestion("Confirm", SpreadQuestion, QuestionButtons::YesNo, mrYes) == mrYes;
    for (int n = 1; n <= score.NStaves; ++n) {
        if (!score.Staves[n])
            continue;
        TStave& s = score.Stave(n);
        // Both ends are read before maxx is overwritten, because the scaling needs the old span as
        // well as the new one.
        const long long left = s.minx, oldRight = s.maxx;
        const long long newRight = oldRight + d;
        s.maxx = ClampX(newRight);
        if (!spread)
            continue;
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            // Continuation pieces stay at x 0, where their head finds them.
            if (IsSelectableObject(o))
                o.x = ClampX(Rescale(o.x, left, s.maxx - left, oldRight - left));
        }
    }
}

// Objects at or left of the start of the music keep their x; those beyond it are scaled so that
// the old right end lands on the new one. Without moveObjects only the right ends change.
void StretchStaves(Score& score, int d, bool moveObjects)
{
    for (int n = 1; n <= score.NStaves; ++n) {
        if (!score.Staves[n])
            continue;
        long long start = MusicStartXOf(score, n);
        TStave& s = score.Stave(n);
        const long long oldRight = s.maxx;
        s.maxx = ClampX(oldRight + d);
        const long long newRight = s.maxx;
        // When the stave would be narrower than one and a half times the music's start, scaling
        // begins at the left end instead. With minx 0, start 200 and a new right end of 250, 250
        // is under 300, so start becomes 0.
        if (double(newRight - s.minx) < 1.5 * double(start))
            start = s.minx;
        if (!moveObjects)
            continue;
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            if (IsSelectableObject(o) && o.x > start)
                o.x = ClampX(Rescale(o.x, start, newRight - start, oldRight - start));
        }
    }
}

// Gives 0 when no stave in the range holds an object; empty slots are passed over.
int MaxStaveWidthUsed(Score& score, int first, int last)
{
    int edge = 0;
    for (int n = std::max(first, 1); n <= std::min<int>(last, score.NStaves); ++n) {
        if (!score.Staves[n])
            continue;
        for (int i = 1; i <= ObjectCount(score.Stave(n)); ++i)
            if (score.Stave(n).objects[i].typ != otNothing)
                edge = std::max(edge, ObjectRightEdge(score, n, i, false));
    }
    return edge;
}

int MaxObjectRightEdge(Score& score)
{
    return MaxStaveWidthUsed(score, 1, score.NStaves);
}

// Either every stave passes and the right ends are pulled in, or ok is false and no stave changes.
// Going from 1000 to 800, a stave ending at 900 would come to 700 but stops at 800, and one ending
// at 750 is left alone.
void ReducePaperWidthCheck(Score& score, int newRight, int oldRight, bool& ok)
{
    // Bits are indexed by stave number, so one more than NStaves is needed; bit 0 stays clear.
    BitList beyond(std::size_t(score.NStaves) + 1);
    for (int n = 1; n <= score.NStaves; ++n) {
        if (!score.Staves[n])
            continue;
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            // Up to 2 pixels past the new edge is tolerated, and one object beyond that is enough
            // to list the stave.
            if (IsSelectableObject(o) && o.x > static_cast<long long>(newRight) + 2) {
                beyond.set(std::size_t(n));
                break;
            }
        }
    }
    ok = beyond.count() == 0;
    if (!ok) {
        std::string text = OffEdgeText;
        text.replace(text.find("%s"), 2, BitsToRangeList(beyond));
        ErrorBox(text);
        return;
    }
    // A stave shorter than the old plate loses the same amount, but never
    // ends left of the new edge: the objects it holds must stay on it.
    for (int n = 1; n <= score.NStaves; ++n)
        if (score.Staves[n] && score.Stave(n).maxx > newRight)
            score.Stave(n).maxx =
                ClampX(std::max<long long>(static_cast<long long>(score.Stave(n).maxx) - (oldRight - newRight), newRight));
}
