#pragma once

// The Stave and System menus of the score window: adding, deleting,
// joining, separating, bracing and resizing staves, cutting a system at the
// insertion point, page breaks, strong repagination and the jumps to a
// stave or system by number. Each command runs as one edit on the current
// stave or its system; the work lies in the layout engines.

#include "window/gui/dialog_exec.h"

#include <cstdint>
#include <string>

class ScoreCommands;
struct CommandContext;
struct Score;

// "Delete this stave": refused for the only stave; asks first (users below
// the advanced level, unless switched off).
void DeleteCurrentStave(const CommandContext& context);
// "Add new stave above" / "below" the current stave.
void AddStave(const CommandContext& context, bool above);
// The "+" key and the size items: the current stave between the normal and
// the small size; warns (once) that a small stave cannot be edited.
void ChangeStaveSize(const CommandContext& context);
// "Page Break After": toggles the page break after the current system and
// repaginates.
void TogglePageBreakAfter(const CommandContext& context);
// "Adjust vertical stave spacing": asks how the middle systems of the page
// shown are to be spread, and spreads them. True when they were.
bool AdjustVerticalSpacing(const CommandContext& context, const DialogExec& exec);
// "System Construction Wizard" (music mode only): the wizard opens on the
// current system's staves, and what the user chooses there (replace the
// system, append one, save one) is done as one edit. True when the score
// changed.
bool RunSystemWizardCommand(const CommandContext& context, const DialogExec& exec);
// "Properties" of the stave: the stave attributes and system construction
// dialog on the current stave; OK writes its answers as one edit. True when
// the score changed.
bool StaveAttributesDialog(const CommandContext& context, const DialogExec& exec);
// "Strong Repaginate": asks the gap between systems and puts every system
// on the pages afresh; stave 1 becomes current.
void StrongRepaginateScore(const CommandContext& context);

// The number a "go to" answer is taken as (1..count), and the message that
// tells a user below the advanced level (userLevel) of the correction ("" when the
// number stood, or for an advanced user).
struct GotoNumber {
    int number = 1;
    std::string message;
};
GotoNumber CorrectGotoNumber(int typed, int count, bool system, std::uint8_t userLevel);
// The first stave of system n, counting systems from stave 1.
int FirstStaveOfSystem(const Score& score, int n);

void InstallStaveCommands(ScoreCommands& commands);
