#pragma once

// "Information": a short notice that closes itself. One lives for the whole
// run; callers set the message and show it without waiting, and it hides
// three seconds after it was shown. A message that arrives while it is
// still showing replaces the text without giving it more time.

#include "model/report_window.h"

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

class TFlashform : public QDialog, public FlashWindow {
    Q_OBJECT

public:
    static constexpr int ShowMs = 3000;

    explicit TFlashform(QWidget* parent = nullptr);

    void SetMessage(const std::string& text);
    // The model's flash: sets the message and shows the window.
    void Flash(const std::string& text) override;

    QLabel* messageLabel() const { return labinfo_; }
    QTimer* hideTimer() const { return timer1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* paninfo_ = nullptr;
    QLabel* labinfo_ = nullptr;
    QTimer* timer1_ = nullptr;
};
