#include "window/gui/part_extraction_command.h"

#include "dialogs/part_extraction_dialog.h"
#include "model/frame.h"
#include "model/score.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

void ExtractParts(TMDIChild& window, const DialogExec& exec)
{
    if (NStaves < 1)
        return;
    TPartExForm form(window.EditedScore(), window.Session(), &window);
    form.SetPrinters(WindowPrinters(window));
    exec(form);
    // The score was put back from its snapshot: the page is drawn afresh.
    window.GotoPage(Frame().CurrentPage(), true);
}

void InstallPartExtractionCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acPartExtract", "Part &Extraction", "", "&Tools", [](TMDIChild& w) { ExtractParts(w, ExecModal); },
        "Write each instrumental part of the score to a score file of its own"));
}
