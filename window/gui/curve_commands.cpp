/*
 * Carries out the commands on curve points, slurs, ties, tempo marks and an object's stave. Each
 * handler works out its target from the selection or the focus in the session, hands the edit to a
 * function working on the score, and then puts focus, mode or painting in order. Objects on a
 * stave are numbered from 1 to nobj, and an edit answering 0 means that nothing was added or
 * moved. The installer at the end binds the handlers to command names, with predicates that reuse
 * the handlers' own tests where there is one.
 */
#include "window/gui/curve_commands.h"

#include "model/curve_chains.h"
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
#include "window/gui/score_commands.h"
#include "window/status_texts.h"

#include <functional>
#include <utility>
#include <vector>

namespace {
namespace curve_commands_detail {

// The order of the tests matters: the stave must exist before its nobj is read, and the index must
// lie in 1..nobj before the object is looked at. A focus of -1 fails here without touching the
// object array.
bool FocusIsKind(const Score& score, const EditSession& session, int type)
{
    return StaveExists(score, session.FocusStave) && session.FocusObject >= 1 && session.FocusObject <= score.Stave(session.FocusStave).nobj
           && score.Stave(session.FocusStave).objects[session.FocusObject].typ == type;
}

bool HasFocusObject(const Score& score, const EditSession& session)
{
    return StaveExists(score, session.FocusStave) && session.FocusObject >= 1 && session.FocusObject <= score.Stave(session.FocusStave).nobj;
}

// The curve point the curve commands act on: the first selected object,
// else the focus.
bool CurveInHand(const Score& score, const EditSession& session, int& stave, int& index)
{
    // A selection takes precedence even when its first object is not a curve: the answer is then
    // false, without falling back to the focus. Entries count from 1, so the vector needs at least
    // two elements before entry 1 can be read. The out parameters are written even when the answer
    // is false.
    if (session.SelectionCount >= 1 && session.Selection.size() > 1) {
        stave = session.Selection[1].stave;
        index = session.Selection[1].object;
    } else {
        stave = session.FocusStave;
        index = session.FocusObject;
    }
    return StaveExists(score, stave) && index >= 1 && index <= score.Stave(stave).nobj
           && score.Stave(stave).objects[index].typ == otCurve;
}

// Links the selected curve points one after another.
void MergeSelectedCurves(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    int stave = 0;
    // The finder sets the stave as well as the points. With no points the score is left alone, but
    // the selection still ends and the window still goes back to music mode.
    if (const ByteSet points = CurvePointsToMerge(score, session, stave); !points.empty())
        MergeCurves(score, session, stave, points);
    session.SelectionCount = 0;
    context.view.SetMode(emMusic);
}

void DeleteWholeCurve(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    int stave = 0;
    int index = 0;
    if (!CurveInHand(score, session, stave, index))
        return;
    if (session.SelectionCount > 0)
        session.SelectionCount = 0;
    // The target is already held in the local stave and index, so the focus can be dropped before
    // the edit. Dropping it keeps the focus from naming an object that the deletion removes or
    // renumbers.
    session.FocusStave = -1;
    session.FocusObject = -1;
    DeleteCurve(score, session, stave, index);
    context.view.SetMode(emMusic);
}

void CreateAnchor(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!FocusIsKind(score, session, otCurve))
        return;
    const int stave = session.FocusStave;
    const int added = AddAnchorPoint(score, session, stave, session.FocusObject);
    if (added == 0)
        return;
    // The answer is the new point's index on the same stave. Focus and pointer move to it, so a
    // repeated command carries on from the point just added.
    session.FocusObject = added;
    const TScoreObject& point = score.Stave(stave).objects[added];
    context.view.MovePointerTo(point.x, point.y);
}

void ConvertTie(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The focus test comes first, so the conversion only runs on an existing note. The message
    // appears only when the conversion reports success; otherwise the command ends silently.
    if (FocusIsKind(score, session, otNote) && ConvertTieOfNote(score, session, session.FocusStave, session.FocusObject))
        InformationBox("Slur/tie converted. You can now edit the curve points.");
}

void MoveToStave(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!HasFocusObject(score, session))
        return;
    // Direction is -1 or +1, so an object on stave 4 moved up has stave 3 as its target. The
    // target is worked out before the edit, while FocusStave still names the stave the object came
    // from.
    const int target = session.FocusStave + direction;
    const int moved = MoveObjectToStave(score, session, session.FocusStave, session.FocusObject, direction);
    if (moved == 0)
        return;
    // The object has a new index on its new stave, so both halves of the focus must change
    // together; the old index could name a different object there.
    session.FocusStave = target;
    session.FocusObject = moved;
    context.view.Repaint(EditDamage::Staves(target, target));
}

