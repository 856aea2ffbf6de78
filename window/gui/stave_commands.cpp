/*
 * Carries the stave and system commands from a click to the layout engines. InstallStaveCommands
 * ties each caption to a handler, and an editing handler checks its preconditions, asks or warns
 * if needed, opens an EditTransaction and passes it to a layout function. Where the layout
 * function answers whether it changed something, the handler can go through RunEdit, which cancels
 * the transaction on false. Stave numbers count from 1, and a system is a run of staves linked by
 * their join marks, so the two jumps by number share one correction step and differ in how the
 * number becomes a stave. Handlers that move the view do so after the layout call.
 */
#include "window/gui/stave_commands.h"

#include "dialogs/stave_attributes_dialog.h"
#include "dialogs/system_wizard_dialog.h"
#include "dialogs/vertical_spacing_dialog.h"
#include "files/system_wizard_apply.h"
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "layout/system_adding.h"
#include "layout/system_chop.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/strings.h"
#include "playback/performance_timing.h"
#include "playback/stave_voices.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "window/stave_attributes.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int MsgDeleteStave = 713;
constexpr int MsgSmallStave = 1062;
constexpr int MsgSystemAboveAdvice = 1083;
constexpr int MsgSystemBelowAdvice = 1084;
constexpr int MsgOnlySystem = 1085;
constexpr int MsgDeleteSystem = 1086;
// Used as a printf format with a string, an int, a string and an int in that order
// (CorrectGotoNumber), so the loaded text must keep matching conversions.
constexpr int MsgNoSuchNumber = 128;
constexpr int StrSystemWord = 129;
constexpr int StrStaveWord = 130;
constexpr int StrSystemWordLower = 1291;
constexpr int StrStaveWordLower = 1301;
constexpr int StrGotoSystemCaption = 196;
constexpr int StrGotoSystemPrompt = 197;
constexpr int StrGotoStaveCaption = 198;
constexpr int StrGotoStavePrompt = 199;

// Passed unchanged through Cut to ChopStaveAtCursor, so both ends must agree on the values.
constexpr int ChopLeft = 1;
constexpr int ChopRight = 2;

// Runs a change of the current stave's binding as one edit; a change that
// does nothing leaves no undo record and no modified mark, and shows the
// insertion point again.
void RunEdit(const CommandContext& context, const std::function<bool(EditTransaction&)>& change)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Checked before the transaction opens, so a command outside music mode or without a valid
    // current stave starts no edit. The change may therefore rely on CurStave lying in 1..NStaves.
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    // No stave is named for undo here: a change that needs one saved does it itself, as SortStave
    // does with edit.Save. On success neither Commit nor Cancel is called, so ending the edit is
    // left to the transaction going out of scope.
    EditTransaction edit(score, session, UndoScope::None());
    if (!change(edit)) {
        edit.Cancel();
        context.view.ShowStaveCursor(true);
    }
}

// Counts systems by the staves that close them: one whose join is unset, and the last stave
// whatever its join says. Joins 1, 0, 1, 1 on four staves count stave 2 and stave 4, giving 2. A
// score without staves gives 0.
int SystemCountOfScore(const Score& score)
{
    int systems = 0;
    for (int n = 1; n <= score.NStaves; ++n)
        if (!score.Stave(n).join || n == score.NStaves)
            ++systems;
    return systems;
}

std::string StaveWord(std::uint8_t terminology, bool capital)
{
    // Terminology 0 alone selects this spelling; every other value falls through to the one below.
    if (terminology == 0)
        return capital ? "Stave" : "stave";
    return capital ? "Staff" : "staff";
}

// Asks a number with the caption and prompt; false when cancelled.
bool AskNumber(int caption, int prompt, int& value)
{
    return InputNumber(LoadStr(caption), LoadStr(prompt), "", value);
}

// A number out of range is not refused: the user may see a message, and the jump then goes to the
// nearest stave. In a score of 12 staves, 25 goes to stave 12.
void GotoStaveNumber(const CommandContext& context)
{
    const Score& score = context.score;
    int typed = 0;
    if (!AskNumber(StrGotoStaveCaption, StrGotoStavePrompt, typed))
        return;
    const GotoNumber go = CorrectGotoNumber(typed, score.NStaves, false, context.settings.UserLevel);
    if (!go.message.empty())
        ShowPlainMessage(go.message);
    context.view.GotoStave(go.number, true);
}

