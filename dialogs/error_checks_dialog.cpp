/*
 * Collects which checks an error report runs and over which staves. The check boxes form a bit
 * mask that GetChecks and SetChecks convert through shared helpers, and the radio group holds the
 * range as its item index. The constructor sets defaults, which a caller may replace before
 * showing the dialog.
 */
#include "dialogs/error_checks_dialog.h"

#include "dialogs/operations_layout.h"
#include "model/curve_chains.h"
#include "widgets/dialog_buttons.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

TformErrors::TformErrors(std::uint8_t terminology, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Error checks");
    setObjectName("TformErrors");
    QVBoxLayout* boxLayout = nullptr;
    QGroupBox* errors = NewOperationsGroup(" Errors to report ", this, boxLayout);
    // An entry's position is its bit: entry 0 stands for 1, entry 1 for 2, entry 3 for 8, so the
    // order must not change. The hidden "cboverlap" starts checked all the same.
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
    for (int k = 0; k < 4; ++k) {
        boxes_[k] = NamedCheckBox(boxes[k].name, boxes[k].caption, errors);
        boxes_[k]->setChecked(boxes[k].checked);
        boxes_[k]->setVisible(boxes[k].visible);
        boxLayout->addWidget(boxes_[k]);
    }
    rgRange_ = NewStaveRangeGroup(QString::fromStdString(StaveWordLower(terminology)), this);
    rgRange_->SetItemIndex(3);

    errors->setWhatsThis("The errors the report looks for.");
    boxes_[0]->setWhatsThis("Objects that lie nearer another stave than the one they belong to, so that they "
                            "would not move with their own stave.");
    rgRange_->setWhatsThis("The staves the report looks at.");
    LayOutOperationsDialog(this, errors, rgRange_);
}

std::int32_t TformErrors::GetChecks() const { return CheckedBits(boxes_); }
void TformErrors::SetChecks(std::int32_t checks) { SetCheckedBits(boxes_, checks); }

// No chosen item (-1) reads as 0, the narrowest range.
int TformErrors::GetRange() const { return std::max(rgRange_->ItemIndex(), 0); }
// Out-of-range values go to the nearest end: 7 becomes 3 and -2 becomes 0.
void TformErrors::SetRange(int range) { rgRange_->SetItemIndex(std::clamp(range, 0, 3)); }
