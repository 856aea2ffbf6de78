#pragma once

// The selected block and the target of a block copy or move: set by the
// score window's block selection and drag, read by the block operations,
// bar moves and multi-bar rests.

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
