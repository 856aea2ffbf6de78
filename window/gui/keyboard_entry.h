#pragma once

// Keyboard entry: the score window passes every key to these before any
// control sees it.

class QKeyEvent;
class TMDIChild;

// A key went down (also auto-repeats); true when the window used it.
bool ScoreKeyDown(TMDIChild& window, QKeyEvent& event);
// A key came up; true when the window used it.
bool ScoreKeyUp(TMDIChild& window, QKeyEvent& event);
