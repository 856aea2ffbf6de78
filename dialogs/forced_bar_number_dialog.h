#pragma once

// "Forced bar number": one bar line's number either follows the sequence or
// starts a new sequence at a typed number. The dialog only maps its widgets
// to that number; ApplyForcedBarNumber (layout/bar_numbers.h) stores it.

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
struct EditSession;
struct Score;

class Tbarnumberform : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit Tbarnumberform(std::uint8_t terminology, QWidget* parent = nullptr);

    // 0 for "Follow sequence", else the typed number; -1 when the text is
    // no number (empty, or beyond the 16-bit bar numbers).
    int GetForcedNumber() const;
    // n <> 0 chooses the new sequence and shows n; 0 chooses to follow the
    // sequence and shows the bar line's current number.
    void SetForcedNumber(int n);
    // The computed number of the bar line in hand, shown while it follows
    // the sequence.
    void SetCurrentNumber(int n) { currentNumber_ = n; }

    QLineEdit* numberEdit() const { return edBarnum_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // OK closes only with a number of 0 or more; an empty number is
    // reported and the dialog stays open. Cancel always closes.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();

    std::uint8_t terminology_;
    void UpdateEnabled();

    int currentNumber_ = 0;
    QGroupBox* rgnumtype_ = nullptr;
    QButtonGroup* numtype_ = nullptr;
    QRadioButton* follow_ = nullptr;
    QRadioButton* newSequence_ = nullptr;
    QLabel* labbarnum_ = nullptr;
    QLineEdit* edBarnum_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