// The view jumps by stave, so the corrected system number is turned into that system's first
// stave. SystemCountOfScore sets the upper limit and FirstStaveOfSystem looks the number up, so
// both must read the join marks alike, or a number within the limit could fail to find its system.
void GotoSystemNumber(const CommandContext& context)
{
    const Score& score = context.score;
    int typed = 0;
    if (!AskNumber(StrGotoSystemCaption, StrGotoSystemPrompt, typed))
        return;
    const GotoNumber go = CorrectGotoNumber(typed, SystemCountOfScore(score), true, context.settings.UserLevel);
    if (!go.message.empty())
        ShowPlainMessage(go.message);
    context.view.ShowStaveCursor(false);
    context.view.GotoStave(FirstStaveOfSystem(score, go.number), true);
}

void Cut(const CommandContext& context, int side)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    // The lambda reads CurStave and InsertX when RunEdit calls it, after the stave has been
    // checked. A false answer from the chop cancels the edit, so the page is marked changed only
    // after a real cut.
    RunEdit(context, [side, &score, &session](EditTransaction& edit) {
        if (!ChopStaveAtCursor(score, edit, session.CurStave, session.InsertX, side))
            return false;
        edit.ChangedPage();
        return true;
    });
}

// "Insert system below" (a copy of the current system after it) or "above".
void InsertSystem(const CommandContext& context, bool above)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    // The advice appears when other staves already lie on the side where the copy goes: before the
    // system for "above", after it for "below". Its answer is not looked at, so it cannot stop the
    // insertion.
    if (above ? system.first > 1 : system.last < score.NStaves)
        ShowWarningOnce(above ? MsgSystemAboveAdvice : MsgSystemBelowAdvice, WarnAllButLevel4, false);
    bool done = false;
    {
        // The inner braces end the transaction before the view moves, so GotoStave works on a
        // score whose edit is finished.
        EditTransaction edit(score, session, UndoScope::None());
        // The number after system.first is the stave the copy follows. For a system on staves 3 to
        // 4, "above" passes 2 and "below" passes 4. The first system passes 0 for "above".
        done = above ? DuplicateSystem(score, session, edit, system.first, system.first - 1, true)
                     : DuplicateSystem(score, session, edit, system.first, system.last, false);
        if (!done)
            edit.Cancel();
    }
    // A copy placed above takes over the old first number, while one placed below starts just
    // after the old last stave: for staves 3 to 4 the view goes to stave 3 or stave 5.
    if (done)
        context.view.GotoStave(above ? system.first : system.last + 1, true);
}

void DeleteCurrentSystem(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    // If the group of stave 1 reaches the last stave, the score is a single system and may not be
    // deleted. The test stands before the question, so nobody is asked to confirm a deletion that
    // is then refused.
    if (GetStaveGroup(score, 1).last >= score.NStaves) {
        ErrorBox(LoadStr(MsgOnlySystem));
        return;
    }
    // Anything but mrOK leaves before RunEdit, so a declined question opens no edit.
    if (ShowWarningOnce(MsgDeleteSystem, WarnBeginnerAndStandard, true) != mrOK)
        return;
    RunEdit(context, [&score, &session](EditTransaction& edit) { return DeleteSystem(score, session, edit, session.CurStave); });
}

void NewSystem(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Music mode is the sole condition: the system goes at the end of the score, so no valid
    // current stave is required.
    if (session.EditMode != emMusic)
        return;
    // What is in hand is dropped, as Esc drops it: its reserved slot goes
    // with it, so nothing of it stays in the score unseen.
    AbandonPendingObject(score, session, context.view.Edit());
    // AddSystem is given no transaction, so this handler has nothing to cancel. A first stave of 0
    // or less in its answer means that no system was added, and then only the menus are refreshed.
    const AddedSystem added = AddSystem(score, session, PerformanceTiming());
    if (added.first > 0) {
        context.view.GotoStave(added.first, true);
        // The insertion point is set after GotoStave, so that the music start of the new system is
        // the position left standing. A view may have no pointer area, hence the test.
        if (PointerArea* pointer = context.view.Pointer())
            pointer->SetInsertX(added.musicX);
    }
    context.view.UpdateMenus();
}

