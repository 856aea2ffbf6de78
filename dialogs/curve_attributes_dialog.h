#pragma once

// "Curve Attributes": thickness (0..5, 127 "No change") and the dotted,
// editorial and flatter marks (0 no, 1 yes, 2 "No change") of the selected
// curves.

#include "window/drawn_attribute_commands.h"

#include <QDialog>

class TRadioGroup;

class TCurvattDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCurvattDlg(int selectedCount, QWidget* parent = nullptr);

    void Preset(const attrcmd::TCurveAnswers& presets);
    attrcmd::TCurveAnswers Answers() const { return {GetThickness(), GetDotted(), GetEditorial(), GetFlatter()}; }

    int GetThickness() const;
    void SetThickness(int thickness);
    int GetDotted() const;
    void SetDotted(int answer);
    int GetEditorial() const;
    void SetEditorial(int answer);
    int GetFlatter() const;
    void SetFlatter(int answer);

    TRadioGroup* group(const char* name) const;

private:
    TRadioGroup* rgthick_ = nullptr;
    TRadioGroup* rgDotted_ = nullptr;
    TRadioGroup* rgEditorial_ = nullptr;
    TRadioGroup* rgflat_ = nullptr;
};
