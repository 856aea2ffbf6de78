#pragma once

// "Accidental Attributes": kind, size and courtesy of the selected
// accidentals. Kinds are the atyp codes (-4..4), 127 "No change"; sizes 0,
// 1, 6 "No change"; courtesy 0 no, 1 yes, 2 "No change". The quarter-tone
// kinds are offered only when the score uses quarter tones.

#include <QDialog>

class TRadioGroup;

namespace attrcmd {
struct TAccidentalAnswers;
}

class Taccidattform : public QDialog {
    Q_OBJECT

public:
    Taccidattform(int selectedCount, bool quarterTones, QWidget* parent = nullptr);

    void Preset(const attrcmd::TAccidentalAnswers& presets);
    attrcmd::TAccidentalAnswers Answers() const;

    int GetAccidental() const;
    void SetAccidental(int kind);
    int GetSize() const;
    void SetSize(int size);
    int GetCourtesy() const;
    void SetCourtesy(int courtesy);

    TRadioGroup* group(const char* name) const;

private:
    TRadioGroup* rgType_ = nullptr;
    TRadioGroup* rgSize_ = nullptr;
    TRadioGroup* rgcourtesy_ = nullptr;
};
