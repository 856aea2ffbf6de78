#pragma once

// The ids of the hints the modes show; the beginner's hint for the editing
// state is ModeHelpId of the help topics.

#include "model/help.h"

constexpr int NoModeHint = NoModeHelp;

// The hint of the modes.
constexpr int CurveModeHint = 504;
constexpr int LineModeHint = 530;
constexpr int HairpinModeHint = 540;
constexpr int BlockCopyTargetHint = 550;
constexpr int BlockMoveTargetHint = 552;
constexpr int TextModeHint = 554;
constexpr int CompressModeHint = 576;
