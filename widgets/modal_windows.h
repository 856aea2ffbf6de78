#pragma once

// Every modal window of the program comes to the front when it is shown
// and stays there while it is up: raised above the windows it blocks and
// active, so that the keys reach it. A window manager may map a new window
// behind the active one, or hand the keys back to a window that the modal
// one blocks (a click on it, its rules against windows taking the focus);
// the user would then see nothing, and every key would be lost on the
// blocked window.

class QApplication;

// Installs the watch on the application; installing it again changes
// nothing.
void KeepModalWindowsInFront(QApplication& app);
