#include "window/gui/curve_commands.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"
#include "model/selection.h"
#include "render/gui/feedback.h"
#include "window/curve_edits.h"
#include "window/tempo_changes.h"
#include "window/edit_state.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <functional>
#include <utility>
#include <vector>

namespace {
namespace curve_commands_detail {

bool FocusIsKind(int type)
{
    return StaveExists(TheScore, FocusStave) && FocusObject >= 1 && FocusObject <= Stave(FocusStave).nobj
           && Stave(FocusStave).objects[FocusObject].typ == type;
}

bool HasFocusObject()
{
    return StaveExists(TheScore, FocusStave) && FocusObject >= 1 && FocusObject <= Stave(FocusStave).nobj;
}

// The curve point the curve commands act on: the first selected object,
// else the focus.
bool CurveInHand(int& stave, int& index)
{
    if (SelectionCount >= 1 && Selection.size() > 1) {
        stave = Selection[1].stave;
        index = Selection[1].object;
    } else {
        stave = FocusStave;
        index = FocusObject;
    }
    return StaveExists(TheScore, stave) && index >= 1 && index <= Stave(stave).nobj
           && Stave(stave).objects[index].typ == otCurve;
}

void MergeCurves(TMDIChild& window)
{
    if (SelectionCount == 2 && Selection.size() > 2 && Selection[1].stave == Selection[2].stave)
        MergeCurvePoints(window.EditedScore(), window.Session(), Selection[1].stave, Selection[1].object, Selection[2].object);
    SelectionCount = 0;
    window.SetMode(emMusic);
}

void DeleteWholeCurve(TMDIChild& window)
{
    int stave = 0;
    int index = 0;
    if (!CurveInHand(stave, index))
        return;
    if (SelectionCount > 0)
        SelectionCount = 0;
    FocusStave = -1;
    FocusObject = -1;
    DeleteCurve(window.EditedScore(), window.Session(), stave, index);
    window.SetMode(emMusic);
}

void CreateAnchor(TMDIChild& window)
{
    if (!FocusIsKind(otCurve))
        return;
    const int stave = FocusStave;
    const int added = AddAnchorPoint(window.EditedScore(), window.Session(), stave, FocusObject);
    if (added == 0)
        return;
    FocusObject = added;
    const TScoreObject& point = Stave(stave).objects[added];
    MovePointerToPoint(window, Point{point.x, point.y});
}

void ConvertTie(TMDIChild&)
{
    if (FocusIsKind(otNote) && ConvertTieOfNote(TheScore, TheSession, FocusStave, FocusObject))
        InformationBox("Slur/tie converted. You can now edit the curve points.");
}

void MoveToStave(TMDIChild& window, int direction)
{
    if (!HasFocusObject())
        return;
    const int target = FocusStave + direction;
    const int moved = MoveObjectToStave(window.EditedScore(), window.Session(), FocusStave, FocusObject, direction);
    if (moved == 0)
        return;
    FocusStave = target;
    FocusObject = moved;
    window.Repaint(EditDamage::Staves(target, target));
}

// The tempo marks the command acts on: the selection, else the focus.
void ChangeBeats(TMDIChild&)
{
    std::vector<std::pair<int, int>> marks;
    for (int k = 1; k <= SelectionCount && k < int(Selection.size()); ++k)
        marks.emplace_back(Selection[k].stave, Selection[k].object);
    if (marks.empty() && HasFocusObject())
        marks.emplace_back(FocusStave, FocusObject);
    ChangeTempoBeats(TheScore, TheSession, marks);
}

void Add(ScoreCommands& commands, const char* name, const char* caption, const char* hint,
         std::function<void(TMDIChild&)> run, std::function<bool(const TMDIChild&)> enabled = {})
{
    ScoreCommand command = MakeScoreCommand(name, caption, "", "", std::move(run), hint);
    command.enabled = std::move(enabled);
    commands.Add(command);
}

} // namespace curve_commands_detail
} // namespace

using namespace curve_commands_detail;

void SlurSelectedNotes(TMDIChild& window, bool over)
{
    if (EditMode != emMultiSelect || SelectionCount < 1 || SelectionCount > 2 || Selection.size() < 2)
        return;
    const int stave = Selection[1].stave;
    const int first = Selection[1].object;
    int second = 0;
    if (SelectionCount == 1) {
        if (FocusStave != stave)
            return;
        second = FocusObject;
    } else {
        if (Selection[2].stave != stave)
            return;
        second = Selection[2].object;
        FocusStave = stave;
        FocusObject = second;
    }
    DrawSelection(settings::PaperColour, false);
    SlurNotes(window.EditedScore(), window.Session(), stave, first, second, over);
    DrawSelection(settings::SelectingColour, false);
    window.SetMode(emMusic);
}

void InstallCurveCommands(ScoreCommands& commands)
{
    // With the block commands: it acts on the two curves selected.
    commands.Add(MakeScoreCommand("acMerge2curves", "Merge 2 curves", "", "Bloc&k", MergeCurves,
                                  "Join two selected curves into one"));
    Add(commands, "acDelcurve", "Delete Curve", "Delete the whole curve", DeleteWholeCurve);
    Add(commands, "miCreateAnchorpoint", "Create Anchor point", "Add a point to the curve after this one",
        CreateAnchor, [](const TMDIChild&) { return FocusIsKind(otCurve); });
    Add(commands, "tbslur", "Slur", "Join two selected notes with a slur",
        [](TMDIChild& w) { SlurSelectedNotes(w, false); });
    Add(commands, "tbslurover", "Slur over", "Join two selected notes with a slur",
        [](TMDIChild& w) { SlurSelectedNotes(w, true); });
    Add(commands, "miConvertslurtocurve", "Convert tie to curve", "", ConvertTie,
        [](const TMDIChild&) { return FocusIsKind(otNote); });
    Add(commands, "miChangebeatsperminute", "Change beats per minute", "", ChangeBeats);
    Add(commands, "acMoveObUp", "Move to previous stave", "", [](TMDIChild& w) { MoveToStave(w, -1); },
        [](const TMDIChild&) { return HasFocusObject(); });
    Add(commands, "acMoveObDn", "Move to next stave", "", [](TMDIChild& w) { MoveToStave(w, +1); },
        [](const TMDIChild&) { return HasFocusObject(); });
}
