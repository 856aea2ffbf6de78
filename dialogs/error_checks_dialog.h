#pragma once

// "Error checks": which errors the error report looks for (bit 1 objects
// attached to the wrong staves, 2 staves too close together, 4 and 8 two
// spare boxes, hidden like the second) and over which range (0 this stave,
// 1 this system, 2 this page, 3 the whole score). The caller presets both
// and runs the checks.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class TRadioGroup;

class TformErrors : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit TformErrors(std::uint8_t terminology, QWidget* parent = nullptr);

    std::int32_t GetChecks() const;
    void SetChecks(std::int32_t checks);
    int GetRange() const;
    void SetRange(int range);

    TRadioGroup* rangeGroup() const { return rgRange_; }
    // The check boxes in bit order.
    QCheckBox* checkBox(int k) const { return boxes_[k]; }

private:
    TRadioGroup* rgRange_ = nullptr;
    QCheckBox* boxes_[4] = {};
};
