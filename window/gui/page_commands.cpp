#include "window/gui/page_commands.h"

#include "dialogs/headers_footers_dialog.h"
#include "dialogs/stave_info_dialog.h"
#include "model/frame.h"
#include "model/score.h"
#include "window/edit_state.h"
#include "window/gui/page_layout_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

namespace {

void ShowPressed(TMDIChild& window)
{
    window.Commands().SetChecked("acHeadFoot", EditMode != emMusic);
}

bool EnterHeaderFooter(TMDIChild& window, const DialogExec& exec)
{
    TchooseHF ask(PageLayout, MeasureUnits, &window);
    if (exec(ask) != QDialog::Accepted || (!ask.IsHeader() && !ask.IsFooter()))
        return false;
    const bool header = ask.IsHeader();
    const std::uint8_t mode = header ? emHeader : emFooter;
    EditState.headFootStave = CurStave;
    EditState.headFootPage = Frame().CurrentPage();
    EditState.headFootInsertX = InsertX;
    CurStave = 0;
    Frame().SetCurrentPage(0);
    window.SetMode(mode);
    if (EditMode != mode) {
        // The strip could not be made: back where the user was.
        CurStave = std::uint16_t(EditState.headFootStave);
        Frame().SetCurrentPage(std::uint16_t(EditState.headFootPage));
        return false;
    }
    window.DrawHeaderFooterStave(header);
    Frame().ShowStaveInfo();
    return true;
}

void LeaveHeaderFooter(TMDIChild& window)
{
    InsertX = EditState.headFootInsertX;
    CurStave = std::uint16_t(EditState.headFootStave);
    Frame().SetCurrentPage(std::uint16_t(EditState.headFootPage));
    window.SetMode(emMusic);
    window.ShowStaveCursor(true);
    Frame().ShowStaveInfo();
}

} // namespace

bool HeadFootExecute(TMDIChild& window, const DialogExec& exec)
{
    const std::uint8_t before = EditMode;
    if (EditMode == emMusic)
        EnterHeaderFooter(window, exec);
    else
        LeaveHeaderFooter(window);
    ShowPressed(window);
    return EditMode != before;
}

void ShowStaveInformation(TMDIChild& window, const DialogExec& exec)
{
    TStaveInfo info(&window);
    info.FillStaveInfo(CurStave);
    exec(info);
}

void InstallPageCommands(ScoreCommands& commands)
{
    InstallPageLayoutCommands(commands);
    auto headFoot = [](TMDIChild& window) { HeadFootExecute(window, ExecModal); };
    ScoreCommand toolButton =
        MakeScoreCommand("acHeadFoot", "&Header/Footer", "", "", headFoot, "Edit the header and footer");
    toolButton.checkable = true;
    commands.Add(toolButton);
    commands.Add(MakeScoreCommand("DefineHeadersFooters", "&Header/Footer", "", "&Page", headFoot,
                                  "Edit the header and footer"));
    commands.Add(MakeScoreCommand("miInformation", "&Image information", "", "&Page",
                                  [](TMDIChild& window) { ShowStaveInformation(window, ExecModal); },
                                  "Facts about the current stave"));
}
