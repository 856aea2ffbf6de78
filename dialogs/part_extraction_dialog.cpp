/*
 * Leads the user through extracting parts from a score in six stacked pages: introduction, checks,
 * choices for each stave, folder, run and closing text. The choices, the folder and the system
 * separation are kept in model_, which also does the checking and extracting; this class passes
 * clicks to it and reads the result back through ShowStave and ShowSummary. current_ is the stave,
 * counted from 1, that the choice controls refer to. During a run the model calls ShowProgress for
 * each line it reports, and the outcome of Start decides whether the user is sent back to the
 * checks or offered the way on.
 */
#include "dialogs/part_extraction_dialog.h"

#include "dialogs/rtf_report.h"
#include "interchange/part_names.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/selection_building.h"
#include "model/strings.h"
#include "model/text_utils.h"
#include "model/time_text.h"
#include "model/utilities.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/radio_group.h"
#include "widgets/shell_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// For text that is already UTF-8, such as wording and paths; names and report lines from the score
// go through DisplayText instead.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QPlainTextEdit* Memo(const char* name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

// Replaces the whole text and scrolls back to the top, so a long report is read from its first
// line.
void SetLines(QPlainTextEdit* memo, const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << DisplayText(line);
    memo->setPlainText(text.join('\n'));
    memo->verticalScrollBar()->setValue(0);
}

// Gives one byte per character in Latin-1 rather than UTF-8. An empty memo still gives one empty
// line, because split returns a single empty piece.
std::vector<std::string> LinesOf(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split('\n'))
        lines.push_back(line.toLatin1().toStdString());
    return lines;
}

// A page of the wizard with its heading.
QVBoxLayout* NewPage(QStackedWidget* pages, const char* name, const QString& heading)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(heading, page);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    // The page's index is simply the order in which the pages are added, so the NewPage calls in
    // the constructor must follow the order of the page constants such as IntroPage and
    // ChecksPage.
    pages->addWidget(page);
    return layout;
}

// A choice ticked shows red and bold.
void MarkTicked(QCheckBox* box)
{
    // Nothing ties this look to the tick itself, so it has to be called again after each change,
    // whether by click or by code.
    QFont font = box->font();
    font.setBold(box->isChecked());
    box->setFont(font);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, box->isChecked() ? Qt::red : Qt::black);
    box->setPalette(palette);
}

} // namespace

