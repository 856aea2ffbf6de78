/*
 * Numbers the bars of a score, works out where bar numbers are drawn, and applies the dialogs' bar
 * settings and forced numbers. RenumberBars is the centre: it counts forced numbers and may ask
 * about them, merges doubled bar lines, then lets NumberBarsOf walk the systems from top to
 * bottom, carrying one running number from bar line to bar line. The results stay in the score: bn
 * and show on the bar lines, sbarn on the staves, and startNumbered on the next system, which
 * BarNumberIndent reads later. New settings must be stored before renumbering, because the walk
 * reads the number position from the score. The upbeat test at the end decides whether the first
 * bar line already advances the number.
 */
#include "layout/bar_numbers.h"

#include "model/horizontal_measures.h"
#include "layout/justify.h"
#include "layout/x_to_time.h"
#include "model/beam_links.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/systems.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/score_window.h"
#include "model/selection_building.h"
#include "model/edit_transaction.h"
#include "model/reserved_slot.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The two placeholders are filled one after the other, and one that the loaded text lacks is
// skipped, so a table text without them comes back unchanged.
std::string ForcedNumbersQuestion(const std::string& prefix, int count)
{
    // The table text is "%s There are %d barlines ...".
    std::string text = LoadStr(sidForcedBarNumbers);
    const std::size_t s = text.find("%s");
    if (s != std::string::npos)
        text.replace(s, 2, prefix);
    const std::size_t d = text.find("%d");
    if (d != std::string::npos)
        text.replace(d, 2, std::to_string(count));
    return text;
}

} // namespace

// Terminology 1 selects the measure wording; any other value falls back to bar.
std::string BarWord(bool capital, std::uint8_t terminology)
{
    if (terminology == 1)
        return capital ? "Measure" : "measure";
    return capital ? "Bar" : "bar";
}

// ---------------------------------------------------------------------------
// Merging bar lines

bool MergeBarlineGroup(TStave& s, const std::vector<int>& members)
{
    // A single bar line has nothing to merge, and the result tells the caller that this group
    // gives no reason to pack the stave.
    if (members.size() < 2)
        return false;
    bool hasStart = false, hasEnd = false, other = false;
    for (int i : members) {
        const int style = s.objects[i].barline.btyp;
        hasStart = hasStart || style == blRepeatStart;
        hasEnd = hasEnd || style == blRepeatEnd;
        other = other || (style != blRepeatStart && style != blRepeatEnd);
    }
    // Exactly a repeat end and a repeat start, with no third style among them, become one
    // two-sided repeat on the member with the highest index.
    if (hasStart && hasEnd && !other) {
        const int keep = *std::max_element(members.begin(), members.end());
        for (int i : members)
            if (i != keep)
                ClearObject(s.objects[i]);
        s.objects[keep].barline.btyp = blRepeatBoth;
        return false;
    }
    // Object indices start at 1, so 0 can stand for no choice yet. The comparison is strict, so of
    // equally ranked bar lines the one with the lowest index stays: with members 4 and 7 of the
    // same style, 4 is kept and 7 cleared.
    int keep = 0;
    for (int i : members)   // members run in index order
        if (keep == 0 || BarlineRank(s.objects[i].barline.btyp) > BarlineRank(s.objects[keep].barline.btyp))
            keep = i;
    for (int i : members)
        if (i != keep)
            ClearObject(s.objects[i]);
    return true;
}

