/*
 * Runs the commands that lay out whole systems or their bars: justification, courtesy key
 * signatures and time-bar brackets. Each finds its staves from the current stave or the whole
 * score, calls a layout function and shows the stave cursor again if something changed. The two
 * commands that open a transaction here cancel it when the layout function reports nothing done,
 * and otherwise mark the change before committing.
 */
#include "window/gui/system_layout_commands.h"

#include "layout/justify.h"
#include "layout/bar_numbers.h"
#include "layout/stave_starts.h"
#include "layout/system_tidy.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/time_bars.h"

#include <cstdint>
#include <string>

bool JustifySystemExecute(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!StaveExists(score, session.CurStave))
        return false;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    // The start is worked out over all staves of the system, so they are spread from one common
    // position.
    if (!JustifyCurrent(score, session, StavesMusicStart(score, system.first, system.last), true))
        return false;
    context.view.ShowStaveCursor(true);
    return true;
}

int CourtesyKeySigsExecute(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (score.NStaves < 1)
        return 0;
    // A courtesy signature may land on any stave, so all are saved beforehand; cancelling discards
    // that when none was added.
    EditTransaction edit(score, session, UndoScope::Staves(1, score.NStaves));
    const int added = AddCourtesyKeySigs(score, edit, 1, score.NStaves);
    if (added == 0) {
        edit.Cancel();
        return 0;
    }
    edit.ChangedPage();
    edit.Commit();
    context.view.ShowStaveCursor(true);
    return added;
}

namespace {

// Masks over bar line types: bits 3 and 4 give 24, bits 0 to 9 give 1023.
constexpr std::uint16_t RepeatEnds = (1u << 3) | (1u << 4);
constexpr std::uint16_t AnyBarline = (1u << 10) - 1;

} // namespace

bool TimeBarExecute(const CommandContext& context, int kind)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!TimeBarAllowed(score, session.CurStave, session.InsertX, kind))
        return false;
    // Bar lines are looked up on the system's first stave, while the bracket goes on the current
    // one.
    const int top = GetStaveGroup(score, session.CurStave).first;
    const int x1 = BarlineAtOrBefore(score, top, session.InsertX);
    // A first-time bracket stops 5 short of the repeat end: one at 400 gives 395. A second-time
    // bracket ends on the bar line itself.
    const int x2 = kind == 1 ? NextBarlineInMask(score, top, session.InsertX, RepeatEnds) - 5
                             : NextBarlineInMaskAfter(score, top, session.InsertX, AnyBarline);
    EditTransaction edit(score, session, UndoScope::Stave(session.CurStave));
    if (!AddTimeBar(score, session.CurStave, x1, x2, 12, "Times New Roman", kind == 1 ? "1" : "2", kind)) {
        edit.Cancel();
        return false;
    }
    edit.Changed(session.CurStave);
    edit.Commit();
    context.view.ShowStaveCursor(true);
    return true;
}

void InstallSystemLayoutCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acJustifyall", "Justify system", "", "&Bar",
                                  [](CommandContext& context) { JustifySystemExecute(context); }));
    commands.Add(MakeScoreCommand("micourtesykeysigchanges", "Add courtesy keysig changes at stave end", "",
                                  "&Bar", [](CommandContext& context) { CourtesyKeySigsExecute(context); }));
    for (const int kind : {1, 2}) {
        ScoreCommand timeBar = MakeScoreCommand(kind == 1 ? "miMake1sttimebar" : "miMake2ndtimebar", "", "", "&Bar",
                                                [kind](CommandContext& context) { TimeBarExecute(context, kind); });
        timeBar.caption = QString::fromStdString(std::string(kind == 1 ? "Make 1st time " : "Make 2nd time ")
                                                 + BarWord(false, commands.Settings().Terminology));
        // Asked afresh each time, so it follows the insertion point; the reason for a refusal
        // travels with the state.
        timeBar.enabled = [kind](const CommandContext& context) {
            const std::string why = TimeBarUnavailable(context.score, context.session.CurStave, context.session.InsertX, kind);
            return CommandState(why.empty(), why);
        };
        commands.Add(timeBar);
    }
}
