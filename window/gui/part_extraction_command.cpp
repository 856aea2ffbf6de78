#include "window/gui/part_extraction_command.h"

#include "dialogs/part_extraction_dialog.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/stave_copies.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_commands.h"

#include <optional>

void ExtractParts(const CommandContext& context, const DialogExec& exec)
{
    const Score& score = context.score;
    if (score.NStaves < 1)
        return;
    // What the wizard keeps in the score (the names it gives and the
    // renames, the parts chosen) is one edit, which Undo takes back.
    StaveCopies before(context.score, 1, score.NStaves);
    TPartExForm form(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
    form.SetPrinters(WindowPrinters(*context.view.DialogParent()));
    exec(form);
    if (before.DifferFromScore()) {
        std::optional<EditTransaction> edit;
        before.OpenEditAsBefore(context.session, edit, UndoScope::AllStaves(score));
        edit->Repaint(1, score.NStaves);
    }
    // The score was put back from its snapshot: the page is drawn afresh,
    // and the status line speaks of the score, not of the last part built.
    context.view.GotoPage(context.session.CurrentPage(), true);
    Frame().ShowStaveInfo();
}

void InstallPartExtractionCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acPartExtract", "Part &Extraction", "", "&Tools", [](CommandContext& context) { ExtractParts(context, ExecModal); },
        "Write each instrumental part of the score to a score file of its own"));
}
