#pragma once

// The score window's commands on curves, slurs and object attachment:
// "Merge 2 curves", "Delete Curve", "Create Anchor point", the slur buttons
// and keys for two selected notes, "Move to previous stave" and "Move to
// next stave", and "Change beats per minute" of tempo marks. The edits
// themselves are window/curve_edits.h and window/tempo_changes.h.

class ScoreCommands;
struct CommandContext;

// Several-selected mode with one or two notes selected on one stave: the
// first selected note and the other (the focus, or the second selected)
// get a slur over (true) or under, lose it, or have it turned; back to
// music mode.
// Other selections are refused with SlurNeedsTwoNotesOfOneStave in the
// status line, which stands until the selection ends.
void SlurSelectedNotes(const CommandContext& context, bool over);

// Why Slur is greyed, or U refused, for the selection there is: a slur
// joins two notes of one stave, and over a system break it is drawn as a
// curve in each system.
extern const char* const SlurNeedsTwoNotesOfOneStave;

// Registers acMerge2curves, acDelcurve, miCreateAnchorpoint, tbslur,
// tbslurover, miConvertslurtocurve, miChangebeatsperminute, acMoveObUp
// and acMoveObDn.
void InstallCurveCommands(ScoreCommands& commands);
