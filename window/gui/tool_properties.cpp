#include "window/gui/tool_properties.h"

#include "dialogs/single_choice_dialog.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/symbols.h"
#include "window/edit_state.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/placing.h"
#include "window/tool_choice.h"

namespace {

bool ChoiceInHand()
{
    return ObjectPending && ToolChoiceModeOf(PendingObject) != TToolChoiceMode::None;
}

} // namespace

bool ToolPropertiesExecute(TMDIChild& window, const DialogExec& exec)
{
    if (!ChoiceInHand())
        return false;
    TScoreObject chosen = PendingObject;
    TSingleDialog dialog(chosen, EditState.nextCurveDotted, &window);
    if (exec(dialog) != QDialog::Accepted)
        return false;
    DrawToolGhost(window.EditedScore(), window.Session(), false);
    PendingObject = chosen;
    if (PendingObject.typ == otBarline && StaveExists(TheScore, CurStave)) {
        // The ghost shows the glyph of the kind chosen.
        const StaveRange system = GetStaveGroup(TheScore, CurStave);
        PendingObject.sy = SymbolCodeForStyle(PendingObject.barline, Stave(CurStave).lines, system.first == system.last);
    }
    CopyPendingToSlot(window.EditedScore(), window.Session());
    DrawToolGhost(window.EditedScore(), window.Session(), true);
    return true;
}

void InstallToolPropertyCommands(ScoreCommands& commands)
{
    ScoreCommand command = MakeScoreCommand(
        "miTimesigProp", "Tool p&roperties...", "", "&Edit",
        [](TMDIChild& window) { ToolPropertiesExecute(window, ExecModal); },
        "The kind of bar line, the time signature or the thickness of the object about to be placed");
    command.enabled = [](const TMDIChild&) { return ChoiceInHand(); };
    commands.Add(command);
}
