#pragma once

// A top-level window's frame: where it goes on the screen, title bar and
// all, and how wide it must be for its title. A window
// manager frames a window only after it is shown, so a place given before
// that would put the window's client area there and push the title bar off
// the screen: the frame is placed once on showing and again once the window
// manager has framed it.

#include <QPoint>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Call it right after showing the window. where() answers the frame's top
// left corner and is asked each time, so it may use the frame's size. Shown
// again later, the window keeps its place.
void PlaceFrameWhenShown(QWidget& window, std::function<QPoint(const QWidget& window)> where);

// Keeps the window's frame where it was when the window was hidden: shown
// again, it comes back there, where the user left it, rather than where the
// window manager would put it afresh.
void KeepFramePlace(QWidget& window);

// The frame's corners on the window's screen: top left and top right of the
// screen's available area.
QPoint ScreenTopLeft(const QWidget& window);
QPoint ScreenTopRight(const QWidget& window);

// Widens the window's least width so that the window manager's title bar
// has room for the whole title beside its buttons.
void FitTitle(QWidget& window);
// The window's least width is its own whatever its title (a caption made of
// the user's text, such as a file's path, may be any length): the title
// bar shortens a title that does not fit.
void LeaveTitleToTitleBar(QWidget& window);
// The same for a message box, which sizes itself to its text alone.
void FitMessageBoxTitle(QMessageBox& box);
// The least width of a window whose title bar shows the title whole.
int TitleWidth(const QString& title);
