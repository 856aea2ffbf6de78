#pragma once

// Keys as a user's keyboard sends them: each goes to whatever holds the
// keyboard when it comes (an open list, the focused control of a modal box,
// else the focus widget), so that a box or a list that opens takes the keys
// typed while it is up.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>

inline QWidget* KeyboardHolder()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* box = QApplication::activeModalWidget())
        return box->focusWidget() ? box->focusWidget() : box;
    return QApplication::focusWidget();
}

// One key pressed and let go, each going to what holds the keyboard then: a
// list that the press closes leaves the release to the control under it.
inline void PressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* target = KeyboardHolder();
        if (!target)
            return;
        QKeyEvent event(type, key, mods, text);
        QApplication::sendEvent(target, &event);
    }
}

// A printable character typed, with Shift for a capital.
inline void TypeCharacter(char c)
{
    const bool shift = std::isupper(static_cast<unsigned char>(c)) != 0;
    const int key = c == ' ' ? int(Qt::Key_Space) : std::toupper(static_cast<unsigned char>(c));
    PressKey(key, shift ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

inline void TypeCharacters(const std::string& keys)
{
    for (char c : keys)
        TypeCharacter(c);
}

// Keys typed one after another from the event loop, a few milliseconds
// apart, also while a box opened by what came before waits for an answer.
class TypingOverTime {
public:
    explicit TypingOverTime(std::string keys) : keys_(std::move(keys))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!Done() && KeyboardHolder())
                TypeCharacter(keys_[next_++]);
        });
        timer_.start(5);
    }
    bool Done() const { return next_ >= keys_.size(); }

private:
    std::string keys_;
    std::size_t next_ = 0;
    QTimer timer_;
};
