/*
 * Builds a dialog's closing buttons and the small named widgets of its pages. MakeDialogButtonRow
 * makes each button that has a name, then connects those that exist; the others stay null in the
 * row it returns. The caller still has to put the returned layout into the dialog. CheckedBits and
 * SetCheckedBits turn a row of check boxes into a number and back.
 */
#include "widgets/dialog_buttons.h"

#include "model/help.h"
#include "widgets/popup_help.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton* MakeButton(QDialog* dialog, QHBoxLayout* row, const DialogButton& b)
{
    if (!b.name)
        return nullptr;
    auto* button = new QPushButton(QString::fromUtf8(b.caption ? b.caption : ""), dialog);
    button->setObjectName(b.name);
    if (b.hint)
        button->setToolTip(QString::fromUtf8(b.hint));
    row->addWidget(button);
    return button;
}

} // namespace

DialogButtonRow MakeDialogButtonRow(QDialog* dialog, const DialogButtons& buttons)
{
    DialogButtonRow row;
    row.layout = new QHBoxLayout;
    // Added before the buttons, the stretch takes the spare width and pushes them to the right.
    row.layout->addStretch(1);
    row.ok = MakeButton(dialog, row.layout, buttons.ok);
    row.cancel = MakeButton(dialog, row.layout, buttons.cancel);
    row.explain = MakeButton(dialog, row.layout, buttons.explain);
    row.guide = MakeButton(dialog, row.layout, buttons.guide);
    if (row.ok) {
        row.ok->setDefault(true);
        QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    if (row.cancel)
        QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (row.explain) {
        // What the button itself does, for a click on it in help mode; a
        // dialog may say more.
        row.explain->setWhatsThis("Click this button, then click any part of the box to learn what it does. Esc "
                                  "leaves without an explanation.");
        QObject::connect(row.explain, &QPushButton::clicked, dialog, [dialog] { StartHelpMode(dialog); });
    }
    if (row.guide) {
        // Decided once, when the row is built.
        row.guide->setVisible(NotationGuideAvailable());
        // The type is copied into the handler, since the caller's DialogButtons may be gone by the
        // time of a click.
        if (buttons.guideType >= 0)
            QObject::connect(row.guide, &QPushButton::clicked, dialog,
                             [type = buttons.guideType] { ShowHelpForDialog(type); });
    }
    return row;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Buttons in a dialog are auto-default unless told otherwise, and one with the focus would
    // take Enter away from OK.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* NamedCheckBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

std::int32_t CheckedBits(std::span<QCheckBox* const> boxes)
{
    std::int32_t bits = 0;
    // Boxes 0 and 2 checked give 1 + 4 = 5. The row may hold at most 32 boxes, the width of the
    // result.
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (boxes[k]->isChecked())
            bits |= std::int32_t(1) << k;
    return bits;
}

void SetCheckedBits(std::span<QCheckBox* const> boxes, std::int32_t bits)
{
    // Every box is set, not only the checked ones: 5 checks boxes 0 and 2 and clears box 1. Bits
    // beyond the row are ignored.
    for (std::size_t k = 0; k < boxes.size(); ++k)
        boxes[k]->setChecked((bits >> k) & 1);
}
