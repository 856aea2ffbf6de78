#pragma once

// "SV Scan": the scanned music is wider than the default paper allows in
// portrait. The two labels say so; OK takes portrait with a smaller stave,
// the other button (also Esc) landscape, at the same size when it fits and
// smaller when it does not. The question's texts come from the score
// builder (interchange/recognition_score.h), which applies the answer.

#include "interchange/recognition_score.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TLayoutconfirm4 : public QDialog {
    Q_OBJECT

public:
    explicit TLayoutconfirm4(const PageFitQuestion& question, QWidget* parent = nullptr);

    QLabel* label1() const { return label1_; }
    QLabel* label2() const { return label2_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* otherButton() const { return other_; }

    // Esc gives the other button's answer, as that button is the cancel
    // button.
    void reject() override;

private:
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* other_ = nullptr;
};

// The score builder's question put through the dialog, over the parent.
class DialogPageFitAsker : public PageFitAsker {
public:
    explicit DialogPageFitAsker(QWidget* parent) : parent_(parent) {}
    int AskPageFit(const PageFitQuestion& question) override;

private:
    QWidget* parent_;
};
