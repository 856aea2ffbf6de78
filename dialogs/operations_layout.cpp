/*
 * Puts together the common body of a dialog that works through a list of operations. The caller
 * makes the two groups first, adds its check boxes to the layout handed back, then has both placed
 * above the button row.
 */
#include "dialogs/operations_layout.h"

#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QGroupBox* NewOperationsGroup(const QString& title, QWidget* parent, QVBoxLayout*& boxLayout)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName("gbOp");
    auto* note = new QLabel("There's room for more operations here... please write in with suggestions.", group);
    note->setObjectName("Label1");
    note->setWordWrap(true);
    boxLayout = new QVBoxLayout(group);
    boxLayout->addWidget(note);
    return group;
}

TRadioGroup* NewStaveRangeGroup(const QString& staveWord, QWidget* parent)
{
    // The stave word follows the ampersand, so its first letter becomes the shortcut; with
    // "stave", S is taken and the system item uses Y.
    return new TRadioGroup("rgRange", " Range ", {"This &" + staveWord, "This s&ystem", "This &page", "&Whole score"},
                           1, parent);
}

void LayOutOperationsDialog(QDialog* dialog, QGroupBox* operations, TRadioGroup* range)
{
    auto* row = new QHBoxLayout;
    // Stretch 1 gives spare width to the operations.
    row->addWidget(operations, 1);
    row->addWidget(range);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(row);
    layout->addLayout(
        MakeDialogButtonRow(dialog, {{"bbOK", "&OK"}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(dialog);
}
