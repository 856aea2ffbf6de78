/*
 * Carries out note edits on either the focus object, already in the score, or the pending object
 * still in hand. The noteedit routines do the musical work on score and session; the functions
 * here wrap them with the screen work. Focus edits run first and then have the pointer and
 * highlight put back, while pending edits are bracketed by removing and redrawing the ghost. A few
 * entry points choose between the two paths by the session's state. Stepping to another stave
 * places what is in hand first, then lets go of the focus and changes the stave.
 */
#include "window/gui/note_editing.h"
#include "window/status_texts.h"

#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/musical_state.h"
#include "render/gui/feedback.h"
#include "window/edit_state.h"
#include "window/gui/command_context.h"
#include "window/gui/keyboard_movement.h"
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
    // Taken by reference and read after the edit, so a focus that the edit moved or cleared is the
    // one seen here. Stave numbers below 0 and object numbers below 1 mean there is nothing to
    // highlight.
    const EditSession& session = context.session;
    if (session.FocusStave < 0 || session.FocusObject < 1)
        return;
    // The pointer moves before the highlight is drawn.
    context.view.PointAtObject(session.FocusStave, session.FocusObject);
    DrawFocusHighlight(context.settings.EditColour, false);
}

// A focus edit, handed the window's score and session.
template <typename Edit>
void RunFocusEdit(const CommandContext& context, Edit edit)
{
    // The edit is an argument of the call, so it has finished, repainting included, before
    // FinishFocusEdit starts. The outcome's refusal is not examined on this path: a refused edit
    // still gets its pointer and highlight back.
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
    // Remembered before the edit, because the edit may itself change ObjectPending. With nothing
    // in hand the edit still runs, which lets the palette values change, but no ghost is drawn or
    // removed.
    const bool ghost = session.ObjectPending;
    if (ghost)
        DrawToolGhost(score, session, false);
    // Without this catch a failed edit would leave the object in hand with its ghost missing from
    // the page.
    try {
        edit(score, session);
    } catch (...) {
        if (ghost && session.ObjectPending)
            DrawToolGhost(score, session, true);
        // Passed on after the ghost is back, so the caller still learns of the failure and skips
        // its own later steps, such as the mode text.
        throw;
    }
    // Both conditions count: the ghost was showing before, and the edit left something in hand to
    // show.
    if (ghost && session.ObjectPending)
        ShowToolGhost(score, session);
}

// The attribute's word flashes in the mode panel.
void FlashWord(const CommandContext& context, const std::string& word)
{
    if (!word.empty())
        context.view.FlashMessage(word);
}

} // namespace note_editing_detail

using namespace note_editing_detail;

// ---------------------------------------------------------------------------
// The focus object

void SetFocusNoteValue(const CommandContext& context, int digit)
{
    RunFocusEdit(context, [digit](Score& score, EditSession& session) { return noteedit::SetFocusNoteValue(score, session, digit); });
}

void SetFocusStem(const CommandContext& context, int stem)
{
    RunFocusEdit(context, [stem](Score& score, EditSession& session) { return noteedit::SetFocusStem(score, session, stem); });
}

void ToggleFocusAcciaccatura(const CommandContext& context)
{
    RunFocusEdit(context, [](Score& score, EditSession& session) { return noteedit::ToggleFocusAcciaccatura(score, session); });
}

void CycleFocusArticulation(const CommandContext& context, char key)
{
    // Capturing the context by reference is sound because the lambda runs inside RunFocusEdit and
    // is not kept.
    RunFocusEdit(context, [key, &context](Score& score, EditSession& session) { return noteedit::CycleFocusArticulation(score, session, key, context.settings); });
}

void ToggleFocusSize(const CommandContext& context)
{
    RunFocusEdit(context, [](Score& score, EditSession& session) { return noteedit::ToggleFocusSize(score, session); });
}

void FocusNoteFromLetter(const CommandContext& context, char key)
{
    RunFocusEdit(context, [key](Score& score, EditSession& session) { return noteedit::FocusNoteFromLetter(score, session, key, NearestOctavePitch); });
}

void StepFocusKeySignature(const CommandContext& context, int step)
{
    RunFocusEdit(context, [step](Score& score, EditSession& session) { return noteedit::StepFocusKeySignature(score, session, step); });
}

void CycleFocusBarline(const CommandContext& context)
{
    RunFocusEdit(context, [](Score& score, EditSession& session) { return noteedit::CycleFocusBarline(score, session); });
}

