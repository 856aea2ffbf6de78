#pragma once

// The open session's block, compress and drag state (EditSession, in
// model/score.h) under the names the block operations use.

#include "model/score.h"

#include <cstdint>

#ifndef SCORVANE_NO_OPEN_SCORE_NAMES
inline auto& BlockFirstStave = TheSession.BlockFirstStave;
inline auto& BlockLastStave = TheSession.BlockLastStave;
inline auto& BlockTopLeft = TheSession.BlockTopLeft;
inline auto& BlockBottomRight = TheSession.BlockBottomRight;
inline auto& TargetFirstStave = TheSession.TargetFirstStave;
inline auto& TargetLastStave = TheSession.TargetLastStave;
inline auto& TargetTopLeft = TheSession.TargetTopLeft;
inline auto& TargetBottomRight = TheSession.TargetBottomRight;
inline auto& AnchorStave = TheSession.AnchorStave;
inline auto& AnchorObject = TheSession.AnchorObject;
inline auto& CompressDirection = TheSession.CompressDirection;
inline auto& CompressLimitX = TheSession.CompressLimitX;
inline auto& DragObject = TheSession.DragObject;
inline auto& DragOriginX = TheSession.DragOriginX;
inline auto& DragOriginY = TheSession.DragOriginY;
#endif

// Clears the compress and drag state (the block rectangles are cleared by
// ResetSelectionBox, model/selection.h).
void ResetBlockState(EditSession& session);
