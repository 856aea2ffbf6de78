/*
 * Registers the note commands that deal with beams and stems, pairing each menu entry with a small
 * handler that runs on the window's command context. The block, stave and stem handlers call the
 * notecmd routines on the score and session directly. Beam and Unbeam both go through ToggleBeam
 * and differ only in the state of the focus note they require. The stem-reversing handlers refresh
 * the action states, but only when their edit reports that it did something.
 */
#include "window/gui/note_commands.h"

#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"
#include "window/gui/note_editing.h"
#include "window/gui/score_commands.h"
#include "window/note_commands.h"

namespace {

// The focus note when it is a quaver or shorter and no rest.
const TNoteData* FocusShortNote(const Score& score, const EditSession& session)
{
    // NotePtr may give null when the focus is not on a note, so the pointer is tested before the
    // note is read.
    const TScoreObject* o = NotePtr(score, session.FocusStave, session.FocusObject);
    // Larger d means a shorter note, hence >= for quaver or shorter. The result points into the
    // score, so use it before the score is edited.
    return o && !o->note.rest && o->note.d >= durQuaver ? &o->note : nullptr;
}

void AfterFocusEdit(const CommandContext& context) { context.view.UpdateActionStates(); }

} // namespace

void InstallNoteCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acCrossStaveBeam", "Connected selected notes with a beam", "", "Bloc&k",
                                  [](CommandContext& context) {
                                      // The music mode is set afterwards whether or not a beam was
                                      // made, as the result is not looked at.
                                      notecmd::CrossStaveBeamSelected(context.score, context.session);
                                      context.view.SetMode(emMusic);
                                  },
                                  "Beam the two selected notes together, on one stave or on two"));
    commands.Add(MakeScoreCommand("miOptimisenotestems", "Optimise note stems", "", "&Notes",
                                  [](CommandContext& context) { notecmd::OptimiseStaveStems(context.score, context.session, context.session.CurStave); },
                                  "Set the stems of this stave's notes by their beam groups, chords and pitches"));
    commands.Add(MakeScoreCommand("acBeam", "Beam to previous", "", "&Notes",
                                  [](CommandContext& context) {
                                      // ToggleBeam works both ways, so the test on b_lf makes this
                                      // entry one-directional: with b_lf at 0 it toggles,
                                      // otherwise it does nothing.
                                      if (const TNoteData* n = FocusShortNote(context.score, context.session); n && n->b_lf == 0)
                                          ToggleBeam(context);
                                  },
                                  "Beam the chosen note to the note before it"));
    commands.Add(MakeScoreCommand("acUnbeam", "Unbeam", "", "&Notes",
                                  [](CommandContext& context) {
                                      // The opposite test to Beam's, so for a given short focus
                                      // note exactly one of the two entries acts.
                                      if (const TNoteData* n = FocusShortNote(context.score, context.session); n && n->b_lf != 0)
                                          ToggleBeam(context);
                                  },
                                  "Break the beam from the note before the chosen note"));
    commands.Add(MakeScoreCommand("acReverseStem", "Reverse Stem", "", "&Notes",
                                  [](CommandContext& context) {
                                      if (notecmd::ReverseFocusStem(context.score, context.session))
                                          AfterFocusEdit(context);
                                  },
                                  "Turn the chosen note's stem over, with its beam group"));
    commands.Add(MakeScoreCommand("miReversestemofall", "Reverse these stems", "", "&Notes",
                                  [](CommandContext& context) {
                                      // Unlike the Beam entries there is no check of the note
                                      // here; the routine's result alone decides whether the
                                      // states are refreshed.
                                      if (notecmd::ReverseGroupStems(context.score, context.session))
                                          AfterFocusEdit(context);
                                  },
                                  "Turn over the stems of the chosen note's beam group"));
}
