/*
 * Finds where a numbered bar begins and changes the length of a multi-bar rest. The search walks
 * the staves and their objects, carrying the current bar number from bar line to bar line, and
 * passes a matching bar line on to be turned into a stave and x. The rest's change first asks for
 * a count, then stores it in an edit transaction whose commit renumbers the bars, so later
 * searches compare against the new numbers.
 */
#include "window/bar_commands.h"

#include "layout/bar_numbers.h"
#include "layout/justify.h"
#include "layout/x_to_time.h"
#include "model/horizontal_measures.h"
#include "model/beam_links.h"
#include "model/edit_transaction.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/stave_scans.h"
#include "model/symbols.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace barcmd {

namespace {

constexpr int MaxMultiRestLength = 32767;

// The target of bar line i of the stave, whose bar is n.
BarTarget TargetAtBarline(Score& score, int stave, int i)
{
    const TStave& s = score.Stave(stave);
    if (i == LastBarlineIndex(score, stave)) {
        // Stave 0 means that no system follows; the target is then the closing bar line itself.
        if (const int next = NextSystemStave(score, stave); next != 0)
            return {next, SystemMusicStartX(score, next)};
        return {stave, s.objects[i].x};
    }
    const int count = std::min<int>(s.nobj, MaxObjects);
    // Stopping at the next bar line keeps a bar without notes from borrowing a note of the
    // following bar.
    for (int k = i + 1; k <= count && s.objects[k].typ != otBarline; ++k)
        if (s.objects[k].typ == otNote)
            return {stave, s.objects[k].x};
    return {stave, s.objects[i].x};
}

} // namespace

std::optional<BarTarget> FindBar(Score& score, int n)
{
    for (int stave = 1; stave <= score.NStaves; ++stave) {
        if (!score.Staves[stave])
            continue;
        const TStave& s = score.Stave(stave);
        const int count = std::min<int>(s.nobj, MaxObjects);
        int barStart = s.sbarn;   // the number of the bar the scan is in
        int rest = 0;             // a multi-bar rest met in this bar
        for (int i = 1; i <= count; ++i) {
            const TScoreObject& o = s.objects[i];
            if (IsMultiBarRest(o)) {
                rest = i;
            } else if (o.typ == otBarline) {
                if (o.barline.bn == n)
                    return TargetAtBarline(score, stave, i);
                // With barStart 5, a rest and then a bar line numbered 9, n = 7 gives the rest's
                // x, while n = 9 has already matched the bar line above.
                if (rest != 0 && o.barline.bn > n && n >= barStart)
                    return BarTarget{stave, s.objects[rest].x};
                barStart = o.barline.bn;
                rest = 0;
            }
        }
    }
    return std::nullopt;
}

int AskMultibarRestLength(int current, std::uint8_t terminology)
{
    const bool american = terminology == 1;
    std::string text = std::to_string(current);
    if (!InputQuery(american ? "Multi-measure rest" : "Multi-bar rest",
                    american ? "Number of measures" : "Number of bars", text))
        return 0;
    // Five digits at most keep std::stoi within int; signs, spaces and empty text become 0 and
    // fail the range check below.
    const bool digits = !text.empty() && text.size() <= 5
                        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    const int value = digits ? std::stoi(text) : 0;
    if (value < 1 || value > MaxMultiRestLength) {
        ErrorBox("Bad number format.");
        return 0;
    }
    return value;
}

bool ChangeFocusMultiRestValue(Score& score, EditSession& session, const XToTimeQuery& times)
{
    TScoreObject* rest = ObjectPtr(score, session.FocusStave, session.FocusObject);
    if (!rest || !IsMultiBarRest(*rest))
        return false;
    const int count = AskMultibarRestLength(rest->row.spare, session.Window().Options().Terminology);
    // Cancel, a refused answer and the old count all leave before a transaction is opened.
    if (count <= 0 || count == rest->row.spare)
        return false;
    EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
    rest->row.spare = std::uint16_t(count);
    session.PendingObject = *rest;
    edit.Repaint(session.FocusStave);
    edit.ChangedPage();
    // Runs from Commit, once the new count is stored; the captured references are still alive
    // then.
    edit.AtCommit([&score, &session, &times] { RenumberAllBars(score, session, times); });
    edit.Commit();
    return true;
}

} // namespace barcmd
