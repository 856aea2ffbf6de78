/*
 * Builds the error report as lines of text, one stave at a time: each check whose bit is set in
 * checks can add its own line, so a stave may have two, and the lines come in stave order.
 */
#include "playback/score_errors.h"

#include "model/curve_chains.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/tidy.h"
#include "model/utilities.h"

#include <algorithm>

std::vector<std::string> ScoreErrorLines(const Score& score, std::int32_t checks, int first, int last, std::uint8_t terminology)
{
    std::vector<std::string> lines;
    const std::string stave = StaveWordCapital(terminology);
    // Clamping lets a caller pass a range wider than the score; an empty range simply gives the
    // no-errors line.
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        if (checks & ecWrongStave) {
            const ByteSet outside = OutsideObjectsSet(score, s);
            if (const std::size_t n = outside.count(); n > 0) {
                std::string objects;
                for (int i = 1; i < 256; ++i)
                    if (outside.test(std::size_t(i)))
                        objects += (objects.empty() ? "" : ", ") + std::to_string(i);
                lines.push_back(StringPrintf("%s %d: %d object%s attached to the wrong %s (object%s %s).",
                                             stave.c_str(), s, int(n), n == 1 ? "" : "s", StaveWordLower(terminology).c_str(),
                                             n == 1 ? "" : "s", objects.c_str()));
            }
        }
        // Only neighbours on one page are compared, and the lower one must exist. The upper's maxy
        // beyond the lower's miny is an overlap, while equal values still pass.
        if ((checks & ecTooClose) && s < score.NStaves && StaveExists(score, s + 1) && score.Stave(s + 1).pagen == score.Stave(s).pagen
            && score.Stave(s).maxy > score.Stave(s + 1).miny)
            lines.push_back(StringPrintf("%ss %d and %d are too close: their contents overlap.", stave.c_str(), s,
                                         s + 1));
    }
    if (lines.empty())
        lines.push_back("No errors found.");
    return lines;
}
