#include "playback/hunt_the_piano.h"

#include "model/groups.h"
#include "model/musical_state.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/score.h"

#include <cstddef>
#include <vector>

namespace {

// Far below any score a stave can reach.
constexpr int StartScore = -1073741823;

// Points a candidate stave gains or loses.
constexpr int BracedPoints = 8;
constexpr int ContinuingClefsPoints = 10;
constexpr int SmallTextPoints = -1;
constexpr int SmallTextPointSize = 15;

// Lyrics and other small texts two stave spaces or more below the stave.
int SmallTextsBelow(const Score& score, int stave)
{
    const TStave& s = score.Stave(stave);
    const int below = s.sy + 2 * StaveGap(score, stave);
    int count = 0;
    for (int i = 1; i <= s.nobj; ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ != otPageText || IsUnselectableText(o) || o.y < below)
            continue;
        if (score.FontTable[o.piece.font].size <= SmallTextPointSize)
            ++count;
    }
    return count;
}

} // namespace

int HuntThePiano(Score& score, int first, int last)
{
    if (score.NStaves < 1 || first < 1 || last > score.NStaves || first > last)
        return hrOneSystem;
    const StaveRange firstSystem = GetStaveGroup(score, 1);
    if (firstSystem.last >= last)
        return hrOneSystem;
    int piano = 0;
    for (int i = firstSystem.first; i < firstSystem.last && piano == 0; ++i)
        if (score.Stave(i).brace)
            piano = i;
    if (piano == 0)
        return hrNoBraceInFirstSystem;

    std::vector<int> scores(std::size_t(score.NStaves) + 1, StartScore);
    for (int f = GetStaveGroup(score, first).first; f <= last;) {
        const StaveRange system = GetStaveGroup(score, f);
        if (system.last == system.first)
            return hrTrackLost;
        const bool later = system.first > firstSystem.last;
        const std::uint32_t upperClef = LastClefOfStave(score, score.Stave(piano));
        const std::uint32_t lowerClef = LastClefOfStave(score, score.Stave(piano + 1));
        int winner = 0;
        for (int i = system.first; i < system.last; ++i) {
            int& points = scores[std::size_t(i)];
            if (score.Stave(i).brace)
                points += BracedPoints;
            if (later && SameTimeSig(GetStaveClef(score, i), upperClef) && SameTimeSig(GetStaveClef(score, i + 1), lowerClef))
                points += ContinuingClefsPoints;
            points += SmallTextPoints * SmallTextsBelow(score, i);
            if (winner == 0 || points > scores[std::size_t(winner)])
                winner = i;
        }
        for (int i = system.first; i <= system.last; ++i)
            score.Stave(i).brace = i == winner;
        score.Stave(winner).bthru = true;
        piano = winner;
        f = system.last + 1;
    }
    return hrDone;
}
