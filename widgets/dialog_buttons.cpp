#include "widgets/dialog_buttons.h"

#include "model/frame.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWhatsThis>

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
    if (row.explain)
        QObject::connect(row.explain, &QPushButton::clicked, dialog, [] { QWhatsThis::enterWhatsThisMode(); });
    if (row.guide)
        row.guide->setVisible(NotationGuidePresent);
    return row;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* NamedCheckBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}
