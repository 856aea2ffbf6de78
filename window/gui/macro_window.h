#pragma once

// The score window's side of the queued typed commands
// (window/macro_commands.h): the window runs them once after loading.

class TMDIChild;

// Runs every queued command line on the loaded score and empties the queue.
void PlayQueuedMacros(TMDIChild& window);
