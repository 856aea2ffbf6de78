#include "window/gui/part_extraction_command.h"

#include "dialogs/part_extraction_dialog.h"
#include "model/frame.h"
#include "model/score.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

void ExtractParts(TMDIChild& window, const DialogExec& exec)
{
    const Score& score = window.EditedScore();
    if (score.NStaves < 1)
        return;
    TPartExForm form(window.EditedScore(), window.Session(), &window);
    form.SetPrinters(WindowPrinters(window));
    exec(form);
    // The score was put back from its snapshot: the page is drawn afresh,
    // and the status line speaks of the score, not of the last part built.
    window.GotoPage(Frame().CurrentPage(), true);
    Frame().ShowStaveInfo();
}

void InstallPartExtractionCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acPartExtract", "Part &Extraction", "", "&Tools", [](TMDIChild& w) { ExtractParts(w, ExecModal); },
        "Write each instrumental part of the score to a score file of its own"));
}
