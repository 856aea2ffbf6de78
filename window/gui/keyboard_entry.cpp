#include "window/gui/keyboard_entry.h"

bool ScoreKeyDown(TMDIChild&, QKeyEvent&)
{
    return false;
}

bool ScoreKeyUp(TMDIChild&, QKeyEvent&)
{
    return false;
}
