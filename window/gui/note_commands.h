#pragma once

// The window's note commands that reach beams and stems: "Connected
// selected notes with a beam" of the block selection and "Optimise note
// stems" of the current stave (window/note_commands.h).

class ScoreCommands;

void InstallNoteCommands(ScoreCommands& commands);
