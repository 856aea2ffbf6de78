#pragma once

// The block, compress and drag state of an editing session (EditSession,
// in model/score.h).

#include "model/score.h"

#include <cstdint>

// Clears the compress and drag state (the block rectangles are cleared by
// ResetSelectionBox, model/selection.h).
void ResetBlockState(EditSession& session);
