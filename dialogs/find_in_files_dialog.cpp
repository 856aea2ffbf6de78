/*
 * Lets the user search score files for a text and pick one of the matches to load. The dialog is
 * also the listener of the FindInFiles search it starts: the search reports the path being
 * examined and each match, and asks whether to stop. One flag, stopped_, links the buttons, the
 * spinner, the cursor and that question, and SetStopped changes them together. The place to search
 * is kept in the widgets themselves, as the selected drives and the text of the location label.
 * Callers open the window through RunFindInFiles, which can hand it to a replacement runner
 * instead of showing it modally.
 */
#include "dialogs/find_in_files_dialog.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/shell_tree.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cstdlib>

namespace {
namespace find_in_files_detail {

constexpr int MaxSearchLength = 12;
// Milliseconds between frames; eight frames make one cycle last 0.8 seconds.
constexpr int SpinInterval = 100;
constexpr int SpinnerFrames = 8;
constexpr int SpinnerWidth = 33;
constexpr int SpinnerHeight = 32;
// %1 is the place, %2 the text and %3 either empty or the remark on case; bbFindClick fills them
// in that order.
const char* const AskFormat = "The program will search in %1 for the text \"%2\"%3.\n\nNote that for older files "
                              "the complete text must appear in the first 10 characters of the text or be "
                              "missed.\n\nOK to continue?";   // 762
const char* const CompleteText = "Search complete";
const char* const AbortedText = "Aborted!";
const char* const NothingFoundText = "No matching files found.";
const char* const NoDiskText = "There is no disk in ";

// A globe turning: its outline and two meridians moved on a little each
// frame.
std::vector<QPixmap> MakeSpinnerFrames()
{
    std::vector<QPixmap> frames;
    for (int k = 0; k < SpinnerFrames; ++k) {
        QPixmap frame(SpinnerWidth, SpinnerHeight);
        // A new pixmap has undefined contents, so it is cleared before the globe is drawn on it.
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF globe(2, 1, 28, 28);
        painter.setPen(QPen(QColor(0, 64, 160), 1.5));
        painter.setBrush(QColor(160, 200, 255));
        painter.drawEllipse(globe);
        painter.drawLine(QPointF(2, 15), QPointF(30, 15));
        for (int m = 0; m < 2; ++m) {
            const double phase = (k + m * SpinnerFrames / 2.0) / SpinnerFrames;   // 0..1 across the face
            // This is the full width of the meridian's oval, which is centred on x = 16. In frame
            // 0 the first meridian has phase 0 and width 14, running from x = 9 to 23, and the
            // second has phase 0.5 and width 0.
            const double half = std::abs(0.5 - phase) * 28;
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(16 - half / 2, 1, half, 28));
        }
        frames.push_back(frame);
    }
    return frames;
}

// The one runner shared by the whole program, empty until SetFindInFilesRunner fills it. Being a
// local static, it is built on first use and does not depend on the start-up order of other
// globals.
FindInFilesRunner& Runner()
{
    static FindInFilesRunner runner;
    return runner;
}

// Falls back from the score's folder to HOME and, when that is unset or empty, to the root, so the
// result is never empty.
std::string DefaultLocation(const std::string& scoreFolder)
{
    if (!scoreFolder.empty())
        return scoreFolder;
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

} // namespace find_in_files_detail
} // namespace