// Returns how many surplus bar lines were merged away, size minus one for each group, so three
// lines at one x count as 2. The range is cut to the existing staves, and a first above last
// leaves nothing to do.
int MergeDuplicateBarlines(Score& score, const EditSession& session, int first, int last)
{
    int removed = 0;
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    for (int n = first; n <= last; ++n) {
        if (!score.Staves[n])
            continue;
        // The stave with an object in hand, unfinished in its last slot,
        // waits: packing it would sort that slot in among the placed objects.
        if (session.ObjectPending && n == session.CurStave)
            continue;
        TStave& s = score.Stave(n);
        // Runs of consecutive bar lines at one x, taken from the end.
        std::vector<std::vector<int>> runs;
        std::vector<int> run;
        for (int i = ObjectCount(s); i >= 1; --i) {
            // Other objects standing between two bar lines do not end a run; a bar line at a
            // different x does.
            if (s.objects[i].typ != otBarline)
                continue;
            if (!run.empty() && s.objects[run.back()].x != s.objects[i].x) {
                runs.push_back(run);
                run.clear();
            }
            run.push_back(i);
        }
        if (!run.empty())
            runs.push_back(run);
        bool pack = false;
        for (std::vector<int>& members : runs) {
            if (members.size() < 2)
                continue;
            // The walk went down through the indices, but MergeBarlineGroup relies on rising order
            // to prefer the first of equals.
            std::reverse(members.begin(), members.end());
            removed += int(members.size()) - 1;
            // The call stands left of the || on purpose: with pack first, a true value would
            // short-circuit and the remaining groups would not be merged.
            pack = MergeBarlineGroup(s, members) || pack;
        }
        // Packing waits until the groups are done, since the runs hold object indices that packing
        // may shift.
        if (pack)
            PackStave(score, session, n, true);
    }
    return removed;
}

// ---------------------------------------------------------------------------
// Renumbering

std::uint16_t NextBarNumber(std::uint16_t current, const TBarlineData& bar, bool firstOfRange,
                            std::uint16_t startNumber, int content, bool upbeat)
{
    // A forced number beats any counting; 0 means that none is forced.
    if (bar.fbn != 0)
        return bar.fbn;
    // The number given to a bar line is that of the bar beginning after it. From start 1, a first
    // bar line after one bar of music gets 2, after a four-bar rest 5, but after an upbeat, or
    // with no music before it, 1. This counts from startNumber and not from current, because
    // current may already hold the advance of a multi-bar rest.
    if (firstOfRange)
        return content > 0 && !upbeat ? std::uint16_t(startNumber + content) : startNumber;
    return content > 0 ? std::uint16_t(current + 1) : current;
}

// Counts bar lines strictly right of afterX that carry a forced number. The excluded bar line is
// left out only when both stave and index match, so 0 and 0 exclude nothing.
int CountForcedOnStave(const Score& score, int stave, int afterX, int excludedObject, int excludedStave)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    int count = 0;
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otBarline && o.x > afterX && o.barline.fbn != 0
            && !(stave == excludedStave && i == excludedObject))
            ++count;
    }
    return count;
}

// Looks at the top stave of each system, where the numbered bar lines stand, from the system
// holding first to the one holding last.
int CountForcedBarNumbers(const Score& score, int first, int afterX, int last, int excludedObject, int excludedStave)
{
    if (score.NStaves == 0)
        return 0;
    first = std::clamp(first, 1, int(score.NStaves));
    last = std::clamp(last, 1, int(score.NStaves));
    const int end = GetStaveGroup(score, last).last;
    int count = 0;
    bool firstSystem = true;
    for (int top = GetStaveGroup(score, first).first; top <= end;) {
        // The x limit concerns the first system alone; INT_MIN lets the bar lines of the later
        // systems through whatever their x.
        count += CountForcedOnStave(score, top, firstSystem ? afterX : INT_MIN, excludedObject, excludedStave);
        firstSystem = false;
        top = GetStaveGroup(score, top).last + 1;
    }
    return count;
}

