#include "window/edit_state.h"

TEditState EditState;

void ResetEditState()
{
    EditState = TEditState{};
}
