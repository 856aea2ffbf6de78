#pragma once

// The property commands of the score window: "Properties" (the question
// mark key) opens the attribute dialog of the object being placed or of the
// focus object; "Alter attributes of selected objects(s)" opens the dialog
// of one kind for the whole selection, asking which kind when the block
// holds several; "Set General Attributes" sets the general attribute bits
// of every selected object. What the answers write is in
// window/attribute_commands.h.
//
// The dialogs are shown through a DialogExec so that tests can answer them
// without showing anything.

#include "window/gui/dialog_exec.h"

#include <QDialog>

class ScoreCommands;
struct CommandContext;
struct EditSession;
struct FrameSettings;
struct Score;
struct TEditState;

// The attribute dialog of kind `type` (its kind's TObjectKind::dialog) over
// the selection, or over the object in hand when pending; true when the
// dialog was confirmed. Kinds without a dialog answer false. A dialog that
// remembers answers for the next time (the line's leg length) keeps them in
// the settings.
bool RunKindDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, int type, bool pending, const DialogExec& exec);

// The commands; each answers whether a dialog was confirmed.
bool EditProperties(const CommandContext& context, const DialogExec& exec);
bool AlterSelectedAttributes(const CommandContext& context, const DialogExec& exec);
bool SetGeneralAttributes(const CommandContext& context, const DialogExec& exec);

// The tool bar's Attributes: Properties while an object is being placed.
void EditAttributes(const CommandContext& context);
// The programmer's dump of the first selected object when it is a note.
void ShowExtendedProperties(const CommandContext& context);

// Add > Clef, Key signature and Time signature: a new sign of the kind is
// put in hand at the insertion point and its dialog opens on it; OK keeps
// it in hand as the dialog left it, Cancel leaves a blank object in hand.
bool PlaceWithDialog(const CommandContext& context, int type, const DialogExec& exec);

void InstallAttributeCommands(ScoreCommands& commands);
