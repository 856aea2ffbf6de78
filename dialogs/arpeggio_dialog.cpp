/*
 * Shows and collects the attributes of arpeggio wiggles: a spin box for the bends and two yes/no
 * groups for the arrows. Preset writes the three values and the getters read them back from the
 * widgets. The bends also depend on bendsMixed_, which makes the shown count answer 0 until the
 * spin box changes.
 */
#include "dialogs/arpeggio_dialog.h"

#include "dialogs/drawn_dialog_parts.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

Twigdlg::Twigdlg(int selectedCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Arpeggiando Attributes");
    setObjectName("Twigdlg");
    seBends_ = new QSpinBox(this);
    seBends_->setObjectName("seBends");
    seBends_->setRange(1, 99);
    seBends_->setValue(1);
    auto* bendsLabel = new QLabel("&Bends", this);
    bendsLabel->setBuddy(seBends_);
    rgUparrow_ = new TRadioGroup("rgUparrow", " With up arrow ", {"&No", "&Yes", "No c&hange"}, 1, this);
    rgDownarrow_ = new TRadioGroup("rgDownarrow", " With down arrow ", {"N&o", "Ye&s", "No chang&e"}, 1, this);
    if (selectedCount == 1) {
        rgUparrow_->MarkNoChange();
        rgDownarrow_->MarkNoChange();
    }
    seBends_->setWhatsThis("How many waves the arpeggio line makes.");
    rgUparrow_->setWhatsThis("An arrow head at the top: the chord is spread downwards.");
    rgDownarrow_->setWhatsThis("An arrow head at the bottom: the chord is spread upwards.");
    auto* grid = new QGridLayout;
    grid->addWidget(bendsLabel, 0, 0);
    grid->addWidget(seBends_, 0, 1);
    grid->addWidget(rgUparrow_, 1, 0);
    grid->addWidget(rgDownarrow_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(DrawnDialogButtons(this, {"bbOK", "O&K"}, {"bbAbort", "&Abort"},
                                         TGuideButton{"&Guide", "Access Good Notation Guide", otOther}));
    // A new count ends the mixed state, whether it comes from the arrows, the keyboard or
    // setValue; SetBends has to allow for the last.
    connect(seBends_, &QSpinBox::valueChanged, this, [this] { bendsMixed_ = false; });
    ApplyDialogLook(this);
}

TRadioGroup* Twigdlg::group(const char* name) const { return findChild<TRadioGroup*>(name); }

void Twigdlg::Preset(const attrcmd::TArpeggioAnswers& p)
{
    SetBends(p.bends);
    SetDownArrow(p.downArrow);
    SetUpArrow(p.upArrow);
}

int Twigdlg::GetBends() const
{
    return bendsMixed_ ? 0 : seBends_->value();
}

// The flag is set after the value, since setValue may emit valueChanged, which clears it.
// SetBends(0) shows 1 and GetBends gives 0; stepping up to 2 then gives 2. Counts above 99 are cut
// to 99 by the range of the spin box.
void Twigdlg::SetBends(int bends)
{
    seBends_->setValue(std::max(bends, 1));
    bendsMixed_ = bends < 1;
}

int Twigdlg::GetUpArrow() const { return YesNoAnswer(rgUparrow_); }
void Twigdlg::SetUpArrow(int answer) { SetYesNoAnswer(rgUparrow_, answer); }
int Twigdlg::GetDownArrow() const { return YesNoAnswer(rgDownarrow_); }
void Twigdlg::SetDownArrow(int answer) { SetYesNoAnswer(rgDownarrow_, answer); }
