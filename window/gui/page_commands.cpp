/*
 * Runs the page commands: editing the header or footer strip, page numbering, facts about a stave,
 * and redrawing. Header and footer editing is a mode of the score window: entering it saves the
 * current stave, page and insertion x in the view's edit state and sets stave and page to 0, and
 * leaving it restores them, so the two halves must stay paired. Numbering instead writes the
 * score's settings directly after OK. Functions that open a dialog take the routine that runs it
 * as a parameter, and the installed commands pass ExecModal.
 */
#include "window/gui/page_commands.h"

#include "dialogs/headers_footers_dialog.h"
#include "dialogs/page_numbering_dialog.h"
#include "dialogs/stave_info_dialog.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/score.h"
#include "window/edit_state.h"
#include "window/gui/page_layout_commands.h"
#include "window/gui/score_commands.h"
#include "window/pointer_hits.h"

namespace {

// Sets the button from the edit mode instead of trusting its own state: a checkable action flips
// when clicked, so after a cancelled dialog it would otherwise stay pressed.
void ShowPressed(const CommandContext& context)
{
    const EditSession& session = context.session;
    context.view.Commands().SetChecked("acHeadFoot", session.EditMode != emMusic);
}

// Returns true once the strip is open. On each false return the stave, page and mode are those the
// user had, because the session is not touched until the dialog has been accepted.
bool EnterHeaderFooter(const CommandContext& context, const DialogExec& exec)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    // Without a margin to write in, the dialog would offer nothing.
    if (!HeaderOrFooterMarginUsable(score.PageLayout)) {
        TellNoHeaderFooterMargins();
        return false;
    }
    TchooseHF ask(score.PageLayout, context.settings.MeasureUnits, context.settings.DefaultformColour,
                  context.view.DialogParent());
    // OK with neither header nor footer chosen counts as a cancel. If both were reported, the
    // header would win below.
    if (exec(ask) != QDialog::Accepted || (!ask.IsHeader() && !ask.IsFooter()))
        return false;
    const bool header = ask.IsHeader();
    const std::uint8_t mode = header ? emHeader : emFooter;
    // The place in the music is saved before stave and page are set to 0; LeaveHeaderFooter has no
    // other record of where to return.
    context.view.Edit().headFootStave = session.CurStave;
    context.view.Edit().headFootPage = context.session.CurrentPage();
    context.view.Edit().headFootInsertX = session.InsertX;
    session.CurStave = 0;
    context.session.SetCurrentPage(0);
    context.view.SetMode(mode);
    // SetMode's success is judged by the mode the session is in afterwards. InsertX needs no
    // restoring here, as it was saved but not changed.
    if (session.EditMode != mode) {
        // The strip could not be made: back where the user was.
        session.CurStave = std::uint16_t(context.view.Edit().headFootStave);
        context.session.SetCurrentPage(std::uint16_t(context.view.Edit().headFootPage));
        return false;
    }
    context.view.Pages()->DrawHeaderFooterStave(header);
    Frame().ShowStaveInfo();
    return true;
}

// Undoes what EnterHeaderFooter set up. Stave and page are put back before the switch to emMusic,
// so that the mode change and the cursor drawn after it find the music position and not stave 0.
void LeaveHeaderFooter(const CommandContext& context)
{
    EditSession& session = context.session;
    session.InsertX = context.view.Edit().headFootInsertX;
    session.CurStave = std::uint16_t(context.view.Edit().headFootStave);
    context.session.SetCurrentPage(std::uint16_t(context.view.Edit().headFootPage));
    context.view.SetMode(emMusic);
    context.view.ShowStaveCursor(true);
    Frame().ShowStaveInfo();
}

} // namespace

// Toggles the mode: music opens the strip; otherwise the strip is left, with any text entry in it
// ended first. The result compares modes before and after, so a cancelled dialog gives false.
bool HeadFootExecute(const CommandContext& context, const DialogExec& exec)
{
    const EditSession& session = context.session;
    const std::uint8_t before = session.EditMode;
    if (session.EditMode == emMusic)
        EnterHeaderFooter(context, exec);
    else if (!LeaveHeaderFooterEditing(context))
        LeaveHeaderFooter(context);
    ShowPressed(context);
    return session.EditMode != before;
}