// The widgets come first, then the connections, and SetStopped(true) near the end puts buttons,
// timer and cursors into the resting state. That call touches the timer, both search buttons and
// all child widgets, so it has to stay after their creation.
TFormfind2::TFormfind2(const std::string& scoreFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    using namespace find_in_files_detail;
    setObjectName("TFormfind2");
    setWindowTitle("Find Text in Files");

    auto* look = new QGroupBox(" &Look for ", this);
    look->setObjectName("gbLookFor");
    edText_ = new QLineEdit(look);
    edText_->setObjectName("edText");
    edText_->setMaxLength(MaxSearchLength);
    QFont bold = edText_->font();
    bold.setBold(true);
    edText_->setFont(bold);
    cbCase_ = new QCheckBox("Case sensitive", look);
    cbCase_->setObjectName("cbCase");
    bbFind_ = NamedButton("bbFind", "&Search now", look);
    bbStop_ = NamedButton("bbStop", "S&top!", look);
    impic_ = new QLabel(look);
    impic_->setObjectName("impic");
    impic_->setFixedSize(SpinnerWidth, SpinnerHeight);
    auto* lookLayout = new QGridLayout(look);
    lookLayout->addWidget(edText_, 0, 0);
    lookLayout->addWidget(bbFind_, 0, 1);
    lookLayout->addWidget(impic_, 0, 2, 2, 1);
    lookLayout->addWidget(cbCase_, 1, 0);
    lookLayout->addWidget(bbStop_, 1, 1);

    auto* where = new QGroupBox(" &Where to  look ", this);
    where->setObjectName("gbWhere");
    lbsource_ = new QListWidget(where);
    lbsource_->setObjectName("lbsource");
    lbsource_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    std::vector<std::string> drives;
    // Row i of the list stands for mountPoints_[i], and the rest of the class looks mount points
    // up by row. Sorting the list or adding rows of another kind would break that link.
    platform::FillDriveList(false, drives, &mountPoints_);
    for (const std::string& drive : drives)
        lbsource_->addItem(QString::fromStdString(drive));
    panel1_ = new QWidget(where);
    panel1_->setObjectName("Panel1");
    directoryListBox_ = new TShellTree(panel1_);
    directoryListBox_->setObjectName("DirectoryListBox");
    auto* panelLayout = new QVBoxLayout(panel1_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(directoryListBox_);
    labNomedia_ = new QLabel("No media in drive", where);
    labNomedia_->setObjectName("labNomedia");
    labwhere_ = new QLabel(where);
    labwhere_->setObjectName("labwhere");
    labSearchLoc_ = new QLabel(QString::fromStdString(DefaultLocation(scoreFolder)), where);
    labSearchLoc_->setObjectName("labSearchLoc");
    auto* whereLayout = new QVBoxLayout(where);
    whereLayout->addWidget(lbsource_);
    whereLayout->addWidget(panel1_, 1);
    whereLayout->addWidget(labNomedia_);
    whereLayout->addWidget(labwhere_);
    whereLayout->addWidget(labSearchLoc_);

    auto* found = new QGroupBox(" &Files Found ", this);
    found->setObjectName("gbFound");
    edLookingin_ = new QLineEdit(found);
    edLookingin_->setObjectName("edLookingin");
    edLookingin_->setReadOnly(true);
    lbfilesfound_ = new QListWidget(found);
    lbfilesfound_->setObjectName("lbfilesfound");
    labtotal_ = new QLabel("0", found);
    labtotal_->setObjectName("Labtotal");
    labfinished_ = new QLabel(found);
    labfinished_->setObjectName("Labfinished");
    labfinished_->hide();
    bbLoad_ = NamedButton("bbLoad", "L&oad this file", found);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel("Total found:", found));
    totalRow->addWidget(labtotal_);
    totalRow->addStretch();
    totalRow->addWidget(labfinished_);
    totalRow->addWidget(bbLoad_);
    auto* foundLayout = new QVBoxLayout(found);
    foundLayout->addWidget(new QLabel("Currently examining:", found));
    foundLayout->addWidget(edLookingin_);
    foundLayout->addWidget(lbfilesfound_, 1);
    foundLayout->addLayout(totalRow);

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.cancel = {"bbAbort", "&Close"}, .explain = {"bbExplain", "Explain"}});
    bbAbort_ = buttons.cancel;
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(look);
    left->addWidget(where, 1);
    columns->addLayout(left);
    columns->addWidget(found, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons.layout);

    edText_->setWhatsThis("The text to look for in the texts of the score files, at most 12 characters.");
    lbsource_->setWhatsThis("The disks to search. With one disk chosen, choose the folder below; with several, "
                            "each is searched whole.");
    lbfilesfound_->setWhatsThis("The score files holding the text. Double-click one, or choose it and press "
                                "\"Load this file\", to open it.");
    labNomedia_->setWhatsThis("The chosen disk holds no medium.");

    timerspin_ = new QTimer(this);
    timerspin_->setObjectName("timerspin");
    timerspin_->setInterval(SpinInterval);
    spinnerFrames_ = MakeSpinnerFrames();
    connect(timerspin_, &QTimer::timeout, this, &TFormfind2::Spin);
    // stopped_ is part of the test so that typing during a search does not enable the search
    // button again.
    connect(edText_, &QLineEdit::textChanged, this, [this] { bbFind_->setEnabled(stopped_ && !edText_->text().isEmpty()); });
    connect(lbsource_, &QListWidget::itemSelectionChanged, this, &TFormfind2::DrivesChanged);
    // Path changes count only while the tree is in use. isVisibleTo(this) asks whether the panel
    // itself is hidden, and so works even before the dialog is on screen.
    connect(directoryListBox_, &TShellTree::pathChanged, this, [this](const QString& path) {
        if (panel1_->isVisibleTo(this) && !path.isEmpty())
            labSearchLoc_->setText(path);
    });
    connect(bbFind_, &QPushButton::clicked, this, &TFormfind2::bbFindClick);
    // Stopping only sets the flag; RunSearch is still under way and ends when the search learns of
    // it through StopRequested.
    connect(bbStop_, &QPushButton::clicked, this, [this] { SetStopped(true); });
    connect(lbfilesfound_, &QListWidget::itemSelectionChanged, this,
            [this] { bbLoad_->setEnabled(!lbfilesfound_->selectedItems().isEmpty()); });
    connect(bbLoad_, &QPushButton::clicked, this, &TFormfind2::LoadChosenFile);
    connect(lbfilesfound_, &QListWidget::itemDoubleClicked, this, &TFormfind2::LoadChosenFile);
    bbLoad_->setDefault(true);
    bbLoad_->setEnabled(false);
    SetStopped(true);
    ApplyDialogLook(this);
}

