#include "window/gui/arrangement_commands.h"

#include "dialogs/halve_double_dialog.h"
#include "dialogs/piano_reduction_dialog.h"
#include "dialogs/special_request_dialog.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

void SpecialRequest(TMDIChild& window, const DialogExec& exec)
{
    TRequestForm form(window.EditedScore(), window.Session(), &window);
    exec(form);
}

void DoubleHalveNoteValues(TMDIChild& window, const DialogExec& exec)
{
    Tdoublehalve form(window.EditedScore(), window.Session(), &window);
    exec(form);
}

void ChoirToPianoReduction(TMDIChild& window, const DialogExec& exec)
{
    Tpianoredform form(window.EditedScore(), window.Session(), &window);
    exec(form);
}

void InstallArrangementCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "miRequestSpot", "By Special Re&quest...", "", "&Tools", [](TMDIChild& w) { SpecialRequest(w, ExecModal); },
        "Halve or double note values, or add a piano reduction of a choir"));
    commands.Add(MakeScoreCommand(
        "miDoubleHalvenotevalues", "Double/Halve note values", "", "&Tools",
        [](TMDIChild& w) { DoubleHalveNoteValues(w, ExecModal); },
        "Halve or double every note value of this stave or the whole score, time signatures too"));
    commands.Add(MakeScoreCommand(
        "miChoirtoPianoReduction", "Choir to Piano Reduction", "", "&Tools",
        [](TMDIChild& w) { ChoirToPianoReduction(w, ExecModal); },
        "Add two piano staves holding the voices below each system of three or four vocal staves"));
}
