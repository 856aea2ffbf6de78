/*
 * Asks for the length, complexity and clef of a random tune and hands them back as plain numbers.
 * The constructor sets the starting values, and showing the dialog puts the complexity back to its
 * default. A caller reads the three getters after the dialog closes; no tune is made here.
 */
#include "dialogs/random_tune_dialog.h"

#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Index from 0 into the complexity items added in the constructor, so it must follow any change in
// their order.
constexpr int ComplexTune = 2;

} // namespace

TRandmusic::TRandmusic(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Random Tune Generator");
    setObjectName("TRandmusic");
    auto* remark = new QLabel("Don't expect Mozart: the tunes are random, though not entirely.", this);
    remark->setObjectName("Label1");
    remark->setWordWrap(true);
    seLen_ = new QSpinBox(this);
    seLen_->setObjectName("seLen");
    seLen_->setRange(5, 32);
    seLen_->setValue(32);
    cbComplex_ = new QComboBox(this);
    cbComplex_->setObjectName("cbComplex");
    cbComplex_->addItems({"Simple", "Medium", "Complex", "Hyper"});
    cbComplex_->setCurrentIndex(ComplexTune);
    rgClef_ = new TRadioGroup("rgClef", " Clef ", {"&Treble", "&Bass"}, 1, this);
    rgClef_->SetItemIndex(0);

    seLen_->setWhatsThis("How many notes the tune has.");
    cbComplex_->setWhatsThis("How freely the tune wanders.");
    rgClef_->setWhatsThis("The clef the tune is written for.");

    auto* form = new QFormLayout;
    auto* lengthLabel = new QLabel("&Length", this);
    // The buddy makes the label's Alt shortcut move the focus to the spin box.
    lengthLabel->setBuddy(seLen_);
    auto* complexLabel = new QLabel("&Complexity", this);
    complexLabel->setBuddy(cbComplex_);
    form->addRow(lengthLabel, seLen_);
    form->addRow(complexLabel, cbComplex_);
    auto* row = new QHBoxLayout;
    row->addLayout(form, 1);
    row->addWidget(rgClef_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(remark);
    layout->addLayout(row);
    layout->addLayout(MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"BitBtn1", "Abort"}}).layout);
    ApplyDialogLook(this);
}

// Only the complexity is reset; length and clef keep their last values when the same dialog object
// is shown again.
void TRandmusic::showEvent(QShowEvent* event)
{
    cbComplex_->setCurrentIndex(ComplexTune);
    QDialog::showEvent(event);
}

int TRandmusic::GetLength() const { return seLen_->value(); }
// Runs from 0 for "Simple" to 3 for "Hyper"; an empty selection, -1 in Qt, counts as 0.
int TRandmusic::GetComplexity() const { return std::max(cbComplex_->currentIndex(), 0); }
// 0 is treble and 1 is bass, with no selection read as treble.
int TRandmusic::GetClef() const { return std::max(rgClef_->ItemIndex(), 0); }
