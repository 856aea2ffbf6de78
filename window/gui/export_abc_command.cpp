#include "window/gui/export_abc_command.h"

#include "dialogs/export_abc_dialog.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

void ExportAsAbc(TMDIChild& window, const DialogExec& exec)
{
    if (EditMode != emMusic || NStaves < 1)
        return;
    TfrmExportABC form(window.EditedScore(), &window);
    exec(form);
}

void InstallExportAbcCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acExportABC", "&Export as ABC", "", "&Tools", [](TMDIChild& w) { ExportAsAbc(w, ExecModal); },
        "Write the score as a tune in ABC notation, into a new or an existing tune book"));
}
