/*
 * Builds each dialog as a local object from the context's score, session, settings and parent
 * widget and hands it to the caller's exec, whose answer is dropped, so nothing is applied here
 * once the dialog closes. The installer registers all three commands under the Tools menu.
 */
#include "window/gui/arrangement_commands.h"

#include "dialogs/halve_double_dialog.h"
#include "dialogs/piano_reduction_dialog.h"
#include "dialogs/special_request_dialog.h"
#include "window/gui/score_commands.h"

void SpecialRequest(const CommandContext& context, const DialogExec& exec)
{
    TRequestForm form(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
    // The form is destroyed when this function returns, so exec has to be finished with it before
    // it comes back.
    exec(form);
}

void DoubleHalveNoteValues(const CommandContext& context, const DialogExec& exec)
{
    Tdoublehalve form(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
    exec(form);
}

void ChoirToPianoReduction(const CommandContext& context, const DialogExec& exec)
{
    Tpianoredform form(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
    exec(form);
}

void InstallArrangementCommands(ScoreCommands& commands)
{
    // A command's handler receives only the context, so each lambda supplies ExecModal as the
    // exec.
    commands.Add(MakeScoreCommand(
        "miRequestSpot", "By Special Re&quest...", "", "&Tools", [](CommandContext& context) { SpecialRequest(context, ExecModal); },
        "Halve or double note values, or add a piano reduction of a choir"));
    commands.Add(MakeScoreCommand(
        "miDoubleHalvenotevalues", "Double/Halve note values", "", "&Tools",
        [](CommandContext& context) { DoubleHalveNoteValues(context, ExecModal); },
        "Halve or double every note value of this stave or the whole score, time signatures too"));
    commands.Add(MakeScoreCommand(
        "miChoirtoPianoReduction", "Choir to Piano Reduction", "", "&Tools",
        [](CommandContext& context) { ChoirToPianoReduction(context, ExecModal); },
        "Add two piano staves holding the voices below each system of three or four vocal staves"));
}
