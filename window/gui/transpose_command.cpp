#include "window/gui/transpose_command.h"

#include "dialogs/transpose_dialog.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

bool TransposeWithDialog(TMDIChild& window, const DialogExec& exec)
{
    TXposeForm form(window.EditedScore(), window.Session(), &window);
    exec(form);
    return form.Transposed();
}

void InstallTransposeCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("Transpose", "Transpose...", "", "&Tools",
                                  [](TMDIChild& window) { TransposeWithDialog(window, ExecModal); },
                                  "Transpose this stave, the whole score or the staves of a name"));
}
