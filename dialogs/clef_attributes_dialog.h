#pragma once

// "Clef Attributes": kind, size and octave sign of the selected clefs.
// Kinds 0-3, 5 and 6; 4 answers "No change" (the kind "NONE" cannot be
// chosen). Sizes 0, 1, 6 "No change"; octave 0 none, 1 down, 2 up, 3 "No
// change". Only the kinds with five lines offer an octave sign: choosing
// another kind disables the group at "None".

#include <QDialog>

class TRadioGroup;

namespace attrcmd {
struct TClefAnswers;
}

class Tclefattr : public QDialog {
    Q_OBJECT

public:
    Tclefattr(int selectedCount, QWidget* parent = nullptr);

    // With selectedCount 0 the groups keep their "No change" state.
    void Preset(const attrcmd::TClefAnswers& presets, int selectedCount);
    attrcmd::TClefAnswers Answers() const;

    int GetClefType() const;
    void SetClefType(int kind);
    int GetSize() const;
    void SetSize(int size);
    int GetOctaveMark() const;
    void SetOctaveMark(int mark);

    TRadioGroup* group(const char* name) const;

private:
    TRadioGroup* rgTYpe_ = nullptr;
    TRadioGroup* rgSize_ = nullptr;
    TRadioGroup* rgOct_ = nullptr;
};
