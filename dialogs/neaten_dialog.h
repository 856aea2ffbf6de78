#pragma once

// "Neaten Stave(s)": the extent of a neatening (this system, this page,
// all systems but the last, the whole score), whether each system is
// justified first, the proximity within which notes sound together, the
// left spacing (tight, standard, broad) and the note spacing between
// durational (0) and equal (1). The caller presets it, reads the choices
// and neatens.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSlider;
class QSpinBox;
class TRadioGroup;

class TNeatendlg2 : public QDialog {
    Q_OBJECT

public:
    explicit TNeatendlg2(QWidget* parent = nullptr);

    int GetExtent() const;
    void SetExtent(int extent);
    bool GetRightJustify() const;
    void SetRightJustify(bool on);
    int GetProximity() const;
    void SetProximity(int proximity);
    int GetLeftSpacing() const;
    void SetLeftSpacing(int spacing);
    // The track bar's position over its maximum (100).
    double GetSpacingRatio() const;
    void SetSpacingRatio(double ratio);

    TRadioGroup* extentGroup() const { return rgExtent_; }
    QPushButton* okButton() const { return ok_; }

private:
    void EnableOk();

    TRadioGroup* rgExtent_ = nullptr;
    QCheckBox* cbRJ_ = nullptr;
    QSpinBox* seProximity_ = nullptr;
    TRadioGroup* rgSpacing_ = nullptr;
    QSlider* tbtype_ = nullptr;
    QPushButton* ok_ = nullptr;
};
