#pragma once

// The score window's side of the queued typed commands
// (window/macro_commands.h): the window runs them once after loading, a
// line shown first under debug option "L".

struct Score;
struct EditSession;
struct FrameSettings;

// Runs every queued command line (the settings' MacroCommandList) on the
// loaded score and empties the queue.
void PlayQueuedMacros(Score& score, EditSession& session, FrameSettings& settings);
