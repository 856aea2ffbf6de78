#pragma once

// Answers every Qt message box that comes up while it lives (boxes the
// program shows itself, not through the recorded message boxes): act
// decides, and the box's text is kept. Gives up (closing the box) after two
// seconds, so a test never hangs on a box.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox*)> act)
        : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->property("answered").toBool()) {
            if (++waits_ > 400)
                box->close();
            return;
        }
        box->setProperty("answered", true);
        texts_.push_back(box->text().toStdString());
        act_(box);
    }

    std::function<void(QMessageBox*)> act_;
    QTimer timer_;
    std::vector<std::string> texts_;
    int waits_ = 0;
};

// The act that clicks the box's button.
inline std::function<void(QMessageBox*)> ClickBoxButton(QMessageBox::StandardButton button)
{
    return [button](QMessageBox* box) { box->button(button)->click(); };
}
