#pragma once

// The Block menu's commands on the selection and the focus note: "Delete
// selected objects", "Align selected objects vertically" and
// "horizontally", "Make Triplet", the block tool bar's "Make triplets" and
// "Abandon selecting". The edits are window/block_commands.h; here they
// end in music mode with the insertion cursor shown.

class ScoreCommands;

// Registers acDeleteBlk, acAlignV, acAlignH, acTripletise, tbtriplets and
// tbAbort2.
void InstallBlockCommands(ScoreCommands& commands);
