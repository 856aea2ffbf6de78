/*
 * Puts the extent choice and the two command buttons on a form and runs the chosen change on the
 * score. MakeHalveDoubleControls builds them for whichever form asks, and Tdoublehalve is one such
 * form. A click goes to RunHalveDouble, which reads the extent at that moment, calls HalveDouble
 * and closes the form unless the user declined.
 */
#include "dialogs/halve_double_dialog.h"

#include "model/frame.h"
#include "model/halve_double.h"
#include "model/score.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/window_frame.h"
#include "widgets/radio_group.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

HalveDoubleControls MakeHalveDoubleControls(Score& score, EditSession& session, int extent, QDialog* form,
                                            QWidget* parent)
{
    HalveDoubleControls c;
    c.rgExtent = new TRadioGroup("rgExtent", " Extent ", {"&Current Stave", "&Whole Score"}, 1, parent);
    c.bbHalf = NamedButton("bbHalf", "&Halve", parent);
    c.bbDouble = NamedButton("bbDouble", "&Double", parent);
    // A remembered value outside the two choices is pulled to the nearest one: 5 becomes 1, Whole
    // Score.
    c.rgExtent->SetItemIndex(std::clamp(extent, 0, 1));
    c.bbHalf->setToolTip("Halves the time of all notes, and adjusts the time signatures");
    c.bbDouble->setToolTip("Doubles the length of all notes, and adjusts the time signatures");
    c.rgExtent->setWhatsThis("Whether the current stave only or every stave of the score changes.");
    c.bbHalf->setWhatsThis("Every note and rest becomes half as long, and every time signature takes twice its "
                           "lower number: 3/4 crotchets become 3/8 quavers.");
    c.bbDouble->setWhatsThis("Every note and rest becomes twice as long, and every time signature takes half its "
                             "lower number: 3/4 crotchets become 3/2 minims. Quavers that become crotchets lose "
                             "their beams.");
    // The lambdas copy the struct of pointers but hold score and session by reference, so both
    // must outlive the form.
    QObject::connect(c.bbHalf, &QPushButton::clicked, form, [&score, &session, form, c] {
        RunHalveDouble(score, session, form, c, true);
    });
    QObject::connect(c.bbDouble, &QPushButton::clicked, form, [&score, &session, form, c] {
        RunHalveDouble(score, session, form, c, false);
    });
    return c;
}

void StoreHalveDoubleChoice(const HalveDoubleControls& controls, FrameSettings& settings)
{
    // A negative index is stored as 0, the current stave.
    settings.DoubleExtent = std::max(controls.rgExtent->ItemIndex(), 0);
}

bool RunHalveDouble(Score& score, EditSession& session, QDialog* form, const HalveDoubleControls& controls, bool halve)
{
    const bool whole = controls.rgExtent->ItemIndex() == 1;
    // Staves count from 1, so the whole score is 1 to NStaves; the current stave is a range of
    // one, such as 3 to 3.
    const HalveDoubleResult result = whole ? HalveDouble(score, session, 1, score.NStaves, halve)
                                           : HalveDouble(score, session, session.CurStave, session.CurStave, halve);
    // Any outcome but Declined closes the form.
    if (result.outcome == HalveDoubleOutcome::Declined)
        return false;
    form->accept();
    return true;
}

Tdoublehalve::Tdoublehalve(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), settings_(settings)
{
    setWindowTitle("Halve/Double notes");
    setObjectName("Tdoublehalve");
    controls_ = MakeHalveDoubleControls(score, session, settings.DoubleExtent, this, this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(controls_.bbHalf);
    buttons->addWidget(controls_.bbDouble);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(controls_.rgExtent, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(MakeDialogButtonRow(this, {{}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);
}

// Runs however the dialog was closed, Abort included, so the extent is remembered even without a
// change. The radio group can still be read here, because Qt deletes child widgets after this
// body.
Tdoublehalve::~Tdoublehalve() { StoreHalveDoubleChoice(controls_, settings_); }
