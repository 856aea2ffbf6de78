#include "window/gui/note_commands.h"

#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"
#include "window/gui/note_editing.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/note_commands.h"

namespace {

// The focus note when it is a quaver or shorter and no rest.
const TNoteData* FocusShortNote(const Score& score, const EditSession& session)
{
    const TScoreObject* o = NotePtr(score, session.FocusStave, session.FocusObject);
    return o && !o->note.rest && o->note.d >= durQuaver ? &o->note : nullptr;
}

void AfterFocusEdit(TMDIChild& window) { window.UpdateActionStates(); }

} // namespace

void InstallNoteCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acCrossStaveBeam", "Connected selected notes with a beam", "", "Bloc&k",
                                  [](TMDIChild& window) {
                                      notecmd::CrossStaveBeamSelected(window.EditedScore(), window.Session());
                                      window.SetMode(emMusic);
                                  },
                                  "Beam the two selected notes together, on one stave or on two"));
    commands.Add(MakeScoreCommand("miOptimisenotestems", "Optimise note stems", "", "&Notes",
                                  [](TMDIChild& window) { notecmd::OptimiseStaveStems(window.EditedScore(), window.Session(), window.Session().CurStave); },
                                  "Set the stems of this stave's notes by their beam groups, chords and pitches"));
    commands.Add(MakeScoreCommand("acBeam", "Beam to previous", "", "&Notes",
                                  [](TMDIChild& window) {
                                      if (const TNoteData* n = FocusShortNote(window.EditedScore(), window.Session()); n && n->b_lf == 0)
                                          ToggleBeam(window);
                                  },
                                  "Beam the chosen note to the note before it"));
    commands.Add(MakeScoreCommand("acUnbeam", "Unbeam", "", "&Notes",
                                  [](TMDIChild& window) {
                                      if (const TNoteData* n = FocusShortNote(window.EditedScore(), window.Session()); n && n->b_lf != 0)
                                          ToggleBeam(window);
                                  },
                                  "Break the beam from the note before the chosen note"));
    commands.Add(MakeScoreCommand("acReverseStem", "Reverse Stem", "", "&Notes",
                                  [](TMDIChild& window) {
                                      if (notecmd::ReverseFocusStem(window.EditedScore(), window.Session()))
                                          AfterFocusEdit(window);
                                  },
                                  "Turn the chosen note's stem over, with its beam group"));
    commands.Add(MakeScoreCommand("miReversestemofall", "Reverse these stems", "", "&Notes",
                                  [](TMDIChild& window) {
                                      if (notecmd::ReverseGroupStems(window.EditedScore(), window.Session()))
                                          AfterFocusEdit(window);
                                  },
                                  "Turn over the stems of the chosen note's beam group"));
}
