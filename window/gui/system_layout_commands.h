#pragma once

// The commands that lay out the bars of whole systems: justifying the
// current system, and announcing the key changes between systems with
// courtesy key signatures.

class ScoreCommands;
class TMDIChild;

// "Justify system": the current system spread from its music start to the
// right end of its staves. False when there was nothing to do.
bool JustifySystemExecute(TMDIChild& window);
// "Add courtesy keysig changes at stave end", over the whole score as one
// undo step; returns the number added (0 changes and records nothing).
int CourtesyKeySigsExecute(TMDIChild& window);

void InstallSystemLayoutCommands(ScoreCommands& commands);
