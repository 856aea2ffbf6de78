#pragma once

// "Key Signature": the key of the selected key signatures as flats or
// sharps and a number, and whether naturals cancel the previous key. A
// number of 1 to 7 without flats or sharps is refused at OK.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TRadioGroup;

namespace attrcmd {
struct TKeyPresets;
}

class TKeysigDialog : public QDialog {
    Q_OBJECT

public:
    explicit TKeysigDialog(QWidget* parent = nullptr);

    void Preset(const attrcmd::TKeyPresets& presets);

    int GetKey() const;
    void SetKey(int key);
    bool IsValid() const;
    bool GetNaturals() const;
    void SetNaturals(bool on);

    TRadioGroup* group(const char* name) const;
    QLineEdit* keyName() const { return edKey_; }

protected:
    void done(int result) override;

private:
    void ShowName();

    TRadioGroup* rgtype_ = nullptr;
    TRadioGroup* rgnumber_ = nullptr;
    QLineEdit* edKey_ = nullptr;
    QCheckBox* cbnats_ = nullptr;
};
