#pragma once

// The selected block and the target of a block copy or move: set by the
// score window's block selection and drag, read by the block operations,
// bar moves and multi-bar rests. Also the state of a compress and of the
// drag highlight. None of it is saved with the score.

#include "model/geometry_utils.h"

#include <cstdint>

extern std::uint16_t BlockFirstStave;
extern std::uint16_t BlockLastStave;
extern Point BlockTopLeft;        // the block rectangle on the page image
extern Point BlockBottomRight;
extern std::uint16_t TargetFirstStave;
extern std::uint16_t TargetLastStave;
extern Point TargetTopLeft;
extern Point TargetBottomRight;

// The selection entry of the object the user picked first; aligning without
// averaging lines the others up on it.
extern std::uint16_t AnchorStave;
extern std::uint8_t AnchorObject;

// Compress: the direction chosen (0 none, 1 towards the left, 2 towards the
// right) and the x of the object the compress moves. The rigid columns are
// RigidColumns (model/score.h).
enum TCompressDirection : std::uint8_t { cdNone = 0, cdLeft = 1, cdRight = 2 };
extern std::uint8_t CompressDirection;
extern std::int32_t CompressLimitX;

// The object of CurStave highlighted for dragging (0 none) and where it was
// when it was picked.
extern std::uint8_t DragObject;
extern std::int32_t DragOriginX;
extern std::int32_t DragOriginY;

// Clears the compress and drag state (the block rectangles are cleared by
// ResetSelectionBox, model/selection.h).
void ResetBlockState();
