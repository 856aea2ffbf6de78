#include "dialogs/tidy_tools_dialog.h"

#include "model/frame.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TformTidy::TformTidy(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Tidy Tools");
    setObjectName("TformTidy");
    const bool american = Terminology == 1;
    const QString stave = american ? "staff" : "stave";
    const QString bar = american ? "measure" : "bar";
    auto* operations = new QGroupBox(" Operations  ", this);
    operations->setObjectName("gbOp");
    auto* note = new QLabel("There's room for more operations here... please write in with suggestions.", operations);
    note->setObjectName("Label1");
    note->setWordWrap(true);
    const struct {
        const char* name;
        QString caption;
    } boxes[] = {
        {"cbfbrest", "Put &full rest in silent " + bar + "s"},
        {"cbstartline", "Tidy &clef, key, time signatures"},
        {"cbJustify", "Justify last barline to the right"},
        {"cbFixup", "Fix up note alignment (proximity 5)"},
        {"cbOptStem", "Optimise Stems"},
    };
    auto* opLayout = new QVBoxLayout(operations);
    opLayout->addWidget(note);
    for (int k = 0; k < 5; ++k) {
        boxes_[k] = new QCheckBox(boxes[k].caption, operations);
        boxes_[k]->setObjectName(boxes[k].name);
        opLayout->addWidget(boxes_[k]);
    }
    boxes_[0]->setChecked(true);
    rgRange_ = new TRadioGroup("rgRange", " Range ", {"This &" + stave, "This s&ystem", "This &page", "&Whole score"},
                               1, this);

    operations->setWhatsThis("The tidying operations to run, one after the other.");
    rgRange_->setWhatsThis("The staves the operations work on.");

    auto* row = new QHBoxLayout;
    row->addWidget(operations, 1);
    row->addWidget(rgRange_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);
}

std::int32_t TformTidy::GetOperations() const { return CheckedBits(boxes_); }
void TformTidy::SetOperations(std::int32_t operations) { SetCheckedBits(boxes_, operations); }

int TformTidy::GetRange() const { return std::max(rgRange_->ItemIndex(), 0); }
void TformTidy::SetRange(int range) { rgRange_->SetItemIndex(std::clamp(range, 0, 3)); }
