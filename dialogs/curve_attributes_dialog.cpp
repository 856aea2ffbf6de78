/*
 * Offers thickness and three yes/no marks for the selected curves, with each answer held only in
 * its radio group. Preset writes a set of answers through the setters and Answers reads it back
 * through the getters. The three marks go through YesNoAnswer and SetYesNoAnswer, while thickness
 * has its own mapping because its "No change" is 127 and not the item index.
 */
#include "dialogs/curve_attributes_dialog.h"

#include "dialogs/drawn_dialog_parts.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QGridLayout>
#include <QVBoxLayout>

TCurvattDlg::TCurvattDlg(int selectedCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Curve Attributes");
    setObjectName("TCurvattDlg");
    rgthick_ = new TRadioGroup("rgthick", " Line thickness ",
                               {"&Thinnest", "&1", "&2", "&3", "&4", "&5", "N&o change"}, 2, this);
    rgDotted_ = new TRadioGroup("rgDotted", " &Dotted ", {"No", "Yes", "No change"}, 1, this);
    rgEditorial_ = new TRadioGroup("rgEditorial", " &Editorial mark ", {"No", "Yes", "No change"}, 1, this);
    rgflat_ = new TRadioGroup("rgflat", " &Flatter ", {"No", "Yes", "No change"}, 1, this);
    // For a single curve all four groups are marked; the setters check Count() before they choose
    // a last item that may be gone.
    if (selectedCount == 1)
        for (TRadioGroup* g : {rgthick_, rgDotted_, rgEditorial_, rgflat_})
            g->MarkNoChange();
    rgthick_->setWhatsThis("How thick every selected curve is drawn.");
    rgDotted_->setWhatsThis("A dotted curve is drawn as a row of dots.");
    rgEditorial_->setWhatsThis("An editorial curve carries a short stroke across its middle.");
    rgflat_->setWhatsThis("A flatter curve rises less between its ends.");
    auto* grid = new QGridLayout;
    grid->addWidget(rgthick_, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(rgDotted_, 0, 1);
    grid->addWidget(rgEditorial_, 1, 1);
    grid->addWidget(rgflat_, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // The button layout comes back without an owner; adding it here hands it to the dialog's
    // layout.
    layout->addLayout(DrawnDialogButtons(this, {"bbOK", "O&K"}, {"bbCancel", "C&ancel"},
                                         TGuideButton{"Guide", "Access the guide on phrasing", otCurve}));
    ApplyDialogLook(this);
    SetWidgetColour(this, 0xC8FFFF);
}

TRadioGroup* TCurvattDlg::group(const char* name) const { return findChild<TRadioGroup*>(name); }

void TCurvattDlg::Preset(const attrcmd::TCurveAnswers& p)
{
    SetThickness(p.thickness);
    SetDotted(p.dotted);
    SetEditorial(p.editorial);
    SetFlatter(p.flatter);
}

// Items 0 to 5 are the thickness itself; item 6 and an empty choice (-1) both answer 127.
int TCurvattDlg::GetThickness() const
{
    const int i = rgthick_->ItemIndex();
    return i >= 0 && i < 6 ? i : 127;
}

// Thickness 3 chooses item 3, and 127 chooses item 6 if the group has a seventh item. Anything
// else, such as 6 or -1, leaves the choice unchanged.
void TCurvattDlg::SetThickness(int thickness)
{
    if (thickness >= 0 && thickness < 6)
        rgthick_->SetItemIndex(thickness);
    else if (thickness == 127 && rgthick_->Count() > 6)
        rgthick_->SetItemIndex(6);
}

int TCurvattDlg::GetDotted() const { return YesNoAnswer(rgDotted_); }
void TCurvattDlg::SetDotted(int answer) { SetYesNoAnswer(rgDotted_, answer); }
int TCurvattDlg::GetEditorial() const { return YesNoAnswer(rgEditorial_); }
void TCurvattDlg::SetEditorial(int answer) { SetYesNoAnswer(rgEditorial_, answer); }
int TCurvattDlg::GetFlatter() const { return YesNoAnswer(rgflat_); }
void TCurvattDlg::SetFlatter(int answer) { SetYesNoAnswer(rgflat_, answer); }
