#pragma once

// The No/Yes/"No change" groups of the small dialogs of drawn objects.

class TRadioGroup;

// The item index of a No/Yes/"No change" group: 0, 1, or 2 for "No change"
// (also when no item is chosen).
int YesNoAnswer(const TRadioGroup* group);
// Chooses item 0 or 1; any other answer chooses "No change" when the group
// still offers it.
void SetYesNoAnswer(TRadioGroup* group, int answer);
