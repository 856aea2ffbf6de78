// The frame's own commands: the File menu it shows while no score is open
// (new, open, a sample, the history list and its upkeep, exit), the page
// tabs' neighbours in the status line aside. While a score window lives its
// File menu stands in for this one (TMDIChild::BuildMenus). Zoom starts the
// desktop's screen magnifier and waits for it.

#include "app/main_form.h"

#include "dialogs/favourite_fonts_dialog.h"
#include "dialogs/find_in_files_dialog.h"
#include "files/save_score.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/messages.h"
#include "model/strings.h"
#include "model/undo_ring.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/termination_signals.h"
#include "widgets/popup_help.h"
#include "window/gui/score_window.h"
#include "model/score_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
namespace frame_commands_detail {

const char* const ProductTitle = "Scorvane 6";
const char* const TitleSeparator = " - ";
const char* const OpenTitle = "Scorvane Open File";
// The screen magnifiers of the desktops, tried in this order.
constexpr const char* Magnifiers[] = {"kmag", "magnus", "xzoom", "xmag"};
const char* const NoMagnifierText =
    "Not able to run a screen magnifier (kmag, magnus, xzoom or xmag). You probably do not have one installed "
    "on your computer.\n\nInstall one of them with your system's package manager.";   // 1073
const char* const OpenFilter = "Scorvane|*.SCV|SV Backup files|*.SVB";
const char* const CloseScoreText = "Please close the current score before opening another one.";   // 965
const char* const CheckHistoryCaption = "Check History List";
constexpr int FileNotFoundId = 9711;
constexpr int HistoryAvailableId = 1042;
constexpr int HistoryMissingId = 1043;
constexpr int HistoryDeleteQuestionId = 1044;
constexpr int HistoryEmptyId = 1045;
constexpr int PurgeHistoryId = 1040;
constexpr std::int32_t PurgeHistoryLevel = 3;
constexpr std::size_t HistoryLength = 9;

bool FileExists(const std::string& name)
{
    std::error_code ec;
    return fs::exists(name, ec);
}

std::string FormatName(int id, const std::string& name)
{
    const std::string format = LoadStr(id);
    std::vector<char> text(format.size() + name.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), name.c_str());
    return text.data();
}

// Asks for a score to open through the open dialog, starting in `folder`.
bool ChooseScoreToOpen(const std::string& folder, std::string& chosen)
{
    OpenDialogRequest request;
    request.title = OpenTitle;
    request.defaultExtension = "SCV";
    request.filter = OpenFilter;
    request.filterIndex = 1;
    request.initialFolder = folder;
    FileNameChooser* chooser = GetFileNameChooser();
    return chooser && chooser->ChooseOpenName(request, chosen) && !chosen.empty();
}

} // namespace frame_commands_detail
} // namespace

QString TMainForm::FrameTitle(const QString& scoreCaption)
{
    using namespace frame_commands_detail;
    if (scoreCaption.isEmpty())
        return ProductTitle;
    // The caption is the score's full name and the modified mark, which has
    // no folder separator in it.
    const QString name = QString::fromStdString(fs::path(scoreCaption.toStdString()).filename().string());
    return name + TitleSeparator + ProductTitle;
}

QAction* TMainForm::AddFrameAction(const char* name, const QString& caption, const QString& shortcut,
                                   void (TMainForm::*run)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return action;
}

QAction* TMainForm::FrameAction(const std::string& name) const
{
    return findChild<QAction*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
}

void TMainForm::BuildFrameMenus()
{
    fileMenu_ = menuBar()->addMenu("&File");
    fileMenu_->setObjectName("FrameFileMenu");
    fileMenu_->addAction(AddFrameAction("acNewfile", "&New", {}, &TMainForm::acNewfileExecute));
    fileMenu_->addAction(AddFrameAction("acOpenFile", "&Open", {}, &TMainForm::acOpenFileExecute));
    QAction* sample = AddFrameAction("acOpenSample", "&Load Sample File", {}, &TMainForm::acOpenSampleExecute);
    sample->setVisible(false);
    fileMenu_->addAction(sample);
    fileMenu_->addAction(AddFrameAction("acImport", "Import from scanner (Simulation only)", {},
                                        &TMainForm::acImportExecute));
    fileMenu_->addAction(AddFrameAction("miTextSearch", "Text Search", {}, &TMainForm::miTextSearchClick));
    QAction* n8 = fileMenu_->addSeparator();
    n8->setObjectName("N8");
    fileMenu_->addAction(AddFrameAction("miImportABC", "Import &ABC", {}, &TMainForm::acImportABCExecute));
    fileMenu_->addSeparator();
    fileMenu_->addAction(AddFrameAction("miCheckHistoryList", frame_commands_detail::CheckHistoryCaption, {},
                                        &TMainForm::miCheckHistoryListClick));
    fileMenu_->addAction(
        AddFrameAction("miPurgeHistoryList", "Delete History List", {}, &TMainForm::miPurgeHistoryListClick));
    n4_ = fileMenu_->addSeparator();
    n4_->setObjectName("N4");
    acExit_ = AddFrameAction("acExit", "E&xit Scorvane", "Alt+F4", &TMainForm::acExitExecute);
    fileMenu_->addAction(acExit_);
    // Exit's key works whichever menus are up.
    addAction(acExit_);

    QMenu* fonts = menuBar()->addMenu("F&onts");
    fonts->setObjectName("FrameFontsMenu");
    fonts->addAction(AddFrameAction("acEditFonts", "Edit Favourites", {}, &TMainForm::acEditFontsExecute));
    BuildFrameToolBar();
}

