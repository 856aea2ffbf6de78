#pragma once

// The score window's play commands: "Play" (F2) shows the play dialog
// (window/gui/play_form.h) or plays, or stops what plays; the commands that
// play this stave, system, page or the whole score; "Play again".

class ScoreCommands;

void InstallPlayCommands(ScoreCommands& commands);
