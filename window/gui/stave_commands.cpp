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
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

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
constexpr int MsgNoSuchNumber = 128;
constexpr int StrSystemWord = 129;
constexpr int StrStaveWord = 130;
constexpr int StrSystemWordLower = 1291;
constexpr int StrStaveWordLower = 1301;
constexpr int StrGotoSystemCaption = 196;
constexpr int StrGotoSystemPrompt = 197;
constexpr int StrGotoStaveCaption = 198;
constexpr int StrGotoStavePrompt = 199;

constexpr int ChopLeft = 1;
constexpr int ChopRight = 2;

// Runs a change of the current stave's binding as one edit; a change that
// does nothing leaves no undo record and no modified mark, and shows the
// insertion point again.
void RunEdit(TMDIChild& window, const std::function<bool(EditTransaction&)>& change)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    EditTransaction edit(score, session, UndoScope::None());
    if (!change(edit)) {
        edit.Cancel();
        window.ShowStaveCursor(true);
    }
}

int SystemCountOfScore(const Score& score)
{
    int systems = 0;
    for (int n = 1; n <= score.NStaves; ++n)
        if (!score.Stave(n).join || n == score.NStaves)
            ++systems;
    return systems;
}

std::string StaveWord(bool capital)
{
    if (settings::Terminology == 0)
        return capital ? "Stave" : "stave";
    return capital ? "Staff" : "staff";
}

// Asks a number with the caption and prompt; false when cancelled.
bool AskNumber(int caption, int prompt, int& value)
{
    return InputNumber(LoadStr(caption), LoadStr(prompt), "", value);
}

void GotoStaveNumber(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    int typed = 0;
    if (!AskNumber(StrGotoStaveCaption, StrGotoStavePrompt, typed))
        return;
    const GotoNumber go = CorrectGotoNumber(typed, score.NStaves, false);
    if (!go.message.empty())
        ShowPlainMessage(go.message);
    window.GotoStave(go.number, true);
}

void GotoSystemNumber(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    int typed = 0;
    if (!AskNumber(StrGotoSystemCaption, StrGotoSystemPrompt, typed))
        return;
    const GotoNumber go = CorrectGotoNumber(typed, SystemCountOfScore(score), true);
    if (!go.message.empty())
        ShowPlainMessage(go.message);
    window.ShowStaveCursor(false);
    window.GotoStave(FirstStaveOfSystem(score, go.number), true);
}

void Cut(TMDIChild& window, int side)
{
    Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    RunEdit(window, [side, &score, &session](EditTransaction& edit) {
        if (!ChopStaveAtCursor(score, edit, session.CurStave, session.InsertX, side))
            return false;
        edit.ChangedPage();
        return true;
    });
}

// "Insert system below" (a copy of the current system after it) or "above".
void InsertSystem(TMDIChild& window, bool above)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    if (above ? system.first > 1 : system.last < score.NStaves)
        ShowWarningOnce(above ? MsgSystemAboveAdvice : MsgSystemBelowAdvice, WarnAllButLevel4, false);
    bool done = false;
    {
        EditTransaction edit(score, session, UndoScope::None());
        done = above ? DuplicateSystem(score, session, edit, system.first, system.first - 1, true)
                     : DuplicateSystem(score, session, edit, system.first, system.last, false);
        if (!done)
            edit.Cancel();
    }
    if (done)
        window.GotoStave(above ? system.first : system.last + 1, true);
}

void DeleteCurrentSystem(TMDIChild& window)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    if (GetStaveGroup(score, 1).last >= score.NStaves) {
        ErrorBox(LoadStr(MsgOnlySystem));
        return;
    }
    if (ShowWarningOnce(MsgDeleteSystem, WarnBeginnerAndStandard, true) != mrOK)
        return;
    RunEdit(window, [&score, &session](EditTransaction& edit) { return DeleteSystem(score, session, edit, session.CurStave); });
}

void NewSystem(TMDIChild& window)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic)
        return;
    if (PlacingNow(session))
        SetPlacing(score, session, false);
    const AddedSystem added = AddSystem(score, session, PerformanceTiming());
    if (added.first > 0) {
        window.GotoStave(added.first, true);
        window.SetInsertX(added.musicX);
    }
    window.UpdateMenus();
}

void SortStave(TMDIChild& window)
{
    const EditSession& session = window.Session();
    RunEdit(window, [&session](EditTransaction& edit) {
        edit.Save(UndoScope::Stave(session.CurStave));
        edit.Changed(session.CurStave);
        return true;
    });
}

} // namespace