// Looks the button up by object name, so renaming an object changes what can be found here; an
// unknown name gives null.
QPushButton* TFormfind2::button(const char* name) const
{
    return findChild<QPushButton*>(name);
}

QLabel* TFormfind2::label(const char* name) const
{
    return findChild<QLabel*>(name);
}

// Changes the label alone; the folder tree is not moved, which is why showEvent sets its path
// separately.
void TFormfind2::SetSearchLocation(const std::string& folder)
{
    labSearchLoc_->setText(QString::fromStdString(folder));
}

// The label's text is the stored location, not a copy of it: RunSearch starts from what is shown
// there.
std::string TFormfind2::SearchLocation() const
{
    return labSearchLoc_->text().toStdString();
}

// Rows outside the list are skipped, as item() returns null for them. Selecting a row triggers
// DrivesChanged at once, so with {0, 2} it first sees one drive and then two, and a location set
// beforehand may be overwritten.
void TFormfind2::SelectDrives(const std::vector<int>& rows)
{
    lbsource_->clearSelection();
    for (int row : rows)
        if (QListWidgetItem* item = lbsource_->item(row))
            item->setSelected(true);
}

void TFormfind2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set up on the first showing only, so that hiding and showing the window again keeps the
    // user's choice of drive and folder.
    if (shownBefore_)
        return;
    shownBefore_ = true;
    // The disk that holds the location shown is the one chosen.
    const std::string mount = platform::MountPointOf(SearchLocation());
    // Saved before SelectDrives, because DrivesChanged replaces the location with the drive's
    // mount point. With /home/ann/scores on a disk mounted at /home, the label would turn to
    // /home; the next steps put the folder back in the label and the tree.
    const std::string location = SearchLocation();
    for (std::size_t i = 0; i < mountPoints_.size(); ++i)
        if (mountPoints_[i] == mount) {
            SelectDrives({int(i)});
            SetSearchLocation(location);
            directoryListBox_->SetPath(QString::fromStdString(location));
            break;
        }
}

