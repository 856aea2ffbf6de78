#include "window/gui/keys_past_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

KeysPastBox::KeysPastBox(QWidget& window, std::function<bool(const QKeyEvent&)> meant)
    : window_(window), meant_(std::move(meant))
{
    qApp->installEventFilter(this);
}

KeysPastBox::~KeysPastBox()
{
    qApp->removeEventFilter(this);
    if (!key_)
        return;
    // The key's release goes after it: the one taken from the box, or else
    // the key's own when it comes up, so that a key acting as it comes up
    // (a note letter) acts once.
    QCoreApplication::postEvent(&window_, new QKeyEvent(QEvent::KeyPress, key_, modifiers_, text_));
    if (released_)
        QCoreApplication::postEvent(&window_, new QKeyEvent(QEvent::KeyRelease, key_, modifiers_, text_));
}

bool KeysPastBox::CompletesOrDrops(const QKeyEvent& key)
{
    return key.modifiers() == Qt::NoModifier && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Escape);
}

bool KeysPastBox::TypesText(const QKeyEvent& key)
{
    if ((key.modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier || key.text().isEmpty())
        return false;
    const QChar c = key.text()[0];
    return c.unicode() >= 32 && c.unicode() != 127;
}

bool KeysPastBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && key_ && !released_
        && static_cast<QKeyEvent*>(event)->key() == key_) {
        released_ = true;
        return true;
    }
    if (event->type() != QEvent::KeyPress || key_)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    QWidget* box = QApplication::activeModalWidget();
    // The box itself, or a control in it.
    if (!meant_(*press) || !box || box == &window_ || !watched->isWidgetType()
        || !box->isAncestorOf(static_cast<QWidget*>(watched)))
        return false;
    key_ = press->key();
    modifiers_ = press->modifiers();
    text_ = press->text();
    box->close();
    return true;
}