// Builds the pages in the order they are walked through, then the buttons below them. The stave
// and the summary are filled in last, because ShowStave writes to controls from all over the
// choices page.
TPartExForm::TPartExForm(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), score_(score),
      settings_(settings), model_(score, session, settings)
{
    setObjectName("TPartExForm");
    setWindowTitle("Part Extraction Wizard");
    // The score's terminology setting chooses the word for a stave, which is then built into
    // captions, tips and help texts.
    const QString stave = Utf8(StaveWordLower(settings_.Terminology));
    const QString staveCap = Utf8(StaveWordCapital(settings_.Terminology));
    pages_ = new QStackedWidget(this);

    // Introduction
    QVBoxLayout* intro = NewPage(pages_, "tsintro", "Introduction");
    memointro_ = Memo("memointro", pages_);
    memointro_->setFrameShape(QFrame::NoFrame);
    SetLines(memointro_, NumberedTexts(3001));
    intro->addWidget(memointro_);

    // Checks
    QVBoxLayout* checks = NewPage(pages_, "tserrorcheck", "Checks");
    auto* checkButtons = new QHBoxLayout;
    auto* bbbarchk = NamedButton("bbbarchk", Utf8(BarWordCapital(settings_.Terminology)) + " &length check", pages_);
    auto* bbstavecheck = NamedButton("bbstavecheck", staveCap + " name c&heck", pages_);
    bbprint_ = NamedButton("bbprint", "&Print reports", pages_);
    // Nothing to print yet; ReportsChanged enables the button once a report is there.
    bbprint_->setEnabled(false);
    checkButtons->addWidget(bbbarchk);
    checkButtons->addWidget(bbstavecheck);
    checkButtons->addWidget(bbprint_);
    memobarlen_ = Memo("memobarlen", pages_);
    memostavenames_ = Memo("memostavenames", pages_);
    for (QPlainTextEdit* memo : {memobarlen_, memostavenames_}) {
        // This single line stands for "no report": ReportsChanged and the printing both take a
        // memo of fewer than two lines as empty. A longer placeholder would be enabled and printed
        // as if it were a report.
        memo->setPlainText("Press button below to generate a report.");
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { ReportsChanged(); });
    }
    checks->addWidget(memobarlen_);
    checks->addWidget(memostavenames_);
    checks->addLayout(checkButtons);
    connect(bbbarchk, &QPushButton::clicked, this, [this] { bbbarchkClick(); });
    connect(bbstavecheck, &QPushButton::clicked, this, [this] { bbstavecheckClick(); });
    connect(bbprint_, &QPushButton::clicked, this, [this] { bbprintClick(); });

    // How to extract
    QVBoxLayout* parts = NewPage(pages_, "tsParts", "How to extract");
    memoParts_ = Memo("MemoParts", pages_);
    parts->addWidget(memoParts_);
    auto* panel = new QGroupBox("System 1 " + stave + " construction", pages_);
    panel->setObjectName("panelStave");
    auto* panelLayout = new QVBoxLayout(panel);
    auto* nameRow = new QHBoxLayout;
    labstavenum_ = new QLabel(panel);
    labstavenum_->setObjectName("labstavenum");
    labname_ = new QLabel(panel);
    labname_->setObjectName("labname");
    auto* butrename = NamedButton("butrename", "&Rename", panel);
    nameRow->addWidget(labstavenum_);
    nameRow->addWidget(labname_, 1);
    nameRow->addWidget(butrename);
    panelLayout->addLayout(nameRow);
    // The three labels are made once with fixed text; ShowStave only shows or hides them for the
    // current stave.
    labmultiple_ = new QLabel(QString("Two parts on %1 detected").arg(stave), panel);
    labbrace_ = new QLabel(QString("%1 is braced to next %2").arg(staveCap, stave), panel);
    Labbarline_ = new QLabel(QString("%1 shares barline with next").arg(staveCap), panel);
    for (QLabel* label : {labmultiple_, labbrace_, Labbarline_})
        panelLayout->addWidget(label);
    auto* options = new QGroupBox(" Extraction options ", panel);
    auto* optionsLayout = new QVBoxLayout(options);
    rg2parts_ = new TRadioGroup("rg2parts", "",
                                {QString("Extract %1 to one part").arg(stave),
                                 QString("Extract %1 to two separate parts").arg(stave)},
                                1, options);
    cbextract2_ = new QCheckBox("This stave and the ne&xt to 1 file", options);
    cbextract2_->setObjectName("cbextract2");
    cbSkip_ = new QCheckBox("&Do not extract this part (skip it)", options);
    cbSkip_->setObjectName("cbSkip");
    optionsLayout->addWidget(rg2parts_);
    optionsLayout->addWidget(cbextract2_);
    optionsLayout->addWidget(cbSkip_);
    panelLayout->addWidget(options);
    auto* staveButtons = new QHBoxLayout;
    bbPrevstave_ = NamedButton("bbPrevstave", "<", panel);
    bbPrevstave_->setToolTip("Previous " + stave + " in 1st system");
    bbNextstave_ = NamedButton("bbNextstave", ">", panel);
    bbNextstave_->setToolTip("Next " + stave + " in 1st system");
    staveButtons->addWidget(bbPrevstave_);
    staveButtons->addStretch();
    staveButtons->addWidget(bbNextstave_);
    panelLayout->addLayout(staveButtons);
    parts->addWidget(panel);
    rg2parts_->OnClick([this] { rg2partsClick(); });
    // clicked, not toggled: ShowStave sets these boxes from the model, and toggled would send
    // those values back as if the user had chosen them.
    connect(cbextract2_, &QCheckBox::clicked, this, [this] { cbextract2Click(); });
    connect(cbSkip_, &QCheckBox::clicked, this, [this] { cbSkipClick(); });
    connect(butrename, &QPushButton::clicked, this, [this] { butrenameClick(); });
    // ShowStave clamps the number, so stepping past either end is harmless.
    connect(bbPrevstave_, &QPushButton::clicked, this, [this] { ShowStave(current_ - 1); });
    connect(bbNextstave_, &QPushButton::clicked, this, [this] { ShowStave(current_ + 1); });

    // Where the parts go
    QVBoxLayout* location = NewPage(pages_, "tsLocation", "Where your parts will be put:");
    ShellTree_ = new TShellTree(pages_);
    ShellTree_->setObjectName("ShellTree");
    Labfolder_ = new QLabel(pages_);
    Labfolder_->setObjectName("Labfolder");
    labdiskfree_ = new QLabel(pages_);
    labdiskfree_->setObjectName("labdiskfree");
    auto* labCreate = NamedButton("labCreate", "C&reate new folder", pages_);
    location->addWidget(ShellTree_, 1);
    location->addWidget(Labfolder_);
    location->addWidget(labdiskfree_);
    location->addWidget(labCreate, 0, Qt::AlignLeft);
    // An empty path from the tree is passed over, so the folder chosen before stays in force.
    connect(ShellTree_, &TShellTree::pathChanged, this, [this](const QString& path) {
        if (!path.isEmpty())
            ShowFolder(path);
    });
    connect(labCreate, &QPushButton::clicked, this, [this] { labCreateClick(); });

    // The run
    QVBoxLayout* progress = NewPage(pages_, "tsprogress", "Perform Extraction");
    auto* runRow = new QHBoxLayout;
    auto* bbStart = NamedButton("bbStart", "&Start", pages_);
    auto* separationLabel = new QLabel("S&ystem Separation", pages_);
    seseparation_ = new QSpinBox(pages_);
    seseparation_->setObjectName("seseparation");
    // The value is read only when Start is pressed; changing it during or after a run has no
    // effect on the parts already made.
    seseparation_->setRange(0, 100);
    seseparation_->setSingleStep(5);
    seseparation_->setValue(30);
    separationLabel->setBuddy(seseparation_);
    runRow->addWidget(bbStart);
    runRow->addStretch();
    runRow->addWidget(separationLabel);
    runRow->addWidget(seseparation_);
    gprogress_ = new QProgressBar(pages_);
    gprogress_->setObjectName("gprogress");
    gprogress_->setRange(0, 100);
    gprogress_->hide();
    memoprogress_ = Memo("memoprogress", pages_);
    bbFinished_ = NamedButton("bbFinished", "&Finished!", pages_);
    bbFinished_->hide();
    progress->addLayout(runRow);
    progress->addWidget(gprogress_);
    progress->addWidget(memoprogress_);
    progress->addWidget(bbFinished_, 0, Qt::AlignRight);
    connect(bbStart, &QPushButton::clicked, this, [this] { bbStartClick(); });
    connect(bbFinished_, &QPushButton::clicked, this, [this] { MovePage(+1); });

    // The end
    QVBoxLayout* finished = NewPage(pages_, "tsFinished", "and finally...");
    MemoFinished_ = Memo("MemoFinished", pages_);
    MemoFinished_->setFrameShape(QFrame::NoFrame);
    SetLines(MemoFinished_, NumberedTexts(3201));
    auto* bbClose = NamedButton("bbClose", "Close", pages_);
    finished->addWidget(MemoFinished_);
    finished->addWidget(bbClose, 0, Qt::AlignRight);
    // Close ends the dialog by reject, so the caller sees the same result as for Cancel, even
    // after a completed run.
    connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);

    // Below the pages
    auto* buttons = new QHBoxLayout;
    const DialogButtonRow row = MakeDialogButtonRow(this, {.cancel = {"bbCancel", "&Cancel"},
                                                          .explain = {"bbExplain", "Explain"}});
    bbbackwards_ = NamedButton("bbbackwards", "&Back", this);
    bbforwards_ = NamedButton("bbforwards", "&Next", this);
    // Enter leads on through the pages.
    bbforwards_->setDefault(true);
    buttons->addLayout(row.layout);
    buttons->addWidget(bbbackwards_);
    buttons->addWidget(bbforwards_);
    connect(bbbackwards_, &QPushButton::clicked, this, [this] { MovePage(-1); });
    connect(bbforwards_, &QPushButton::clicked, this, [this] { MovePage(+1); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    memointro_->setWhatsThis("What the wizard does and what it expects of the score.");
    memobarlen_->setWhatsThis("The bars whose notes do not add up to their time signature.");
    memostavenames_->setWhatsThis("The names of the staves, which decide which staves make each part.");
    memoParts_->setWhatsThis("What will be extracted from each " + stave + " of system 1.");
    rg2parts_->setWhatsThis("A " + stave + " holding two voices can give one part of each voice.");
    cbextract2_->setWhatsThis("This " + stave + " and the next one go into one part, as a piano or harp part.");
    cbSkip_->setWhatsThis("No part is made of this " + stave + " this time.");
    ShellTree_->setWhatsThis("The folder the part files are written to.");
    seseparation_->setWhatsThis("The space between the systems of each part.");

    // Needs the choice controls above to exist, since it fills them from the model.
    ShowStave(1);
    ShowSummary();
    pages_->setCurrentIndex(IntroPage);
    ShowPageButtons();
    ApplyDialogLook(this);
    resize(620, 520);
}

// Sets the folder to the default for parts, so a folder given through SetFolder before the dialog
// is shown is replaced; it has to be set afterwards.
void TPartExForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    bbforwards_->setFocus();
    ShowFolder(Utf8(DefaultPartsFolder(settings_.FileDirectory)));
    model_.ForgetNameCheck();
}

