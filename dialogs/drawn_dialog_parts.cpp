#include "dialogs/drawn_dialog_parts.h"

#include "widgets/dialog_buttons.h"
#include "widgets/radio_group.h"

#include <QDialog>
#include <QPushButton>

QHBoxLayout* DrawnDialogButtons(QDialog* dialog, TDialogButton ok, TDialogButton cancel,
                                std::optional<TGuideButton> guide)
{
    DialogButtons buttons{.ok = {ok.name, ok.caption},
                          .cancel = {cancel.name, cancel.caption},
                          .explain = {"bbExplain", "Explain"}};
    if (guide)
        buttons.guide = {"bbGuide", guide->caption, guide->hint};
    const DialogButtonRow row = MakeDialogButtonRow(dialog, buttons);
    if (row.guide)
        row.guide->setProperty("topic", guide->topic);
    return row.layout;
}

int YesNoAnswer(const TRadioGroup* group)
{
    const int i = group->ItemIndex();
    return i == 0 || i == 1 ? i : 2;
}

void SetYesNoAnswer(TRadioGroup* group, int answer)
{
    if (answer == 0 || answer == 1)
        group->SetItemIndex(answer);
    else if (group->Count() > 2)
        group->SetItemIndex(2);
}
