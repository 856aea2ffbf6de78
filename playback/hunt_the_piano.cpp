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
int SmallTextsBelow(int stave)
{
    const TStave& s = Stave(stave);
    const int below = s.sy + 2 * StaveGap(TheScore, stave);
    int count = 0;
    for (int i = 1; i <= s.nobj; ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ != otPageText || IsUnselectableText(o) || o.y < below)
            continue;
        if (FontTable[o.piece.font].size <= SmallTextPointSize)
            ++count;
    }
    return count;
}

} // namespace

int HuntThePiano(int first, int last)
{
    if (NStaves < 1 || first < 1 || last > NStaves || first > last)
        return hrOneSystem;
    const StaveRange firstSystem = GetStaveGroup(TheScore, 1);
    if (firstSystem.last >= last)
        return hrOneSystem;
    int piano = 0;
    for (int i = firstSystem.first; i < firstSystem.last && piano == 0; ++i)
        if (Stave(i).brace)
            piano = i;
    if (piano == 0)
        return hrNoBraceInFirstSystem;

    std::vector<int> score(std::size_t(NStaves) + 1, StartScore);
    for (int f = GetStaveGroup(TheScore, first).first; f <= last;) {
        const StaveRange system = GetStaveGroup(TheScore, f);
        if (system.last == system.first)
            return hrTrackLost;
        const bool later = system.first > firstSystem.last;
        const std::uint32_t upperClef = LastClefOfStave(TheScore, Stave(piano));
        const std::uint32_t lowerClef = LastClefOfStave(TheScore, Stave(piano + 1));
        int winner = 0;
        for (int i = system.first; i < system.last; ++i) {
            int& points = score[std::size_t(i)];
            if (Stave(i).brace)
                points += BracedPoints;
            if (later && SameTimeSig(GetStaveClef(TheScore, i), upperClef) && SameTimeSig(GetStaveClef(TheScore, i + 1), lowerClef))
                points += ContinuingClefsPoints;
            points += SmallTextPoints * SmallTextsBelow(i);
            if (winner == 0 || points > score[std::size_t(winner)])
                winner = i;
        }
        for (int i = system.first; i <= system.last; ++i)
            Stave(i).brace = i == winner;
        Stave(winner).bthru = true;
        piano = winner;
        f = system.last + 1;
    }
    return hrDone;
}
