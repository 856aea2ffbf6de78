#pragma once

// The window's note commands that reach beams and stems: "Connected
// selected notes with a beam" of the block selection, "Optimise note
// stems" of the current stave, and beaming, unbeaming and reversing the
// stems of the focus note (window/note_commands.h).

class ScoreCommands;

void InstallNoteCommands(ScoreCommands& commands);
