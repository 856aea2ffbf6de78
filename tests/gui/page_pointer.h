#pragma once

// Mouse events sent to a score window's page image as the user's pointer
// makes them: moves, clicks and drags, at page-image points.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace page_pointer {

inline void Send(QWidget* image, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(p), QPointF(image->mapToGlobal(p)), button, held, mods);
    QApplication::sendEvent(image, &event);
}

inline void Move(QWidget* image, QPoint p, Qt::MouseButtons held = Qt::NoButton)
{
    Send(image, QEvent::MouseMove, p, Qt::NoButton, held);
}

// The pointer moved onto the point, the button pressed and let go there.
inline void Click(QWidget* image, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    Move(image, p);
    Send(image, QEvent::MouseButtonPress, p, button, button);
    Send(image, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

// The left button pressed at one point, held through a move halfway and on
// to the other point, and let go there.
inline void Drag(QWidget* image, QPoint from, QPoint to)
{
    Move(image, from);
    Send(image, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Move(image, from + (to - from) / 2, Qt::LeftButton);
    Move(image, to, Qt::LeftButton);
    Send(image, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace page_pointer
