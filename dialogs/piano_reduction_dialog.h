#pragma once

// "Piano Reduction": adds two braced piano staves, holding the voices two
// to a stave, below the current system or every system of the score, as
// one undo step. The extent and the kind of choir are remembered
// (PianoExtent, ReduceType) and shared with "By Special Request".

#include <QDialog>

class QPushButton;
class QWidget;
class TRadioGroup;
struct FrameSettings;
struct EditSession;
struct Score;

// The piano reduction's controls on a form: the extent (current system,
// whole score), the kind of choir (SATB, TTBB, other) and the button that
// adds the reduction and closes the form. Preset from the remembered extent
// and type; StorePianoReductionChoices writes them back.
struct PianoReductionControls {
    TRadioGroup* rgExtent2 = nullptr;
    TRadioGroup* rgtype = nullptr;
    QPushButton* bbReduce = nullptr;
};
PianoReductionControls MakePianoReductionControls(Score& score, EditSession& session, int extent, int type,
                                                  QDialog* form, QWidget* parent);
void StorePianoReductionChoices(const PianoReductionControls& controls, FrameSettings& settings);
// Adds the reduction the controls choose, over the current system (from
// the session's current stave) or the whole score, and closes the form.
void RunPianoReduction(Score& score, EditSession& session, QDialog* form,
                       const PianoReductionControls& controls);

class Tpianoredform : public QDialog {
    Q_OBJECT

public:
    // The choices are preset from `settings` and written back there when
    // the dialog goes.
    Tpianoredform(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);
    ~Tpianoredform() override;

    const PianoReductionControls& controls() const { return controls_; }

private:
    FrameSettings& settings_;
    PianoReductionControls controls_;
};
