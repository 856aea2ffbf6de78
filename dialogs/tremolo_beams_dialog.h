#pragma once

// "Tremulo Beams": how many tremolo beams join the two selected notes,
// 0 none to 4.

#include <QDialog>

#include <cstdint>

class TRadioGroup;

class TTremulobeams : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit TTremulobeams(std::uint8_t terminology, QWidget* parent = nullptr);

    int GetBeamCount() const;
    void SetBeamCount(int count);

    TRadioGroup* group() const { return rgcount_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NameItems();

    std::uint8_t terminology_;

    TRadioGroup* rgcount_ = nullptr;
};
