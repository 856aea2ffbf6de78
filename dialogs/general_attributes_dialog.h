#pragma once

// "General attributes": five bits of the attribute set of every selected
// object (Global, Invisible, Replicate, Immobile, Indelible), each 1 yes,
// 0 no, 2 "No change". A group on which the objects agree shows their value
// with two items; one on which they differ keeps "No change".

#include <QDialog>

class TRadioGroup;

namespace attrcmd {
struct TGeneralAnswers;
}

class TGlobalAttForm : public QDialog {
    Q_OBJECT

public:
    explicit TGlobalAttForm(QWidget* parent = nullptr);

    // A preset of -1 leaves its group with no item chosen (nothing
    // selected).
    void Preset(const attrcmd::TGeneralAnswers& presets);
    attrcmd::TGeneralAnswers Answers() const;

    int GetGlobal() const;
    int GetInvisible() const;
    int GetReplicatable() const;
    int GetImmobile() const;
    int GetIndelible() const;

    TRadioGroup* group(const char* name) const;

private:
    void PresetGroup(TRadioGroup* group, int value);

    TRadioGroup* rgGlobal_ = nullptr;
    TRadioGroup* rgInvisible_ = nullptr;
    TRadioGroup* rgReplicatable_ = nullptr;
    TRadioGroup* rgImmobile_ = nullptr;
    TRadioGroup* rgUnerasable_ = nullptr;
};