namespace {

// Widens the range to whole systems and numbers them in one pass. The number reached at the end of
// a system is carried into the next, where it becomes the sbarn of its staves.
void NumberBarsOf(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, int startNumber,
                  int frequency)
{
    const int s0 = GetStaveGroup(score, first).first;
    const int s1 = GetStaveGroup(score, last).last;
    // The numbers start where the music does: a title system before it
    // holds no bar, and the upbeat is that of the first system with notes.
    const int opening = OpeningMusicSystem(score, s0) ? OpeningMusicSystem(score, s0) : s0;
    const std::uint16_t start = std::uint16_t(startNumber);
    std::uint16_t number = start;
    const bool aboveBarline = score.ScoreSettings.barnumtype == bnpAboveBarline;

    for (int i = s0; i <= s1; ++i) {
        if (!IsSystemTop(score, i))
            continue;
        const StaveRange system = GetStaveGroup(score, i);
        for (int n = system.first; n <= system.last; ++n)
            score.Stave(n).sbarn = number;

        // Only the opening system can have an upbeat, and the order of the test spares the other
        // systems the duration query.
        const bool upbeat = i == opening && StartsWithUpbeat(score, session, times, i);
        bool firstOfRange = i == opening;
        const int lastBar = LastBarlineIndex(score, i);
        const int next = NextSystemStave(score, i);
        // Above 0 once the system has shown music. It is kept across bar lines, so a bar line
        // opening the system does not advance the number while later ones at a new x do. The size
        // beyond 1 matters only to the first bar line of the range.
        int content = 0;
        // A multi-bar rest standing on several staves of one bar counts once.
        bool restCounted = false;
        auto takeIn = [&](int stave, int k) {
            const TScoreObject& o = score.Stave(stave).objects[k];
            if (o.typ == otNote || (o.typ == otSymbolRow && o.sy == SymRepeatBar)) {
                content = std::max(content, 1);
            } else if (o.typ == otSymbolRow && IsMultiBarRest(o) && !restCounted) {
                // The rest advances the number by its bars less one, as its closing bar line adds
                // the last. The same rest on a lower stave is then passed over until the next bar
                // line resets restCounted.
                const int bars = MultiRestBarCount(score, stave, k);
                number = std::uint16_t(number + bars - 1);
                content = bars;
                restCounted = true;
            }
        };
        // The bar lines stand on the top stave, but the music of a bar may
        // stand on any stave of the system (the top one silent, or typed
        // last): what the other staves hold left of each bar line is taken
        // in as it is reached.
        std::vector<int> below(std::size_t(system.last - system.first + 1), 1);
        auto takeInBelow = [&](int x) {
            for (int n = system.first + 1; n <= system.last; ++n) {
                // The reference keeps the place reached on this stave, so an object is taken in
                // once even though the stave is visited at each bar line. The walk stops at the
                // first object not left of x, which relies on objects standing in x order; one
                // exactly at the bar line's x goes to the following bar.
                int& k = below[std::size_t(n - system.first)];
                const TStave& s = score.Stave(n);
                for (; k <= ObjectCount(s) && s.objects[k].x < x; ++k)
                    takeIn(n, k);
            }
        };

        TStave& top = score.Stave(i);
        int previousBar = 0;
        for (int k = 1; k <= ObjectCount(top); ++k) {
            TScoreObject& o = top.objects[k];
            switch (o.typ) {
            case otNote:
            case otSymbolRow:
                takeIn(i, k);
                break;
            case otBarline: {
                // The lower staves must be read before the number is worked out, or music standing
                // only there would be missed. The reset of restCounted has to follow, since it
                // belongs to the bar just ended.
                takeInBelow(o.x);
                restCounted = false;
                // A bar line doubled at one x (on the stave with an object
                // in hand, which is merged once it is placed or dropped)
                // ends the same bar.
                if (previousBar == 0 || top.objects[previousBar].x != o.x) {
                    number = NextBarNumber(number, o.barline, firstOfRange, start, content, upbeat);
                    firstOfRange = false;
                }
                previousBar = k;
                o.barline.bn = number;
                // Testing frequency first keeps a frequency of 0 out of the modulo. With frequency
                // 5, the numbers 5, 10 and 15 are shown.
                const bool shown = aboveBarline && frequency > 0 && number % frequency == 0;
                // The last bar line of a system passes its number on: if it gets 10 at frequency
                // 5, its own show stays false and the next system, whose sbarn is also 10, is
                // marked startNumbered.
                o.barline.show = shown && k != lastBar;
                // Decided in the end by the system's last bar line.
                if (next != 0)
                    score.Stave(next).startNumbered = shown && k == lastBar;
                break;
            }
            default:
                break;
            }
        }
        // A multi-bar rest after the last bar line counts for the next
        // system.
        takeInBelow(INT_MAX);
    }
}

} // namespace

