#pragma once

// "Hairpin Attributes": line thickness (0..5, 127 "No change") and end
// volume (-4 ppp .. 3 fff, 127 the next dynamic, 126 "No change") of the
// selected hairpins.

#include "window/drawn_attribute_commands.h"

#include <QDialog>

class TRadioGroup;

class THairattrdlg : public QDialog {
    Q_OBJECT

public:
    explicit THairattrdlg(int selectedCount, QWidget* parent = nullptr);

    void Preset(const attrcmd::THairpinAnswers& presets);
    attrcmd::THairpinAnswers Answers() const { return {GetThickness(), GetEndVolume()}; }

    int GetThickness() const;
    void SetThickness(int thickness);
    int GetEndVolume() const;
    void SetEndVolume(int volume);

    TRadioGroup* group(const char* name) const;

private:
    TRadioGroup* rgthick_ = nullptr;
    TRadioGroup* rgEndVol_ = nullptr;
};
