/*
 * Builds a modal-style report with an explanatory memo above a list of text lines, and lets the
 * caller read back which lines are selected. The caller fills the list with SetLines, shows the
 * dialog, then asks IsLineSelected for each row up to GetLineCount. The list widget holds the only
 * record of the selection, so it must be read before the list is filled again.
 */
#include "dialogs/title_words_dialog.h"

#include "model/strings.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Number of the memo's text, which LoadStr looks up.
constexpr int ExplanationId = 3010;

} // namespace

Ttitleerror::Ttitleerror(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle("Report");
    setObjectName("Ttitleerror");
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    memo_->setPlainText(DisplayText(LoadStr(ExplanationId)));
    memo_->setMaximumHeight(110);
    auto* label = new QLabel("Select the lines of text with click, shift+click, ctrl+click or the buttons on the right",
                             this);
    label->setObjectName("Label1");
    label->setWordWrap(true);
    lbwords_ = new QListWidget(this);
    lbwords_->setObjectName("lbwords");
    // Select all needs a mode that allows several rows at once; in single selection Qt's selectAll
    // would do nothing.
    lbwords_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* all = NamedButton("bbAll", "&Select all", this);
    auto* none = NamedButton("bbNone", "&None", this);
    connect(all, &QPushButton::clicked, lbwords_, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, lbwords_, &QListWidget::clearSelection);
    lbwords_->setWhatsThis("The title and author texts of the score that a reflow could move.");

    auto* side = new QVBoxLayout;
    side->addWidget(all);
    side->addWidget(none);
    side->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbwords_, 1);
    listRow->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addWidget(label);
    layout->addLayout(listRow, 1);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbMark", "&Mark as immobile"}, {"bbAbort", "&Don't bother"}, {"bbExplain", "Explain"}})
            .layout);
    ApplyDialogLook(this);
}

// Rows keep the order of `lines`, so row i stands for lines[i] and the caller can map a selected
// row back to its text. Clearing first deletes the old items and their selection with them.
void Ttitleerror::SetLines(const std::vector<std::string>& lines)
{
    lbwords_->clear();
    for (const std::string& line : lines)
        lbwords_->addItem(DisplayText(line));
}

int Ttitleerror::GetLineCount() const { return lbwords_->count(); }

bool Ttitleerror::IsLineSelected(int line) const
{
    // A negative row or one past the end gives a null item and so the answer false: with 3 lines,
    // rows 0 to 2 are looked up and row 3 is not.
    const QListWidgetItem* item = line >= 0 && line < lbwords_->count() ? lbwords_->item(line) : nullptr;
    return item && item->isSelected();
}
