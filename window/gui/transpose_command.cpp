/*
 * Runs the transpose dialog and registers its command.
 */
#include "window/gui/transpose_command.h"

#include "dialogs/transpose_dialog.h"
#include "window/gui/score_commands.h"

bool TransposeWithDialog(const CommandContext& context, const DialogExec& exec)
{
    TXposeForm form(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
    // The result of exec is dropped; the form itself is asked whether it transposed, so the answer
    // does not depend on how the dialog was closed.
    exec(form);
    return form.Transposed();
}

void InstallTransposeCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("Transpose", "Transpose...", "", "&Tools",
                                  [](CommandContext& context) { TransposeWithDialog(context, ExecModal); },
                                  "Transpose this stave, the whole score or the staves of a name"));
}
