#pragma once

// "Time signature": the kind of a time signature (numbered, common time,
// cut time or a single number) and its numbers, with quick choices of the
// usual ones. Both numbers are bytes in the score: the upper is 1 to 255,
// the lower a whole number 0 to 255 (or "X" for none).

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;
class TRadioGroup;

namespace attrcmd {
struct TTimeAnswers;
}

class Ttimesigdialog : public QDialog {
    Q_OBJECT

public:
    explicit Ttimesigdialog(QWidget* parent = nullptr);

    // From the first selected time signature (or the new one).
    void Preset(const attrcmd::TTimeAnswers& presets);
    attrcmd::TTimeAnswers Answers() const;

    int GetSigType() const;
    void SetSigType(int type);
    int GetUpperNumber() const;
    void SetUpperNumber(int n);
    int GetLowerNumber() const;
    void SetLowerNumber(int n);

    // What the user's typing does: the quick choice follows the numbers.
    void UpperEdited(int n);
    void LowerEdited();
    // Leaving the lower box: a text that is no number from 0 to 255 is
    // refused with a message; the box then shows the number read.
    void LowerLeft();

    TRadioGroup* group(const char* name) const;
    QSpinBox* upper() const { return seUpper_; }
    QComboBox* lower() const { return combolower_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MatchQuickSet();

    TRadioGroup* rgType_ = nullptr;
    TRadioGroup* rgCommontypes_ = nullptr;
    QSpinBox* seUpper_ = nullptr;
    QComboBox* combolower_ = nullptr;
    QLabel* labUpper_ = nullptr;
    QLabel* labLower_ = nullptr;
    bool matching_ = false;
};
