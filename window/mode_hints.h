#pragma once

// Which hint the page shows a beginner for the editing state, and the ids of
// the hints the modes show.

constexpr int NoModeHint = 0x7FFF;

// The hint of the modes.
constexpr int CurveModeHint = 504;
constexpr int LineModeHint = 530;
constexpr int HairpinModeHint = 540;
constexpr int BlockCopyTargetHint = 550;
constexpr int BlockMoveTargetHint = 552;
constexpr int TextModeHint = 554;

// The beginner's hint for the mode and the score: in stave edit the stave
// edit keys; in music mode, for a score the user did not start afresh
// (startedNew false) the advice to start one, while an object is pending the
// keys that place it, and on stave 1 the next step of building a first
// stave (clef, key signature, notes); NoModeHint in every other mode.
int ModeHelpId(bool startedNew);
