/*
 * Asks what to do with staves that overhang the plate, and shows a picture for the option picked.
 * The three radio buttons hold the answer, while shown_ records which picture is on view; a click
 * or SetChoice brings both into step through ShowPicture. Opening the dialog runs Activate, which
 * starts from the picture for coNoChange. The caller reads the result with GetChoice, which is -1
 * until a button is checked.
 */
#include "dialogs/cutoff_dialog.h"

#include "dialogs/layout_pictures.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const OverspillText = "There are some staves whose empty parts at the end will overspill the plate in "
                                  "your current definition. You have some options as to what to do about this:";

} // namespace

TCutoffWhere::TCutoffWhere(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Making staves shorter");
    setObjectName("TCutoffWhere");

    memoinfo_ = new QPlainTextEdit(QString::fromUtf8(OverspillText), this);
    memoinfo_->setObjectName("Memoinfo");
    memoinfo_->setReadOnly(true);
    memoinfo_->setFixedHeight(64);

    auto* group = new QGroupBox(" Options ", this);
    group->setObjectName("Options");
    auto* column = new QVBoxLayout(group);
    const char* const names[3] = {"rbNochange", "rbnearedge", "rblastobject"};
    const char* const captions[3] = {"No change - leave the staves overhanging",
                                     "Cut off all staves near the edge of the plate",
                                     "Cut off all staves at the rightmost of all objects"};
    // The counter c doubles as CutoffChoice value, picture number and index into choices_, so
    // names, captions and enum must keep the same order. The lambda copies c, as the loop variable
    // is gone by the time a button is clicked.
    for (int c = 0; c < 3; ++c) {
        auto* button = new QRadioButton(QString::fromUtf8(captions[c]), group);
        button->setObjectName(names[c]);
        connect(button, &QRadioButton::clicked, this, [this, c] { ShowPicture(c); });
        column->addWidget(button);
        choices_[std::size_t(c)] = button;
    }
    group->setWhatsThis("The staves keep their length, end just inside the plate, or end just after the "
                        "rightmost object of the whole score.");

    image1_ = new QLabel(this);
    image1_->setObjectName("Image1");
    auto* middle = new QHBoxLayout;
    middle->addWidget(group, 1);
    middle->addWidget(image1_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memoinfo_);
    layout->addLayout(middle);
    const DialogButtonRow row = MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {}, {"bbExplain", "Explain"}});
    ok_ = row.ok;
    layout->addLayout(row.layout);
    ApplyDialogLook(this);
}

void TCutoffWhere::SetChoice(int choice)
{
    if (choice < 0 || choice > coLastObject)
        return;
    // The buttons share one parent and so exclude each other, as Qt radio buttons do by default.
    // setChecked does not emit clicked, hence the direct call of ShowPicture below.
    for (int c = 0; c <= coLastObject; ++c)
        choices_[std::size_t(c)]->setChecked(c == choice);
    ShowPicture(choice);
}

int TCutoffWhere::GetChoice() const
{
    for (int c = 0; c <= coLastObject; ++c)
        if (choices_[std::size_t(c)]->isChecked())
            return c;
    return -1;
}

// Only the enabled state changes; the checked state is left alone.
void TCutoffWhere::SetHasObjects(bool hasObjects)
{
    choices_[coLastObject]->setEnabled(hasObjects);
}

QRadioButton* TCutoffWhere::choiceButton(int choice) const
{
    return choice >= 0 && choice <= coLastObject ? choices_[std::size_t(choice)] : nullptr;
}

// Sets the look and the picture alone; which button is checked is left to SetChoice and the user.
void TCutoffWhere::Activate()
{
    ApplyDialogLook(this);
    ShowPicture(coNoChange);
}

void TCutoffWhere::ShowPicture(int choice)
{
    shown_ = choice;
    image1_->setPixmap(QPixmap::fromImage(CutoffPicture(choice)));
}

void TCutoffWhere::showEvent(QShowEvent* event)
{
    Activate();
    QDialog::showEvent(event);
}
