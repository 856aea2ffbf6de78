/*
 * Finds the two ends of the tuplet in the selection, asks for its numbers and hands both to the
 * insertion. Without valid ends no dialog appears and the mode stays as it is; once the dialog has
 * been shown, the window goes to music mode, even after a cancel.
 */
#include "window/gui/tuplet_command.h"

#include "dialogs/tuplets_dialog.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/tuplet_insertion.h"

#include <QCheckBox>

bool InsertTuplets(const CommandContext& context, const DialogExec& exec)
{
    const std::optional<tuplets::TTupletEnds> ends = tuplets::TupletEnds(context.score, context.session);
    if (!ends)
        return false;
    TFormTuplet form(context.view.DialogParent());
    // The form opens with a triplet: 3 notes in the time of 2.
    form.SetNoteCount(3);
    form.SetPlayedInTimeOf(2);
    // Judged with the form's initial choice about the last note; since the user may change that,
    // it is judged again after acceptance.
    const bool beamable = tuplets::TupletBeamAllowed(context.score, *ends, form.GetIncludeLastNote());
    form.beamedBox()->setEnabled(beamable);
    form.SetBeamed(beamable);
    bool written = false;
    if (exec(form) == QDialog::Accepted) {
        // Beams reach the last note only when it may be beamed too.
        const bool includeLast = form.GetIncludeLastNote();
        const bool beamed = form.GetBeamed() && tuplets::TupletBeamAllowed(context.score, *ends, includeLast);
        written = tuplets::InsertTuplet(context.score, context.session, *ends,
                                       {form.GetNoteCount(), form.GetPlayedInTimeOf(), beamed, includeLast, context.settings.TupletBracketLegLength});
    }
    context.view.SetMode(emMusic);
    return written;
}

void InstallTupletCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("tbtuplet", "Insert tuplets", "", "",
                                  [](CommandContext& context) { InsertTuplets(context, ExecModal); },
                                  "Creates an exact number of notes between two chosen notes"));
}
