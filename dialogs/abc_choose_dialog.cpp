/*
 * Lists the tunes of a tune book and keeps the one picked as a number, a title and a place in the
 * book. LoadTunes fills the list and tunes_ in step, so a row number indexes both. OK and the
 * double click both go through ChooseEntry, which splits the row's own text, and then accept the
 * dialog. RunAbcChoose puts a replaceable runner in front of the modal loop.
 */
#include "dialogs/abc_choose_dialog.h"

#include "interchange/abc_book.h"
#include "model/cp1252.h"
#include "model/messages.h"
#include "model/text_utils.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {
namespace abc_choose_detail {

const char* const ChooseFirstText = "Please choose a tune before selecting OK";

// The runner is made on first use and starts empty, which RunAbcChoose takes as the modal run.
AbcChooseRunner& Runner()
{
    static AbcChooseRunner runner;
    return runner;
}

} // namespace abc_choose_detail
} // namespace

void SplitAbcTuneEntry(const std::string& entry, std::string& number, std::string& title)
{
    // ExtractToken works on the title in place, so the entry is copied there first: "12: The Reel"
    // leaves "12" in number and " The Reel" in title.
    title = entry;
    number = ExtractToken(title, MakeCharSet(":"));
}

TABCchoose::TABCchoose(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("TABCchoose");
    setWindowTitle("Choose tune from ABC file");

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    auto* label = new QLabel("The following tunes were found in the tunebook:", panel);
    label->setObjectName("Label1");
    lbtunes_ = new QListWidget(panel);
    lbtunes_->setObjectName("lbtunes");
    lbtunes_->setWhatsThis("The tunes of the tunebook: each tune's number and title. A tune with a subtitle has "
                           "a second line numbered 0. Choose one and click OK, or double-click it.");
    connect(lbtunes_, &QListWidget::itemDoubleClicked, this, [this] { lbtunesDblClick(); });
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(label);
    inner->addWidget(lbtunes_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    const DialogButtonRow row =
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbCancel", "Cancel"}, {"bbExplain", "Explain"}});
    ok_ = row.ok;
    // OK closes only with a tune chosen.
    disconnect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Without the disconnect above, a click would also accept the dialog when bbOKClick refuses
    // for want of a choice.
    connect(ok_, &QPushButton::clicked, this, [this] { bbOKClick(); });
    ok_->setWhatsThis("Imports the tune chosen in the list.");
    row.cancel->setWhatsThis("Closes the box without importing a tune.");
    layout->addLayout(row.layout);
    resize(420, 360);
    ApplyDialogLook(this);
}

bool TABCchoose::LoadTunes(const std::string& fileName, std::string& error)
{
    // Cleared before the read, so a book that cannot be read leaves no tunes or choice from the
    // one before.
    number_.clear();
    title_.clear();
    tune_ = -1;
    tunes_.clear();
    lbtunes_->clear();
    const std::optional<std::vector<std::string>> lines = ReadAbcBookFile(fileName, error);
    if (!lines)
        return false;
    int tunes = 0;
    for (const AbcTuneEntry& entry : ReadAbcTuneEntries(*lines, tunes)) {
        // The book's text is in code page 1252 and the widget's in Unicode; Entry converts it
        // back.
        lbtunes_->addItem(QString::fromStdString(Cp1252ToUtf8(entry.text)));
        tunes_.push_back(entry.tune);
    }
    if (lbtunes_->count() == 0) {
        // Has the same shape as a tune's line, so ChooseEntry splits it too: "0:reels.abc" gives
        // number "0" and title "reels.abc".
        lbtunes_->addItem(QString::fromStdString("0:" + std::filesystem::path(fileName).filename().string()));
        tunes_.push_back(-1);
    }
    return true;
}

int TABCchoose::TuneCount() const { return lbtunes_->count(); }

std::string TABCchoose::Entry(int index) const
{
    const QListWidgetItem* item = lbtunes_->item(index);
    return item ? Utf8ToCp1252(item->text().toStdString()) : std::string();
}

void TABCchoose::ChooseEntry(int index)
{
    // An index outside the list leaves the earlier choice as it was.
    if (index < 0 || index >= TuneCount())
        return;
    SplitAbcTuneEntry(Entry(index), number_, title_);
    tune_ = std::size_t(index) < tunes_.size() ? tunes_[std::size_t(index)] : -1;
}

void TABCchoose::bbOKClick()
{
    // A row can be current without being selected, so both are tested; the row test comes first
    // because currentItem is null when there is no current row.
    if (lbtunes_->currentRow() < 0 || !lbtunes_->currentItem()->isSelected()) {
        ErrorBox(abc_choose_detail::ChooseFirstText);
        return;
    }
    ChooseEntry(lbtunes_->currentRow());
    accept();
}

void TABCchoose::lbtunesDblClick()
{
    if (lbtunes_->currentRow() < 0)
        return;
    ChooseEntry(lbtunes_->currentRow());
    accept();
}

void SetAbcChooseRunner(AbcChooseRunner runner)
{
    abc_choose_detail::Runner() = std::move(runner);
}

int RunAbcChoose(TABCchoose& dialog)
{
    const AbcChooseRunner& runner = abc_choose_detail::Runner();
    return runner ? runner(dialog) : dialog.exec();
}
