#include "model/block_state.h"

std::uint16_t BlockFirstStave = 0;
std::uint16_t BlockLastStave = 0;
Point BlockTopLeft;
Point BlockBottomRight;
std::uint16_t TargetFirstStave = 0;
std::uint16_t TargetLastStave = 0;
Point TargetTopLeft;
Point TargetBottomRight;

std::uint16_t AnchorStave = 0;
std::uint8_t AnchorObject = 0;

std::uint8_t CompressDirection = cdNone;
std::int32_t CompressLimitX = 0;

std::uint8_t DragObject = 0;
std::int32_t DragOriginX = 0;
std::int32_t DragOriginY = 0;

void ResetBlockState()
{
    AnchorStave = 0;
    AnchorObject = 0;
    CompressDirection = cdNone;
    CompressLimitX = 0;
    DragObject = 0;
    DragOriginX = 0;
    DragOriginY = 0;
}
