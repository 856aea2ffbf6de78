#pragma once

// The dialogs of drawn objects as the score window opens them: the
// attribute dialogs of lines, curves, arpeggios and hairpins for the
// selection or the object in hand (through RunKindDialog), the legs and
// arrows of the focus line, the defaults of new lines, tremolo beams
// between two notes and the unifying of hairpin shapes. Answers are
// written by window/drawn_attribute_commands.h.

#include "window/gui/attribute_dialogs.h"

#include "window/drawn_attribute_commands.h"

// The dialog of a line (11), curve (12), arpeggio (14) or hairpin (17)
// over the selection or the object in hand; false when it was cancelled
// or the type is none of these.
bool RunDrawnKindDialog(QWidget* parent, int type, bool pending, const DialogExec& exec);
bool IsDrawnDialogKind(int type);

// "Legs and Arrows" of the focus line.
bool EditLineLegs(TMDIChild& window, const DialogExec& exec);
// The line properties dialog with nothing selected: on OK, the answers for
// the next lines (the leg length is remembered).
bool ChooseNewLineDefaults(QWidget* parent, const DialogExec& exec, attrcmd::TLineAnswers& defaults);
// "Tremulo beaming" of the two selected notes.
bool BeamTremoloCommand(TMDIChild& window, const DialogExec& exec);
// "Uniform Hairpins".
bool UnifyHairpinsCommand(TMDIChild& window, const DialogExec& exec);

void InstallDrawnAttributeCommands(ScoreCommands& commands);
