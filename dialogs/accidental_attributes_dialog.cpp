/*
 * Translates between the accidental answers of the attribute commands and the chosen rows of three
 * radio groups. Preset fills the groups and Answers reads them back; nothing is kept beside them,
 * so their selected rows are the whole state. The kind needs the most care, because its rows shift
 * when the quarter-tone kinds are inserted, and both its getter and its setter tell the two
 * layouts apart by the row count.
 */
#include "dialogs/accidental_attributes_dialog.h"

#include "model/frame.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Row i of rgType_ stands for PlainKinds[i], so this order has to match the captions given in the
// constructor: row 3, "Sharp", is kind 1.
constexpr int PlainKinds[5] = {-2, -1, 0, 1, 2};
constexpr int QuarterKinds[4] = {3, -3, 4, -4};

} // namespace

Taccidattform::Taccidattform(int selectedCount, bool quarterTones, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Accidental Attributes");
    setObjectName("Taccidattform");
    rgType_ = new TRadioGroup("rgType", " Type ",
                              {"&Double Flat", "&Flat", "Nat&ural", "Sha&rp", "Dou&ble Sharp", "No c&hange"}, 1, this);
    rgSize_ = new TRadioGroup("rgSize", " Size ", {"N&ormal", "&Small", "No chan&ge"}, 1, this);
    rgcourtesy_ = new TRadioGroup("rgcourtesy", " Courtesy  ", {"&No", "&Yes", "No chang&e"}, 1, this);
    if (selectedCount == 1)
        for (TRadioGroup* g : {rgType_, rgSize_, rgcourtesy_})
            g->MarkNoChange();
    // The four rows go in ahead of "No change", which moves from row 5 to row 9. Their order has
    // to match QuarterKinds.
    if (quarterTones) {
        const char* quarters[4] = {"\u00bc tone sharp", "\u00bc tone flat", "\u00be tone sharp", "\u00be tone flat"};
        for (int i = 0; i < 4; ++i)
            rgType_->InsertItem(5 + i, QString::fromUtf8(quarters[i]));
    }

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "O&K"},
                                   .cancel = {"bbCancel", "&Cancel"},
                                   .explain = {"bbExplain", "Explain"},
                                   .guide = {"bbGuide", "Guide", "Give access to the guide on accidentals"},
                                   .guideType = otAccidental});
    rgType_->setWhatsThis("The kind of every selected accidental.");
    rgSize_->setWhatsThis("Small accidentals go with cue and grace notes.");
    rgcourtesy_->setWhatsThis("A courtesy accidental is shown in brackets.");
    auto* groups = new QHBoxLayout;
    groups->addWidget(rgType_);
    auto* right = new QVBoxLayout;
    right->addWidget(rgSize_);
    right->addWidget(rgcourtesy_);
    right->addStretch(1);
    groups->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons.layout);

    ApplyDialogLook(this);
    SetWidgetColour(this, 0xC8FFFF);
}

TRadioGroup* Taccidattform::group(const char* name) const
{
    return findChild<TRadioGroup*>(name);
}

void Taccidattform::Preset(const attrcmd::TAccidentalAnswers& p)
{
    SetSize(p.size);
    SetAccidental(p.kind);
    SetCourtesy(p.courtesy);
}

attrcmd::TAccidentalAnswers Taccidattform::Answers() const
{
    return {GetAccidental(), GetSize(), GetCourtesy()};
}

// Row 5 is a quarter tone only in the longer layout; with six rows it is "No change" and falls
// through to 127, as does an empty selection. With ten rows, row 7 gives QuarterKinds[2], which is
// 4.
int Taccidattform::GetAccidental() const
{
    const int i = rgType_->ItemIndex();
    if (i >= 0 && i <= 4)
        return PlainKinds[i];
    if (i >= 5 && i <= 8 && rgType_->Count() >= 9)
        return QuarterKinds[i - 5];
    return 127;
}

// A quarter-tone kind preset in a dialog without those rows selects row 5, so it reads back as 127
// and not as a plain kind. A kind outside the known codes leaves the selection as it was.
void Taccidattform::SetAccidental(int kind)
{
    const bool quarters = rgType_->Count() >= 9;
    for (int i = 0; i < 5; ++i)
        if (PlainKinds[i] == kind) {
            rgType_->SetItemIndex(i);
            return;
        }
    if (kind == 3) {
        rgType_->SetItemIndex(5);
    } else if (kind == -3 || kind == 4 || kind == -4) {
        rgType_->SetItemIndex(!quarters ? 5 : kind == -3 ? 6 : kind == 4 ? 7 : 8);
    } else if (kind == 127) {
        rgType_->SetItemIndex(quarters ? 9 : 5);
    }
}

int Taccidattform::GetSize() const
{
    switch (rgSize_->ItemIndex()) {
    case 1: return 1;
    case 2: return 6;
    default: return 0;
    }
}

void Taccidattform::SetSize(int size)
{
    rgSize_->SetItemIndex(size == 0 ? 0 : size == 1 ? 1 : size == 6 ? 2 : -1);
}

// The answers equal the row numbers, so only a missing selection needs mapping: it counts as "No
// change".
int Taccidattform::GetCourtesy() const
{
    const int i = rgcourtesy_->ItemIndex();
    return i == 0 || i == 1 ? i : 2;
}

void Taccidattform::SetCourtesy(int courtesy)
{
    rgcourtesy_->SetItemIndex(courtesy);
}