// The tempo marks the command acts on: the selection, else the focus.
void ChangeBeats(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    std::vector<std::pair<int, int>> marks;
    // Bounded by the count and by the vector's real size: a count of 3 with a vector of 3 elements
    // gives only entries 1 and 2. Objects of other kinds are not sifted out here but passed on
    // with the rest.
    for (int k = 1; k <= session.SelectionCount && k < int(session.Selection.size()); ++k)
        marks.emplace_back(session.Selection[k].stave, session.Selection[k].object);
    if (marks.empty() && HasFocusObject(score, session))
        marks.emplace_back(session.FocusStave, session.FocusObject);
    ChangeTempoBeats(score, session, marks);
}

// Without a predicate the command's enabled stays an empty std::function, which must be tested
// before it is called, since calling an empty one throws.
void Add(ScoreCommands& commands, const char* name, const char* caption, const char* hint,
         std::function<void(CommandContext&)> run, std::function<bool(const CommandContext&)> enabled = {})
{
    ScoreCommand command = MakeScoreCommand(name, caption, "", "", std::move(run), hint);
    command.enabled = std::move(enabled);
    commands.Add(command);
}

} // namespace curve_commands_detail
} // namespace

using namespace curve_commands_detail;

const char* const SlurNeedsTwoNotesOfOneStave =
    "Shift+click the two notes to slur, on one stave; over a system break, draw a curve in each system (Curve mode, "
    "F12)";

void SlurSelectedNotes(const CommandContext& context, bool over)
{
    EditSession& session = context.session;
    // In other modes the command does nothing and gives no guidance; the refusal text is kept for
    // an unsuitable selection in several-selected mode.
    if (session.EditMode != emMultiSelect)
        return;
    const auto refuse = [&] { ShowGuidance(context.view.Edit(), SlurNeedsTwoNotesOfOneStave); };
    if (session.SelectionCount < 1 || session.SelectionCount > 2 || session.Selection.size() < 2)
        return refuse();
    const int stave = session.Selection[1].stave;
    const int first = session.Selection[1].object;
    int second = 0;
    if (session.SelectionCount == 1) {
        // With one note selected the focus is the partner: selection on stave 2, object 5 and
        // focus on stave 2, object 9 slurs 5 and 9. A focus on another stave is refused.
        if (session.FocusStave != stave)
            return refuse();
        second = session.FocusObject;
    } else {
        if (session.Selection[2].stave != stave)
            return refuse();
        second = session.Selection[2].object;
        // With two notes selected the focus plays no part in the choice, and is set to the second
        // note before the slur is made.
        session.FocusStave = stave;
        session.FocusObject = second;
    }
    // One note selected and in focus has no partner to slur to.
    if (second == first)
        return refuse();
    // The selection is drawn over in the paper colour before the slur edit and drawn again in the
    // selecting colour after it, while the session still holds the selection; only then does the
    // mode change.
    DrawSelection(context.settings.PaperColour, false);
    SlurNotes(context.score, context.session, stave, first, second, over);
    DrawSelection(context.settings.SelectingColour, false);
    context.view.SetMode(emMusic);
}

void InstallCurveCommands(ScoreCommands& commands)
{
    // With the block commands: it acts on the two curves selected.
    ScoreCommand merge = MakeScoreCommand("acMerge2curves", "Merge 2 curves", "", "Bloc&k", MergeSelectedCurves,
                                          "Join the selected curve points into one curve");
    // Asks the same finder as the command itself, so the command is enabled just when there are
    // points to merge. The stave it reports is not needed here.
    merge.enabled = [](const CommandContext& context) {
        int stave = 0;
        return !CurvePointsToMerge(context.score, context.session, stave).empty();
    };
    commands.Add(merge);
    Add(commands, "acDelcurve", "Delete Curve", "Delete the whole curve", DeleteWholeCurve);
    Add(commands, "miCreateAnchorpoint", "Create Anchor point", "Add a point to the curve after this one",
        CreateAnchor, [](const CommandContext& context) { return FocusIsKind(context.score, context.session, otCurve); });
    // The two slur commands differ only in the flag for the side. They have no predicate, because
    // the handler itself ignores other modes and explains a selection it refuses.
    Add(commands, "tbslur", "Slur", "Join two selected notes with a slur",
        [](CommandContext& context) { SlurSelectedNotes(context, false); });
    Add(commands, "tbslurover", "Slur over", "Join two selected notes with a slur",
        [](CommandContext& context) { SlurSelectedNotes(context, true); });
    // Enabled for any note in focus; whether the note has a tie to convert is only found out when
    // the command runs.
    Add(commands, "miConvertslurtocurve", "Convert tie to curve", "", ConvertTie,
        [](const CommandContext& context) { return FocusIsKind(context.score, context.session, otNote); });
    Add(commands, "miChangebeatsperminute", "Change beats per minute", "", ChangeBeats);
    Add(commands, "acMoveObUp", "Move to previous stave", "", [](CommandContext& context) { MoveToStave(context, -1); },
        [](const CommandContext& context) { return HasFocusObject(context.score, context.session); });
    Add(commands, "acMoveObDn", "Move to next stave", "", [](CommandContext& context) { MoveToStave(context, +1); },
        [](const CommandContext& context) { return HasFocusObject(context.score, context.session); });
}
