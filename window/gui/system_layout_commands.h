#pragma once

// The commands that lay out the bars of whole systems: justifying the
// current system, announcing the key changes between systems with courtesy
// key signatures, and the first- and second-time bars of a repeat.

class ScoreCommands;
struct CommandContext;

// "Justify system": the current system spread from its music start to the
// right end of its staves. False when there was nothing to do.
bool JustifySystemExecute(const CommandContext& context);
// "Add courtesy keysig changes at stave end", over the whole score as one
// undo step; returns the number added (0 changes and records nothing).
int CourtesyKeySigsExecute(const CommandContext& context);

// "Make 1st time bar" (kind 1) and "Make 2nd time bar" (kind 2) at the
// insertion point (where the stave was clicked or right-clicked last): a
// bracket on the current stave from the bar line at or before it, on the
// system's first stave, to the repeat end after it (first time) or the next
// bar line (second time). One undo step; false where the bar takes no such
// bracket (TimeBarAllowed) or the stave is full.
bool TimeBarExecute(const CommandContext& context, int kind);

void InstallSystemLayoutCommands(ScoreCommands& commands);
