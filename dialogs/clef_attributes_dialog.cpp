/*
 * Lets the user set kind, size and octave sign for the selected clefs, translating between the
 * item indices of three radio groups and the numbers of TClefAnswers. Preset fills the groups from
 * such numbers and Answers reads them back through the getters, so the groups themselves hold the
 * whole state. The Type group governs the octave group: a click on it runs through SetClefType,
 * the place where that group is enabled or disabled.
 */
#include "dialogs/clef_attributes_dialog.h"

#include "model/frame.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Kinds by Type item; item 6 is "No c&hange".
constexpr int KindOfItem[7] = {0, 1, 2, 3, 5, 6, 4};

} // namespace

Tclefattr::Tclefattr(int selectedCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Clef Attributes");
    setObjectName("Tclefattr");
    rgTYpe_ = new TRadioGroup("rgTYpe", " Type ",
                              {"&Treble", "&Bass", "&Alto", "Teno&r", "Ne&utral 1", "Neutral &2", "No c&hange"}, 1,
                              this);
    rgSize_ = new TRadioGroup("rgSize", " Size ", {"&Normal", "&Small", "N&o change"}, 1, this);
    rgOct_ = new TRadioGroup("rgOct", " Octave indication ", {"Non&e", "&Down", "U&p", "No chan&ge"}, 1, this);
    rgSize_->SetItemIndex(0);
    rgOct_->SetItemIndex(0);
    // The Type group keeps its "No change": it is rebuilt as the form opens.
    if (selectedCount == 1) {
        rgSize_->MarkNoChange();
        rgOct_->MarkNoChange();
    }
    // Setting the kind just read changes no answer of this group; it is done for the second half
    // of SetClefType, which enables the octave group or resets it to "None".
    rgTYpe_->OnClick([this] { SetClefType(GetClefType()); });
    rgTYpe_->setWhatsThis("The kind of every selected clef. Neutral clefs are for percussion.");
    rgSize_->setWhatsThis("Small clefs mark a change of clef within a stave.");
    rgOct_->setWhatsThis("A small 8 below or above the clef: the music sounds an octave lower or higher.");

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "O&K"},
                                   .cancel = {"bbCancel", "&Cancel"},
                                   .explain = {"bbExplain", "Explain"},
                                   .guide = {"bbGuide", "Guide", "Press to access the good notation guide to clefs"},
                                   .guideType = otClef});
    auto* groups = new QHBoxLayout;
    groups->addWidget(rgTYpe_);
    auto* right = new QVBoxLayout;
    right->addWidget(rgSize_);
    right->addWidget(rgOct_);
    right->addStretch(1);
    groups->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons.layout);
    ApplyDialogLook(this);
}

TRadioGroup* Tclefattr::group(const char* name) const
{
    return findChild<TRadioGroup*>(name);
}

void Tclefattr::Preset(const attrcmd::TClefAnswers& p, int selectedCount)
{
    SetOctaveMark(3);
    SetSize(6);
    SetClefType(4);
    if (selectedCount == 0)
        return;
    // The kind goes in before the octave mark, because SetClefType puts the octave group at item 0
    // for kinds 4, 5 and 6. With kind 4 and octave 3, the mark 3 set last survives.
    SetClefType(p.kind);
    SetSize(p.size);
    SetOctaveMark(p.octave);
}

attrcmd::TClefAnswers Tclefattr::Answers() const
{
    return {GetClefType(), GetSize(), GetOctaveMark()};
}

// Item 4 gives kind 5 and item 6 gives 4; no chosen item (-1) also reads as 4.
int Tclefattr::GetClefType() const
{
    const int i = rgTYpe_->ItemIndex();
    return i >= 0 && i < 7 ? KindOfItem[i] : 4;
}

// A kind missing from the table leaves the chosen item alone, but the octave group is still
// updated: 7 would enable it.
void Tclefattr::SetClefType(int kind)
{
    for (int i = 0; i < 7; ++i)
        if (KindOfItem[i] == kind)
            rgTYpe_->SetItemIndex(i);
    // Only five-line clefs carry an octave sign.
    const bool octave = (kind >= 0 && kind <= 3) || kind > 6;
    rgOct_->setEnabled(octave);
    if (!octave)
        rgOct_->SetItemIndex(0);
}

int Tclefattr::GetSize() const
{
    switch (rgSize_->ItemIndex()) {
    case 0: return 0;
    case 1: return 1;
    default: return 6;
    }
}

// Sizes other than 0, 1 and 6 leave the choice as it is.
void Tclefattr::SetSize(int size)
{
    if (size == 0 || size == 1)
        rgSize_->SetItemIndex(size);
    else if (size == 6)
        rgSize_->SetItemIndex(2);
}

int Tclefattr::GetOctaveMark() const
{
    const int i = rgOct_->ItemIndex();
    return i >= 0 && i <= 2 ? i : 3;
}

void Tclefattr::SetOctaveMark(int mark)
{
    rgOct_->SetItemIndex(mark);
}
