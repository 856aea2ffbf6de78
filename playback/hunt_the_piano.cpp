#include "playback/hunt_the_piano.h"

#include "model/groups.h"
#include "model/musical_state.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/score.h"

#include <algorithm>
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

// The points of the pair that starts at stave i as the continuation of the
// pair whose upper stave ends in clef upperClef and lower in lowerClef.
int PairPoints(const Score& score, int i, bool later, std::uint32_t upperClef, std::uint32_t lowerClef)
{
    int points = 0;
    if (score.Stave(i).brace)
        points += BracedPoints;
    if (later && SameTimeSig(GetStaveClef(score, i), upperClef) && SameTimeSig(GetStaveClef(score, i + 1), lowerClef))
        points += ContinuingClefsPoints;
    return points + SmallTextPoints * SmallTextsBelow(score, i);
}

} // namespace

int HuntThePiano(Score& score, int first, int last)
{
    if (score.NStaves < 1 || first < 1 || last > score.NStaves || first > last)
        return hrOneSystem;
    const StaveRange firstSystem = GetStaveGroup(score, 1);
    if (firstSystem.last >= last)
        return hrOneSystem;
    // Every braced pair of the first system is a keyboard part of its own
    // (the Primo and the Secondo of a duet): its upper stave, top down. A
    // brace that goes on from the lower stave of a pair starts no pair.
    std::vector<int> pianos;
    for (int i = firstSystem.first; i < firstSystem.last; ++i)
        if (score.Stave(i).brace && (pianos.empty() || pianos.back() != i - 1))
            pianos.push_back(i);
    if (pianos.empty())
        return hrNoBraceInFirstSystem;

    for (int f = GetStaveGroup(score, first).first; f <= last;) {
        const StaveRange system = GetStaveGroup(score, f);
        if (system.last == system.first)
            return hrTrackLost;
        const bool later = system.first > firstSystem.last;
        // Each part, top down, takes the pair that continues it best among
        // the staves below the pair the part above took.
        std::vector<int> winners;
        int from = system.first;
        for (int& piano : pianos) {
            const std::uint32_t upperClef = LastClefOfStave(score, score.Stave(piano));
            const std::uint32_t lowerClef = LastClefOfStave(score, score.Stave(piano + 1));
            int winner = 0;
            int best = StartScore;
            for (int i = from; i < system.last; ++i) {
                const int points = PairPoints(score, i, later, upperClef, lowerClef);
                if (winner == 0 || points > best) {
                    winner = i;
                    best = points;
                }
            }
            if (winner == 0)
                break;
            winners.push_back(winner);
            piano = winner;
            from = winner + 2;
        }
        for (int i = system.first; i <= system.last; ++i)
            score.Stave(i).brace = std::find(winners.begin(), winners.end(), i) != winners.end();
        for (int winner : winners)
            score.Stave(winner).bthru = true;
        f = system.last + 1;
    }
    return hrDone;
}
