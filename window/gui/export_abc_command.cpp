/*
 * Opens the ABC export dialog over the score window from a Tools menu command, with the way the
 * dialog is run passed in by the caller.
 */
#include "window/gui/export_abc_command.h"

#include "dialogs/export_abc_dialog.h"
#include "model/score.h"
#include "window/gui/score_commands.h"

void ExportAsAbc(const CommandContext& context, const DialogExec& exec)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    // Outside music mode, or with no stave in the score, the command ends quietly.
    if (session.EditMode != emMusic || score.NStaves < 1)
        return;
    TfrmExportABC form(context.score, context.settings, context.view.DialogParent(), session);
    exec(form);
}

void InstallExportAbcCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acExportABC", "&Export as ABC", "", "&Tools", [](CommandContext& context) { ExportAsAbc(context, ExecModal); },
        "Write the score as a tune in ABC notation, into a new or an existing tune book"));
}
