#pragma once

// "Halve/Double notes": halves or doubles the written value of every note
// and rest of the current stave or the whole score, the time signatures
// following, as one undo step. The extent is remembered (DoubleExtent) and
// shared with "By Special Request".

#include <QDialog>

class QPushButton;
class QWidget;
class TRadioGroup;
struct FrameSettings;
struct EditSession;
struct Score;

// The halve/double controls on a form: the extent (current stave, whole
// score) and the two buttons, each of which makes its change and closes
// the form; a doubling the user declines leaves the form open. Preset from
// the remembered extent; StoreHalveDoubleChoice writes it back.
struct HalveDoubleControls {
    TRadioGroup* rgExtent = nullptr;
    QPushButton* bbHalf = nullptr;
    QPushButton* bbDouble = nullptr;
};
HalveDoubleControls MakeHalveDoubleControls(Score& score, EditSession& session, int extent, QDialog* form,
                                            QWidget* parent);
void StoreHalveDoubleChoice(const HalveDoubleControls& controls, FrameSettings& settings);
// Halves or doubles `score` over the extent the controls choose (the
// session's current stave or every stave); true, and the form closed,
// unless the user declined.
bool RunHalveDouble(Score& score, EditSession& session, QDialog* form, const HalveDoubleControls& controls, bool halve);

class Tdoublehalve : public QDialog {
    Q_OBJECT

public:
    // The extent is preset from `settings` and written back there when the
    // dialog goes.
    Tdoublehalve(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);
    ~Tdoublehalve() override;

    const HalveDoubleControls& controls() const { return controls_; }

private:
    FrameSettings& settings_;
    HalveDoubleControls controls_;
};