void TMainForm::BuildFrameToolBar()
{
    // The commands that work without a score, one click away; a score
    // window brings its own bar and this one gives way to it.
    toolBar_ = addToolBar("ToolBar1");
    toolBar_->setObjectName("ToolBar1");
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* explain = new QAction("Explain", this);
    explain->setObjectName("acExplain");
    explain->setToolTip("Press this button and then click on something to see what it does.");
    connect(explain, &QAction::triggered, this, [this] { StartHelpMode(this); });
    const std::pair<const char*, QAction*> buttons[] = {
        {"tcnewfile", FrameAction("acNewfile")},    {"tbEditFont", FrameAction("acEditFonts")},
        {"tbExplain", explain},                     {"tbImport", FrameAction("acImport")},
        {"tbloadsamplefile", FrameAction("acOpenSample")},
    };
    for (const auto& [name, action] : buttons) {
        toolBar_->addAction(action);
        if (QWidget* button = toolBar_->widgetForAction(action))
            button->setObjectName(name);
    }
}

void TMainForm::acEditFontsExecute()
{
    if (scoreWindow_) {
        EditFavouriteFonts(scoreWindow_->EditedScore(), scoreWindow_->Session(), settings_, this);
        return;
    }
    // Without a score the window only edits the favourites.
    Score noScore;
    EditSession noSession;
    EditFavouriteFonts(noScore, noSession, settings_, this);
}

void TMainForm::RebuildFileMenu()
{
    for (QAction* item : historyItems_)
        delete item;
    historyItems_.clear();
    delete historySeparator_;
    historySeparator_ = nullptr;

    std::vector<std::string>& list = settings_.history;
    if (list.size() > frame_commands_detail::HistoryLength)
        list.resize(frame_commands_detail::HistoryLength);
    if (list.empty() || !fileMenu_)
        return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A file name may hold "&", which is no accelerator here.
        const QString name = QString::fromStdString(list[i]).replace("&", "&&");
        auto* item = new QAction("&" + QString::number(i + 1) + " " + name, fileMenu_);
        item->setObjectName("History" + QString::number(i + 1));
        connect(item, &QAction::triggered, this, [this, i] { HistoryItemClick(int(i)); });
        fileMenu_->insertAction(acExit_, item);
        historyItems_.push_back(item);
    }
    historySeparator_ = fileMenu_->insertSeparator(acExit_);
}

bool TMainForm::RefuseWhileScoreOpen()
{
    if (!HasScoreWindow())
        return false;
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", frame_commands_detail::CloseScoreText);
    return true;
}

void TMainForm::acNewfileExecute()
{
    // Reached only with no score window; the frame's menu is hidden while
    // one exists.
    if (RefuseWhileScoreOpen())
        return;
    if (!settings_.lastFileName.empty()) {
        AddToHistoryList(settings_.lastFileName);
        RebuildFileMenu();
    }
    settings_.lastFileName.clear();
    // One score window at most, so a new score is always the first.
    CreateMDIChild("NoName1", {.newScore = true});
}

void TMainForm::acOpenFileExecute()
{
    using namespace frame_commands_detail;
    if (RefuseWhileScoreOpen())
        return;
    std::string chosen;
    if (!ChooseScoreToOpen(settings_.FileDirectory, chosen))
        return;
    AddToHistoryList(chosen);
    OpenScoreFile(chosen);
}

void TMainForm::acOpenSampleExecute()
{
    using namespace frame_commands_detail;
    if (RefuseWhileScoreOpen())
        return;
    std::string chosen;
    if (!ChooseScoreToOpen((fs::path(platform::ResourceFolder()) / "Samples").string(), chosen))
        return;
    // A sample does not enter the history.
    OpenScoreFile(chosen);
}