void SortStave(const CommandContext& context)
{
    const EditSession& session = context.session;
    RunEdit(context, [&session](EditTransaction& edit) {
        // RunEdit names no stave for undo, so the stave is saved here, and before it is reported
        // as changed. In the other order the saved state could already be the changed one.
        edit.Save(UndoScope::Stave(session.CurStave));
        edit.Changed(session.CurStave);
        return true;
    });
}

} // namespace

GotoNumber CorrectGotoNumber(int typed, int count, bool system, std::uint8_t userLevel)
{
    GotoNumber go;
    // Clamps to 1..count, given a count of at least 1: with 12 staves, 15 becomes 12, 0 becomes 1
    // and 7 stands.
    go.number = typed > count ? count : typed < 1 ? 1 : typed;
    // From user level 3 upwards the correction is made silently; callers take an empty message as
    // nothing to show.
    if (go.number != typed && userLevel < 3) {
        const std::string word = LoadStr(system ? StrSystemWord : StrStaveWord);
        const std::string lower = LoadStr(system ? StrSystemWordLower : StrStaveWordLower);
        char text[256];
        // The format and both words come from the string table, so their length is not known here;
        // snprintf cuts the message at 255 characters instead of overrunning the buffer.
        std::snprintf(text, sizeof text, LoadStr(MsgNoSuchNumber).c_str(), word.c_str(), typed, lower.c_str(),
                      go.number);
        go.message = text;
    }
    return go;
}

// Walks the staves and steps the system number after each stave that is not joined to the next.
// With joins 1, 0, 0 and n = 2, staves 1 and 2 are system 1 and stave 3 is the answer. The
// comparison precedes the step, so each stave is tested under its own system's number. An n that
// matches no system gives the last stave.
int FirstStaveOfSystem(const Score& score, int n)
{
    int system = 1;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (system == n)
            return s;
        if (!score.Stave(s).join)
            ++system;
    }
    return score.NStaves;
}

void DeleteCurrentStave(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    // The only stave is refused before the question is put, as with the last system in
    // DeleteCurrentSystem.
    if (score.NStaves <= 1) {
        ErrorBox(LoadStr(966));
        return;
    }
    if (ShowWarningOnce(MsgDeleteStave, WarnBeginnerAndStandard, true) != mrOK)
        return;
    RunEdit(context, [&score, &session](EditTransaction& e) { return DeleteCurrentStaveRecord(score, session, e); });
}

void AddStave(const CommandContext& context, bool above)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Mode and current stave are left to RunEdit to check. "Above" passes the stave before the
    // current one, which is 0 when the current stave is the first; "below" passes the current
    // stave itself.
    RunEdit(context, [above, &score, &session](EditTransaction& edit) {
        return above ? InsertStaves(score, session, edit, session.CurStave - 1, true, true) : InsertStaves(score, session, edit, session.CurStave, false, true);
    });
}

void ChangeStaveSize(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    // Holds the size the stave has after the toggle, not whether something changed. That is why
    // RunEdit is not used here: it would take "now normal size" for "nothing done" and cancel the
    // edit.
    bool small = false;
    {
        EditTransaction edit(score, session, UndoScope::None());
        small = ToggleStaveSize(score, session, edit);
    }
    context.view.ShowStaveCursor(true);
    context.view.UpdateMenus();
    // Only the step to small size warns, and it does so after the edit has ended and the view is
    // up to date.
    if (small)
        ShowWarningOnce(MsgSmallStave, WarnBeginnerAndStandard, false);
}