GotoNumber CorrectGotoNumber(int typed, int count, bool system)
{
    GotoNumber go;
    go.number = typed > count ? count : typed < 1 ? 1 : typed;
    if (go.number != typed && settings::UserLevel < 3) {
        const std::string word = LoadStr(system ? StrSystemWord : StrStaveWord);
        const std::string lower = LoadStr(system ? StrSystemWordLower : StrStaveWordLower);
        char text[256];
        std::snprintf(text, sizeof text, LoadStr(MsgNoSuchNumber).c_str(), word.c_str(), typed, lower.c_str(),
                      go.number);
        go.message = text;
    }
    return go;
}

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

void DeleteCurrentStave(TMDIChild& window)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    if (score.NStaves <= 1) {
        ErrorBox(LoadStr(966));
        return;
    }
    if (ShowWarningOnce(MsgDeleteStave, WarnBeginnerAndStandard, true) != mrOK)
        return;
    RunEdit(window, [&score, &session](EditTransaction& e) { return DeleteCurrentStaveRecord(score, session, e); });
}

void AddStave(TMDIChild& window, bool above)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    RunEdit(window, [above, &score, &session](EditTransaction& edit) {
        return above ? InsertStaves(score, session, edit, session.CurStave - 1, true, true) : InsertStaves(score, session, edit, session.CurStave, false, true);
    });
}

void ChangeStaveSize(TMDIChild& window)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    bool small = false;
    {
        EditTransaction edit(score, session, UndoScope::None());
        small = ToggleStaveSize(score, session, edit);
    }
    window.ShowStaveCursor(true);
    window.UpdateMenus();
    if (small)
        ShowWarningOnce(MsgSmallStave, WarnBeginnerAndStandard, false);
}

void TogglePageBreakAfter(TMDIChild& window)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return;
    {
        // Every stave may move to another page.
        EditTransaction edit(score, session, UndoScope::WholeScore(score));
        TStave& stave = score.Stave(session.CurStave);
        stave.pagebreak = stave.pagebreak ? 0 : 1;
        PaginateSystems(score, session, window.PageImageHeight());
        edit.ChangedPage();
    }
    window.Commands().SetChecked("miPageBreakAfter", score.Stave(session.CurStave).pagebreak != 0);
}

bool AdjustVerticalSpacing(TMDIChild& window, const DialogExec& exec)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic)
        return false;
    TVertJust dialog(&window);
    dialog.setResult(exec(dialog));
    return dialog.Apply(score, session, Frame().CurrentPage(),
                        [&score, &session](std::uint16_t page, bool equalSystems) { RespaceSystems(score, session, page, equalSystems); });
}

bool RunSystemWizardCommand(TMDIChild& window, const DialogExec& exec)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || session.CurStave < 1 || session.CurStave > score.NStaves)
        return false;
    return RunSystemWizard(score, session, session.CurStave, [&window, &exec](SystemWizard& wizard) {
        TSysWizform form(window.EditedScore(), window.Session(), &window);
        form.SetStaveCount(wizard.StaveCount());
        for (int k = 1; k <= wizard.StaveCount(); ++k)
            form.PutDefinition(k, wizard.Definition(k));
        form.SetSourceChoice(int(WizardSource::CurrentSystem));
        form.ShowStave(1);
        exec(form);
        wizard = form.Model();
    });
}

bool StaveAttributesDialog(TMDIChild& window, const DialogExec& exec)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int n = session.CurStave;
    if (n < 1 || n > score.NStaves)
        return false;
    Tbindform form(score, session, &window);
    form.Preset(StaveAttributesOf(score, n), n == score.NStaves);
    form.staveHasTwoParts = [n, &score] { return playback::StaveChordsMixed(score, n, true) == 2; };
    if (exec(form) != QDialog::Accepted)
        return false;
    {
        EditTransaction edit(score, session, UndoScope::None());
        ApplyStaveAttributes(score, session, edit, n, form.Answers(), window.PageImageHeight());
    }
    window.SetCurrentStave(n, false);
    Frame().ShowStaveInfo();
    return true;
}

void StrongRepaginateScore(TMDIChild& window)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (session.EditMode != emMusic || score.NStaves < 1)
        return;
    EditTransaction edit(score, session, UndoScope::None());
    if (StrongRepaginate(score, edit, 0) == 0) {
        edit.Cancel();
        return;
    }
    window.SetCurrentStave(1, false);
    window.GotoPage(1, true);
    edit.ChangedPage();
}