// Returns false, with no place restored, when no header or footer is being edited. Text typed into
// the music is such a case, since its previous mode is not a strip's.
bool LeaveHeaderFooterEditing(const CommandContext& context)
{
    const EditSession& session = context.session;
    // A text typed into the strip ends first, back in the strip's mode.
    if (session.EditMode == emText && IsHeaderFooterMode(session.PrevEditMode))
        context.view.SetMode(emMusic);
    if (!IsHeaderFooterMode(session.EditMode))
        return false;
    LeaveHeaderFooter(context);
    ShowPressed(context);
    return true;
}

bool PageNumExecute(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    TFormPageNum dialog(context.session.CurrentPage(), score.PageCount, context.settings.Terminology, context.view.DialogParent());
    // A reference into the score: the assignments after OK take effect there directly, which is
    // why the transaction is opened before the first of them.
    TScoreSettings& s = score.ScoreSettings;
    dialog.SetNumberingOn(s.withpn);
    dialog.SetPosition(s.pnpos);
    dialog.SetFirstNumber(s.startpage);
    dialog.SetOnFirstPage(s.pnpg1);
    dialog.SetAlternating(s.pnalt);
    dialog.SetStyle(s.pnstyle);
    dialog.SetFontFlags(s.pnfstyle);
    if (exec(dialog) != QDialog::Accepted)
        return false;
    // The numbering is a setting of the score, not of its staves: there is
    // no stave to save for undo.
    EditTransaction edit(score, session, UndoScope::None());
    s.withpn = dialog.GetNumberingOn();
    s.pnpos = std::uint8_t(dialog.GetPosition());
    s.startpage = std::uint16_t(dialog.GetFirstNumber());
    s.pnpg1 = dialog.GetOnFirstPage();
    s.pnalt = dialog.GetAlternating();
    s.pnstyle = std::uint8_t(dialog.GetStyle());
    s.pnfstyle = dialog.GetFontFlags();
    // With no stave in the transaction's scope, this is what reports that the page looks
    // different. It is reached on every OK, even when no value was altered.
    edit.ChangedPage();
    return true;
}

// Shows facts about the current stave; the dialog's result is ignored because nothing is read back
// from it.
void ShowStaveInformation(const CommandContext& context, const DialogExec& exec)
{
    const EditSession& session = context.session;
    TStaveInfo info(context.settings.Terminology, context.view.DialogParent());
    info.FillStaveInfo(context.score, context.view.PageImageWidth(), session.CurStave);
    exec(info);
}

void InstallPageCommands(ScoreCommands& commands)
{
    InstallPageLayoutCommands(commands);
    auto headFoot = [](CommandContext& context) { HeadFootExecute(context, ExecModal); };
    ScoreCommand toolButton =
        MakeScoreCommand("acHeadFoot", "&Header/Footer", "", "", headFoot, "Edit the header and footer");
    // Set before the command is added. The menu entry below runs the same handler but is not
    // checkable; ShowPressed addresses the button by its name, acHeadFoot.
    toolButton.checkable = true;
    commands.Add(toolButton);
    commands.Add(MakeScoreCommand("DefineHeadersFooters", "&Header/Footer", "", "&Page", headFoot,
                                  "Edit the header and footer"));
    commands.Add(MakeScoreCommand("acPageNum", "Page Numbering", "", "&Page",
                                  [](CommandContext& context) { PageNumExecute(context, ExecModal); },
                                  "Number the pages and choose where and how"));
    commands.Add(MakeScoreCommand("miInformation", "&Image information", "", "&Page",
                                  [](CommandContext& context) { ShowStaveInformation(context, ExecModal); },
                                  "Facts about the current stave"));
    // The redraw handlers use Pages() without a null check, so these commands are tied to
    // HasPages; a new one that calls Pages() needs the same condition.
    commands.Add(Needing(HasPages, MakeScoreCommand("acRedraw", "&Redraw", "F5", "&Page",
                                  [](CommandContext& context) { context.view.Pages()->acRedrawExecute(); }, "Redraw the page")));
    // The stave menu's.
    commands.Add(Needing(HasPages, MakeScoreCommand("RedrawSystem1", "Redraw System", "", "",
                                  [](CommandContext& context) { context.view.Pages()->RedrawSystem1Click(); })));
    commands.Add(Needing(HasPages, MakeScoreCommand("Redrawstave1", "Redraw stave", "", "",
                                  [](CommandContext& context) { context.view.Pages()->Redrawstave1Click(); })));
}
