#pragma once

// "Note Alignment Tool": the extent (the current stave, the current system,
// the whole score), whether notes close together go to their average
// position or to the leftmost, whether grace notes take part, and how close
// is close. The caller presets the extent, reads the choices and aligns.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QRadioButton;
class QSpinBox;
class TRadioGroup;

class TNotealigdlg : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit TNotealigdlg(std::uint8_t terminology, QWidget* parent = nullptr);

    int GetExtent() const;
    void SetExtent(int extent);
    bool GetAverage() const;
    bool GetGrace() const;
    int GetProximity() const;

    TRadioGroup* extentGroup() const { return rgrange_; }
    QRadioButton* leftmostButton() const { return rbTop_; }
    QCheckBox* graceBox() const { return cbGrace_; }
    QSpinBox* proximity() const { return SeProximity_; }

private:
    TRadioGroup* rgrange_ = nullptr;
    QRadioButton* rbAverage_ = nullptr;
    QRadioButton* rbTop_ = nullptr;
    QCheckBox* cbGrace_ = nullptr;
    QSpinBox* SeProximity_ = nullptr;
};
