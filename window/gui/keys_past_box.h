#pragma once

// A box that tells the user how to go on comes up while the user may still
// be typing: the keys meant for the window close the box and go on to the
// window once it has gone, instead of being spent on the box unread.

#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

class KeysPastBox : public QObject {
public:
    // Watches the keys typed into any modal box while it lives; the first
    // that `meant` accepts closes the box and goes to `window` afterwards.
    KeysPastBox(QWidget& window, std::function<bool(const QKeyEvent&)> meant);
    ~KeysPastBox() override;
    KeysPastBox(const KeysPastBox&) = delete;
    KeysPastBox& operator=(const KeysPastBox&) = delete;

    // Space and Esc alone: what completes or drops the object in hand.
    static bool CompletesOrDrops(const QKeyEvent& key);
    // A character of text, Space included, with or without Shift.
    static bool TypesText(const QKeyEvent& key);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget& window_;
    std::function<bool(const QKeyEvent&)> meant_;
    int key_ = 0;
    bool released_ = false;   // the key came up while the box was watched
    Qt::KeyboardModifiers modifiers_;
    QString text_;
};
