#include "window/gui/system_layout_commands.h"

#include "layout/justify.h"
#include "layout/stave_starts.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

bool JustifySystemExecute(TMDIChild& window)
{
    if (!StaveExists(CurStave))
        return false;
    const StaveRange system = GetStaveGroup(CurStave);
    if (!JustifyCurrent(StavesMusicStart(system.first, system.last), true))
        return false;
    window.ShowStaveCursor(true);
    return true;
}

int CourtesyKeySigsExecute(TMDIChild& window)
{
    if (NStaves < 1)
        return 0;
    EditTransaction edit(UndoScope::Staves(1, NStaves));
    const int added = AddCourtesyKeySigs(edit, 1, NStaves);
    if (added == 0) {
        edit.Cancel();
        return 0;
    }
    edit.ChangedPage();
    edit.Commit();
    window.ShowStaveCursor(true);
    return added;
}

void InstallSystemLayoutCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acJustifyall", "Justify system", "", "&Bar",
                                  [](TMDIChild& window) { JustifySystemExecute(window); }));
    commands.Add(MakeScoreCommand("micourtesykeysigchanges", "Add courtesy keysig changes at stave end", "",
                                  "&Bar", [](TMDIChild& window) { CourtesyKeySigsExecute(window); }));
}