// Renumbers the systems touched by first to last from startNumber. The excluded object is a bar
// line whose forced number should not by itself raise the question; skipForcedCheck leaves the
// question out and keeps forced numbers.
void RenumberBars(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, int startNumber, const std::string& prefix,
                  bool skipForcedCheck, int excludedObject, int excludedStave, bool redraw, int /*position*/,
                  int frequency)
{
    if (score.NStaves == 0)
        return;
    first = std::clamp(first, 1, int(score.NStaves));
    last = std::clamp(last, 1, int(score.NStaves));

    if (!skipForcedCheck) {
        // Counting comes before the merge because the excluded object is named by its index, which
        // packing may change. With any answer but yes, numbering still goes ahead and restarts
        // from the forced numbers it meets.
        const int forced = CountForcedBarNumbers(score, first, 0, last, excludedObject, excludedStave);
        if (forced > 0
            && AskQuestion("Warning", ForcedNumbersQuestion(prefix, forced), QuestionButtons::YesNo, mrYes)
                   == mrYes) {
            for (int n = first; n <= last; ++n) {
                if (!score.Staves[n])
                    continue;
                TStave& s = score.Stave(n);
                for (int i = 1; i <= ObjectCount(s); ++i)
                    if (s.objects[i].typ == otBarline)
                        s.objects[i].barline.fbn = 0;
            }
        }
    }

    MergeDuplicateBarlines(score, session, first, last);
    // An object in hand is no part of the score yet: a bar line in hand is
    // no bar line of the numbering, and a note in hand no music of its bar,
    // so the numbers stay right whether it is placed (which numbers the bars
    // again) or dropped. (The merging above leaves its stave alone.)
    WithoutReservedSlot(score, session, [&] { NumberBarsOf(score, session, times, first, last, startNumber, frequency); });

    if (redraw) {
        EditDamage page;
        page.AddPage();
        session.Window().Repaint(page);
    }
}

// Starts from the number stave 1 already has, which the numbering writes back unchanged, so
// calling this repeatedly does not make the numbers drift. It asks nothing and does not repaint.
void RenumberAllBars(Score& score, const EditSession& session, const XToTimeQuery& times)
{
    if (score.NStaves == 0 || !score.Staves[1])
        return;
    RenumberBars(score, session, times, 1, score.NStaves, score.Stave(1).sbarn, "", true, 0, 0, false, score.ScoreSettings.barnumtype,
                 score.ScoreSettings.barnumfreq);
}

// ---------------------------------------------------------------------------
// Where numbers are drawn

bool BarNumberIndent(Score& score, int stave, int& x)
{
    // The result tells whether a number belongs at the start of this system at all, and x is set
    // to 0 first so that it is defined on the refusals too. The startNumbered flag is read from
    // the top stave, where the renumbering of the previous system left it, while showbn is this
    // stave's own.
    x = 0;
    if (!StaveExists(score, stave))
        return false;
    const TStave& self = score.Stave(stave);
    const StaveRange system = GetStaveGroup(score, stave);
    if (score.ScoreSettings.barnumtype != bnpAboveBarline || score.ScoreSettings.barnumfreq == 0 || !self.showbn
        || !score.Stave(system.first).startNumbered)
        return false;

    // The right end of the stave doubles as the mark for no note found. The limit then shrinks to
    // the first note met, so the staves below are searched only up to there.
    int limit = self.maxx;
    int firstNote = self.maxx;
    int startRight = 0;
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& s = score.Stave(n);
        bool clefSeen = false;
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.x > limit)
                break;
            if (o.typ == otClef) {
                // A second clef is a clef change within the music, so the opening signs of this
                // stave end before it.
                if (clefSeen)
                    break;
                clefSeen = true;
                startRight = std::max(startRight, ObjectRightEdge(score, n, i, false));
            } else if (ObjectKind(o.typ).openingSignature) {
                startRight = std::max(startRight, ObjectRightEdge(score, n, i, false));
            } else if (o.typ == otBarline) {
                // The number is drawn at that bar line instead.
                x = 0;
                return false;
            } else if (o.typ == otNote) {
                firstNote = std::min<int>(firstNote, o.x);
                limit = o.x;
                break;
            }
        }
    }

    // Opening signs push the number to their right, otherwise it stands left of the first note.
    // With no signs and a note at 80, x is 60; with signs ending at 45 it is 55; with signs
    // reaching 85, past the note, the gap narrows and x is 90.
    if (startRight == 0 && firstNote == self.maxx)
        x = 0;
    else if (startRight == 0)
        x = firstNote - 20;
    else if (startRight > firstNote)
        x = startRight + 5;
    else
        x = startRight + 10;
    return true;
}

