#include "window/gui/system_layout_commands.h"

#include "layout/justify.h"
#include "layout/bar_numbers.h"
#include "layout/stave_starts.h"
#include "layout/system_tidy.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <cstdint>
#include <string>

bool JustifySystemExecute(TMDIChild& window)
{
    if (!StaveExists(TheScore, CurStave))
        return false;
    const StaveRange system = GetStaveGroup(TheScore, CurStave);
    if (!JustifyCurrent(TheScore, TheSession, StavesMusicStart(TheScore, system.first, system.last), true))
        return false;
    window.ShowStaveCursor(true);
    return true;
}

int CourtesyKeySigsExecute(TMDIChild& window)
{
    if (NStaves < 1)
        return 0;
    EditTransaction edit(TheScore, TheSession, UndoScope::Staves(1, NStaves));
    const int added = AddCourtesyKeySigs(TheScore, edit, 1, NStaves);
    if (added == 0) {
        edit.Cancel();
        return 0;
    }
    edit.ChangedPage();
    edit.Commit();
    window.ShowStaveCursor(true);
    return added;
}

namespace {

constexpr std::uint16_t RepeatEnds = (1u << 3) | (1u << 4);
constexpr std::uint16_t AnyBarline = (1u << 10) - 1;

bool IsRepeatEnd(int style) { return style == 3 || style == 4; }

} // namespace

bool TimeBarAllowed(int kind)
{
    if (!StaveExists(TheScore, CurStave))
        return false;
    const int top = GetStaveGroup(TheScore, CurStave).first;
    if (kind == 1)
        return IsRepeatEnd(BarlineStyleAfter(TheScore, top, InsertX));
    const int before = BarlineStyleBefore(TheScore, top, InsertX);
    return IsRepeatEnd(before) || before == 9;
}

bool TimeBarExecute(TMDIChild& window, int kind)
{
    if (!TimeBarAllowed(kind))
        return false;
    const int top = GetStaveGroup(TheScore, CurStave).first;
    const int x1 = BarlineAtOrBefore(TheScore, top, InsertX);
    const int x2 = kind == 1 ? NextBarlineInMask(TheScore, top, InsertX, RepeatEnds) - 5
                             : NextBarlineInMaskAfter(TheScore, top, InsertX, AnyBarline);
    EditTransaction edit(TheScore, TheSession, UndoScope::Stave(CurStave));
    if (!AddTimeBar(TheScore, CurStave, x1, x2, 12, "Times New Roman", kind == 1 ? "1" : "2", kind)) {
        edit.Cancel();
        return false;
    }
    edit.Changed(CurStave);
    edit.Commit();
    window.ShowStaveCursor(true);
    return true;
}

void InstallSystemLayoutCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acJustifyall", "Justify system", "", "&Bar",
                                  [](TMDIChild& window) { JustifySystemExecute(window); }));
    commands.Add(MakeScoreCommand("micourtesykeysigchanges", "Add courtesy keysig changes at stave end", "",
                                  "&Bar", [](TMDIChild& window) { CourtesyKeySigsExecute(window); }));
    for (const int kind : {1, 2}) {
        ScoreCommand timeBar = MakeScoreCommand(kind == 1 ? "miMake1sttimebar" : "miMake2ndtimebar", "", "", "&Bar",
                                                [kind](TMDIChild& window) { TimeBarExecute(window, kind); });
        timeBar.caption = QString::fromStdString(std::string(kind == 1 ? "Make 1st time " : "Make 2nd time ")
                                                 + BarWord(false));
        timeBar.enabled = [kind](const TMDIChild&) { return TimeBarAllowed(kind); };
        commands.Add(timeBar);
    }
}