void TogglePageBreakAfter(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    {
        // Every stave may move to another page.
        EditTransaction edit(score, session, UndoScope::WholeScore(score));
        // The break belongs to the system: pagination and the reflow read it
        // on its last stave, whichever stave the caret is on. A mark left on
        // another of its staves breaks nothing, and goes.
        const bool broken = score.Stave(system.last).pagebreak == 0;
        // For a system on staves 4 to 6 without a break, the marks become 0, 0, 1; the next toggle
        // makes them 0, 0, 0. The wanted state is read before the loop, so clearing marks on the
        // way cannot alter it.
        for (int n = system.first; n <= system.last; ++n)
            score.Stave(n).pagebreak = broken && n == system.last ? 1 : 0;
        // Runs inside the transaction, so the new page numbers and the break mark are undone
        // together.
        PaginateSystems(score, session, context.view.PageImageHeight());
        edit.ChangedPage();
    }
    context.view.UpdateActionStates();
}

bool AdjustVerticalSpacing(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic)
        return false;
    TVertJust dialog(context.view.DialogParent());
    // The exec function handed in need not run the dialog through QDialog::exec, so its answer is
    // stored in the dialog. Apply is called whatever the answer was, which leaves a cancelled
    // dialog for Apply to recognise.
    dialog.setResult(exec(dialog));
    return dialog.Apply(score, session, context.session.CurrentPage(),
                        [&score, &session](std::uint16_t page, bool equalSystems) { RespaceSystems(score, session, page, equalSystems); });
}

bool RunSystemWizardCommand(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return false;
    // The lambda is the user's part of the wizard: it copies the staves RunSystemWizard prepared
    // into the form, shows the form and copies the form's model back.
    return RunSystemWizard(score, session, context.view.ChangeSettings(), session.CurStave, [&context, &exec](SystemWizard& wizard) {
        TSysWizform form(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
        form.SetStaveCount(wizard.StaveCount());
        for (int k = 1; k <= wizard.StaveCount(); ++k)
            form.PutDefinition(k, wizard.Definition(k));
        form.SetSourceChoice(int(WizardSource::CurrentSystem));
        form.ShowStave(1);
        exec(form);
        // Copied back whatever exec answered, so RunSystemWizard has to learn from the model alone
        // whether there is something to do.
        wizard = form.Model();
    });
}

bool StaveAttributesDialog(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Taken once, so the preset, the changes and the final reselection concern the same stave even
    // if CurStave moves meanwhile.
    const int n = session.CurStave;
    if (n < 1 || n > score.NStaves)
        return false;
    Tbindform form(score, session, context.view.ChangeSettings(), context.view.DialogParent());
    form.Preset(StaveAttributesOf(score, n), n == score.NStaves);
    // Evaluated when the form asks, not when it opens. It holds a reference to the score, which
    // outlives the form.
    form.staveHasTwoParts = [n, &score] { return playback::StaveChordsMixed(score, n, true) == 2; };
    if (exec(form) != QDialog::Accepted)
        return false;
    {
        EditTransaction edit(score, session, UndoScope::None());
        ApplyStaveAttributes(score, session, edit, n, form.Answers(), context.view.PageImageHeight());
    }
    // The current stave is set again after the transaction has closed, so the view and the stave
    // information show the new attributes.
    context.view.SetCurrentStave(n, false);
    Frame().ShowStaveInfo();
    return true;
}

void StrongRepaginateScore(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic || score.NStaves < 1)
        return;
    EditTransaction edit(score, session, UndoScope::None());
    // An answer of 0 means nothing was placed; the edit is dropped and the current stave and page
    // stay as they were.
    if (StrongRepaginate(score, edit, 0) == 0) {
        edit.Cancel();
        return;
    }
    context.view.SetCurrentStave(1, false);
    context.view.GotoPage(1, true);
    edit.ChangedPage();
}