void TMainForm::miTextSearchClick()
{
    TFormfind2 find(settings_.FileDirectory, this);
    if (RunFindInFiles(find) == QDialog::Accepted && !find.ResultFileName().empty())
        OpenScore(find.ResultFileName());
}

void TMainForm::HistoryItemClick(int index)
{
    using namespace frame_commands_detail;
    if (index < 0 || std::size_t(index) >= settings_.history.size() || RefuseWhileScoreOpen())
        return;
    const std::string entry = settings_.history[std::size_t(index)];
    if (!settings_.lastFileName.empty())
        AddToHistoryList(settings_.lastFileName);
    settings_.lastFileName = entry;
    if (!entry.empty())
        AddToHistoryList(entry);
    if (FileExists(entry))
        OpenScoreFile(entry);
    else
        ErrorBox2(FormatName(FileNotFoundId, entry), std::string("I suggest you do a File, ") + CheckHistoryCaption);
}

void TMainForm::miCheckHistoryListClick()
{
    using namespace frame_commands_detail;
    std::vector<std::string>& list = settings_.history;
    if (list.empty()) {
        InformationBox(LoadStr(HistoryEmptyId));
        return;
    }
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!FileExists(list[i]))
            missing.push_back(i);
    if (missing.empty()) {
        InformationBox(LoadStr(HistoryAvailableId));
        return;
    }
    std::string text = LoadStr(HistoryMissingId);
    for (std::size_t i : missing)
        text += list[i] + "\r";
    text += LoadStr(HistoryDeleteQuestionId);
    if (AskQuestion("Confirm", text, QuestionButtons::YesNo, mrYes) != mrYes)
        return;
    for (auto i = missing.rbegin(); i != missing.rend(); ++i)
        list.erase(list.begin() + std::ptrdiff_t(*i));
    RebuildFileMenu();
}

void TMainForm::miPurgeHistoryListClick()
{
    using namespace frame_commands_detail;
    if (settings_.history.empty()) {
        InformationBox(LoadStr(HistoryEmptyId));
        return;
    }
    if (ShowWarningOnce(PurgeHistoryId, PurgeHistoryLevel, true) != mrOK)
        return;
    settings_.history.clear();
    RebuildFileMenu();
}

void TMainForm::acExitExecute() { close(); }

void TMainForm::WatchTerminationSignals()
{
    const int signalPipe = platform::WatchTerminationSignals();
    if (signalPipe < 0)
        return;
    auto* notifier = new QSocketNotifier(qintptr(signalPipe), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        while (const int received = platform::NextTerminationSignal())
            EndOnSignal(received);
    });
}

void TMainForm::WatchSuddenExit()
{
    // Qt ends the program with exit() when the connection to the display
    // breaks: the X server of a desktop session may end before the signals
    // of its logout come, or die. The objects of the thread that calls
    // exit() go before any static one (the score writer's tables among
    // them), so the work is kept from the destructor of one of this
    // thread's; a frame that ended in good order is gone by then.
    struct SuddenExitWatch {
        ~SuddenExitWatch()
        {
            if (auto* frame = dynamic_cast<TMainForm*>(&Frame()))
                frame->KeepWorkAtEnd();
        }
    };
    [[maybe_unused]] thread_local const SuddenExitWatch watch{};
}

void TMainForm::EndOnSignal(int /*signal*/)
{
    if (ending_)
        return;
    NoteFramePlace();
    KeepWorkAtEnd();
    settingsTimer_->stop();
    // Every event loop ends, those of boxes still up included; the windows
    // then go as at any end of the program, keeping the automatic-save file
    // of a score still modified.
    QCoreApplication::exit(0);
}

void TMainForm::KeepWorkAtEnd()
{
    if (ending_)
        return;
    ending_ = true;
    if (scoreWindow_)
        scoreWindow_->KeepUnsavedWork();
    UndoClose();
    if (activatedFlag_ && !closingFlag_ && !eraseSettingsFlag_)
        SaveAllSettings(settings_);
    closingFlag_ = true;
}

bool TMainForm::SessionEnding(bool mayAsk)
{
    if (!scoreWindow_ || !scoreWindow_->Session().Window().Modified())
        return true;
    if (!mayAsk) {
        scoreWindow_->KeepUnsavedWork();
        return true;
    }
    return scoreWindow_->QueryClose();
}

void TMainForm::miZoomClick()
{
    using namespace frame_commands_detail;
    // The frame goes on drawing while it waits: a second Zoom then would
    // start a second magnifier.
    if (zooming_)
        return;
    zooming_ = true;
    bool started = false;
    for (const char* magnifier : Magnifiers)
        if (platform::RunAndWait(std::vector<std::string>{magnifier}, 0) != -1) {
            started = true;
            break;
        }
    zooming_ = false;
    if (!started)
        ErrorBox(NoMagnifierText);
}