void StepFocusOrnament(const CommandContext& context, int step)
{
    RunFocusEdit(context, [step](Score& score, EditSession& session) { return noteedit::StepFocusOrnament(score, session, step); });
}

void SetFocusAccidental(const CommandContext& context, int kind)
{
    RunFocusEdit(context, [kind](Score& score, EditSession& session) { return noteedit::SetFocusAccidental(score, session, kind); });
}

void CycleFocusQuarterTone(const CommandContext& context, int direction)
{
    RunFocusEdit(context, [direction](Score& score, EditSession& session) { return noteedit::CycleFocusQuarterTone(score, session, direction); });
}

void ToggleFocusAttribute(const CommandContext& context, char letter)
{
    // Calls the edit directly instead of through RunFocusEdit, because the outcome is needed
    // afterwards for the refusal, the word to flash and the click.
    const TEditOutcome out = noteedit::ToggleFocusAttribute(context.score, context.session, letter);
    // A refusal ends it here: no pointer move, no flash and no click.
    if (out.refusal)
        return;
    FinishFocusEdit(context, out);
    FlashWord(context, out.flash);
    // The click follows a changed attribute bit only, so an accepted edit can flash its word in
    // silence.
    if (out.bitChanged)
        platform::PlayClick(context.settings.AudioClick);
}

void TieFocusNote(const CommandContext& context, int over)
{
    RunFocusEdit(context, [over](Score& score, EditSession& session) { return noteedit::TieFocusNote(score, session, over); });
}

void TieFocusToPrevious(const CommandContext& context, int over)
{
    RunFocusEdit(context, [over](Score& score, EditSession& session) { return noteedit::TieFocusToPrevious(score, session, over); });
}

void ToggleFocusFlatTie(const CommandContext& context)
{
    RunFocusEdit(context, [](Score& score, EditSession& session) { return noteedit::ToggleFocusFlatTie(score, session); });
}

void MoveFocusBy(const CommandContext& context, int dx, int dy)
{
    RunFocusEdit(context, [dx, dy](Score& score, EditSession& session) { return noteedit::MoveFocusBy(score, session, dx, dy, GrabbedPart); });
}

void MoveFocusVertically(const CommandContext& context, bool up, bool ctrl)
{
    // The image height is read from the view here and handed on as a number, since the edit
    // receives only the score and session.
    const int height = context.view.PageImageHeight();
    RunFocusEdit(context,
                 [up, ctrl, height](Score& score, EditSession& session) {
                     return noteedit::MoveFocusVertically(score, session, up, ctrl, GrabbedPart, height, NoteDefaults.s);
                 });
}

void ToggleBeam(const CommandContext& context)
{
    RunFocusEdit(context, [](Score& score, EditSession& session) { return noteedit::ToggleBeam(score, session); });
}

// ---------------------------------------------------------------------------
// The pending object and the palette values

void SetNoteValue(const CommandContext& context, int value)
{
    // Serves both paths: a focus selected for key editing and still present in the score takes the
    // value, otherwise the pending object and the note defaults do. The focus path returns early
    // and leaves the mode text alone.
    const Score& score = context.score;
    const EditSession& session = context.session;
    // A focus selected for key editing takes the value instead.
    if (context.view.Edit().focusSelected && ObjectPtr(score, session.FocusStave, session.FocusObject)) {
        // The palette value counts one lower than the digit the focus edit expects: value 2 is
        // passed on as digit 3.
        SetFocusNoteValue(context, value + 1);
        return;
    }
    RunPendingEdit(context.score, context.session, [value](Score& score, EditSession& session) { return noteedit::SetNoteValue(score, session, value, NoteDefaults); });
    Frame().ShowModeText();
}

void SetDefaultStem(const CommandContext& context, int stem)
{
    // NoteDefaults goes along with the session, so the choice can reach the defaults even when no
    // object is in hand. The mode text is rewritten after the edit so that it shows the result.
    RunPendingEdit(context.score, context.session, [stem](Score& score, EditSession& session) { return noteedit::SetDefaultStem(score, session, stem, NoteDefaults); });
    Frame().ShowModeText();
}

void ToggleAcciaccatura(const CommandContext& context)
{
    RunPendingEdit(context.score, context.session, [](Score& score, EditSession& session) { return noteedit::ToggleAcciaccatura(score, session); });
}