void InstallStaveCommands(ScoreCommands& commands)
{
    // Read once at installation, so the captions keep the terminology that was set at that moment.
    const std::string stave = StaveWord(commands.Settings().Terminology, false);
    auto add = [&commands](const char* name, const std::string& caption, const char* shortcut, const char* menu,
                           std::function<void(CommandContext&)> run, const char* hint = "") {
        commands.Add(MakeScoreCommand(name, caption.c_str(), shortcut, menu, std::move(run), hint));
    };
    auto del = [](CommandContext& context) { DeleteCurrentStave(context); };
    add("acDelstave", "Delete this stave", "", "", del, "Delete the current stave");
    add("DeleteStaveitem", "Delete this " + stave, "", "&Stave", del);
    add("NewstaveAbove", "Add new " + stave + " above", "", "&Stave", [](CommandContext& context) { AddStave(context, true); });
    add("NewstaveBelow", "Add new " + stave + " below", "", "&Stave", [](CommandContext& context) { AddStave(context, false); });
    // In this handler and the similar ones below, the inner lambda may hold the context by
    // reference because RunEdit calls it before returning.
    add("acJoindown", "Join to stave below", "", "&Stave",
        [](CommandContext& context) { RunEdit(context, [&context](EditTransaction& e) { return JoinToStaveBelow(context.score, context.session, e); }); });
    add("acnojoindown", "Separate from stave below", "", "&Stave",
        [](CommandContext& context) { RunEdit(context, [&context](EditTransaction& e) { return SeparateFromStaveBelow(context.score, context.session, e); }); });
    add("acBracebelow", "Brace with stave below", "", "&Stave",
        [](CommandContext& context) { RunEdit(context, [&context](EditTransaction& e) { return BraceWithStaveBelow(context.score, context.session, e, true); }); });
    add("acNobracebelow", "Do not brace below", "", "&Stave",
        [](CommandContext& context) { RunEdit(context, [&context](EditTransaction& e) { return BraceWithStaveBelow(context.score, context.session, e, false); }); });
    add("Bindtonext", "&Bind to next " + stave, "", "&Stave", [](CommandContext& context) { RunEdit(context, [&context](EditTransaction& e) { return ToggleJoinToNext(context.score, context.session, e); }); });
    add("acChangesize", "Toggle " + stave + " size", "", "&Stave", ChangeStaveSize);
    // The stave menu's two sides of the same toggle, each enabled for the
    // size it leaves.
    add("miSmallStave", "Make stave small size", "", "", ChangeStaveSize);
    add("miNormalStave", "Make stave normal size", "", "", ChangeStaveSize);
    add("chopleft", "Cut " + stave + " &left at the cursor", "", "&Stave", [](CommandContext& context) { Cut(context, ChopLeft); });
    add("Chopright", "Cut " + stave + " &right at the cursor", "", "&Stave",
        [](CommandContext& context) { Cut(context, ChopRight); });
    add("Sortstaveitem", "Sor&t stave", "", "&Stave", SortStave);
    add("acStaveAttributes", "Properties", "", "&Stave",
        [](CommandContext& context) { StaveAttributesDialog(context, ExecModal); });

    // Built by hand because the `add` helper has no way to mark a command as checkable, which must
    // be set before the command is added.
    ScoreCommand pageBreak = MakeScoreCommand("miPageBreakAfter", "Page Break After", "", "S&ystem",
                                              TogglePageBreakAfter);
    pageBreak.checkable = true;
    commands.Add(pageBreak);
    add("acnewsystembelow", "Insert system below", "", "S&ystem", [](CommandContext& context) { InsertSystem(context, false); });
    add("acNewsystemabove", "Insert system above", "", "S&ystem", [](CommandContext& context) { InsertSystem(context, true); });
    add("acDelsystem", "Delete System", "", "S&ystem", DeleteCurrentSystem);
    add("acSysWiz", "System Construction Wizard", "", "S&ystem",
        [](CommandContext& context) { RunSystemWizardCommand(context, ExecModal); });
    add("acNewsystem", "New System", "", "S&ystem", NewSystem, "Add a system after the last one");
    add("AdjustStaveverticalspacing1", "&Adjust vertical stave spacing", "", "S&ystem",
        [](CommandContext& context) { AdjustVerticalSpacing(context, ExecModal); });
    add("Systemnumber1", "&System number...", "", "&Page", GotoSystemNumber, "Jump to system number");
    add("Stavenumber1", "Sta&ve number...", "", "&Page", GotoStaveNumber, "Jump to stave number");
    add("miStrongRepaginate", "Strong Repaginate", "Ctrl+Shift+F5", "&Tools", StrongRepaginateScore);
}
