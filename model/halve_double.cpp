/*
 * Moves the written note values of a range of staves one step shorter or longer and rewrites their
 * time signatures to match. HalveDouble drives the command: it asks before doubling, sorts the
 * range into staves that can change and staves that are refused, opens one edit over all that the
 * change may touch, and then runs HalveDoubleStave on each stave that can. HalveDoubleStave checks
 * the time signatures before it alters anything, so a stave is changed whole or not at all.
 */
#include "model/halve_double.h"

#include "model/beam_links.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/strings.h"

#include <algorithm>

namespace {

constexpr int DoublingQuestionId = 5120;
// The denominator is kept in a byte: 127 doubles to 254, which fits, while 128 would give 256 and
// wrap to 0.
constexpr int LargestHalvableDenominator = 127;

// spec 1 is common time and 2 is cut time; with other values the figures in top and bot count.
bool IsNumbered(const TTimesigData& t) { return t.spec != 1 && t.spec != 2; }

// The time signature can follow the change: halving doubles the
// denominator, which must stay within a byte; doubling halves it, which
// must leave at least 1 (a single number counts as over 1).
bool TimesigTakes(const TTimesigData& t, bool halve)
{
    if (!IsNumbered(t))
        return true;
    const int bot = t.onefig ? 1 : t.bot;
    return halve ? bot <= LargestHalvableDenominator : bot >= 2;
}

// Relies on TimesigTakes having agreed, since no range is checked here. Halving turns 3/4 into 3/8
// and doubling turns it into 3/2; a single 3 becomes 3/1 first and then halves to 3/2.
void ChangeTimesig(TTimesigData& t, bool halve)
{
    if (!IsNumbered(t)) {
        // Common time is 4/4, cut time 2/2.
        t.top = t.spec == 1 ? 4 : 2;
        t.bot = halve ? (t.spec == 1 ? 8 : 4) : (t.spec == 1 ? 2 : 1);
        // Cleared after top and bot are set, because both lines above still read spec to tell
        // common time from cut time.
        t.spec = 0;
        t.onefig = 0;
        return;
    }
    if (t.onefig) {
        t.onefig = 0;
        t.bot = 1;
    }
    t.bot = std::uint8_t(halve ? t.bot << 1 : t.bot >> 1);
}

void ChangeNote(Score& score, int stave, int i, bool halve)
{
    TNoteData& n = score.Stave(stave).objects[i].note;
    if (halve) {
        if (n.d < durHemidemisemiquaver)
            ++n.d;
        return;
    }
    if (n.d > durBreve && n.d <= durHemidemisemiquaver)
        --n.d;
    // Tests the new value: a quaver that has just become a crotchet loses its beams, a semiquaver
    // that became a quaver keeps them. Both sides are looked at because a note inside a beam is
    // joined left and right.
    if (n.d <= durCrotchet) {
        if (n.b_lf)
            CutBeamBack(score, stave, i);
        if (n.b_rt)
            CutBeamOn(score, stave, i);
    }
}

// Gives "3" for one stave, "3 and 5" for two and "3, 5 and 8" for three.
std::string StaveList(const std::vector<int>& staves)
{
    std::string list;
    for (std::size_t k = 0; k < staves.size(); ++k) {
        if (k > 0)
            list += k + 1 == staves.size() ? " and " : ", ";
        list += std::to_string(staves[k]);
    }
    return list;
}

} // namespace

bool StaveTakesHalveDouble(const Score& score, int stave, bool halve)
{
    if (!StaveExists(score, stave))
        return false;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i)
        if (s.objects[i].typ == otTimesig && !TimesigTakes(s.objects[i].timesig, halve))
            return false;
    return true;
}

bool HalveDoubleStave(Score& score, int stave, bool halve)
{
    if (!StaveTakesHalveDouble(score, stave, halve))
        return false;
    TStave& s = score.Stave(stave);
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i) {
        TScoreObject& o = s.objects[i];
        if (o.typ == otTimesig)
            ChangeTimesig(o.timesig, halve);
        else if (o.typ == otNote)
            ChangeNote(score, stave, i, halve);
    }
    return true;
}

std::string HalveDoubleRefusalText(const std::vector<int>& refused, bool halve, std::uint8_t terminology)
{
    const bool one = refused.size() == 1;
    const std::string staves = one ? StaveWordCapital(terminology) : StaveWordCapital(terminology) + "s";
    return staves + " " + StaveList(refused) + (one ? " was" : " were") + " left as " + (one ? "it was" : "they were")
         + (halve ? ": a time signature with a denominator of 128 or more cannot be halved."
                  : ": a time signature with a denominator of 1, or a single number, cannot be doubled.");
}

HalveDoubleResult HalveDouble(Score& score, EditSession& session, int first, int last, bool halve)
{
    HalveDoubleResult result;
    first = std::max(first, 1);
    last = std::min(last, int(score.NStaves));
    if (first > last)
        return result;
    // Any answer but Yes declines, and at this point no stave has been changed or saved.
    if (!halve && AskQuestion("Warning", LoadStr(DoublingQuestionId), QuestionButtons::YesNo, mrNo) != mrYes) {
        result.outcome = HalveDoubleOutcome::Declined;
        return result;
    }
    std::vector<int> changing;
    StaveSpan saved{first, last};
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        if (!StaveTakesHalveDouble(score, s, halve)) {
            result.refused.push_back(s);
            continue;
        }
        changing.push_back(s);
        // Doubling cuts beams, also those that reach another stave.
        const StaveSpan beams = StaveBeamSpan(score, s);
        // The span to save starts as the whole range and only widens: for staves 3 to 4 with a
        // beam reaching 5 it becomes 3 to 5, so undo also covers the stave at the beam's other
        // end.
        saved.low = std::min(saved.low, beams.low);
        saved.high = std::max(saved.high, beams.high);
    }
    if (!changing.empty()) {
        // Opened before the first change so that the staves are saved as they were; its block ends
        // before the refusal message is shown.
        EditTransaction edit(score, session, UndoScope::Staves(saved.low, saved.high));
        for (int s : changing)
            HalveDoubleStave(score, s, halve);
        edit.Changed(saved.low, saved.high);
        result.outcome = HalveDoubleOutcome::Done;
    }
    if (!result.refused.empty())
        ErrorBox(HalveDoubleRefusalText(result.refused, halve, session.Window().Options().Terminology));
    return result;
}
