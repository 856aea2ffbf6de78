/*
 * Offers seven tick boxes for bagpipe conventions and reports which are ticked. The table of names
 * and captions, the boxes_ array and the Box enum share one order, and the constructor and the
 * getters rely on it. The getters read the widgets directly, so their answers follow the boxes at
 * any moment, with no separate copy to keep up to date.
 */
#include "dialogs/bagpipe_options_dialog.h"

#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace bagpipe_options_detail {

struct BoxText {
    const char* name;
    const char* caption;
};
// Entry i describes the box with enum value i, so a new or moved entry needs the same change in
// Box. A wrong order would still compile but tie captions to the wrong getters.
constexpr std::array<BoxText, TGHBopts::BoxCount> Boxes = {{
    {"cbsmallup", "Grace notes stem up"},
    {"cbsmallshort", "Grace notes 3 beams"},
    {"cblargedown", "Large notes stem down"},
    {"cbkeysig", "Implied 2# key sig"},
    {"cbsound", "Sound = Bagpipe"},
    {"cbtemper", "Temperament = GHB"},
    {"cbup1", "Transpose + 1"},
}};

} // namespace bagpipe_options_detail
} // namespace

TGHBopts::TGHBopts(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    using namespace bagpipe_options_detail;
    setObjectName("TGHBopts");
    setWindowTitle("Scottish Pipes");
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < BoxCount; ++i) {
        auto* box = new QCheckBox(Boxes[std::size_t(i)].caption, this);
        box->setObjectName(Boxes[std::size_t(i)].name);
        box->setChecked(true);
        layout->addWidget(box);
        boxes_[std::size_t(i)] = box;
    }
    DialogButtons buttons;
    buttons.explain = {"bbExplain", "Explain"};
    buttons.ok = {"bbOK", "OK"};
    buttons.cancel = {"bbCancel", "Cancel"};
    const DialogButtonRow row = MakeDialogButtonRow(this, buttons);
    ok_ = row.ok;
    remove_ = new QPushButton("Remove", this);
    remove_->setObjectName("butcancel");
    row.layout->addWidget(remove_);
    layout->addLayout(row.layout);
    // Only unticks the boxes. The button is tied to neither accept nor reject, so the user still
    // has to press OK or Cancel.
    connect(remove_, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : boxes_)
            box->setChecked(false);
    });
    ApplyDialogLook(this);
}

bool TGHBopts::GetGraceStemsUp() const { return boxes_[SmallUp]->isChecked(); }
bool TGHBopts::GetGraceThreeBeams() const { return boxes_[SmallShort]->isChecked(); }
bool TGHBopts::GetLargeStemsDown() const { return boxes_[LargeDown]->isChecked(); }
bool TGHBopts::GetImpliedKeySig() const { return boxes_[KeySig]->isChecked(); }
bool TGHBopts::GetBagpipeSound() const { return boxes_[Sound]->isChecked(); }
bool TGHBopts::GetGHBTemperament() const { return boxes_[Temper]->isChecked(); }
bool TGHBopts::GetTransposeUp() const { return boxes_[Up1]->isChecked(); }

// The temperament alone does not count as a choice: with just Temper ticked the result is true,
// with Temper and Sound it is false.
bool TGHBopts::NothingChosen() const
{
    for (int i = 0; i < BoxCount; ++i)
        if (i != Temper && boxes_[std::size_t(i)]->isChecked())
            return false;
    return true;
}
