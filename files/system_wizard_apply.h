#pragma once

// Putting the system construction wizard's system into the score: in place
// of the current system (its staves matched by name), after the score's
// last system, or into a template or score file of its own without keeping
// it in the score. The wizard itself (files/system_wizard.h) only holds the
// definitions; these routines apply them.
//
// Replacing and appending run inside the caller's edit, which has saved
// the staves they change (the whole score for a replacement, the staves
// after the last one for an appended system). Both refuse, with the limit
// message and before anything changes, a system that could take the score
// past MaxStaves staves.

#include "files/system_wizard.h"
#include "model/edit_transaction.h"
#include "model/score.h"

#include <cstdint>
#include <functional>

struct FrameSettings;

// What replacing the current system did.
enum class SystemMatch : int {
    Unchanged = 0,
    InPlace = 1,          // the staves changed, none added or removed
    StavesChanged = 2,    // staves were added or removed: repaginate
};

// Stave s takes the definition: its name, lines, brace, square brace,
// bracket, bracket to the next stave, bar lines through, transposition,
// instruments and bar numbers, and the definition's clef at its start
// (ConfirmStartClef); the stave is packed.
void ApplyWizardStave(Score& score, const EditSession& session, const TStaveDefinition& definition, int s);

// Looks for the clef at the start of the stave (before its first signature,
// bar line, note or accidental). A clef of another kind, after the user
// confirms, becomes the wanted one; true when no clef serves and a new one
// is to be added.
bool ConfirmStartClef(TStave& stave, std::uint8_t clef, bool octave, std::uint8_t terminology);

// Replaces the system of the session's current stave by the wizard's. The same number of
// staves: each takes its definition in order. Fewer: the staves whose name
// a definition has take it, and, once the user agrees, the others are
// deleted. More: the staves take the definitions (by name when every stave
// has one, else in order, once the user agrees to lose the names) and the
// missing staves are inserted.
SystemMatch MatchWizardStaves(Score& score, EditSession& session, EditTransaction& edit, const SystemWizard& wizard);

// Appends the wizard's system after the score's last stave, spaced as the
// score's last system (stave for stave when it has as many staves, else
// evenly). False when refused.
bool AppendWizardSystem(Score& score, EditTransaction& edit, const SystemWizard& wizard);

// Saves the wizard's system as a template, or as a score file, through the
// save dialogs. The staves it is built on for the save are removed again
// whatever happens: the score is left exactly as it was. True when the
// file was written.
bool SaveWizardSystem(Score& score, EditSession& session, FrameSettings& settings, const SystemWizard& wizard,
                      bool asTemplate);

// The wizard on the system holding stave s: the wizard starts with its
// staves, `show` lets the user edit them and choose, and the choice is
// applied as one edit. True when the score changed.
using WizardShower = std::function<void(SystemWizard& wizard)>;
bool RunSystemWizard(Score& score, EditSession& session, FrameSettings& settings, int s, const WizardShower& show);
