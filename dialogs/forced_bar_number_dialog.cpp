/*
 * Maps two radio buttons and a digits-only field to one number and back. A caller sets the current
 * number, then the forced one, runs the dialog and reads GetForcedNumber. The checked button
 * decides whether the field counts at all, and UpdateEnabled keeps the field's enabled state in
 * step with it. The wording is filled in at each showing from the terminology given to the
 * constructor.
 */
#include "dialogs/forced_bar_number_dialog.h"

#include "widgets/dialog_look.h"
#include "layout/bar_numbers.h"
#include "model/messages.h"
#include "model/strings.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tbarnumberform::Tbarnumberform(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent), terminology_(terminology)
{
    setObjectName("Tbarnumberform");
    setWindowTitle("Forced bar Number");

    rgnumtype_ = new QGroupBox("Bar Numbering", this);
    rgnumtype_->setObjectName("rgnumtype");
    follow_ = new QRadioButton("&Follow sequence", rgnumtype_);
    newSequence_ = new QRadioButton("New &sequence starting...", rgnumtype_);
    numtype_ = new QButtonGroup(this);
    // GetForcedNumber and UpdateEnabled test for id 1, so these ids must stay as they are.
    numtype_->addButton(follow_, 0);
    numtype_->addButton(newSequence_, 1);
    auto* items = new QVBoxLayout(rgnumtype_);
    items->addWidget(follow_);
    items->addWidget(newSequence_);

    labbarnum_ = new QLabel("Bar &Number", this);
    labbarnum_->setObjectName("labbarnum");
    edBarnum_ = new QLineEdit(this);
    edBarnum_->setObjectName("edBarnum");
    labbarnum_->setBuddy(edBarnum_);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(labbarnum_);
    numberRow->addWidget(edBarnum_);

    okButton_ = new QPushButton("&OK", this);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton("&Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgnumtype_);
    layout->addLayout(numberRow);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &Tbarnumberform::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &Tbarnumberform::reject);
    // idClicked is emitted for the user's clicks but not for setChecked, so code that checks a
    // button must call UpdateEnabled itself.
    connect(numtype_, &QButtonGroup::idClicked, this, [this](int) { UpdateEnabled(); });
    // Only digits are kept, whatever is typed or pasted.
    connect(edBarnum_, &QLineEdit::textChanged, this, [this](const QString& text) {
        QString digits;
        for (QChar c : text)
            if (c >= '0' && c <= '9')
                digits += c;
        // setText runs this handler again, now with digits only; the test then fails and the
        // recursion ends.
        if (digits != text) {
            // Taken before setText, which moves the cursor to the end. Typing "a" after "12" gives
            // a cursor of 3 and one character dropped, so it returns to 2. The clamp below covers
            // dropped characters that stood after the cursor.
            const int cursor = edBarnum_->cursorPosition() - int(text.size() - digits.size());
            edBarnum_->setText(digits);
            edBarnum_->setCursorPosition(std::max(cursor, 0));
        }
    });

    follow_->setChecked(true);
    UpdateEnabled();
    ApplyDialogLook(this);
}

void Tbarnumberform::showEvent(QShowEvent* event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void Tbarnumberform::FormActivate()
{
    setWindowTitle(QString::fromStdString("Forced " + BarWord(false, terminology_) + " Number"));
    rgnumtype_->setTitle(QString::fromStdString(BarWord(true, terminology_) + " Numbering"));
    labbarnum_->setText(QString::fromStdString(BarWord(true, terminology_) + " &Number"));
}

void Tbarnumberform::UpdateEnabled()
{
    const bool typed = numtype_->checkedId() == 1;
    labbarnum_->setEnabled(typed);
    edBarnum_->setEnabled(typed);
}

// An empty text, or one too long for an int, fails in toInt and gives -1. "70000" converts but
// lies above 65535, so it gives -1 too.
int Tbarnumberform::GetForcedNumber() const
{
    if (numtype_->checkedId() != 1)
        return 0;
    bool ok = false;
    const int n = edBarnum_->text().toInt(&ok);
    // Bar numbers are 16-bit: a larger number would wrap when stored.
    return ok && n >= 0 && n <= 65535 ? n : -1;
}

void Tbarnumberform::SetForcedNumber(int n)
{
    (n != 0 ? newSequence_ : follow_)->setChecked(true);
    // SetCurrentNumber has to come before a call with 0, or the field shows the initial 0 or an
    // older number.
    edBarnum_->setText(QString::number(n != 0 ? n : currentNumber_));
    UpdateEnabled();
}

void Tbarnumberform::accept()
{
    // While following the sequence the number is 0, so whatever is in the disabled field cannot
    // hold the dialog open.
    if (GetForcedNumber() == -1) {
        ErrorBox(BarWord(true, terminology_) + " " + LoadStr(sidNumberImpossible));
        return;
    }
    QDialog::accept();
}

void Tbarnumberform::reject()
{
    // After a cancel GetForcedNumber returns 0, the same as an accepted "Follow sequence", so only
    // the dialog's result tells the two apart. Escape and the window's close button come through
    // here as well.
    follow_->setChecked(true);
    UpdateEnabled();
    QDialog::reject();
}