// accept, reject and Escape all end here, so the stave choices are stored on Cancel as well. They
// are stored before the base class closes the dialog.
void TPartExForm::done(int result)
{
    model_.StoreChoices();
    QDialog::done(result);
}

int TPartExForm::PageIndex() const { return pages_->currentIndex(); }

// Clamps the step to the pages there are, so going back from the first or on from the last stays
// put. The work tied to entering a page is done here, and code that sets the page index directly
// bypasses it.
void TPartExForm::MovePage(int step)
{
    const int page = std::clamp(PageIndex() + step, 0, int(PageCount) - 1);
    pages_->setCurrentIndex(page);
    // shown2001_ keeps the warning to once per dialog; it is set even when there is no message box
    // object to show it.
    if (page == IntroPage && !shown2001_ && SystemsLargerThanFirst(score_)) {
        shown2001_ = true;
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", LoadStr(2001));
    }
    // ShowFolder does not move the tree, so the tree is brought to the current folder when its
    // page comes up.
    if (page == LocationPage)
        ShellTree_->SetPath(Folder());
    // Clears away the gauge of an earlier run; ShowProgress brings it back.
    if (page == ProgressPage)
        gprogress_->hide();
    ShowPageButtons();
}

// Hides the button that would lead nowhere: Back on the first page, Next on the last. To be called
// after each change of page.
void TPartExForm::ShowPageButtons()
{
    bbbackwards_->setVisible(PageIndex() > 0);
    bbforwards_->setVisible(PageIndex() < int(PageCount) - 1);
}

