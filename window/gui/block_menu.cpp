#include "window/gui/block_menu.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "render/gui/feedback.h"
#include "window/block_commands.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"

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

void AlignBlock(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    AlignSelection(score, session, direction, context.view.Edit().firstSelectedStave, context.view.Edit().firstSelectedObject);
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
    // The selection's colours go before its entries do.
    DrawSelection(context.settings.InkColour, false);
    session.SelectionCount = 0;
    context.view.SetMode(emMusic);
}

bool HasSelection(const CommandContext& context) { return context.session.SelectionCount > 0; }
CommandState FocusIsNote(const CommandContext& context)
{
    const EditSession& session = context.session;
    return CommandState(NotePtr(context.score, session.FocusStave, session.FocusObject) != nullptr,
                        "Point at the note first: it shows red while the pointer rests on it");
}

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
    AddBlockCommand(commands, "acTripletise", "Make Triplet", "&Notes", [](CommandContext& context) { MakeFocusTriplet(context.score, context.session); },
                    FocusIsNote);
    AddBlockCommand(commands, "tbtriplets", "Make triplets", "", MakeBlockTriplets, HasSelection);
    AddBlockCommand(commands, "tbAbort2", "Abandon selecting", "", AbandonSelecting);
}
