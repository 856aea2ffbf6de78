/*
 * Lets the user set a key signature as a kind, flats or sharps, and a number from 0 to 7, and
 * shows the resulting key's name. Outside the dialog the key is one signed number, negative for
 * flats and positive for sharps; SetKey and GetKey convert between that and the two radio groups.
 * The groups hold the only copy of the choice. Preset fills them, clicks change them, and done
 * refuses OK while they do not describe a key.
 */
#include "dialogs/key_signature_dialog.h"

#include "model/frame.h"
#include "model/messages.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

TKeysigDialog::TKeysigDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Key Signature");
    setObjectName("TKeysigDialog");
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    rgtype_ = new TRadioGroup("rgtype", " Type ", {"&Flats", "&Sharps"}, 1, panel);
    // The captions run from 0 in order, so an item's index is also the number of accidentals;
    // GetKey and SetKey depend on this.
    rgnumber_ = new TRadioGroup("rgnumber", " Number ", {"&0", "&1", "&2", "&3", "&4", "&5", "&6", "&7"}, 2, panel);
    edKey_ = new QLineEdit(panel);
    edKey_->setObjectName("edKey");
    edKey_->setReadOnly(true);
    auto* label1 = new QLabel("Key", panel);
    label1->setObjectName("Label1");
    cbnats_ = new QCheckBox("With naturals on change", panel);
    cbnats_->setObjectName("cbnats");
    auto* grid = new QGridLayout(panel);
    grid->addWidget(rgtype_, 0, 0);
    grid->addWidget(rgnumber_, 0, 1);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(edKey_, 1, 1);
    grid->addWidget(cbnats_, 2, 0, 1, 2);
    rgtype_->setWhatsThis("Whether the key signature holds flats or sharps.");
    rgnumber_->setWhatsThis("How many flats or sharps; 0 for C major.");
    cbnats_->setWhatsThis("Naturals cancel the accidentals of the previous key.");

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"OKBtn", "&OK"},
                                   .cancel = {"CancelBtn", "&Cancel"},
                                   .explain = {"HelpBtn", "Explain", "Press this button twice for help"},
                                   .guide = {"bbGuide", "&Guide", "Access Good Notation Guide"},
                                   .guideType = otKeysig});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons.layout);
    rgtype_->OnClick([this] { ShowName(); });
    rgnumber_->OnClick([this] {
        // With no accidentals there is nothing to call flat or sharp, so the type is cleared;
        // IsValid accepts 0 without a type.
        if (rgnumber_->ItemIndex() == 0)
            rgtype_->SetItemIndex(-1);
        ShowName();
    });
    ApplyDialogLook(this);
}

TRadioGroup* TKeysigDialog::group(const char* name) const
{
    return findChild<TRadioGroup*>(name);
}

void TKeysigDialog::ShowName()
{
    edKey_->setText(QString::fromStdString(attrcmd::KeyName(GetKey())));
}

void TKeysigDialog::Preset(const attrcmd::TKeyPresets& p)
{
    SetNaturals(p.naturals);
    // Mixed leaves both groups and the name blank, so OK is refused until the user makes a choice.
    // The naturals box is set either way.
    if (p.mixed) {
        rgtype_->SetItemIndex(-1);
        rgnumber_->SetItemIndex(-1);
        edKey_->clear();
        return;
    }
    SetKey(p.key);
}

// Flats with 3 gives -3, Sharps with 2 gives 2, and no type gives 0 whatever the number is. The
// result is a real choice only while IsValid holds.
int TKeysigDialog::GetKey() const
{
    const int number = rgnumber_->ItemIndex();
    switch (rgtype_->ItemIndex()) {
    case 0: return -number;
    case 1: return number;
    default: return 0;
    }
}

// The reverse of GetKey: -3 selects Flats and 3. The key must lie within -7..7, as the number
// group has no further items.
void TKeysigDialog::SetKey(int key)
{
    if (key < 0) {
        rgtype_->SetItemIndex(0);
        rgnumber_->SetItemIndex(-key);
    } else if (key == 0) {
        rgtype_->SetItemIndex(-1);
        rgnumber_->SetItemIndex(0);
    } else {
        rgtype_->SetItemIndex(1);
        rgnumber_->SetItemIndex(key);
    }
    ShowName();
}

// A type needs some number with it; without a type only the number 0 is complete.
bool TKeysigDialog::IsValid() const
{
    if (rgtype_->ItemIndex() >= 0)
        return rgnumber_->ItemIndex() >= 0;
    return rgnumber_->ItemIndex() == 0;
}

bool TKeysigDialog::GetNaturals() const { return cbnats_->isChecked(); }
void TKeysigDialog::SetNaturals(bool on) { cbnats_->setChecked(on); }

void TKeysigDialog::done(int result)
{
    // Only OK is checked, so Cancel works with any state. Returning without calling the base class
    // keeps the dialog open after the message.
    if (result == QDialog::Accepted && !IsValid()) {
        const int number = rgnumber_->ItemIndex();
        char text[80];
        // No number is asked for first; otherwise the number is 1 to 7 and it is the type that is
        // missing.
        if (number < 0)
            std::snprintf(text, sizeof text, "Please choose the number of sharps or flats.");
        else
            std::snprintf(text, sizeof text, "Please define whether the \"%d\" refers to sharps or flats.", number);
        ErrorBox(text);
        return;
    }
    QDialog::done(result);
}
