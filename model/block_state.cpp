#include "model/block_state.h"

std::uint16_t BlockFirstStave = 0;
std::uint16_t BlockLastStave = 0;
Point BlockTopLeft;
Point BlockBottomRight;
std::uint16_t TargetFirstStave = 0;
std::uint16_t TargetLastStave = 0;
Point TargetTopLeft;
Point TargetBottomRight;
