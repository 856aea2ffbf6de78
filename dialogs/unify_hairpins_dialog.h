#pragma once

// "Unify Hairpin Shapes": one mouth size (6 to 30 in steps of 2) and,
// when asked, one vertical position for the hairpins of this stave, this
// system or all staves (scope 0, 1, 2), with a preview of two wedges.

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QSpinBox;
class TRadioGroup;
struct FrameSettings;

class THairpinform : public QDialog {
    Q_OBJECT

public:
    // The preview draws in the paper and ink of `settings`, which outlives
    // the dialog.
    explicit THairpinform(const FrameSettings& settings, QWidget* parent = nullptr);

    int GetMouthSize() const;
    void SetMouthSize(int size);
    int GetScope() const;
    bool GetSameVertical() const;
    void SetSameVertical(bool on);

    TRadioGroup* scopeGroup() const { return rgScope_; }
    QSpinBox* mouth() const { return seMouth_; }
    const QImage& Picture() const { return picture_; }

private:
    void DrawPreview();

    const FrameSettings& settings_;
    QSpinBox* seMouth_ = nullptr;
    TRadioGroup* rgScope_ = nullptr;
    QCheckBox* cbSameVert_ = nullptr;
    QLabel* image1_ = nullptr;
    QImage picture_;
};
