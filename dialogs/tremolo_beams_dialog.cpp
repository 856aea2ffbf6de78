/*
 * Offers a choice of none to four beams in one radio group, where an item's position is the beam
 * count itself. The captions come from one of two tables picked by the terminology given at
 * construction, and are applied by NameItems both then and at each showing. Callers set the count
 * before showing the dialog and read it back afterwards.
 */
#include "dialogs/tremolo_beams_dialog.h"

#include "model/score.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both tables are indexed by beam count, 0 to 4, and must keep five entries in the same order,
// since NameItems runs through all five.
const char* const BritishItems[5] = {"&None", "&1 (Quaver)", "&2 (Semiquaver)", "&3 (Demisemiquaver)",
                                     "&4 (Hemidemisemiquaver)"};
const char* const AmericanItems[5] = {"&None", "&1 - 8th notes", "&2 - 16th notes", "&3 - 32nd notes",
                                      "&4 - 64th notes"};

} // namespace

TTremulobeams::TTremulobeams(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      terminology_(terminology)
{
    setWindowTitle("Tremulo Beams");
    setObjectName("TTremulobeams");
    // The British captions only create the five buttons; NameItems puts the right wording on them
    // at the end of the constructor.
    rgcount_ = new TRadioGroup("rgcount", " Number of beams ",
                               {BritishItems[0], BritishItems[1], BritishItems[2], BritishItems[3], BritishItems[4]},
                               1, this);
    rgcount_->setWhatsThis("The beams of a tremolo between two notes; None takes the tremolo away.");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgcount_);
    layout->addLayout(MakeDialogButtonRow(this, {{"bbOK", "OK"}, {"bbabort", "Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);
    SetWidgetColour(this, 0xC8FFFF);
    NameItems();
}

void TTremulobeams::showEvent(QShowEvent* event)
{
    NameItems();
    QDialog::showEvent(event);
}

void TTremulobeams::NameItems()
{
    // Terminology 1 takes the American table and any other value the British one.
    const char* const* items = terminology_ == 1 ? AmericanItems : BritishItems;
    for (int i = 0; i < 5; ++i)
        rgcount_->Button(i)->setText(items[i]);
}

int TTremulobeams::GetBeamCount() const
{
    // A group with nothing selected reports -1, which counts as no beams.
    return std::max(rgcount_->ItemIndex(), 0);
}

void TTremulobeams::SetBeamCount(int count)
{
    // A count out of range selects None and is not moved to the nearest end: 5 gives 0, not 4.
    rgcount_->SetItemIndex(count >= 0 && count <= 4 ? count : 0);
}
