#include "window/edit_state.h"

#include "model/score.h"

TEditState EditState;

void ResetEditState()
{
    EditState = TEditState{};
}

bool PlacingNow() { return ObjectPending || EditState.placing; }
