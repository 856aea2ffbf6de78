/*
 * Asks one three-way question for each of five attributes and turns the chosen rows into answer
 * codes. Preset first fits every group to what the selected objects have in common; Answers then
 * gathers the five codes for the caller. The row order and the codes differ, so PresetGroup and
 * Answer are each other's inverse and have to change together.
 */
#include "dialogs/general_attributes_dialog.h"

#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Row 0 is "Yes" and gives 1, row 1 is "No" and gives 0. The default takes both "No change" and
// the -1 of a group with no row chosen, so an unanswered group comes out as 2 and never as a "No".
int Answer(const TRadioGroup* g)
{
    switch (g->ItemIndex()) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

} // namespace

TGlobalAttForm::TGlobalAttForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("General attributes");
    setObjectName("TGlobalAttForm");
    auto* box = new QGroupBox(" General attributes ", this);
    box->setObjectName("GroupBox1");
    auto* column = new QVBoxLayout(box);
    // All five groups share this order, on which Answer and PresetGroup rely.
    const QStringList items{"Yes", "No", "No change"};
    rgGlobal_ = new TRadioGroup("rgGlobal", " &Global ", items, 3, box);
    rgInvisible_ = new TRadioGroup("rgInvisible", " In&visible ", items, 3, box);
    rgReplicatable_ = new TRadioGroup("rgReplicatable", " &Replicatable ", items, 3, box);
    rgImmobile_ = new TRadioGroup("rgImmobile", " I&mmobile ", items, 3, box);
    rgUnerasable_ = new TRadioGroup("rgUnerasable", " In&delible", items, 3, box);
    for (TRadioGroup* g : {rgGlobal_, rgInvisible_, rgReplicatable_, rgImmobile_, rgUnerasable_})
        column->addWidget(g);
    rgGlobal_->setWhatsThis("A global object is copied to every stave of its system.");
    rgInvisible_->setWhatsThis("An invisible object is neither shown nor printed, but still plays.");
    rgReplicatable_->setWhatsThis("A replicatable object is copied when its stave is copied.");
    rgImmobile_->setWhatsThis("An immobile object keeps its place when the music is spaced.");
    rgUnerasable_->setWhatsThis("An indelible object survives deletion.");

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "O&K"}, .cancel = {"bbCancel", "&Cancel"}, .explain = {"bbExplain", "Explain"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons.layout);
    ApplyDialogLook(this);
}

TRadioGroup* TGlobalAttForm::group(const char* name) const
{
    // The search goes by object name and gives null when no group bears it.
    return findChild<TRadioGroup*>(name);
}

// Expects a group that still has its three items: an agreed value removes the third, after which a
// later 2 would have no row to choose. Preset therefore belongs once to each new dialog.
void TGlobalAttForm::PresetGroup(TRadioGroup* group, int value)
{
    if (value < 0)
        return;
    if (value == 2) {
        group->SetItemIndex(2);
        return;
    }
    // A value of 1 chooses row 0 and 0 chooses row 1. The objects agree here, so "No change" at
    // row 2 is dropped and the two remaining items share two columns.
    group->SetItemIndex(value == 1 ? 0 : 1);
    group->DeleteItem(2);
    group->SetColumns(2);
}

void TGlobalAttForm::Preset(const attrcmd::TGeneralAnswers& p)
{
    PresetGroup(rgReplicatable_, p.replicate);
    PresetGroup(rgGlobal_, p.global);
    PresetGroup(rgImmobile_, p.immobile);
    PresetGroup(rgInvisible_, p.invisible);
    PresetGroup(rgUnerasable_, p.indelible);
}

attrcmd::TGeneralAnswers TGlobalAttForm::Answers() const
{
    // The values are matched to the struct's fields by position alone. All five are int, so a
    // swapped pair would still compile.
    return {GetGlobal(), GetInvisible(), GetReplicatable(), GetImmobile(), GetIndelible()};
}

int TGlobalAttForm::GetGlobal() const { return Answer(rgGlobal_); }
int TGlobalAttForm::GetInvisible() const { return Answer(rgInvisible_); }
int TGlobalAttForm::GetReplicatable() const { return Answer(rgReplicatable_); }
int TGlobalAttForm::GetImmobile() const { return Answer(rgImmobile_); }
int TGlobalAttForm::GetIndelible() const { return Answer(rgUnerasable_); }
