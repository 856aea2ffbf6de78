/*
 * Resets the anchor together with the compress and drag fields; RigidColumns is left as it is.
 */
#include "model/block_state.h"

void ResetBlockState(EditSession& session)
{
    session.AnchorStave = 0;
    session.AnchorObject = 0;
    session.CompressDirection = cdNone;
    session.CompressLimitX = 0;
    session.DragObject = 0;
    session.DragOriginX = 0;
    session.DragOriginY = 0;
}
