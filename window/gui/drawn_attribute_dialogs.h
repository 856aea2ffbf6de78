#pragma once

// The dialogs of drawn objects as the score window opens them: the
// attribute dialogs of lines, curves, arpeggios and hairpins for the
// selection or the object in hand (through RunKindDialog), the legs and
// arrows of the focus line, the defaults of new lines, tremolo beams
// between two notes and the unifying of hairpin shapes. Answers are
// written by window/drawn_attribute_commands.h.

#include "window/drawn_attribute_commands.h"
#include "window/gui/dialog_exec.h"

class QWidget;
class ScoreCommands;
struct CommandContext;
struct EditSession;
struct FrameSettings;
struct TEditState;

// The attribute dialogs of lines, curves, arpeggios and hairpins over the
// `count` selected objects or the object in hand; false when the dialog was
// cancelled or there is nothing to show it for.
bool RunLineDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, attrcmd::TTarget target, int count, const DialogExec& exec);
bool RunCurveDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, attrcmd::TTarget target, int count, const DialogExec& exec);
bool RunArpeggioDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, attrcmd::TTarget target, int count, const DialogExec& exec);
bool RunHairpinDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, attrcmd::TTarget target, int count, const DialogExec& exec);

// "Legs and Arrows" of the focus line.
bool EditLineLegs(const CommandContext& context, const DialogExec& exec);
// The line properties dialog with nothing selected: on OK, the answers for
// the next lines (the leg length is remembered in the settings).
bool ChooseNewLineDefaults(EditSession& session, FrameSettings& settings, QWidget* parent, const DialogExec& exec, attrcmd::TLineAnswers& defaults);
// The line tool's attributes button: the dialog's thickness, type, segment
// and gap become those of the next lines; "no change" answers keep the
// tool's own.
bool EditLineToolAttributes(EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, const DialogExec& exec);
// "Tremulo beaming" of the two selected notes.
bool BeamTremoloCommand(const CommandContext& context, const DialogExec& exec);
// "Uniform Hairpins".
bool UnifyHairpinsCommand(const CommandContext& context, const DialogExec& exec);

void InstallDrawnAttributeCommands(ScoreCommands& commands);
