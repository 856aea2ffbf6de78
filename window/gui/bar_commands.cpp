/*
 * Runs the bar operations on the score and session of a CommandContext, leaving the layout work to
 * other functions and then bringing the view up to date. InstallBarCommands registers the
 * operations by name for the menus. Bar Maintenance hands GotoBar and the two move commands to its
 * dialog as callbacks, so a move started there takes the same path as one from the menu. Functions
 * that take a DialogExec go on only when it answers Accepted.
 */
#include "window/gui/bar_commands.h"

#include "dialogs/bar_maintenance_dialog.h"
#include "dialogs/forced_bar_number_dialog.h"
#include "layout/bar_moves.h"
#include "layout/bar_numbers.h"
#include "layout/justify.h"
#include "layout/multibar_rests.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/selection.h"
#include "playback/performance_timing.h"
#include "window/bar_commands.h"
#include "window/gui/score_commands.h"

#include <string>

namespace {

// Both moves end here whether or not a bar moved, so the action states and the cursor are
// refreshed after a refusal too.
void AfterMove(const CommandContext& context)
{
    context.view.UpdateActionStates();
    context.view.ShowStaveCursor(true);
}

void RenumberBarlines(const CommandContext& context)
{
    const EditSession& session = context.session;
    Score& score = context.score;
    // The first bar number is read from stave 1 below, so a score without staves must stop here.
    if (score.NStaves == 0)
        return;
    // Debug option "H": the bar statistics (Bars.LOG) are taken first, and
    // each bar's density shows on the page drawn with the new numbers.
    const bool statistics = context.settings.DebugOption('H');
    if (statistics)
        RenumberBarsWithStatistics(score, session, 1, score.NStaves, false, false, false);
    RenumberBars(score, session, PerformanceTiming(), 1, score.NStaves, score.Stave(1).sbarn, "", false, 0, 0, true, score.ScoreSettings.barnumtype,
                 score.ScoreSettings.barnumfreq);
    if (statistics)
        DrawBarDensities(score);
}

void GoToBarNumber(const CommandContext& context)
{
    int n = 0;
    if (InputNumber("Goto Bar Number", "Enter bar number to go to", "", n))
        GotoBar(context, n);
}

void MergeRests(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // This tests only which objects are selected; notes lying between the rests are looked for by
    // CanMergeSelection, the command's enabled test.
    if (!TwoSelectedForMerge(score, session))
        return;
    MergeToMultiBarRest(score, session, PerformanceTiming());
    context.view.SetMode(emMusic);
}

CommandState CanMergeSelection(const CommandContext& context)
{
    // The check puts the two selected rests in page order.
    const Score& score = context.score;
    // The context is const but its members are references, so the session can still be changed by
    // the reordering.
    EditSession& session = context.session;
    const std::string bar = BarWord(false, context.settings.Terminology);
    // This test must come first, since it settles the order of the rests before the second test
    // looks between them. Each failure gives its own hint.
    if (!TwoSelectedForMerge(score, session))
        return CommandState(false, "Shift+click the whole-" + bar + " rests of the first and the last " + bar
                                       + " to merge, and nothing else");
    if (!CanMergeToMultiBarRest(score, session))
        return CommandState(false, OtherNotesBetweenRests);
    return CommandState();
}

} // namespace

// Selection entries are read from 1, so the vector needs a size of at least 2 before entry 1 may
// be touched. With SelectionCount 1 and size 2 the result is Selection[1]; with SelectionCount 0
// it is the focus, whatever the vector still holds. A selected object that is no bar line gives
// false without trying the focus. The stave and index are written even then, so use them only
// after true.
bool ChosenBarline(const Score& score, const EditSession& session, int& stave, int& index)
{
    if (session.SelectionCount >= 1 && session.Selection.size() > 1) {
        stave = session.Selection[1].stave;
        index = session.Selection[1].object;
    } else {
        stave = session.FocusStave;
        index = session.FocusObject;
    }
    const TScoreObject* o = ObjectPtr(score, stave, index);
    return o && o->typ == otBarline;
}

