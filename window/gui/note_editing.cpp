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
void FinishFocusEdit(TMDIChild& window, const TEditOutcome& /*out*/)
{
    if (FocusStave < 0 || FocusObject < 1)
        return;
    window.PointAtObject(FocusStave, FocusObject);
    DrawFocusHighlight(settings::EditColour, false);
}

template <typename Edit>
void RunFocusEdit(TMDIChild& window, Edit edit)
{
    FinishFocusEdit(window, edit());
}

// A pending edit: the ghost goes, the pending object changes, the ghost is
// drawn again. An edit that changed notes beside the pending one had its
// transaction repaint their staves before the ghost returns; one whose undo
// record could not be written left the pending object as it was, and its
// ghost returns all the same.
template <typename Edit>
void RunPendingEdit(Edit edit)
{
    const bool ghost = ObjectPending;
    if (ghost)
        DrawToolGhost(TheScore, TheSession, false);
    try {
        edit();
    } catch (...) {
        if (ghost && ObjectPending)
            DrawToolGhost(TheScore, TheSession, true);
        throw;
    }
    if (ghost && ObjectPending)
        DrawToolGhost(TheScore, TheSession, true);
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
    RunFocusEdit(window, [digit] { return noteedit::SetFocusNoteValue(TheScore, TheSession, digit); });
}

void SetFocusStem(TMDIChild& window, int stem)
{
    RunFocusEdit(window, [stem] { return noteedit::SetFocusStem(TheScore, TheSession, stem); });
}

void ToggleFocusAcciaccatura(TMDIChild& window)
{
    RunFocusEdit(window, [] { return noteedit::ToggleFocusAcciaccatura(TheScore, TheSession); });
}

void CycleFocusArticulation(TMDIChild& window, char key)
{
    RunFocusEdit(window, [key] { return noteedit::CycleFocusArticulation(TheScore, TheSession, key); });
}

void ToggleFocusSize(TMDIChild& window)
{
    RunFocusEdit(window, [] { return noteedit::ToggleFocusSize(TheScore, TheSession); });
}

void FocusNoteFromLetter(TMDIChild& window, char key)
{
    RunFocusEdit(window, [key] { return noteedit::FocusNoteFromLetter(TheScore, TheSession, key, NearestOctavePitch); });
}

void StepFocusKeySignature(TMDIChild& window, int step)
{
    RunFocusEdit(window, [step] { return noteedit::StepFocusKeySignature(TheScore, TheSession, step); });
}

void CycleFocusBarline(TMDIChild& window)
{
    RunFocusEdit(window, [] { return noteedit::CycleFocusBarline(TheScore, TheSession); });
}

void StepFocusOrnament(TMDIChild& window, int step)
{
    RunFocusEdit(window, [step] { return noteedit::StepFocusOrnament(TheScore, TheSession, step); });
}

void SetFocusAccidental(TMDIChild& window, int kind)
{
    RunFocusEdit(window, [kind] { return noteedit::SetFocusAccidental(TheScore, TheSession, kind); });
}

void CycleFocusQuarterTone(TMDIChild& window, int direction)
{
    RunFocusEdit(window, [direction] { return noteedit::CycleFocusQuarterTone(TheScore, TheSession, direction); });
}

void ToggleFocusAttribute(TMDIChild& window, char letter)
{
    const TEditOutcome out = noteedit::ToggleFocusAttribute(window.EditedScore(), window.Session(), letter);
    if (out.refusal)
        return;
    FinishFocusEdit(window, out);
    FlashWord(window, out.flash);
    if (out.bitChanged)
        platform::PlayClick(settings::AudioClick);
}

void TieFocusNote(TMDIChild& window, int over)
{
    RunFocusEdit(window, [over] { return noteedit::TieFocusNote(TheScore, TheSession, over); });
}

void TieFocusToPrevious(TMDIChild& window, int over)
{
    RunFocusEdit(window, [over] { return noteedit::TieFocusToPrevious(TheScore, TheSession, over); });
}