void InstallStaveCommands(ScoreCommands& commands)
{
    const std::string stave = StaveWord(false);
    auto add = [&commands](const char* name, const std::string& caption, const char* shortcut, const char* menu,
                           std::function<void(TMDIChild&)> run, const char* hint = "") {
        commands.Add(MakeScoreCommand(name, caption.c_str(), shortcut, menu, std::move(run), hint));
    };
    auto del = [](TMDIChild& w) { DeleteCurrentStave(w); };
    add("acDelstave", "Delete this stave", "", "", del, "Delete the current stave");
    add("DeleteStaveitem", "Delete this " + stave, "", "&Stave", del);
    add("NewstaveAbove", "Add new " + stave + " above", "", "&Stave", [](TMDIChild& w) { AddStave(w, true); });
    add("NewstaveBelow", "Add new " + stave + " below", "", "&Stave", [](TMDIChild& w) { AddStave(w, false); });
    add("acJoindown", "Join to stave below", "", "&Stave",
        [](TMDIChild& w) { RunEdit(w, [&w](EditTransaction& e) { return JoinToStaveBelow(w.EditedScore(), w.Session(), e); }); });
    add("acnojoindown", "Separate from stave below", "", "&Stave",
        [](TMDIChild& w) { RunEdit(w, [&w](EditTransaction& e) { return SeparateFromStaveBelow(w.EditedScore(), w.Session(), e); }); });
    add("acBracebelow", "Brace with stave below", "", "&Stave",
        [](TMDIChild& w) { RunEdit(w, [&w](EditTransaction& e) { return BraceWithStaveBelow(w.EditedScore(), w.Session(), e, true); }); });
    add("acNobracebelow", "Do not brace below", "", "&Stave",
        [](TMDIChild& w) { RunEdit(w, [&w](EditTransaction& e) { return BraceWithStaveBelow(w.EditedScore(), w.Session(), e, false); }); });
    add("Bindtonext", "&Bind to next " + stave, "", "&Stave", [](TMDIChild& w) { RunEdit(w, [&w](EditTransaction& e) { return ToggleJoinToNext(w.EditedScore(), w.Session(), e); }); });
    add("acChangesize", "Toggle " + stave + " size", "", "&Stave", ChangeStaveSize);
    // The stave menu's two sides of the same toggle, each enabled for the
    // size it leaves.
    add("miSmallStave", "Make stave small size", "", "", ChangeStaveSize);
    add("miNormalStave", "Make stave normal size", "", "", ChangeStaveSize);
    add("chopleft", "Cut " + stave + " &left at the cursor", "", "&Stave", [](TMDIChild& w) { Cut(w, ChopLeft); });
    add("Chopright", "Cut " + stave + " &right at the cursor", "", "&Stave",
        [](TMDIChild& w) { Cut(w, ChopRight); });
    add("Sortstaveitem", "Sor&t stave", "", "&Stave", SortStave);
    add("acStaveAttributes", "Properties", "", "&Stave",
        [](TMDIChild& w) { StaveAttributesDialog(w, ExecModal); });

    ScoreCommand pageBreak = MakeScoreCommand("miPageBreakAfter", "Page Break After", "", "S&ystem",
                                              TogglePageBreakAfter);
    pageBreak.checkable = true;
    commands.Add(pageBreak);
    add("acnewsystembelow", "Insert system below", "", "S&ystem", [](TMDIChild& w) { InsertSystem(w, false); });
    add("acNewsystemabove", "Insert system above", "", "S&ystem", [](TMDIChild& w) { InsertSystem(w, true); });
    add("acDelsystem", "Delete System", "", "S&ystem", DeleteCurrentSystem);
    add("acSysWiz", "System Construction Wizard", "", "S&ystem",
        [](TMDIChild& w) { RunSystemWizardCommand(w, ExecModal); });
    add("acNewsystem", "New System", "", "S&ystem", NewSystem, "Add a system after the last one");
    add("AdjustStaveverticalspacing1", "&Adjust vertical stave spacing", "", "S&ystem",
        [](TMDIChild& w) { AdjustVerticalSpacing(w, ExecModal); });
    add("Systemnumber1", "&System number...", "", "&Page", GotoSystemNumber, "Jump to system number");
    add("Stavenumber1", "Sta&ve number...", "", "&Page", GotoStaveNumber, "Jump to stave number");
    add("miStrongRepaginate", "Strong Repaginate", "Ctrl+Shift+F5", "&Tools", StrongRepaginateScore);
}
