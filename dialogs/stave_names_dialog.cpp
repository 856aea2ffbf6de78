/*
 * Shows the stave names of a score in a list, with a total beside it. The constructor only builds
 * the widgets; the names arrive when the window is activated, as event() then calls FillNames.
 * Refilling at each activation lets the list follow changes made to the score while another window
 * was active.
 */
#include "dialogs/stave_names_dialog.h"

#include "model/curve_chains.h"
#include "model/stave_names.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

// The score is kept by reference and read again at each activation, so it must outlive the dialog.
TformStaveName::TformStaveName(const Score& score, std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), score_(score)
{
    const QString caption = QString::fromStdString(StaveWordCapital(terminology) + " name");
    setWindowTitle(caption);
    setObjectName("TformStaveName");
    auto* names = new QGroupBox(caption + "s", this);
    names->setObjectName("gbnames");
    const auto label = [names](const char* name, const char* text) {
        auto* l = new QLabel(text, names);
        l->setObjectName(name);
        return l;
    };
    QLabel* current = label("Labcurrnames", "Current Names");
    QLabel* count = label("labC", "000");
    QLabel* found = label("labFound", "Found");
    QLabel* of = label("Label1", "of");
    // This label and the list below are kept as members because FillNames writes to them; the
    // other widgets are reached only through their Qt parents, which also delete them.
    labtotal_ = label("labtotal", "000");
    lbNames_ = new QListWidget(names);
    lbNames_->setObjectName("lbNames");
    auto* staves = new QTreeWidget(names);
    staves->setObjectName("lvStaves");
    // With neither expanders nor a header, the tree looks like a plain table.
    staves->setRootIsDecorated(false);
    staves->setHeaderHidden(true);
    staves->setStyleSheet("QTreeView::item { border: 1px solid #d0d0d0; }");
    // Adding and going to a stave are not offered from here.
    auto* add = NamedButton("bbAdd", "&Add", names);
    auto* gotoFirst = NamedButton("bbGotoFirst", "&Goto", names);
    add->setEnabled(false);
    gotoFirst->setEnabled(false);
    auto* exit = NamedButton("bbExit", "E&xit", this);
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    auto* counts = new QHBoxLayout;
    for (QLabel* l : {found, count, of, labtotal_})
        counts->addWidget(l);
    counts->addStretch(1);
    auto* grid = new QGridLayout(names);
    grid->addWidget(current, 0, 0);
    grid->addLayout(counts, 0, 1);
    grid->addWidget(lbNames_, 1, 0);
    grid->addWidget(staves, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(gotoFirst);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(names, 1);
    layout->addLayout(row);
    ApplyDialogLook(this);
}

void TformStaveName::FillNames()
{
    std::vector<std::string> names;
    // The call fills the vector and returns the number shown as the total, so the label follows
    // that result and not the list widget's row count.
    const int count = FillStaveNameList(score_, names);
    // Without clearing first, each activation would append the names once more.
    lbNames_->clear();
    for (const std::string& name : names)
        lbNames_->addItem(DisplayText(name));
    labtotal_->setText(QString::number(count));
}

bool TformStaveName::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FillNames();
    // The base class still gets the activation event, since the refill is an addition to QDialog's
    // own handling and does not replace it.
    return QDialog::event(event);
}