void ToggleFocusFlatTie(TMDIChild& window)
{
    RunFocusEdit(window, [] { return noteedit::ToggleFocusFlatTie(TheScore, TheSession); });
}

void MoveFocusBy(TMDIChild& window, int dx, int dy)
{
    RunFocusEdit(window, [dx, dy] { return noteedit::MoveFocusBy(TheScore, TheSession, dx, dy, GrabbedPart); });
}

void MoveFocusVertically(TMDIChild& window, bool up, bool ctrl)
{
    const int height = window.PageImageHeight();
    RunFocusEdit(window,
                 [up, ctrl, height] { return noteedit::MoveFocusVertically(TheScore, TheSession, up, ctrl, GrabbedPart, height); });
}

void ToggleBeam(TMDIChild& window)
{
    RunFocusEdit(window, [] { return noteedit::ToggleBeam(TheScore, TheSession); });
}

void TMDIChild::ToggleBeam()
{
    ::ToggleBeam(*this);
}

// ---------------------------------------------------------------------------
// The pending object and the palette values

void SetNoteValue(TMDIChild& window, int value)
{
    // A focus selected for key editing takes the value instead.
    if (EditState.focusSelected && ObjectPtr(TheScore, FocusStave, FocusObject)) {
        SetFocusNoteValue(window, value + 1);
        return;
    }
    RunPendingEdit([value] { return noteedit::SetNoteValue(TheScore, TheSession, value, NoteDefaults); });
    // The palette display of the tool bar follows NoteDefaults when it has
    // one to refresh.
}

void SetDefaultStem(TMDIChild& /*window*/, int stem)
{
    RunPendingEdit([stem] { return noteedit::SetDefaultStem(TheScore, TheSession, stem, NoteDefaults); });
}

void ToggleAcciaccatura(TMDIChild& /*window*/)
{
    RunPendingEdit([] { return noteedit::ToggleAcciaccatura(TheScore, TheSession); });
}

void CyclePendingDots(TMDIChild& /*window*/)
{
    RunPendingEdit([] { return noteedit::CyclePendingDots(TheScore, TheSession); });
}

void CyclePendingStaccato(TMDIChild& /*window*/)
{
    RunPendingEdit([] { return noteedit::CyclePendingStaccato(TheScore, TheSession); });
}

void CyclePendingEmphasis(TMDIChild& /*window*/, char key)
{
    RunPendingEdit([key] { return noteedit::CyclePendingEmphasis(TheScore, TheSession, key); });
}

void TiePendingNote(TMDIChild& /*window*/, int over)
{
    RunPendingEdit([over] { return noteedit::TiePendingNote(TheScore, TheSession, over); });
}

void TiePendingToPrevious(TMDIChild& /*window*/, int over)
{
    RunPendingEdit([over] { return noteedit::TiePendingToPrevious(TheScore, TheSession, over); });
}

void TogglePendingFlatTie(TMDIChild& /*window*/)
{
    RunPendingEdit([] { return noteedit::TogglePendingFlatTie(TheScore, TheSession); });
}

void MovePendingVertically(TMDIChild& window, bool up)
{
    const int height = window.PageImageHeight();
    RunPendingEdit([up, height] {
        return noteedit::MovePendingVertically(TheScore, TheSession, up, height, NoteDefaults);
    });
}

void ToggleBeamKey(TMDIChild& window)
{
    if (!ObjectPending) {
        ToggleBeam(window);
        return;
    }
    RunPendingEdit([] { return noteedit::ToggleBeamKey(TheScore, TheSession); });
}

// ---------------------------------------------------------------------------
// Navigation

void MoveToStaveBy(TMDIChild& window, int d)
{
    if (d == 0)
        return;
    if (ObjectPending)
        PlacePendingObject(window.EditedScore(), window.Session(), false);
    const int target = noteedit::StaveStepTarget(window.EditedScore(), window.Session(), d);
    if (!target)
        return;
    UndoSaveStave(TheScore, TheSession, CurStave, ukMarker);
    // The caret, the working-area limits, the stave display, the menus and
    // the action states follow the current stave.
    window.SetCurrentStave(target, true);
}
