/*
 * Asks which tidying operations to run and over which staves, and hands both back as plain
 * numbers. The boxes are turned to and from a bit set, the range to and from an index from 0 to 3.
 * It runs nothing itself.
 */
#include "dialogs/tidy_tools_dialog.h"

#include "dialogs/operations_layout.h"
#include "model/frame.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

TformTidy::TformTidy(std::uint8_t terminology, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Tidy Tools");
    setObjectName("TformTidy");
    // A terminology other than 1 gives the British words.
    const bool american = terminology == 1;
    const QString stave = american ? "staff" : "stave";
    const QString bar = american ? "measure" : "bar";
    QVBoxLayout* opLayout = nullptr;
    QGroupBox* operations = NewOperationsGroup(" Operations  ", this, opLayout);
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
    // A box's place in the table decides its bit, 1 << k, so the order must not change: boxes 0
    // and 3 ticked stand for 1 + 8 = 9.
    for (int k = 0; k < 5; ++k) {
        boxes_[k] = new QCheckBox(boxes[k].caption, operations);
        boxes_[k]->setObjectName(boxes[k].name);
        opLayout->addWidget(boxes_[k]);
    }
    boxes_[0]->setChecked(true);
    rgRange_ = NewStaveRangeGroup(stave, this);

    operations->setWhatsThis("The tidying operations to run, one after the other.");
    rgRange_->setWhatsThis("The staves the operations work on.");
    LayOutOperationsDialog(this, operations, rgRange_);
}

std::int32_t TformTidy::GetOperations() const { return CheckedBits(boxes_); }
void TformTidy::SetOperations(std::int32_t operations) { SetCheckedBits(boxes_, operations); }

// A negative index, meaning no item is chosen, is answered as 0, this stave.
int TformTidy::GetRange() const { return std::max(rgRange_->ItemIndex(), 0); }
// Out-of-range presets move to the nearest choice: 7 becomes 3 and -1 becomes 0.
void TformTidy::SetRange(int range) { rgRange_->SetItemIndex(std::clamp(range, 0, 3)); }
