/*
 * Lets the user change a property of the object in hand before it is placed. The dialog is given a
 * copy, so cancelling leaves the session as it was; on acceptance the copy replaces the pending
 * object, the slot is updated and the ghost is shown anew. One test decides both whether the
 * command is enabled and whether running it does anything.
 */
#include "window/gui/tool_properties.h"

#include "dialogs/single_choice_dialog.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/symbols.h"
#include "window/edit_state.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"
#include "window/placing.h"
#include "window/tool_choice.h"

namespace {

bool ChoiceInHand(const EditSession& session)
{
    return session.ObjectPending && ToolChoiceModeOf(session.PendingObject) != TToolChoiceMode::None;
}

} // namespace

bool ToolPropertiesExecute(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!ChoiceInHand(session))
        return false;
    TScoreObject chosen = session.PendingObject;
    TSingleDialog dialog(chosen, context.view.Edit().nextCurveDotted, context.settings, context.view.DialogParent());
    if (exec(dialog) != QDialog::Accepted)
        return false;
    // Must come before the assignment, while the session still holds the object the ghost was
    // drawn from.
    DrawToolGhost(score, session, false);
    session.PendingObject = chosen;
    if (session.PendingObject.typ == otBarline && StaveExists(score, session.CurStave)) {
        // The ghost shows the glyph of the kind chosen.
        const StaveRange system = GetStaveGroup(score, session.CurStave);
        // The symbol depends on the stave's line count and on whether its group is a single stave,
        // as when first and last are both 3.
        session.PendingObject.sy = SymbolCodeForStyle(session.PendingObject.barline, score.Stave(session.CurStave).lines, system.first == system.last);
    }
    CopyPendingToSlot(score, session);
    ShowToolGhost(score, session);
    return true;
}

void InstallToolPropertyCommands(ScoreCommands& commands)
{
    ScoreCommand command = MakeScoreCommand(
        "miTimesigProp", "Tool p&roperties...", "", "&Edit",
        [](CommandContext& context) { ToolPropertiesExecute(context, ExecModal); },
        "The kind of bar line, the time signature or the thickness of the object about to be placed");
    command.enabled = [](const CommandContext& context) { return ChoiceInHand(context.session); };
    commands.Add(command);
}
