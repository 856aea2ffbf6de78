#include "window/gui/note_editing.h"

#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/musical_state.h"
#include "render/gui/feedback.h"
#include "window/edit_state.h"
#include "window/gui/score_window.h"
#include "window/gui/pending_object.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "model/undo_ring.h"
#include "platform/sounds.h"

#include <algorithm>

namespace note_editing_detail {

using noteedit::TEditOutcome;

// The end of a focus edit: the edit's transaction repainted what changed
// (which also took the old highlight away); the pointer goes onto the
// object and its highlight is drawn.
void FinishFocusEdit(const CommandContext& context, const TEditOutcome& /*out*/)
{
    const EditSession& session = context.session;
    if (session.FocusStave < 0 || session.FocusObject < 1)
        return;
    context.view.PointAtObject(session.FocusStave, session.FocusObject);
    DrawFocusHighlight(settings::EditColour, false);
}

// A focus edit, handed the window's score and session.
template <typename Edit>
void RunFocusEdit(const CommandContext& context, Edit edit)
{
    FinishFocusEdit(context, edit(context.score, context.session));
}

// A pending edit: the ghost goes, the pending object changes, the ghost is
// drawn again. An edit that changed notes beside the pending one had its
// transaction repaint their staves before the ghost returns; one whose undo
// record could not be written left the pending object as it was, and its
// ghost returns all the same. The edit is handed the score and session.
template <typename Edit>
void RunPendingEdit(Score& score, EditSession& session, Edit edit)
{
    const bool ghost = session.ObjectPending;
    if (ghost)
        DrawToolGhost(score, session, false);
    try {
        edit(score, session);
    } catch (...) {
        if (ghost && session.ObjectPending)
            DrawToolGhost(score, session, true);
        throw;
    }
    if (ghost && session.ObjectPending)
        DrawToolGhost(score, session, true);
}

// The attribute's word flashes in the mode panel.
void FlashWord(TMDIChild& window, const std::string& word)
{
    if (!word.empty())
        window.FlashMessage(word);
}

} // namespace note_editing_detail

using namespace note_editing_detail;

// ---------------------------------------------------------------------------
// The focus object

void SetFocusNoteValue(TMDIChild& window, int digit)
{
    RunFocusEdit(window.Context(), [digit](Score& score, EditSession& session) { return noteedit::SetFocusNoteValue(score, session, digit); });
}

void SetFocusStem(TMDIChild& window, int stem)
{
    RunFocusEdit(window.Context(), [stem](Score& score, EditSession& session) { return noteedit::SetFocusStem(score, session, stem); });
}

void ToggleFocusAcciaccatura(TMDIChild& window)
{
    RunFocusEdit(window.Context(), [](Score& score, EditSession& session) { return noteedit::ToggleFocusAcciaccatura(score, session); });
}

void CycleFocusArticulation(TMDIChild& window, char key)
{
    RunFocusEdit(window.Context(), [key](Score& score, EditSession& session) { return noteedit::CycleFocusArticulation(score, session, key); });
}

void ToggleFocusSize(TMDIChild& window)
{
    RunFocusEdit(window.Context(), [](Score& score, EditSession& session) { return noteedit::ToggleFocusSize(score, session); });
}

void FocusNoteFromLetter(TMDIChild& window, char key)
{
    RunFocusEdit(window.Context(), [key](Score& score, EditSession& session) { return noteedit::FocusNoteFromLetter(score, session, key, NearestOctavePitch); });
}

void StepFocusKeySignature(TMDIChild& window, int step)
{
    RunFocusEdit(window.Context(), [step](Score& score, EditSession& session) { return noteedit::StepFocusKeySignature(score, session, step); });
}

void CycleFocusBarline(TMDIChild& window)
{
    RunFocusEdit(window.Context(), [](Score& score, EditSession& session) { return noteedit::CycleFocusBarline(score, session); });
}

void StepFocusOrnament(TMDIChild& window, int step)
{
    RunFocusEdit(window.Context(), [step](Score& score, EditSession& session) { return noteedit::StepFocusOrnament(score, session, step); });
}

void SetFocusAccidental(const CommandContext& context, int kind)
{
    RunFocusEdit(context, [kind](Score& score, EditSession& session) { return noteedit::SetFocusAccidental(score, session, kind); });
}

void CycleFocusQuarterTone(TMDIChild& window, int direction)
{
    RunFocusEdit(window.Context(), [direction](Score& score, EditSession& session) { return noteedit::CycleFocusQuarterTone(score, session, direction); });
}

void ToggleFocusAttribute(TMDIChild& window, char letter)
{
    const TEditOutcome out = noteedit::ToggleFocusAttribute(window.EditedScore(), window.Session(), letter);
    if (out.refusal)
        return;
    FinishFocusEdit(window.Context(), out);
    FlashWord(window, out.flash);
    if (out.bitChanged)
        platform::PlayClick(settings::AudioClick);
}