void CyclePendingDots(const CommandContext& context)
{
    // The settings are reached through the captured context, which outlives this immediate call.
    RunPendingEdit(context.score, context.session, [&context](Score& score, EditSession& session) { return noteedit::CyclePendingDots(score, session, context.settings); });
}

void MakePendingTriplet(const CommandContext& context)
{
    RunPendingEdit(context.score, context.session, [](Score& score, EditSession& session) { return noteedit::MakePendingTriplet(score, session); });
}

void CyclePendingStaccato(const CommandContext& context)
{
    RunPendingEdit(context.score, context.session, [](Score& score, EditSession& session) { return noteedit::CyclePendingStaccato(score, session); });
}

void CyclePendingEmphasis(const CommandContext& context, char key)
{
    RunPendingEdit(context.score, context.session, [key](Score& score, EditSession& session) { return noteedit::CyclePendingEmphasis(score, session, key); });
}

void TiePendingNote(const CommandContext& context, int over)
{
    RunPendingEdit(context.score, context.session, [over](Score& score, EditSession& session) { return noteedit::TiePendingNote(score, session, over); });
}

void TiePendingToPrevious(const CommandContext& context, int over)
{
    RunPendingEdit(context.score, context.session, [over](Score& score, EditSession& session) { return noteedit::TiePendingToPrevious(score, session, over); });
}

void TogglePendingFlatTie(const CommandContext& context)
{
    RunPendingEdit(context.score, context.session, [](Score& score, EditSession& session) { return noteedit::TogglePendingFlatTie(score, session); });
}

void MovePendingVertically(const CommandContext& context, bool up)
{
    // Obtained before the ghost is taken off, then captured by value for the edit.
    const int height = context.view.PageImageHeight();
    RunPendingEdit(context.score, context.session, [up, height](Score& score, EditSession& session) {
        return noteedit::MovePendingVertically(score, session, up, height, NoteDefaults);
    });
}

void ToggleBeamKey(const CommandContext& context)
{
    // One key with two meanings: with nothing in hand it toggles the beam of the focus note,
    // otherwise it acts on the pending note.
    const EditSession& session = context.session;
    if (!session.ObjectPending) {
        ToggleBeam(context);
        return;
    }
    // RunPendingEdit drops what the edit returns, so the refusal is carried out through this
    // captured variable. It stays 0 when the edit is accepted, and then no guidance is shown.
    int refusal = 0;
    RunPendingEdit(context.score, context.session, [&context, &refusal](Score& score, EditSession& session) {
        const TEditOutcome out = noteedit::ToggleBeamKey(score, session, context.view.Edit());
        refusal = out.refusal;
        return out;
    });
    // The warning box comes once; the status line says it every time.
    if (refusal)
        ShowGuidance(context.view.Edit(), BackspaceFindsNoBeamPartner);
}

// ---------------------------------------------------------------------------
// Navigation

void MoveToStaveBy(const CommandContext& context, int d)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // A step of 0 must leave before the placing below, or it would put the object in hand into the
    // score without any move.
    if (d == 0)
        return;
    if (session.ObjectPending) {
        // What was in hand goes into the score before the stave changes:
        // the status line says so, so that nothing goes in unseen.
        const TScoreObject& inHand = session.PendingObject;
        // Worked out before placing, because inHand refers to the session's own pending object,
        // which placing may alter. With a rest in hand and d = 1 the message begins "Page Down
        // placed the rest that was in hand".
        const char* what = inHand.typ != otNote ? "object" : inHand.note.rest ? "rest" : "note";
        PlacePendingObject(score, session, context.view.Edit(), false);
        ShowGuidance(context.view.Edit(), std::string(d > 0 ? "Page Down" : "Page Up") + " placed the " + what
                     + " that was in hand; Esc drops what is in hand instead.");
    }
    // Looked up after the placing, so it sees the score with the new object in it. A target of 0
    // means there is no stave to go to; the object placed above stays placed even then.
    const int target = noteedit::StaveStepTarget(score, session, d);
    if (!target)
        return;
    // The marker is saved while CurStave is still the stave being left; after SetCurrentStave it
    // would record the new one.
    UndoSaveStave(score, session, session.CurStave, ukMarker);
    // The focus belongs to the old stave, so it is released before the current stave changes.
    LetGoOfFocus(session, context.view.Edit());
    // The caret, the working-area limits, the stave display, the menus and
    // the action states follow the current stave.
    context.view.SetCurrentStave(target, true);
}
