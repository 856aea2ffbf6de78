#pragma once

// "By Special Request": the arrangement tools made for customers, on one
// form: halving or doubling note values and the piano reduction, each as
// in its own dialog and sharing its remembered choices.

#include "dialogs/halve_double_dialog.h"
#include "dialogs/piano_reduction_dialog.h"

#include <QDialog>

class TRequestForm : public QDialog {
    Q_OBJECT

public:
    // The choices are preset from `settings` and written back there when
    // the form goes.
    TRequestForm(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);
    ~TRequestForm() override;

    const HalveDoubleControls& halveDouble() const { return halveDouble_; }
    const PianoReductionControls& pianoReduction() const { return piano_; }

private:
    FrameSettings& settings_;
    HalveDoubleControls halveDouble_;
    PianoReductionControls piano_;
};