bool BarMaintenanceCommand(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    TBarform dialog(score, context.session, context.view.DialogParent());
    dialog.Preset(BarMaintenancePreset(score));
    // The dialog offers a move only when the menu command for it is enabled, so both follow one
    // rule.
    dialog.SetMoveCommandsEnabled(context.view.Commands().IsEnabled("acMoveFirstUp"),
                                  context.view.Commands().IsEnabled("acMoveLastDown"));
    if (exec(dialog) != QDialog::Accepted)
        return false;
    // Sets the dialog's own result to match the answer, because an exec that never showed the
    // dialog may not have set it.
    dialog.setResult(QDialog::Accepted);
    // The callbacks hold the context by reference and must not outlive this call. They drop the
    // results of the commands, so the value returned is that of Apply alone.
    BarMaintenanceCommands commands{[&context](int n) { GotoBar(context, n); },
                                    [&context] { MoveFirstBarUpCommand(context); },
                                    [&context] { MoveLastBarDownCommand(context); }};
    return dialog.Apply(commands);
}

bool GotoBar(const CommandContext& context, int n)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const std::optional<barcmd::BarTarget> target = barcmd::FindBar(score, n);
    // An unknown number leaves page, stave and insertion point as they were.
    if (!target) {
        ErrorBox("Bar number " + std::to_string(n) + " not found");
        return false;
    }
    context.view.GotoPage(score.Stave(target->stave).pagen, true);
    context.view.SetCurrentStave(target->stave);
    // Set before the cursor is shown, so that it appears at the bar found on the stave just made
    // current.
    session.InsertX = target->x;
    context.view.ShowStaveCursor(true);
    return true;
}

bool ForceBarNumberCommand(const CommandContext& context, const DialogExec& exec)
{
    EditSession& session = context.session;
    Score& score = context.score;
    int stave = 0, index = 0;
    if (!ChosenBarline(score, context.session, stave, index))
        return false;
    // A copy, so the dialog works on values and the score stays untouched until the number is
    // applied. Cancelling therefore has nothing to undo.
    const TBarlineData bar = score.Stave(stave).objects[index].barline;
    Tbarnumberform dialog(context.settings.Terminology, context.view.DialogParent());
    dialog.SetCurrentNumber(bar.bn);
    dialog.SetForcedNumber(bar.fbn);
    if (exec(dialog) != QDialog::Accepted)
        return false;
    return ApplyForcedBarNumber(score, session, stave, index, dialog.GetForcedNumber(), PerformanceTiming());
}

bool MoveLastBarDownCommand(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const bool moved = MoveLastBarDown(score, session, session.CurStave, true, PerformanceTiming());
    AfterMove(context);
    return moved;
}

bool MoveFirstBarUpCommand(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const bool moved = MoveFirstBarUp(score, session, session.CurStave, true, PerformanceTiming());
    AfterMove(context);
    return moved;
}

void InstallBarCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acBarmaintain", "Bar Maintenance", "", "&Bar",
                                  [](CommandContext& context) { BarMaintenanceCommand(context, ExecModal); },
                                  "Bar numbering, going to a bar and moving bars between systems"));
    commands.Add(MakeScoreCommand("miBarnumber", "&Bar Number", "", "&Bar", GoToBarNumber, "Go to a bar number"));
    commands.Add(MakeScoreCommand("acMoveFirstUp", "Move first bar up", "", "&Bar",
                                  [](CommandContext& context) { MoveFirstBarUpCommand(context); },
                                  "Move the first bar of this system to the end of the previous system"));
    commands.Add(MakeScoreCommand("acMoveLastDown", "Move last bar down", "", "&Bar",
                                  [](CommandContext& context) { MoveLastBarDownCommand(context); },
                                  "Move the last bar of this system to the start of the next system"));
    commands.Add(MakeScoreCommand("acRenBars", "R&enumber barlines", "", "&Bar", RenumberBarlines,
                                  "Number the bars again"));
    // The captions are fixed when the commands are installed: Terminology 1 gives "multi-measure",
    // any other value "multi-bar".
    const bool american = commands.Settings().Terminology == 1;
    ScoreCommand merge = MakeScoreCommand(
        "acmultbarcompress", american ? "Merge to multi-measure rest" : "Merge to multi-bar rest", "", "&Bar",
        MergeRests, "Merge the bars between two selected whole-bar rests into one rest");
    merge.enabled = CanMergeSelection;
    commands.Add(merge);
    commands.Add(MakeScoreCommand("miForcebarnumbertobe", "Force bar number to be...", "", "",
                                  [](CommandContext& context) { ForceBarNumberCommand(context, ExecModal); }));
    commands.Add(MakeScoreCommand("miMultibarrestvalue",
                                  american ? "Change multi-measure rest value" : "Change multi-bar rest value", "", "",
                                  [](CommandContext& context) { barcmd::ChangeFocusMultiRestValue(context.score, context.session, PerformanceTiming()); }));
}
