/*
 * Shows a list of spacing rows and reports which one the user took. The caller fills in the rows,
 * the information text and the sizes before showing the dialog; showEvent then runs Activate,
 * which fits columns and height to the number of rows and selects the marked one. Because the
 * layout is worked out only there, rows changed while the dialog is open need another Activate.
 * After closing, Result combines the way it closed with the chosen row.
 */
#include "dialogs/reflow_dialog.h"

#include "model/stave_size.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

int ReflowRowColumns(int rows)
{
    return rows < 4 ? 1 : 2;
}

int ReflowFormHeight(int rows)
{
    // Integer division makes the height grow in steps: 7 and 8 rows both give 440, 9 rows give
    // 460.
    return rows < 7 ? 420 : 420 + ((rows - 5) / 2) * 20;
}

int MarkedReflowRow(const std::vector<std::string>& rows)
{
    // When several rows hold an asterisk, the first one wins.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find('*') != std::string::npos)
            return int(i);
    return -1;
}

TReflow::TReflow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Reflow music");
    setObjectName("TReflow");

    labExtra_ = new QLabel(this);
    labExtra_->setObjectName("labExtra");
    labExtra_->setWordWrap(true);

    gbsize_ = new QGroupBox(" Paper and stave sizes ", this);
    gbsize_->setObjectName("gbsize");
    oldSize_ = new QLabel(gbsize_);
    oldSize_->setObjectName("labOldSize");
    newSize_ = new QLabel(gbsize_);
    newSize_->setObjectName("labNewSize");
    systemHeight_ = new QLabel(gbsize_);
    systemHeight_->setObjectName("labSystemHeight");
    systemGap_ = new QLabel(gbsize_);
    systemGap_->setObjectName("labSystemGap");
    auto* sizes = new QFormLayout(gbsize_);
    sizes->addRow("Old stave size", oldSize_);
    sizes->addRow("New stave size", newSize_);
    sizes->addRow("Average system height", systemHeight_);
    sizes->addRow("Average gap between systems", systemGap_);

    rg_ = new TRadioGroup("rg", " &Compression schemes ", {}, 1, this);
    rg_->setWhatsThis("Each row is a spacing of the music, from tight to broad, with the number of systems it "
                      "gives. The row marked [*] keeps the number of systems the score has now.");

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labExtra_);
    layout->addWidget(gbsize_);
    layout->addWidget(rg_, 1);
    const DialogButtonRow row =
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbabort", "&Abort"}, {"bbExplain", "Explain"}});
    bbOK_ = row.ok;
    bbabort_ = row.cancel;
    bbExplain_ = row.explain;
    layout->addLayout(row.layout);
    ApplyDialogLook(this);
}

void TReflow::SetChoices(const std::vector<std::string>& rows)
{
    // Removing from the end leaves the indexes of the remaining rows unchanged, and the loop does
    // nothing on an empty group.
    while (rg_->Count() > 0)
        rg_->DeleteItem(rg_->Count() - 1);
    for (const std::string& text : rows)
        rg_->InsertItem(rg_->Count(), QString::fromStdString(text));
}

void TReflow::SetChoice(int index)
{
    rg_->SetItemIndex(index);
}

int TReflow::GetChoice() const
{
    return rg_->ItemIndex();
}

void TReflow::SetInfo(const std::string& text)
{
    labExtra_->setText(QString::fromStdString(text));
}

void TReflow::ShowSizes(bool show)
{
    gbsize_->setVisible(show);
}

void TReflow::SetStaveSizes(double oldSize, double newSize)
{
    oldSize_->setText(QString::fromStdString(FormatStaveSize(oldSize, 0)));
    newSize_->setText(QString::fromStdString(FormatStaveSize(newSize, 0)));
}

void TReflow::SetSystemAverages(int height, int gap)
{
    systemHeight_->setText(QString::number(height));
    systemGap_->setText(QString::number(gap));
}

void TReflow::Activate()
{
    ApplyDialogLook(this);
    timer1_->stop();
    const int rows = rg_->Count();
    const int columns = ReflowRowColumns(rows);
    // The column count is set before the grid is examined, since the stretch below depends on how
    // many grid rows the buttons fill.
    rg_->SetColumns(columns);
    // The rows stand together at the top of their group, whatever height
    // the form gives the group.
    if (auto* grid = qobject_cast<QGridLayout*>(rg_->layout())) {
        // Division rounded up gives the grid rows in use: 7 rows in 2 columns make (7 + 1) / 2 =
        // 4, grid rows 0 to 3. Row 4, the first one below them, then takes all the spare height,
        // and the loop clears stretches left from an earlier opening.
        const int used = (rows + columns - 1) / columns;
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setRowStretch(r, r == used ? 1 : 0);
        // Needed when the grid has no row at that index yet, which the loop above would not reach.
        grid->setRowStretch(used, 1);
    }
    // The width only grows, to at least 360, whereas the height is set afresh from the rows at
    // each opening.
    resize(std::max(width(), 360), ReflowFormHeight(rows));
    std::vector<std::string> texts;
    for (const QString& item : rg_->Items())
        texts.push_back(item.toStdString());
    const int marked = MarkedReflowRow(texts);
    // Without a marked row, the choice already in the group stands, such as one made through
    // SetChoice.
    if (marked >= 0)
        rg_->SetItemIndex(marked);
    // The focus goes to the chosen button itself so that the keyboard starts from that row; with
    // nothing chosen, the group gets it.
    if (const int chosen = rg_->ItemIndex(); chosen >= 0)
        rg_->Button(chosen)->setFocus();
    else
        rg_->setFocus();
}

int TReflow::Result() const
{
    // Accepting with row 2 chosen gives 3. Accepting with no row chosen gives -1 + 1 = 0, which
    // callers can't tell from an abort.
    return result() == QDialog::Accepted ? GetChoice() + 1 : 0;
}

void TReflow::showEvent(QShowEvent* event)
{
    // Runs ahead of the base handler, so size, columns and selection are settled first.
    Activate();
    QDialog::showEvent(event);
}
