/*
 * Offers the choices for lining up notes and returns them through small getters; the aligning
 * itself is not done here. The constructor sets every default except the extent, for which
 * SetExtent is the only setter, and the getters read the controls directly, so no second copy of
 * the answers has to be kept in step.
 */
#include "dialogs/note_alignment_dialog.h"

#include "model/frame.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TNotealigdlg::TNotealigdlg(std::uint8_t terminology, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Note Alignment Tool");
    setObjectName("TNotealigdlg");
    // Only the value 1 gives the American word; every other value gives the British one. Both
    // words begin with S, so the shortcut letter in the caption is the same.
    const QString stave = terminology == 1 ? "Staff" : "Stave";
    rgrange_ = new TRadioGroup("rgrange", " Extent ", {"Current &" + stave, "&Current System", "&Whole Score"}, 1,
                               this);
    auto* method = new QGroupBox(" Method ", this);
    method->setObjectName("Method");
    rbAverage_ = new QRadioButton("A&verage position", method);
    rbAverage_->setObjectName("rbAverage");
    rbTop_ = new QRadioButton("Use &Leftmost note", method);
    rbTop_->setObjectName("rbTop");
    // The two buttons share one parent, so Qt keeps them exclusive, and checking one here means
    // exactly one is on from the start.
    rbAverage_->setChecked(true);
    auto* methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(rbAverage_);
    methodLayout->addWidget(rbTop_);
    cbGrace_ = new QCheckBox("Include &Grace notes", this);
    cbGrace_->setObjectName("cbGrace");
    SeProximity_ = new QSpinBox(this);
    SeProximity_->setObjectName("SeProximity");
    // The lower end is 1, so a proximity of 0 cannot be entered.
    SeProximity_->setRange(1, 20);
    SeProximity_->setValue(5);
    auto* proximityLabel = new QLabel("&Proximity", this);
    proximityLabel->setBuddy(SeProximity_);

    rgrange_->setWhatsThis("Which notes are lined up: those of the current stave, of the staves of the "
                           "current system, or of every system.");
    method->setWhatsThis("Notes that belong together move to their average position, or to the position "
                         "of the leftmost of them.");
    cbGrace_->setWhatsThis("Small notes are lined up as well.");
    SeProximity_->setWhatsThis("Notes at most this far apart belong together.");

    auto* grid = new QGridLayout;
    grid->addWidget(rgrange_, 0, 0, 2, 1);
    grid->addWidget(method, 0, 1, 1, 2);
    grid->addWidget(cbGrace_, 1, 1, 1, 2);
    grid->addWidget(proximityLabel, 2, 1);
    grid->addWidget(SeProximity_, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbok", "&OK"}, {"bbabort", "&Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);
}

// With no item chosen the index is negative, and the answer falls back to 0, the current stave.
int TNotealigdlg::GetExtent() const { return std::max(rgrange_->ItemIndex(), 0); }
// Limits the preset to the three items: 7 selects the whole score, -1 the current stave.
void TNotealigdlg::SetExtent(int extent) { rgrange_->SetItemIndex(std::clamp(extent, 0, 2)); }
// False stands for the leftmost-note method, as it is the only other button in the group.
bool TNotealigdlg::GetAverage() const { return rbAverage_->isChecked(); }
bool TNotealigdlg::GetGrace() const { return cbGrace_->isChecked(); }
int TNotealigdlg::GetProximity() const { return SeProximity_->value(); }