void TieFocusNote(TMDIChild& window, int over)
{
    RunFocusEdit(window.Context(), [over](Score& score, EditSession& session) { return noteedit::TieFocusNote(score, session, over); });
}

void TieFocusToPrevious(TMDIChild& window, int over)
{
    RunFocusEdit(window.Context(), [over](Score& score, EditSession& session) { return noteedit::TieFocusToPrevious(score, session, over); });
}

void ToggleFocusFlatTie(TMDIChild& window)
{
    RunFocusEdit(window.Context(), [](Score& score, EditSession& session) { return noteedit::ToggleFocusFlatTie(score, session); });
}

void MoveFocusBy(TMDIChild& window, int dx, int dy)
{
    RunFocusEdit(window.Context(), [dx, dy](Score& score, EditSession& session) { return noteedit::MoveFocusBy(score, session, dx, dy, GrabbedPart); });
}

void MoveFocusVertically(TMDIChild& window, bool up, bool ctrl)
{
    const int height = window.PageImageHeight();
    RunFocusEdit(window.Context(),
                 [up, ctrl, height](Score& score, EditSession& session) { return noteedit::MoveFocusVertically(score, session, up, ctrl, GrabbedPart, height); });
}

void ToggleBeam(TMDIChild& window)
{
    RunFocusEdit(window.Context(), [](Score& score, EditSession& session) { return noteedit::ToggleBeam(score, session); });
}

void TMDIChild::ToggleBeam()
{
    ::ToggleBeam(*this);
}

// ---------------------------------------------------------------------------
// The pending object and the palette values

void SetNoteValue(TMDIChild& window, int value)
{
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    // A focus selected for key editing takes the value instead.
    if (EditState.focusSelected && ObjectPtr(score, session.FocusStave, session.FocusObject)) {
        SetFocusNoteValue(window, value + 1);
        return;
    }
    RunPendingEdit(window.EditedScore(), window.Session(), [value](Score& score, EditSession& session) { return noteedit::SetNoteValue(score, session, value, NoteDefaults); });
    Frame().ShowModeText();
}

void SetDefaultStem(TMDIChild& window, int stem)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [stem](Score& score, EditSession& session) { return noteedit::SetDefaultStem(score, session, stem, NoteDefaults); });
    Frame().ShowModeText();
}

void ToggleAcciaccatura(TMDIChild& window)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [](Score& score, EditSession& session) { return noteedit::ToggleAcciaccatura(score, session); });
}

void CyclePendingDots(TMDIChild& window)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [](Score& score, EditSession& session) { return noteedit::CyclePendingDots(score, session); });
}

void CyclePendingStaccato(TMDIChild& window)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [](Score& score, EditSession& session) { return noteedit::CyclePendingStaccato(score, session); });
}

void CyclePendingEmphasis(TMDIChild& window, char key)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [key](Score& score, EditSession& session) { return noteedit::CyclePendingEmphasis(score, session, key); });
}

void TiePendingNote(TMDIChild& window, int over)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [over](Score& score, EditSession& session) { return noteedit::TiePendingNote(score, session, over); });
}

void TiePendingToPrevious(TMDIChild& window, int over)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [over](Score& score, EditSession& session) { return noteedit::TiePendingToPrevious(score, session, over); });
}

void TogglePendingFlatTie(TMDIChild& window)
{
    RunPendingEdit(window.EditedScore(), window.Session(), [](Score& score, EditSession& session) { return noteedit::TogglePendingFlatTie(score, session); });
}

void MovePendingVertically(TMDIChild& window, bool up)
{
    const int height = window.PageImageHeight();
    RunPendingEdit(window.EditedScore(), window.Session(), [up, height](Score& score, EditSession& session) {
        return noteedit::MovePendingVertically(score, session, up, height, NoteDefaults);
    });
}

void ToggleBeamKey(TMDIChild& window)
{
    const EditSession& session = window.Session();
    if (!session.ObjectPending) {
        ToggleBeam(window);
        return;
    }
    RunPendingEdit(window.EditedScore(), window.Session(), [](Score& score, EditSession& session) { return noteedit::ToggleBeamKey(score, session); });
}

// ---------------------------------------------------------------------------
// Navigation

void MoveToStaveBy(TMDIChild& window, int d)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    if (d == 0)
        return;
    if (session.ObjectPending)
        PlacePendingObject(score, session, false);
    const int target = noteedit::StaveStepTarget(score, session, d);
    if (!target)
        return;
    UndoSaveStave(score, session, session.CurStave, ukMarker);
    // The caret, the working-area limits, the stave display, the menus and
    // the action states follow the current stave.
    window.SetCurrentStave(target, true);
}
