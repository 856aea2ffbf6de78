/*
 * Converts a radio group's item index to an answer and back, leaving a two-item group untouched
 * for answer 2.
 */
#include "dialogs/yes_no_groups.h"

#include "widgets/radio_group.h"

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
