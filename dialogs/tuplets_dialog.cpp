/*
 * Collects a tuplet ratio and two options, and changes no notes itself. The controls hold all the
 * state: the getters and setters go straight to them, so a value set before showing is what the
 * user sees, and the getters give the current entries at any time. The spin boxes enforce the
 * number ranges, both for typing and for values set by code.
 */
#include "dialogs/tuplets_dialog.h"

#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TFormTuplet::TFormTuplet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Insert tuplets");
    setObjectName("TFormTuplet");
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    seN_ = new QSpinBox(panel);
    seN_->setObjectName("seN");
    // The range comes before the value because a spin box fits its value to the range in force.
    // The opening values here and below make a triplet, 3 notes in the time of 2.
    seN_->setRange(2, 99);
    seN_->setValue(3);
    seM_ = new QSpinBox(panel);
    seM_->setObjectName("seM");
    seM_->setRange(1, 63);
    seM_->setValue(2);
    auto* label1 = new QLabel("Total note &count", panel);
    label1->setObjectName("Label1");
    label1->setToolTip("Set 3 for triplets etc");
    // The buddy gives the label's accelerator a target: Alt+C moves the focus to the note count.
    // The label below does the same for the second number.
    label1->setBuddy(seN_);
    auto* label3 = new QLabel("&Played in the time of", panel);
    label3->setObjectName("Label3");
    label3->setBuddy(seM_);
    cbbeamed_ = new QCheckBox("&Beamed", panel);
    cbbeamed_->setObjectName("cbbeamed");
    cblastnote_ = new QCheckBox("&Including the last note", panel);
    cblastnote_->setObjectName("cblastnote");
    auto* grid = new QGridLayout(panel);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(seN_, 0, 1);
    grid->addWidget(label3, 1, 0);
    grid->addWidget(seM_, 1, 1);
    grid->addWidget(cbbeamed_, 2, 0, 1, 2);
    grid->addWidget(cblastnote_, 3, 0, 1, 2);
    seN_->setWhatsThis("How many notes the tuplet holds: 3 for triplets.");
    seM_->setWhatsThis("How many notes of that value the tuplet lasts: 2 for triplets.");

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "&OK"}, .cancel = {"bbCancel", "C&ancel"}, .explain = {"bbExplain", "Explain"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons.layout);
    ApplyDialogLook(this);
}

int TFormTuplet::GetNoteCount() const { return seN_->value(); }
// A number outside the range is moved to the nearest end without an error: 1 becomes 2 and 120
// becomes 99.
void TFormTuplet::SetNoteCount(int n) { seN_->setValue(n); }
int TFormTuplet::GetPlayedInTimeOf() const { return seM_->value(); }
// Fitted to the range in the same way, so 0 becomes 1.
void TFormTuplet::SetPlayedInTimeOf(int m) { seM_->setValue(m); }
bool TFormTuplet::GetBeamed() const { return cbbeamed_->isChecked(); }
void TFormTuplet::SetBeamed(bool beamed) { cbbeamed_->setChecked(beamed); }
// This option has no setter: the box starts unticked and is left to the user.
bool TFormTuplet::GetIncludeLastNote() const { return cblastnote_->isChecked(); }