// Makes stave i current and loads its controls from the score and the model. Click handlers also
// call it with the current stave, to show what the model made of a choice.
void TPartExForm::ShowStave(int i)
{
    const int size = model_.Size();
    // With no staves there is nothing to read, and the clamp below would have its limits the wrong
    // way round.
    if (size < 1)
        return;
    // With 4 staves, 5 becomes 4 and 0 becomes 1, so callers may pass current_ plus or minus 1
    // unchecked.
    current_ = std::clamp(i, 1, size);
    bbNextstave_->setEnabled(current_ < size);
    bbPrevstave_->setEnabled(current_ > 1);
    labbrace_->setVisible(score_.Stave(current_).brace);
    Labbarline_->setVisible(score_.Stave(current_).bthru);
    // Joining with the next stave needs a next stave, and is barred while this one is to be split
    // into two parts.
    cbextract2_->setEnabled(current_ < size && model_.TwoFileChoice(current_) == 0);
    labmultiple_->setVisible(StaveNameHasMixedChords(score_, current_));
    labstavenum_->setText(QString("%1 %2 of %3").arg(Utf8(StaveWordCapital(settings_.Terminology))).arg(current_).arg(size));
    // Comes before the label is written, so that the label shows the name as this call leaves it.
    DefaultStaveName(score_, current_, settings_.Terminology);
    labname_->setText(" \"" + DisplayText(score_.Stave(current_).sname.str()) + "\" ");
    rg2parts_->SetItemIndex(model_.TwoFileChoice(current_));
    cbextract2_->setChecked(model_.WithNextChoice(current_));
    cbSkip_->setChecked(model_.SkipChoice(current_));
    // The boxes were set by code, which sends no clicked signal, so their look is renewed by hand.
    MarkTicked(cbextract2_);
    MarkTicked(cbSkip_);
}

