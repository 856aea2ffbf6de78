#include "window/gui/note_commands.h"

#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/note_commands.h"

void InstallNoteCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acCrossStaveBeam", "Connected selected notes with a beam", "", "&Block",
                                  [](TMDIChild& window) {
                                      notecmd::CrossStaveBeamSelected();
                                      window.SetMode(emMusic);
                                  },
                                  "Beam the two selected notes together, on one stave or on two"));
    commands.Add(MakeScoreCommand("miOptimisenotestems", "Optimise note stems", "", "&Notes",
                                  [](TMDIChild&) { notecmd::OptimiseStaveStems(CurStave); },
                                  "Set the stems of this stave's notes by their beam groups, chords and pitches"));
}
