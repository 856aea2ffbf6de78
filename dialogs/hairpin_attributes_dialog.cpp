/*
 * Offers a line thickness and an end volume for the selected hairpins and translates between radio
 * rows and stored codes. Preset puts both codes into the groups, and the getters read them back.
 * The code 127 has two meanings here: no change for the thickness, but "Next" for the volume,
 * whose own no-change code is 126.
 */
#include "dialogs/hairpin_attributes_dialog.h"

#include "dialogs/drawn_dialog_parts.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

THairattrdlg::THairattrdlg(int selectedCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Hairpin Attributes");
    setObjectName("THairattrdlg");
    rgthick_ = new TRadioGroup("rgthick", " Line thickness ", {"Thinnest", "1", "2", "3", "4", "5", "No change"}, 2,
                               this);
    rgEndVol_ = new TRadioGroup("rgEndVol", " End volume ",
                                {"Next", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "No change"}, 2, this);
    if (selectedCount == 1) {
        rgthick_->MarkNoChange();
        rgEndVol_->MarkNoChange();
        rgEndVol_->SetColumns(3);
    }
    rgthick_->setWhatsThis("How thick the lines of every selected hairpin are drawn.");
    rgEndVol_->setWhatsThis("The loudness playback reaches at the end of the hairpin; Next takes the next dynamic.");
    auto* groups = new QHBoxLayout;
    groups->addWidget(rgthick_);
    groups->addWidget(rgEndVol_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(DrawnDialogButtons(this, {"BitBtn3", "OK"}, {"BitBtn2", "Abort"},
                                         TGuideButton{"Guide", "Access Good Notation Guide for Dynamics", otHairpin}));
    ApplyDialogLook(this);
    SetWidgetColour(this, 0xC8FFFF);
}

TRadioGroup* THairattrdlg::group(const char* name) const { return findChild<TRadioGroup*>(name); }

void THairattrdlg::Preset(const attrcmd::THairpinAnswers& p)
{
    SetThickness(p.thickness);
    SetEndVolume(p.endVolume);
}

int THairattrdlg::GetThickness() const
{
    const int i = rgthick_->ItemIndex();
    // Rows 0 to 5 are the thickness itself. "No change" at row 6 and an index of -1 both give 127.
    return i >= 0 && i <= 5 ? i : 127;
}

void THairattrdlg::SetThickness(int thickness)
{
    // Any value outside 0 to 5 goes to the last row; with all seven items present that is row 6,
    // "No change".
    rgthick_->SetItemIndex(thickness >= 0 && thickness <= 5 ? thickness : rgthick_->Count() - 1);
}

int THairattrdlg::GetEndVolume() const
{
    const int i = rgEndVol_->ItemIndex();
    if (i == 0)
        return 127;
    // Rows 1 to 8 run from ppp to fff and are stored around mf as 0: ppp is 1 - 5 = -4, mf is 5 -
    // 5 = 0 and fff is 8 - 5 = 3. Row 9 or no row gives 126.
    return i >= 1 && i <= 8 ? i - 5 : 126;
}

void THairattrdlg::SetEndVolume(int volume)
{
    // The reverse of GetEndVolume: -4 goes to row 1 and 3 to row 8. 126 is used only while a tenth
    // item exists, and a value that fits no case leaves the choice as it is.
    if (volume >= -4 && volume <= 3)
        rgEndVol_->SetItemIndex(volume + 5);
    else if (volume == 127)
        rgEndVol_->SetItemIndex(0);
    else if (volume == 126 && rgEndVol_->Count() > 9)
        rgEndVol_->SetItemIndex(9);
}