// A single drive lets the user narrow the search to a folder and starts from its root. With
// several, the tree is hidden and their mount points are listed instead, since each is searched
// from its top.
void TFormfind2::DrivesChanged()
{
    const QList<QListWidgetItem*> chosen = lbsource_->selectedItems();
    const bool one = chosen.size() == 1;
    QString where;
    if (one) {
        const std::string mount = mountPoints_[std::size_t(lbsource_->row(chosen.front()))];
        const bool media = platform::DriveHasMedia(mount);
        panel1_->setVisible(media);
        directoryListBox_->setEnabled(true);
        if (media) {
            labSearchLoc_->setText(QString::fromStdString(mount));
            directoryListBox_->SetPath(QString::fromStdString(mount));
        }
        where = "Search in:";
    } else {
        panel1_->hide();
        directoryListBox_->setEnabled(false);
        if (!chosen.isEmpty()) {
            where = "Search in:";
            // Goes by row rather than through the selected items, so the drives are named in list
            // order, the same order in which RunSearch visits them.
            for (int row = 0; row < lbsource_->count(); ++row)
                if (lbsource_->item(row)->isSelected())
                    where += " " + QString::fromStdString(mountPoints_[std::size_t(row)]);
        }
    }
    labSearchLoc_->setVisible(one);
    labNomedia_->setVisible(one);
    labwhere_->setText(where);
}

// The single place where the search state changes. Calling it twice with the same value does no
// harm: bbFindClick and RunSearch both announce the start.
void TFormfind2::SetStopped(bool stopped)
{
    stopped_ = stopped;
    if (stopped)
        timerspin_->stop();
    else
        timerspin_->start();
    bbStop_->setEnabled(!stopped);
    bbFind_->setEnabled(stopped && !edText_->text().isEmpty());
    const Qt::CursorShape shape = stopped ? Qt::ArrowCursor : Qt::WaitCursor;
    setCursor(shape);
    // A child with a cursor of its own, such as a line edit, does not take over the dialog's, so
    // each child is set. Stop and Close keep the arrow because they remain usable during a search.
    for (QWidget* child : findChildren<QWidget*>())
        child->setCursor(child == bbStop_ || child == bbAbort_ ? Qt::ArrowCursor : shape);
}

// Empty text hides the label, and bbFindClick reads an empty label as no status given yet.
void TFormfind2::ShowStatus(const QString& text)
{
    labfinished_->setText(text);
    labfinished_->setVisible(!text.isEmpty());
}

// Moves on one frame per timer tick and wraps from the last, 7, to 0.
void TFormfind2::Spin()
{
    if (spinnerFrames_.empty())
        return;
    spinnerFrame_ = (spinnerFrame_ + 1) % int(spinnerFrames_.size());
    impic_->setPixmap(spinnerFrames_[std::size_t(spinnerFrame_)]);
}

void TFormfind2::ShowFoundCount()
{
    labtotal_->setText(QString::fromStdString(Int64ToCommaStr(1, foundCount_)));
}

void TFormfind2::bbFindClick()
{
    using namespace find_in_files_detail;
    const QString text = edText_->text();
    if (text.isEmpty())
        return;
    QString location = labSearchLoc_->text();
    // DrivesChanged has written "Search in: " before the mount points; the prefix is cut off so
    // that only the places go into the question.
    if (lbsource_->selectedItems().size() > 1)
        location = labwhere_->text().mid(QString("Search in: ").size());
    // The three arguments are filled in by one call, in one pass. With chained calls, a typed text
    // such as "%3" would itself be taken for a placeholder.
    const QString question = QString(AskFormat).arg(location, text, cbCase_->isChecked() ? " (case sensitive)" : "");
    if (AskQuestion(ProductName, question.toStdString(), QuestionButtons::YesNo, mrYes) != mrYes)
        return;
    SetStopped(false);
    // Clears the status of an earlier search; otherwise the test after RunSearch would find the
    // old text.
    ShowStatus({});
    RunSearch(text.toStdString(), cbCase_->isChecked());
    // RunSearch writes a status when the user stops the search, and that one must not be replaced.
    if (labfinished_->text().isEmpty())
        ShowStatus(CompleteText);
}

