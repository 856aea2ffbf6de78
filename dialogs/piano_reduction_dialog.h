#pragma once

// "Piano Reduction": adds two braced piano staves, holding the voices two
// to a stave, below the current system or every system of the score, as
// one undo step. The extent and the kind of choir are remembered
// (PianoExtent, ReduceType) and shared with "By Special Request".

#include <QDialog>

class QPushButton;
class QWidget;
class TRadioGroup;

// The piano reduction's controls on a form: the extent (current system,
// whole score), the kind of choir (SATB, TTBB, other) and the button that
// adds the reduction and closes the form. Preset from PianoExtent and
// ReduceType; StorePianoReductionChoices writes them back.
struct PianoReductionControls {
    TRadioGroup* rgExtent2 = nullptr;
    TRadioGroup* rgtype = nullptr;
    QPushButton* bbReduce = nullptr;
};
PianoReductionControls MakePianoReductionControls(QDialog* form, QWidget* parent);
void StorePianoReductionChoices(const PianoReductionControls& controls);
// Adds the reduction the controls choose, over the current system (from
// CurStave) or the whole score, and closes the form.
void RunPianoReduction(QDialog* form, const PianoReductionControls& controls);

class Tpianoredform : public QDialog {
    Q_OBJECT

public:
    explicit Tpianoredform(QWidget* parent = nullptr);
    ~Tpianoredform() override;

    const PianoReductionControls& controls() const { return controls_; }

private:
    PianoReductionControls controls_;
};