void TPartExForm::ShowSummary() { SetLines(memoParts_, model_.Summary()); }

// The stave is shown again because this choice decides whether the box joining it to the next one
// is enabled.
void TPartExForm::rg2partsClick()
{
    model_.SetTwoFileChoice(current_, rg2parts_->ItemIndex());
    ShowStave(current_);
    ShowSummary();
}

// Reads the stave back after storing, so the controls show the choices as the model holds them.
void TPartExForm::cbextract2Click()
{
    model_.SetWithNextChoice(current_, cbextract2_->isChecked());
    ShowStave(current_);
    ShowSummary();
}

// Skipping affects no other control on the page, so only this box's look and the summary are
// renewed.
void TPartExForm::cbSkipClick()
{
    model_.SetSkipChoice(current_, cbSkip_->isChecked());
    MarkTicked(cbSkip_);
    ShowSummary();
}

// The dialog starts from the present name, and cancelling it changes nothing. When the model turns
// the new name down, label and summary stay as they were.
void TPartExForm::butrenameClick()
{
    std::string name = score_.Stave(current_).sname.str();
    const std::string caption = StringPrintf("Rename %s %d", StaveWordLower(settings_.Terminology).c_str(), current_);
    if (!InputQuery(caption, "New name", name))
        return;
    if (model_.Rename(current_, name)) {
        labname_->setText(" \"" + DisplayText(score_.Stave(current_).sname.str()) + "\" ");
        ShowSummary();
    }
}

// Each override cursor set needs one restore, which is done before the result is looked at so that
// both outcomes get the normal cursor back. A check that was not completed leaves the earlier
// report in place.
void TPartExForm::bbbarchkClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> lines;
    const bool done = model_.BarLengthReport(lines);
    QApplication::restoreOverrideCursor();
    if (done)
        SetLines(memobarlen_, lines);
}

// The stave and summary are read again afterwards, so that anything the check altered in names or
// choices shows at once.
void TPartExForm::bbstavecheckClick()
{
    std::vector<std::string> lines;
    model_.StaveNameCheck(lines);
    SetLines(memostavenames_, lines);
    ShowStave(current_);
    ShowSummary();
}

// One report is enough to print. A block is a line here, so the one-line placeholder leaves the
// button off while a report of two lines turns it on.
void TPartExForm::ReportsChanged()
{
    bbprint_->setEnabled(memobarlen_->blockCount() > 1 || memostavenames_->blockCount() > 1);
}

// Writes both reports into one document: a bold heading, then the lines in normal type. Each
// SetSelFont governs the lines added after it, so it has to come before them.
void TPartExForm::bbprintClick()
{
    TRTFReport report(settings_, this);
    report.SetPrinters(printers_);
    report.SetCaption("Part extraction reports");
    RichFont font;
    font.name = "Arial";
    font.size = 12;
    RichFont bold = font;
    bold.style = rsBold;
    report.SetDefaultFont(font);
    report.SetSelFont(bold);
    const std::string version = StringPrintf("%d.%d.%d.%d", settings_.ProgramVersion[0], settings_.ProgramVersion[1],
                                             settings_.ProgramVersion[2], settings_.ProgramVersion[3]);
    // Text 8001 is used as a format string, so it must take an integer and then three strings:
    // version, score file name, date and time. Changing the arguments means changing that text
    // too.
    report.AddLine(StringPrintf(LoadStr(8001).c_str(), 6, version.c_str(), score_.ScoreFileName.c_str(),
                                DateTimeText().c_str()));
    report.AddLine("");
    report.AddLine("Bar check report:");
    report.AddLine("");
    report.SetSelFont(font);
    // Prints "No report." in place of the placeholder when the check has not been run.
    const auto addMemo = [&](const QPlainTextEdit* memo) {
        if (memo->blockCount() < 2) {
            report.AddLine("No report.");
            return;
        }
        for (const std::string& line : LinesOf(memo))
            report.AddLine(line);
    };
    addMemo(memobarlen_);
    report.AddLine("");
    report.SetSelFont(bold);
    report.AddLine("Stave name check report:");
    report.AddLine("");
    report.SetSelFont(font);
    addMemo(memostavenames_);
    report.Print();
}

