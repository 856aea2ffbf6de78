#include "model/block_state.h"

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