// Gives the shift for the two positions beside the stave; the others keep 0, 0.
void BarNumberOffset(const Score& score, int stave, Point& offset)
{
    offset = Point{0, 0};
    if (!StaveExists(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    int position = score.ScoreSettings.barnumtype;
    // A stave joined to its neighbour, through its own join or that of the stave before it, has no
    // free place at its left, so the number moves above it. This must come before the position is
    // tested below.
    if (position == bnpLeftOfStave && (s.join || (stave > 1 && score.Staves[stave - 1] && score.Stave(stave - 1).join)))
        position = bnpStaveUpperLeft;
    if (position == bnpStaveUpperLeft) {
        // Sizes above 2 use the last gap looked up here. The shift is half the gap times the
        // number of lines, plus 10: a gap of 8 with 5 lines would give -30.
        const int gap = StaveGapTable[std::min<int>(s.size, 2)];
        offset = Point{0, -(gap * s.lines / 2) - 10};
    } else if (position == bnpLeftOfStave) {
        offset = Point{-3, 0};
    }
}

// Finds the place 10 right of the last clef near the stave's start, or 0 when there is none. The
// clef test precedes the x test, so the first object beyond 30 still counts if it is a clef: one
// at 35 gives 45.
int AfterClefX(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    int x = 0;
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otClef)
            x = o.x + 10;
        if (o.x > 30)
            break;
    }
    return x;
}

// ---------------------------------------------------------------------------
// What the dialogs apply

BarMaintenanceValues BarMaintenancePreset(const Score& score)
{
    BarMaintenanceValues v;
    v.font = score.ScoreSettings.barNumberFont;
    v.position = score.ScoreSettings.barnumtype;
    v.frequency = score.ScoreSettings.barnumfreq;
    v.boxed = score.ScoreSettings.boxedbarnums;
    v.barNumber = score.NStaves < 2 || !score.Staves[1] ? 1 : score.Stave(1).sbarn;
    return v;
}

namespace {

// A font differing in none of these four fields counts as unchanged and does not by itself mark
// the score modified.
bool SameFont(const TFont& a, const TFont& b)
{
    return a.name == b.name && a.size == b.size && a.style == b.style && a.charset == b.charset;
}

} // namespace

// Stores the dialog's settings and then carries out one operation: 1 goes to a bar, 2 renumbers, 3
// and 4 move a bar across a system break through the caller's commands. Other values just store
// the settings.
void ApplyBarMaintenance(Score& score, EditSession& session, const BarMaintenanceValues& values, const BarMaintenanceCommands& commands,
                         const XToTimeQuery& times)
{
    // Taken before the settings are overwritten, as operation 2 needs to know whether numbers were
    // off until now.
    const int before = score.ScoreSettings.barnumtype;
    // Position and frequency are clamped before the comparison, so an out-of-range value that
    // clamps to the present setting is no change.
    const std::uint8_t position = std::uint8_t(std::clamp(values.position, 0, 3));
    const std::uint8_t frequency = std::uint8_t(std::clamp(values.frequency, 0, 255));
    const bool settingsChange = !SameFont(score.ScoreSettings.barNumberFont, values.font)
                                || score.ScoreSettings.barnumtype != position || score.ScoreSettings.barnumfreq != frequency
                                || score.ScoreSettings.boxedbarnums != values.boxed;
    // Going to a bar alters nothing in the score, so operation 1 opens an edit only when a setting
    // changed too.
    const bool operates = values.operation >= 2 && values.operation <= 4;
    // The settings are saved with the score, so storing new ones marks it
    // modified whatever the operation; renumbering keeps no undo record.
    std::optional<EditTransaction> edit;
    if (settingsChange || operates)
        edit.emplace(score, session, UndoScope::None());
    if (settingsChange)
        edit->ChangedPage();

    score.ScoreSettings.barNumberFont = values.font;
    score.ScoreSettings.barnumtype = position;
    score.ScoreSettings.barnumfreq = frequency;
    score.ScoreSettings.boxedbarnums = values.boxed;

    switch (values.operation) {
    case 1:
        if (commands.gotoBar)
            commands.gotoBar(values.barNumber);
        break;
    case 2:
        if (before == bnpNone && score.ScoreSettings.barnumtype != bnpNone)
            SetSystemStartFlag(score, 1, score.NStaves);
        // The settings stored above are already in force here, so show and startNumbered follow
        // the new position and frequency. The edit is set in this branch because operation 2 is
        // among those that open one.
        RenumberBars(score, session, times, 1, score.NStaves, values.barNumber, "", false, 0, 0, false, score.ScoreSettings.barnumtype,
                     score.ScoreSettings.barnumfreq);
        edit->ChangedPage();
        break;
    case 3:
        if (commands.moveFirstBarUp)
            commands.moveFirstBarUp();
        break;
    case 4:
        if (commands.moveLastBarDown)
            commands.moveLastBarDown();
        break;
    default:
        break;
    }
}

