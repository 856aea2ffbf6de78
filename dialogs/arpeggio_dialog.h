#pragma once

// "Arpeggiando Attributes": the bends of the selected arpeggio wiggles and
// their up and down arrows (0 no, 1 yes, 2 "No change"). When the selected
// wiggles differ in bends the count shows 1 and answers 0 ("no change")
// until the user sets it.

#include "window/drawn_attribute_commands.h"

#include <QDialog>

class QSpinBox;
class TRadioGroup;

class Twigdlg : public QDialog {
    Q_OBJECT

public:
    explicit Twigdlg(int selectedCount, QWidget* parent = nullptr);

    void Preset(const attrcmd::TArpeggioAnswers& presets);
    attrcmd::TArpeggioAnswers Answers() const { return {GetBends(), GetUpArrow(), GetDownArrow()}; }

    int GetBends() const;
    void SetBends(int bends);
    int GetUpArrow() const;
    void SetUpArrow(int answer);
    int GetDownArrow() const;
    void SetDownArrow(int answer);

    TRadioGroup* group(const char* name) const;
    QSpinBox* bends() const { return seBends_; }

private:
    QSpinBox* seBends_ = nullptr;
    TRadioGroup* rgUparrow_ = nullptr;
    TRadioGroup* rgDownarrow_ = nullptr;
    bool bendsMixed_ = false;
};