// The label's text is the dialog's own record of the folder, so the label must hold the bare path
// and nothing else.
QString TPartExForm::Folder() const { return Labfolder_->text(); }

void TPartExForm::SetFolder(const QString& folder) { ShowFolder(folder); }

// Keeps the label, the model's folder and the free-space text in step. The tree is left alone,
// because its pathChanged signal is one of the callers.
void TPartExForm::ShowFolder(const QString& folder)
{
    QString shown = folder;
    // Trailing slashes go, so "/music/parts//" becomes "/music/parts"; the length test keeps a
    // lone "/" whole.
    while (shown.size() > 1 && shown.endsWith('/'))
        shown.chop(1);
    Labfolder_->setText(shown);
    model_.folder = shown.toStdString();
    labdiskfree_->setText(Utf8(FreeSpaceText(model_.folder)));
}

void TPartExForm::labCreateClick()
{
    // The folder selected in the tree becomes the parent of the new one, so it is taken over
    // before the question quotes it.
    if (!ShellTree_->Path().isEmpty())
        ShowFolder(ShellTree_->Path());
    std::string name = "Parts";
    // Cancel makes nothing.
    if (InputQuery("Create new folder in " + Folder().toStdString(), "Name of new folder", name)) {
        std::string path, error;
        // On success the new folder becomes the current one; on failure the message is shown and
        // the parent stays current.
        if (CreatePartsFolder(Folder().toStdString(), name, path, error))
            ShowFolder(Utf8(path));
        else
            ErrorBox(error);
    }
    // Reached after cancel and failure too, so the tree ends on whichever folder is now current.
    ShellTree_->SetPath(Folder());
}

// Called by the model from inside Start, once for each line it reports.
void TPartExForm::ShowProgress(const std::string& line, int position, int total)
{
    memoprogress_->appendPlainText(DisplayText(line));
    // A line reported at position 0 adds its text without bringing up the gauge.
    if (position > 0)
        gprogress_->show();
    gprogress_->setValue(PartGaugePercent(position, total));
    // The run holds the GUI thread, so events are processed here to let the new line and gauge be
    // painted. User input is left waiting, or a click on Start or Cancel could break into the run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Takes the separation from the page, runs the extraction and acts on its outcome. The folder
// needs no passing on, as ShowFolder has already put it in the model.
void TPartExForm::bbStartClick()
{
    bbFinished_->hide();
    memoprogress_->clear();
    model_.separation = seseparation_->value();
    std::vector<std::string> nameLines;
    // Read before Start, which may carry out the name check itself. Only when the state changes
    // during the run does nameLines hold a new report; without this comparison an earlier report
    // would be overwritten with an empty one.
    const bool unchecked = model_.NameCheckResult() == PartExtraction::NotChecked;
    const StartResult result = model_.Start(
        [this](const std::string& line, int position, int total) { ShowProgress(line, position, total); }, nameLines);
    if (unchecked && model_.NameCheckResult() != PartExtraction::NotChecked)
        SetLines(memostavenames_, nameLines);
    // A refused start leads back to the checks. The index is set directly rather than through
    // MovePage, so the page buttons have to be renewed here. A declined start stays on this page
    // without the Finished button.
    if (result == StartResult::Refused) {
        pages_->setCurrentIndex(ChecksPage);
        ShowPageButtons();
    } else if (result != StartResult::Declined) {
        bbFinished_->show();
    }
    memostavenames_->verticalScrollBar()->setValue(0);
    // A name check made during the run can have altered what these show, so they are read again
    // whatever the outcome.
    ShowStave(current_);
    ShowSummary();
}
