#pragma once

// Parts the small dialogs of drawn objects share: their button row (OK
// accepts, the cancel button rejects, "Explain" starts the popup help and
// "Guide", when asked for, shows only when the notation guide is there)
// and their No/Yes/"No change" groups.

#include <QHBoxLayout>

#include <optional>

class QDialog;
class TRadioGroup;

struct TDialogButton {
    const char* name;
    const char* caption;
};

struct TGuideButton {
    const char* caption;
    const char* hint;
    int topic;   // the object type whose guide topic it opens
};

QHBoxLayout* DrawnDialogButtons(QDialog* dialog, TDialogButton ok, TDialogButton cancel,
                                std::optional<TGuideButton> guide = std::nullopt);

// The item index of a No/Yes/"No change" group: 0, 1, or 2 for "No change"
// (also when no item is chosen).
int YesNoAnswer(const TRadioGroup* group);
// Chooses item 0 or 1; any other answer chooses "No change" when the group
// still offers it.
void SetYesNoAnswer(TRadioGroup* group, int answer);
