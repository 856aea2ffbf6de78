/*
 * Builds the button row of small dialogs and converts between a No/Yes/"No change" radio group and
 * the answers 0, 1 and 2.
 */
#include "dialogs/drawn_dialog_parts.h"

#include "model/frame.h"
#include "widgets/radio_group.h"

#include <QDialog>
#include <QPushButton>
#include <QWhatsThis>

// The buttons become children of the dialog, but the returned layout has no parent: the caller
// must add it to a layout of the dialog, which then owns it.
QHBoxLayout* DrawnDialogButtons(QDialog* dialog, TDialogButton ok, TDialogButton cancel,
                                std::optional<TGuideButton> guide)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* okButton = new QPushButton(ok.caption, dialog);
    okButton->setObjectName(ok.name);
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(cancel.caption, dialog);
    cancelButton->setObjectName(cancel.name);
    auto* explain = new QPushButton("Explain", dialog);
    explain->setObjectName("bbExplain");
    for (QPushButton* b : {okButton, cancelButton, explain})
        row->addWidget(b);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(explain, &QPushButton::clicked, dialog, [] { QWhatsThis::enterWhatsThisMode(); });
    if (guide) {
        auto* guideButton = new QPushButton(guide->caption, dialog);
        guideButton->setObjectName("bbGuide");
        guideButton->setToolTip(guide->hint);
        // The topic travels with the button as a dynamic property. A hidden Guide button still
        // exists and can be found by name.
        guideButton->setProperty("topic", guide->topic);
        guideButton->setVisible(NotationGuidePresent);
        row->addWidget(guideButton);
    }
    return row;
}

int YesNoAnswer(const TRadioGroup* group)
{
    const int i = group->ItemIndex();
    return i == 0 || i == 1 ? i : 2;
}

// With only two items left, an answer of 2 keeps the present choice.
void SetYesNoAnswer(TRadioGroup* group, int answer)
{
    if (answer == 0 || answer == 1)
        group->SetItemIndex(answer);
    else if (group->Count() > 2)
        group->SetItemIndex(2);
}
