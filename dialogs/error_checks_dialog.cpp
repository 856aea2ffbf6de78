#include "dialogs/error_checks_dialog.h"

#include "model/curve_chains.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TformErrors::TformErrors(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Error checks");
    setObjectName("TformErrors");
    auto* errors = new QGroupBox(" Errors to report ", this);
    errors->setObjectName("gbOp");
    auto* note = new QLabel("There's room for more operations here... please write in with suggestions.", errors);
    note->setObjectName("Label1");
    note->setWordWrap(true);
    const struct {
        const char* name;
        const char* caption;
        bool checked;
        bool visible;
    } boxes[] = {
        {"cbbadattach", "Objects attached to wrong staves", true, true},
        {"cboverlap", "Staves are too close", true, false},
        {"cb3", "", false, false},
        {"cb4", "", false, false},
    };
    auto* boxLayout = new QVBoxLayout(errors);
    boxLayout->addWidget(note);
    for (int k = 0; k < 4; ++k) {
        boxes_[k] = NamedCheckBox(boxes[k].name, boxes[k].caption, errors);
        boxes_[k]->setChecked(boxes[k].checked);
        boxes_[k]->setVisible(boxes[k].visible);
        boxLayout->addWidget(boxes_[k]);
    }
    rgRange_ = new TRadioGroup("rgRange", " Range ",
                               {QString::fromStdString("This &" + StaveWordLower()), "This s&ystem", "This &page",
                                "&Whole score"},
                               1, this);
    rgRange_->SetItemIndex(3);

    errors->setWhatsThis("The errors the report looks for.");
    boxes_[0]->setWhatsThis("Objects that lie nearer another stave than the one they belong to, so that they "
                            "would not move with their own stave.");
    rgRange_->setWhatsThis("The staves the report looks at.");

    auto* row = new QHBoxLayout;
    row->addWidget(errors, 1);
    row->addWidget(rgRange_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);
}

std::int32_t TformErrors::GetChecks() const { return CheckedBits(boxes_); }
void TformErrors::SetChecks(std::int32_t checks) { SetCheckedBits(boxes_, checks); }

int TformErrors::GetRange() const { return std::max(rgRange_->ItemIndex(), 0); }
void TformErrors::SetRange(int range) { rgRange_->SetItemIndex(std::clamp(range, 0, 3)); }
