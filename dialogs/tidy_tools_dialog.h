#pragma once

// "Tidy Tools": which tidying operations to run (bits: 1 a full-bar rest in
// every silent bar, 2 tidy the clef, key and time signature at system
// starts, 4 justify the last bar line, 8 fix up note alignment, 16 optimise
// stems) and over which range (0 this stave, 1 this system, 2 this page, 3
// the whole score). The caller presets both and runs the operations.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class TRadioGroup;

class TformTidy : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit TformTidy(std::uint8_t terminology, QWidget* parent = nullptr);

    std::int32_t GetOperations() const;
    void SetOperations(std::int32_t operations);
    int GetRange() const;
    void SetRange(int range);

    TRadioGroup* rangeGroup() const { return rgRange_; }
    // The operation boxes in bit order.
    QCheckBox* operationBox(int k) const { return boxes_[k]; }

private:
    TRadioGroup* rgRange_ = nullptr;
    QCheckBox* boxes_[5] = {};
};
