#pragma once

// Every dialog, message box and question of the program belongs to the
// window it was asked from and comes up in front of it: when it is shown it
// is made a transient of its owner (DialogOwner), so that the window manager
// keeps it above that window and gives it the keys, whatever parent it was
// made with (none, the frame while another dialog is up, a window made
// before the frame). A modal window is raised and activated besides, and
// stays in front while it is up: a window manager may still hand the keys
// back to a window that the modal one blocks (a click on it, its rules
// against windows taking the focus); the user would then see nothing, and
// every key would be lost on the blocked window.

class QApplication;
class QWidget;

// Installs the watch on the application; installing it again changes
// nothing.
void KeepModalWindowsInFront(QApplication& app);

// The window that a dialog, box or question shown now belongs to: the modal
// window that is up (a box asked from inside a dialog stands in front of
// that dialog), else the program's active window, else the window of
// `shown`'s parent, else the program's main window; never `shown` itself
// nor one of its own. Null while no window of the program shows.
QWidget* DialogOwner(const QWidget* shown = nullptr);