// Starts afresh with an empty list and count, then searches either the folder shown for a single
// drive or each selected drive in turn. The stop flag has to be cleared before the search begins,
// as StopRequested hands it straight to the search.
void TFormfind2::RunSearch(const std::string& text, bool caseSensitive)
{
    using namespace find_in_files_detail;
    lbfilesfound_->clear();
    foundCount_ = 0;
    ShowFoundCount();
    SetStopped(false);
    FindInFiles search(text, caseSensitive, *this);
    const QList<QListWidgetItem*> chosen = lbsource_->selectedItems();
    FolderSearchEnd end = FolderSearchEnd::Complete;
    if (chosen.size() == 1) {
        const std::string mount = mountPoints_[std::size_t(lbsource_->row(chosen.front()))];
        if (!platform::DriveHasMedia(mount)) {
            ErrorBox(NoDiskText + mount);
            SetStopped(true);
            return;
        }
        end = search.SearchFolder(SearchLocation());
    } else {
        // Stops at the first drive whose search did not run to its end, so a stop or a closing
        // window also cancels the drives still waiting.
        for (int row = 0; row < lbsource_->count() && end == FolderSearchEnd::Complete; ++row)
            if (lbsource_->item(row)->isSelected())
                end = search.SearchFolder(mountPoints_[std::size_t(row)]);
    }
    if (end == FolderSearchEnd::Stopped)
        ShowStatus(AbortedText);
    edLookingin_->clear();
    // Back at rest before the message box opens, so the spinner and the wait cursor do not stay on
    // behind it.
    SetStopped(true);
    // Nothing more is said once the window was closed or the program is
    // shutting down.
    if (end != FolderSearchEnd::Closing && !closed_ && lbfilesfound_->count() == 0)
        InformationBox(NothingFoundText);
}

// A path ending in '/' is a folder and is shown in bold: "/home/scores/" is bold, a file inside it
// is not. The empty check keeps back() from being called on an empty string.
void TFormfind2::Examining(const std::string& path)
{
    QFont font = edLookingin_->font();
    font.setBold(!path.empty() && path.back() == '/');
    edLookingin_->setFont(font);
    edLookingin_->setText(QString::fromStdString(path));
}

void TFormfind2::Found(const std::string& path)
{
    lbfilesfound_->addItem(QString::fromStdString(path));
    ++foundCount_;
    ShowFoundCount();
}

// Becomes true through the Stop button or through reject, both by way of SetStopped.
bool TFormfind2::StopRequested()
{
    return stopped_;
}

void TFormfind2::LoadChosenFile()
{
    const QList<QListWidgetItem*> chosen = lbfilesfound_->selectedItems();
    bbLoad_->setEnabled(!chosen.isEmpty());
    // The path is taken from the row's text, so the list must go on showing full paths exactly as
    // Found received them. It is stored before done closes the window.
    if (!chosen.isEmpty())
        resultFileName_ = chosen.front()->text().toStdString();
    done(QDialog::Accepted);
}

// A search may still be running further up the call stack. closed_ and the stop flag are set
// first, so that it ends and RunSearch does not open a message box for a window already closed.
void TFormfind2::reject()
{
    closed_ = true;
    SetStopped(true);
    QDialog::reject();
}

// Replaces the runner for later calls; an empty one brings back the ordinary modal window.
void SetFindInFilesRunner(FindInFilesRunner runner)
{
    find_in_files_detail::Runner() = std::move(runner);
}

// The result is the dialog code from exec, or whatever number the runner returns in its place.
int RunFindInFiles(TFormfind2& window)
{
    const FindInFilesRunner& runner = find_in_files_detail::Runner();
    return runner ? runner(window) : window.exec();
}