// Forces the number of one bar line, or releases it with 0, and renumbers from the start of the
// score. Returns false without opening an edit when the object is no bar line, the number does not
// fit 16 bits, or it is already the one in force.
bool ApplyForcedBarNumber(Score& score, EditSession& session, int stave, int index, int number, const XToTimeQuery& times)
{
    TScoreObject* bar = ObjectPtr(score, stave, index);
    if (!bar || bar->typ != otBarline || number < 0 || number > 65535 || bar->barline.fbn == number)
        return false;
    EditTransaction edit(score, session, UndoScope::Stave(stave));
    bar->barline.fbn = std::uint16_t(number);
    // Index and stave are passed so that the number just set is not counted among those the user
    // is asked about. The bar pointer must not be used after this call, as merging and packing may
    // move the stave's objects.
    RenumberBars(score, session, times, 1, score.NStaves, score.Stave(1).sbarn, "", false, index, stave, false, score.ScoreSettings.barnumtype,
                 score.ScoreSettings.barnumfreq);
    edit.ChangedPage();
    return true;
}

// ---------------------------------------------------------------------------
// Upbeats

double DurationBeforeFirstBarline(Score& score, const EditSession& session, const XToTimeQuery& times, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    const StaveRange system = GetStaveGroup(score, stave);
    const TStave& top = score.Stave(system.first);
    int e = top.maxx;
    for (int i = 1; i <= ObjectCount(top); ++i) {
        if (top.objects[i].typ == otBarline) {
            e = top.objects[i].x;
            break;
        }
    }
    // Without a bar line there is no opening to measure. A first bar line exactly at the right end
    // of the stave is treated the same way, so a system of one bar gives 0.
    if (e == top.maxx)
        return 0;

    // Grace notes count only when the opening holds nothing else.
    const TStave& s = score.Stave(stave);
    // Only sounding notes of the given stave left of the bar line are counted here, though the
    // duration itself is asked for the whole system.
    int notes = 0, small = 0;
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otBarline || o.x >= e)
            break;
        if (o.typ == otNote && !o.note.rest) {
            ++notes;
            small += o.note.nsize != 0;
        }
    }
    const bool graceNotes = notes > 0 && small == notes;

    return times.UpbeatTimeAfter(score, session, system.first, system.last, e, graceNotes);
}

// True when the music before the first bar line lasts more than nothing and less than a bar of the
// opening time signature. For a bar of 4, an opening of 1 is an upbeat, while 0 or 4 is not. The
// signature is looked for on the given stave alone.
bool StartsWithUpbeat(Score& score, const EditSession& session, const XToTimeQuery& times, int stave)
{
    if (!StaveExists(score, stave))
        return false;
    // The bar of the opening time signature; none when a bar line comes
    // first.
    const TStave& s = score.Stave(stave);
    double bar = 0;
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otBarline)
            break;
        if (o.typ == otTimesig) {
            bar = BarQuarters(PackTimeSig(o.timesig));
            break;
        }
    }
    // Without a bar length nothing is shorter than a bar: no build needed.
    if (bar <= 0)
        return false;
    const double before = DurationBeforeFirstBarline(score, session, times, stave);
    return before != 0 && before < bar;
}
