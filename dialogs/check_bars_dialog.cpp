/*
 * Collects two choices for a bar-length check: how much of the score to cover, and whether braced
 * staves are one part. The dialog opens on the page shown with separate parts. Clicking an extent
 * then looks for braces among the staves it covers and sets the part choice to match, which the
 * user can still change before the caller reads both.
 */
#include "dialogs/check_bars_dialog.h"

#include "model/groups.h"
#include "model/score.h"
#include "playback/bar_check.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

Tformcheckbars::Tformcheckbars(Score& score, std::uint16_t page, std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), score_(score)
{
    setObjectName("Tformcheckbars");
    const bool american = terminology == 1;
    setWindowTitle(american ? "Check measure lengths" : "Check bar lengths");
    rgExtent_ = new TRadioGroup("rgExtent", " Extent ", {"This &page", "&Whole Score"}, 1, this);
    rgparttype_ = new TRadioGroup("rgparttype", " Keyboard parts ",
                                  {"All staves are s&eparate parts", "&Regard braced staves as one part"}, 1, this);
    rgExtent_->SetItemIndex(0);
    SetSeparateParts(true);
    rgExtent_->setWhatsThis("Check the staves of the page shown, or of the whole score.");
    rgparttype_->setWhatsThis("A keyboard part written on two braced staves can be checked as one part: the notes "
                              "of both staves then share one time line.");
    // The page number is fixed when the dialog is built, while the score is read at each click.
    // Without staves there is no range to search, so the part choice stays. Each click presets
    // anew and overwrites a part choice made by hand.
    rgExtent_->OnClick([this, page] {
        if (score_.NStaves < 1)
            return;
        if (GetExtent() == 0) {
            // Both ranges end one before the last stave: a page with staves 5 to 8 passes 5 to 7,
            // and a score of 12 staves passes 1 to 11.
            PresetPartType(firststaveonpage(score_, page), laststaveonpage(score_, page) - 1);
        } else {
            PresetPartType(1, score_.NStaves - 1);
        }
    });

    auto* row = new QHBoxLayout;
    row->addWidget(rgExtent_);
    row->addWidget(rgparttype_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(MakeDialogButtonRow(this, {.ok = {"bbCheck", "&Check"},
                                                 .cancel = {"bbCancel", "C&ancel"},
                                                 .explain = {"bbExplain", "Explain"}})
                          .layout);
    ApplyDialogLook(this);
}

std::uint8_t Tformcheckbars::GetExtent() const
{
    return rgExtent_->ItemIndex() == 1 ? 1 : 0;
}

bool Tformcheckbars::GetSeparateParts() const
{
    return rgparttype_->ItemIndex() == 0;
}

void Tformcheckbars::SetSeparateParts(bool separate)
{
    rgparttype_->SetItemIndex(separate ? 0 : 1);
}

void Tformcheckbars::PresetPartType(int first, int last)
{
    // A brace in the range means one part, hence the negation: brace found, separate is false,
    // item 1 is selected.
    SetSeparateParts(!RangeHasBrace(score_, first, last));
}
