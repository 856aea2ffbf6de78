/*
 * Shows a list of radio buttons and ends with the clicked item's index coded in the dialog result.
 * SetChoices must fill the list before the dialog is shown; the caller then passes the result to
 * ChosenItem. Results start at 1000 so that an item cannot be mistaken for Cancel's 2.
 */
#include "dialogs/select_choice_dialog.h"

#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TselectRG::TselectRG(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("TselectRG");
    setWindowTitle("Dialog");
    label_ = new QLabel(this);
    label_->setObjectName("Label1");
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    group_ = new TRadioGroup("RadioGroup1", QString(), {}, 1, this);
    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("OKBtn");
    // OK stays hidden because a click on an item already closes the dialog; its handler is still
    // connected.
    ok_->setVisible(false);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("CancelBtn");
    connect(ok_, &QPushButton::clicked, this, &TselectRG::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TselectRG::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(group_);
    layout->addLayout(buttons);
    ApplyDialogLook(this);
    SetWidgetColour(this, 0xFFFFFF);
}

void TselectRG::SetChoices(const QString& label, const QString& caption, const QStringList& items)
{
    label_->setText(label);
    group_->setTitle(caption);
    // Empties the old list first, so SetChoices can be called again on the same dialog.
    while (group_->Count() > 0)
        group_->DeleteItem(group_->Count() - 1);
    for (int i = 0; i < items.size(); ++i) {
        // The button has to exist before it can be connected. The handler captures i by value, so
        // item 3 closes with 1003.
        group_->InsertItem(i, items[i]);
        // A click closes at once: the choice is the answer.
        connect(group_->Button(i), &QRadioButton::clicked, this, [this, i] { done(FirstItemResult + i); });
    }
    group_->SetItemIndex(-1);
}

// For example, 1003 gives 3, while 2 gives -1.
int TselectRG::ChosenItem(int result)
{
    return result >= FirstItemResult ? result - FirstItemResult : -1;
}

void TselectRG::OKBtnClick()
{
    const int index = group_->ItemIndex();
    done(index < 0 ? CancelResult : FirstItemResult + index);
}

// Esc and the close box also arrive here, so they return 2 instead of Qt's usual 0.
void TselectRG::reject()
{
    done(CancelResult);
}
