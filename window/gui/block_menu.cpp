#include "window/gui/block_menu.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "render/gui/feedback.h"
#include "window/block_commands.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <functional>
#include <utility>

namespace {
namespace block_menu_detail {

void DeleteSelected(TMDIChild& window)
{
    DeleteSelectedObjects(window.EditedScore(), window.Session());
    window.SetMode(emMusic);
    window.ShowStaveCursor(true);
}

void AlignBlock(TMDIChild& window, int direction)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    AlignSelection(score, session, direction, EditState.firstSelectedStave, EditState.firstSelectedObject);
    session.SelectionCount = 0;
    window.SetMode(emMusic);
}

void MakeBlockTriplets(TMDIChild& window)
{
    MakeSelectedTriplets(window.EditedScore(), window.Session());
    window.SetMode(emMusic);
}

void AbandonSelecting(TMDIChild& window)
{
    EditSession& session = window.Session();
    // The selection's colours go before its entries do.
    DrawSelection(settings::InkColour, false);
    session.SelectionCount = 0;
    window.SetMode(emMusic);
}

bool HasSelection(const TMDIChild& window) { return window.Session().SelectionCount > 0; }
bool FocusIsNote(const TMDIChild& window)
{
    const EditSession& session = window.Session();
    return NotePtr(window.EditedScore(), session.FocusStave, session.FocusObject) != nullptr;
}

void AddBlockCommand(ScoreCommands& commands, const char* name, const char* caption, const char* menu,
         std::function<void(TMDIChild&)> run, std::function<bool(const TMDIChild&)> enabled = {})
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
        [](TMDIChild& w) { AlignBlock(w, 0); }, HasSelection);
    AddBlockCommand(commands, "acAlignH", "Align selected objects horizontally", "Bloc&k",
        [](TMDIChild& w) { AlignBlock(w, 1); }, HasSelection);
    AddBlockCommand(commands, "acTripletise", "Make Triplet", "&Notes", [](TMDIChild& window) { MakeFocusTriplet(window.EditedScore(), window.Session()); },
                    FocusIsNote);
    AddBlockCommand(commands, "tbtriplets", "Make triplets", "", MakeBlockTriplets, HasSelection);
    AddBlockCommand(commands, "tbAbort2", "Abandon selecting", "", AbandonSelecting);
}
