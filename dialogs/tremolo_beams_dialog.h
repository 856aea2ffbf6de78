#pragma once

// "Tremulo Beams": how many tremolo beams join the two selected notes,
// 0 none to 4.

#include <QDialog>

class TRadioGroup;

class TTremulobeams : public QDialog {
    Q_OBJECT

public:
    explicit TTremulobeams(QWidget* parent = nullptr);

    int GetBeamCount() const;
    void SetBeamCount(int count);

    TRadioGroup* group() const { return rgcount_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NameItems();

    TRadioGroup* rgcount_ = nullptr;
};
