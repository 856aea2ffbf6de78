/*
 * Carries out the commands on selected objects and on the focus note. Each takes the score and
 * session from the context, lets an editing function do the work and then, except for Make
 * Triplet, puts the view back in music mode. InstallBlockCommands registers them through
 * AddBlockCommand, which attaches the optional enabled test.
 */
#include "window/gui/block_menu.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "render/gui/feedback.h"
#include "window/block_commands.h"
#include "window/edit_state.h"
#include "window/gui/note_editing.h"
#include "window/gui/score_commands.h"
#include "window/placing.h"
#include "window/status_texts.h"

#include <functional>
#include <utility>

namespace {
namespace block_menu_detail {

void DeleteSelected(const CommandContext& context)
{
    DeleteSelectedObjects(context.score, context.session);
    context.view.SetMode(emMusic);
    context.view.ShowStaveCursor(true);
}

// A direction of 0 aligns vertically and 1 horizontally, as the two registrations pass it. The
// first selected stave and object come from the view's editing state, not from the session.
void AlignBlock(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    AlignSelection(score, session, direction, context.view.Edit().firstSelectedStave, context.view.Edit().firstSelectedObject);
    // Setting the count to 0 is what ends the selection: HasSelection looks at nothing else, so
    // the commands that depend on it become disabled.
    session.SelectionCount = 0;
    context.view.SetMode(emMusic);
}

void MakeBlockTriplets(const CommandContext& context)
{
    MakeSelectedTriplets(context.score, context.session, context.settings.TupletBracketLegLength);
    context.view.SetMode(emMusic);
}

void AbandonSelecting(const CommandContext& context)
{
    EditSession& session = context.session;
    // The selection's colours go before its entries do, and the last note
    // clicked, the focus, goes with them: nothing selected is left for the
    // keys.
    DrawSelection(context.settings.InkColour, false);
    session.SelectionCount = 0;
    LetGoOfFocus(session, context.view.Edit());
    context.view.SetMode(emMusic);
}

// Make Triplet reaches the note under the pointer only by the keys: a menu
// opened with the mouse takes the pointer off it.
constexpr const char* MakeTripletHint =
    "Point at the note and press Alt+N to reach Make Triplet, or use it on the note in hand. For a group with its 3, "
    "Shift+click its notes and press Make triplets.";

// Tries the targets in a fixed order: the focus note first, then a pending object if it is a note,
// and last the hint. A pending object of another type, such as a bar line, also leads to the hint.
// The pending note is not touched once the focus note has been made a triplet.
void MakeTriplet(const CommandContext& context)
{
    if (MakeFocusTriplet(context.score, context.session))
        return;
    if (context.session.ObjectPending && context.session.PendingObject.typ == otNote) {
        MakePendingTriplet(context);
        return;
    }
    ShowGuidance(context.view.Edit(), MakeTripletHint);
}

bool HasSelection(const CommandContext& context) { return context.session.SelectionCount > 0; }

// Without an enabled argument the test stays an empty function. Make Triplet and Abandon selecting
// are added that way, since both have something to do when nothing is selected.
void AddBlockCommand(ScoreCommands& commands, const char* name, const char* caption, const char* menu,
         std::function<void(CommandContext&)> run, std::function<CommandState(const CommandContext&)> enabled = {})
{
    ScoreCommand command = MakeScoreCommand(name, caption, "", menu, std::move(run));
    command.enabled = std::move(enabled);
    commands.Add(command);
}

} // namespace block_menu_detail
} // namespace

void InstallBlockCommands(ScoreCommands& commands)
{
    using namespace block_menu_detail;
    AddBlockCommand(commands, "acDeleteBlk", "Delete selected objects", "Bloc&k", DeleteSelected, HasSelection);
    AddBlockCommand(commands, "acAlignV", "Align selected objects vertically", "Bloc&k",
        [](CommandContext& context) { AlignBlock(context, 0); }, HasSelection);
    AddBlockCommand(commands, "acAlignH", "Align selected objects horizontally", "Bloc&k",
        [](CommandContext& context) { AlignBlock(context, 1); }, HasSelection);
    AddBlockCommand(commands, "acTripletise", "Make Triplet", "&Notes", MakeTriplet);
    AddBlockCommand(commands, "tbtriplets", "Make triplets", "", MakeBlockTriplets, HasSelection);
    AddBlockCommand(commands, "tbAbort2", "Abandon selecting", "", AbandonSelecting);
}
