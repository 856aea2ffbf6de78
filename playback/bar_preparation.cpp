// Bar preparation: before the staves are read, bars and whole-bar rests are
// made explicit. A whole-bar rest is drawn in the middle of its bar and
// written as the score's full-bar-rest value whatever the metre, so alone in
// its bar it is moved to the bar's first beat and given the bar's length; a
// multi-bar rest symbol becomes one rest as long as all its bars.

#include "playback/timed_events.h"

#include "model/groups.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/packing.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "playback/stave_voices.h"

#include <algorithm>
#include <climits>

using namespace playback;

namespace {

constexpr std::uint8_t SymRestNote = 156;

bool NoTimeSignature(std::uint32_t packed)
{
    return TimeSigTop(packed) == 0 && (packed >> 24) == 0;
}

// The bar length of the signature in force, in 128ths of a crotchet, as a
// note value and tuplet ratio. A ratio holds at most 255 in its m byte:
// longer rests (beyond 255 breves) are cut to that.
void GiveBarsLength(TNoteData& note, std::uint32_t timeSig, int bars)
{
    constexpr double Longest = 255.0 * 1024;
    const double count = std::clamp(BarQuarters(timeSig) * 128.0 * bars, 0.0, Longest);
    const NoteValueResult value = TicksToNoteValue(int(RoundHalfEven(count)));
    note.rest = 1;
    note.d = value.code;
    note.dm = MakeTupletRatio(value.n, std::min(value.m, 255));
}

// Copies the bar lines of a system's top stave into its other staves, which
// are then packed keeping them.
void CopyBarlinesDown(Score& score, const EditSession& session, int top)
{
    const TStave& source = score.Stave(top);
    const StaveRange system = GetStaveGroup(score, top);
    for (int t = system.first; t <= system.last; ++t) {
        TStave* target = StaveOrNull(score, t);
        if (t == top || !target)
            continue;
        for (int i = 1; i <= ObjectCount(source); ++i) {
            if (source.objects[i].typ != otBarline)
                continue;
            TScoreObject* copy = AppendObject(*target, source.objects[i], AddLimit);
            if (!copy)
                break;
            copy->y = target->sy;
        }
        PackStave(score, session, t, false);
    }
}

// Where the lone whole-bar rests of the bar between barX and closeX go: the
// first note of any stave of the system there; in a bar of rests alone, the
// leftmost of them, so that no rest passes what stands after it on its
// stave (a tempo mark after the rest changes the tempo at the next bar).
int FirstBeatX(const Score& score, int stave, int barX, int closeX)
{
    int rests = INT_MAX;
    const StaveRange system = GetStaveGroup(score, stave);
    for (int s = system.first; s <= system.last; ++s)
        if (const TStave* st = StaveOrNull(score, s))
            for (int i = 1; i <= ObjectCount(*st); ++i) {
                const TScoreObject& o = st->objects[i];
                if (o.x <= barX || o.x >= closeX)
                    continue;
                if (o.typ == otNote && !IsFullBarRest(score, o.note))
                    return GapToNextNote(score, barX, stave);
                if (o.typ == otNote || IsMultiRestObject(o))
                    rests = std::min<int>(rests, o.x);
            }
    return rests != INT_MAX ? rests : GapToNextNote(score, barX, stave);
}

} // namespace

bool PrepareBarsForPlayback(Score& score, const EditSession& session, int first, int last, bool multiRestsCountBars,
                            StaveStartSignatures& signatures)
{
    const std::uint32_t commonTime = PackTimeSig(4, 4);
    bool missingTimeSig = false;
    // The signature to measure a rest by: 4/4 when none is in force.
    auto measureBy = [&](std::uint32_t inForce) {
        if (!NoTimeSignature(inForce))
            return inForce;
        missingTimeSig = true;
        return commonTime;
    };

    for (int r = std::max(first, 1); r <= std::min<int>(last, score.NStaves); ++r) {
        TStave* st = StaveOrNull(score, r);
        if (!st)
            continue;
        if (IsSystemTop(score, r))
            CopyBarlinesDown(score, session, r);

        std::uint32_t timeSig = signatures.Before(r);
        int notes = 0;
        int restIndex = 0;
        int barX = 0;
        bool keepRest = false;   // a multi-bar rest counting its bars stays as made
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            TScoreObject& o = st->objects[i];
            if (o.typ == otTimesig) {
                timeSig = PackTimeSig(o.timesig);
            } else if (o.typ == otNote) {
                ++notes;
                if (IsFullBarRest(score, o.note))
                    restIndex = i;
                keepRest = false;
            } else if (IsMultiRestObject(o)) {
                const std::uint32_t measure = measureBy(timeSig);
                const int bars = multiRestsCountBars ? MultiRestBarCount(score, r, i) : 1;
                const std::uint8_t attributes = o.gaset;
                const std::int16_t x = o.x;
                const std::int32_t y = o.y;
                ClearObject(o);
                o.gaset = attributes;
                o.x = x;
                o.y = y;
                o.typ = otNote;
                o.sy = SymRestNote;
                GiveBarsLength(o.note, measure, bars);
                keepRest = multiRestsCountBars;
                ++notes;
                restIndex = i;
            } else if (o.typ == otBarline) {
                if (notes == 1 && restIndex != 0) {
                    const std::uint32_t measure = measureBy(timeSig);
                    if (!keepRest) {
                        TScoreObject& rest = st->objects[restIndex];
                        rest.x = std::int16_t(FirstBeatX(score, r, barX, o.x));
                        GiveBarsLength(rest.note, measure, 1);
                    }
                }
                notes = 0;
                restIndex = 0;
                keepRest = false;
                barX = o.x;
            }
        }
    }
    return missingTimeSig;
}
