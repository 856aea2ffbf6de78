#include "app/main_form.h"

#include "widgets/dialog_look.h"
#include "widgets/program_values.h"
#include "app/qt_gui_hooks.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/modal_windows.h"
#include "widgets/window_frame.h"
#include "app/start_picture.h"
#include "dialogs/flash_form.h"
#include "dialogs/report_form.h"
#include "dialogs/stave_size_dialog.h"
#include "files/binary_format.h"
#include "files/gui/qt_file_chooser.h"
#include "files/save_score.h"
#include "files/auto_save_copy.h"
#include "files/templates.h"
#include "model/debug_options.h"
#include "model/help.h"
#include "model/messages.h"
#include "model/program_settings.h"
#include "model/report_window.h"
#include "model/score.h"
#include "model/services.h"
#include "model/settings.h"
#include "model/tempo.h"
#include "model/time_text.h"
#include "platform/files.h"
#include "platform/gui_hooks.h"
#include "platform/paths.h"
#include "platform/termination_signals.h"
#include "model/chord_layout.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/printer_metrics.h"
#include "render/gui/text_metrics.h"
#include "window/file_commands.h"
#include "window/gui/palettes.h"
#include "window/gui/score_window.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSessionManager>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How often the settings are handed to their file (written only when changed).
constexpr int SettingsSaveIntervalMs = 1000;

const char* const FrameProductTitle = "Scorvane 6";

// The frame's own texts, each followed by its string-table number.
const char* const FrameNoPrinterText =
    "This program cannot run without a printer installed\r\rPlease install a printer driver (any one - you "
    "don't even have to have the printer physically present) and run again.";
const char* const FrameDifferentVersionText =
    "You are running a different version of the program.\n\nPrevious %s\nCurrent  %s";         // 609
const char* const FrameTutorialText =
    "To get started quickly, why not run the tutorial?\n\nSelect it from the Help menu, or press Alt+F1 to "
    "run.";                                                                                        // 815
const char* const FrameCloseScoreText = "Please close the current score before opening another one.";  // 965
const char* const FrameRecoverText = "A backup file exists!\n\nDo you wish to recover it?";              // 1022
const char* const FrameClipboardText =
    "The clipboard contains a graphic image. Leaving it there wastes memory and so can impair other "
    "programs.\n\nDo you want me to clear the clipboard now?";                                    // 1056
// The program's own folder: where it is, and why it cannot be written to.
const char* const FrameFolderText =
    "The program's own folder, %s, cannot be written to: %s.\n\nYou should note that this implies that "
    "automatic backup is disabled and not available until that folder can be written to.\n\nFor your "
    "convenience this message will not be repeated.";                                             // 1067
const char* const FrameFactoryResetText =
    "Please confirm:\n\nThis erase all your history files, colour settings, user level and essentially makes "
    "the program behave as if you were running it for the first time ever.\n\nPress 'Yes' to do this, or "
    "'Abort'.";                                                                                    // 1091
const char* const FrameEraseText =
    "If you invoke this option then this will destroy all your saved settings including\n\n1 Your recent "
    "files list\n2 Chosen colours\n3 Favourite Fonts\n4 Startup settings\n5 User level\n\n... and many "
    "others.\n\nIn short your settings will be as a novice user again. So if you do this then on the next "
    "program run you should at least set the User Level to 2 or 3 because Level 1 is very restrictive.\n\n"
    "Please confirm you want to erase your settings:";                                             // 2012
const char* const FrameFolderFullText =
    "The disk that holds this program's own folder is full:\n%s\n\nUntil some room is made on it, the "
    "program may have to go on without Undo, and the automatic save cannot keep a copy of your work. Scores "
    "can still be saved on other disks.";
constexpr int FrameFolderWarning = 1067;
// Every start without automatic save says so in the status line, the
// warning above being shown only once.
const char* const FrameAutoSaveOffText =
    "Automatic save is off: the program's own folder, %s, cannot be written to (%s).";

std::string FrameFormat(const char* format, const std::string& a, const std::string& b)
{
    std::vector<char> text(std::strlen(format) + a.size() + b.size() + 1);
    std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
    return text.data();
}

// The recovery question about an automatic copy: which score it holds and
// when it was made follow the question on a line of their own.
// When the copy's file was saved after the copy was made, a line says so
// and names what the copy opens as.
std::string FrameRecoverQuestion(const AutoSaveCopy& copy, const std::string& openAs)
{
    const bool changed = openAs != copy.Score().name && copy.ScoreFileChanged();
    const std::time_t changedAt = changed ? platform::VersionOf(copy.Score().name).changedSeconds : 0;
    std::string question =
        std::string(FrameRecoverText) + "\n\n" + AutoSaveCopyLine(copy.Score().name, copy.MadeAt(), changedAt);
    if (changed)
        question += "\n\n" + AutoSaveCopyChangedLine(changedAt, openAs, copy.MadeAt());
    return question;
}

// The recovery question: Yes, No, or the box closed without an answer.
int FrameAskRecover(QWidget* parent, const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, "Warning", DisplayText(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName("recoverBackupBox");
    // Closing the box answers neither Yes nor No: it keeps the file for
    // the next start. A hidden button takes Esc and the close button.
    QPushButton* closed = box.addButton(QMessageBox::Cancel);
    closed->hide();
    box.setEscapeButton(closed);
    box.setDefaultButton(QMessageBox::Yes);
    FitMessageBoxTitle(box);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return mrYes;
    if (answer == QMessageBox::No)
        return mrNo;
    return mrCancel;
}

// The pixel of the picture nearest to (x, y).
Colour FramePicturePixel(const QImage& picture, int x, int y)
{
    if (picture.isNull())
        return 0;
    x = std::clamp(x, 0, picture.width() - 1);
    y = std::clamp(y, 0, picture.height() - 1);
    return FromQColor(QColor(picture.pixel(x, y)));
}

// "d mmm yyyy" of a file's modification time; empty when it has none.
std::string FrameFileDate(const fs::path& file)
{
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec)
        return {};
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t time = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&time, &local);
    char month[16];
    std::strftime(month, sizeof month, "%b", &local);
    return std::to_string(local.tm_mday) + " " + month + " " + std::to_string(local.tm_year + 1900);
}

bool FrameFileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    // Tests install their own recorder of message boxes first.
    if (!GetMessageBoxes())
        SetMessageBoxes(new QtMessageBoxes(this));
    KeepModalWindowsInFront(*qApp);
    CreateHelpRouter();

    labInfo_ = new QLabel(this);
    labInfo_->setObjectName("LabInfo");
    labcoords_ = new QLabel(this);
    labcoords_->setObjectName("labcoords");
    labPage_ = new QLabel("Page ", this);
    labPage_->setObjectName("LabPage");
    pgControl_ = new QTabBar(this);
    pgControl_->setObjectName("pgControl");
    pgControl_->setVisible(false);
    labPage_->setVisible(false);
    defaults_ = new QLabel(this);
    defaults_->setObjectName("defaults");
    defaults_->setFrameShape(QFrame::Panel);
    defaults_->setFrameShadow(QFrame::Sunken);
    statusLine_ = new QStatusBar(this);
    statusLine_->setObjectName("StatusLine");
    statusLine_->setSizeGripEnabled(false);
    statusLine_->addWidget(labInfo_, 1);
    statusLine_->addWidget(labcoords_);
    statusLine_->addPermanentWidget(labPage_);
    statusLine_->addPermanentWidget(pgControl_);
    statusLine_->addPermanentWidget(defaults_);
    connect(pgControl_, &QTabBar::currentChanged, this, &TMainForm::PageTabChanged);
    // A menu item's or button's hint stands in the place of the stave
    // information while it shows, rather than being painted over it.
    connect(statusLine_, &QStatusBar::messageChanged, this, [this](const QString& hint) {
        labInfo_->setVisible(hint.isEmpty());
        labcoords_->setVisible(hint.isEmpty());
    });
    settingsTimer_ = new QTimer(this);
    settingsTimer_->setObjectName("settingsTimer");
    settingsTimer_->setInterval(SettingsSaveIntervalMs);
    connect(settingsTimer_, &QTimer::timeout, this, &TMainForm::SaveChangedSettings);
    BuildFrameMenus();
    BuildUserMenus();
    PrepareTutorialPane();

    eraseSettingsFlag_ = false;
    defaults_->setText(FrameProductTitle);
    settings_.SaveFormatCode = 2;

    printers_ = std::make_unique<QtPrinterDriver>();
    // Asked to end by a signal, the program stops waiting for the programs
    // it started (Zoom's magnifier).
    InstallQtGuiHooks(printers_.get(), [this] { return ending_; });
    if (platform::NoPrinterInstalled()) {
        ErrorBox(FrameNoPrinterText);
        // The remaining steps still run; the program ends before its loop.
        terminateRequested_ = true;
    }

    // The program writes its own files (automatic save, undo ring) only to
    // its data folder, so that is the folder that must be writable.
    // A full disk is no reason to stop trying: the automatic save tells
    // of its own failures, and works again once there is room.
    dataFolder_ = platform::FindDataFolder();
    const int folderError =
        dataFolder_.problem.empty() ? platform::FolderWriteError(dataFolder_.path) : dataFolder_.error;
    if (folderError != 0)
        dataFolder_.problem = std::strerror(folderError);
    dataFolderFull_ = platform::NoRoomError(folderError);
    settings_.FolderNotWritable = !dataFolder_.problem.empty() && !dataFolderFull_;
    ProgramFolderReadOnly = settings_.FolderNotWritable;
    closingFlag_ = false;
    setWindowTitle(FrameProductTitle);
    labcoords_->clear();

    OpenSettings(SettingsKey, 0);
    ReadFrameCreationSettings(settings_);
    static QtTextMetrics textMetrics;
    SetTextMetrics(&textMetrics);
    // The drawing of each object type and the chord layout the model asks
    // for are registered once, before any score is drawn.
    InstallChordLayout();
    InstallStaveDrawers();
    InstallNoteDrawers();
    InstallSymbolPalette();
    InstallShapesWindow();

    PrepareStartPicture();

    QGuiApplication::setApplicationDisplayName(FrameProductTitle);
    helpUsed_ = false;
    activatedFlag_ = false;

    setCentralWidget(backimage_);

    pageMetrics_ = std::make_unique<Tpagedata>(*printers_, settings_);
    pageMetrics_->Refresh();
    PrinterMetrics = pageMetrics_.get();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { ChildActivate(state == Qt::ApplicationActive); });
    // The desktop session ending is a way of quitting too.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        const bool mayAsk = manager.allowsInteraction();
        const bool goOn = SessionEnding(mayAsk);
        if (mayAsk)
            manager.release();
        if (!goOn)
            manager.cancel();
    });

    WatchTerminationSignals();

    ReadVersionTexts();

    const fs::path learned = fs::path(platform::ProgramFolder()) / "VARNIX" / "LEARNED" / "FSSSTD";
    settings_.LearnedFileText.clear();
    if (FrameFileExists(learned))
        settings_.LearnedFileText = ("Scanning engine \"Learned\" file dated " + FrameFileDate(learned)).substr(0, 49);

    SizeStatusDefaults();
    settings_.GifWriterPresent = FrameFileExists(fs::path(platform::ProgramFolder()) / "DEVER.EXE");

    const platform::ScreenInfo screen = platform::CurrentScreen();
    if (screen.width > 0 && screen.height > 0)
        resize(screen.width, screen.height);
    // The frame cannot be made 500 pixels wide, 400 high, or smaller.
    setMinimumSize(501, 401);
    PrepareDialogTexture();

    ReadDebugOptions(settings_);
    ReadCancelledWarnings(settings_.CancelledWarnings);
    // The warn-once boxes go by the frame's settings from now on.
    if (MessageBoxes* boxes = GetMessageBoxes()) {
        warnOnceOptionsBefore_ = boxes->WarnOnceOptions();
        boxes->SetWarnOnceOptions(&settings_);
    }
    // The report window and the flash live as long as the frame; the report
    // window is built when first wanted, not at the start.
    SetReportWindowMaker([this] { return new TReportform(this); });
    SetFlashWindow(new TFlashform(this));
    fileChooser_ = std::make_unique<QtFileNameChooser>(this);
    SetFileNameChooser(fileChooser_.get());
    static StaveSizeDialogQuestion staveSizeQuestion;
    SetStaveSizeQuestion(&staveSizeQuestion);
    CreateOptionsMenu();
    // After the Options menu, so User and Help follow it.
    BuildInformationMenus();
    BuildHelpMenu();
    SetFrame(this);
    WatchSuddenExit();
}

TMainForm::~TMainForm()
{
    platform::StopWatchingTerminationSignals();
    SetFrame(nullptr);
    if (helpViewer_ && GetHelpViewer() == helpViewer_.get())
        SetHelpViewer(nullptr);
    ScoreWindowHooks hooks = GetScoreWindowHooks();
    hooks.options = nullptr;
    SetScoreWindowHooks(hooks);
    // A frame that closed has written its settings (or erased them all).
    if (!closingFlag_)
        WriteCancelledWarnings(settings_.CancelledWarnings);
    if (MessageBoxes* boxes = GetMessageBoxes(); boxes && boxes->WarnOnceOptions() == &settings_)
        boxes->SetWarnOnceOptions(warnOnceOptionsBefore_);
    SetTextMetrics(nullptr);
    SetStaveSizeQuestion(nullptr);
    SetReportWindow(nullptr);
    SetFlashWindow(nullptr);
    SetFileNameChooser(nullptr);
    if (PrinterMetrics == pageMetrics_.get())
        PrinterMetrics = nullptr;
    RemoveQtGuiHooks();
    CloseSettings();
    // The score window closes on the frame's settings: it goes while they
    // are still here, not with the frame's other child widgets after them.
    delete scoreWindow_.data();
}

void TMainForm::PrepareStartPicture()
{
    const platform::ScreenInfo screen = platform::CurrentScreen();
    const bool largeFrame = settings_.maximised || (settings_.width > 640 && settings_.height > 480);
    const bool large = screen.width > 640 && screen.height > 480 && largeFrame;
    settings_.StartPictureMode = large ? 1 : 3;

    // A random colour is read from the recoloured picture; a chosen one
    // leaves the whole picture to its first painting.
    int hue = 0;
    QImage coloured;
    if (settings_.randomColour) {
        std::random_device seed;
        hue = std::uniform_int_distribution<int>(0, 239)(seed);
        coloured = TwoTonePicture(MakeStartPicture(large), hue);
        FrameColour = LightenColour(FramePicturePixel(coloured, 169, 135), 0.3);
    } else {
        FrameColour = settings_.colour;
        hue = RGBToHLS240(FrameColour).hue;
    }

    enginePresent_ = FrameFileExists(fs::path(platform::ProgramFolder()) / "VARNIX" / "VARNIX.EXE");
    // Linux has no version resources to read from the engine's program.
    settings_.EngineVersionText = enginePresent_ ? "Scan Engine: information not available." : "Varnix files not found.";

    editionCaption_ = enginePresent_ ? "Scanning Edition" : "Notation Edition";
    auto make = [large, hue, coloured, caption = editionCaption_, &options = std::as_const(settings_)] {
        QImage picture = coloured.isNull() ? TwoTonePicture(MakeStartPicture(large), hue) : coloured;
        DrawEditionCaption(picture, caption, DarkenColour(FramePicturePixel(picture, 36, 154), 0.2), options);
        return picture;
    };

    backimage_ = new TStartPictureArea(this);
    backimage_->SetPicture(make, settings_.StartPictureMode, FrameColour);
}

void TMainForm::ReadVersionTexts()
{
    const auto& v = settings_.ProgramVersion;
    settings_.FileVersionText = VersionToText(std::uint64_t(ProgramFileVersion(settings_))).substr(0, 39);
    settings_.InternalVersionText = "Internal version : " + settings_.FileVersionText;
    if (v[0] == 6 && v[1] == 0 && v[2] == 0) {
        settings_.VersionText = "6.00 beta copy";
    } else {
        char number[32];
        std::snprintf(number, sizeof number, "%4.2f", v[0] + v[1] / 100.0);
        settings_.VersionText = std::string(number) + char(96 + v[2]);
    }
    if (settings_.PreviousVersion != 0 && settings_.PreviousVersion != ProgramFileVersion(settings_))
        InformationBox(FrameFormat(FrameDifferentVersionText, VersionToText(std::uint64_t(settings_.PreviousVersion)),
                                  settings_.FileVersionText));
}

void TMainForm::SizeStatusDefaults()
{
    defaults_->setFixedWidth(platform::CurrentScreen().width >= 800 ? 160 : 120);
}

// ---------------------------------------------------------------------------
// First activation

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!activatedFlag_)
        QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::ActivateSettings()
{
    std::error_code ec;
    samplesPresent_ = fs::is_directory(fs::path(platform::ResourceFolder()) / "Samples", ec);
    if (QAction* sample = FrameAction("acOpenSample"))
        sample->setVisible(samplesPresent_);

    ReadAllSettings(settings_, CurrentSettingsEnvironment());
    ListTemplates(settings_);
    RebuildFileMenu();
    settings_.lastFileName.clear();
    LoadUndoDepth(settings_);
    if (settings_.maximised) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(settings_.left, settings_.top, settings_.width, settings_.height);
    }
    if (!settings_.ChosenPrinter.empty())
        printers_->SelectPrinter(QString::fromStdString(settings_.ChosenPrinter));
    pageMetrics_->Refresh();
    LoadTutorialText();
    ShowABCItems(settings_.ABCOn);
    UpdateMenuItems();
}

void TMainForm::FormActivate()
{
    // The boxes below run their own event loops, in which the frame may be
    // activated again or closed.
    if (activatedFlag_ || activating_ || closingFlag_)
        return;
    activating_ = true;
    ActivateSettings();
    // The undo rings that killed runs left behind; those of other windows
    // of the program still running stay.
    RemoveAbandonedUndoFiles();

    if (settings_.RunCount < 5 && !settings_.TutorialOpened && settings_.UserLevel == 1)
        InformationBox(FrameTutorialText);

    if (scoreWindow_) {
        scoreWindow_->Session().EditMode = 0;
        scoreWindow_->Session().PrevEditMode = 0;
    }
    activatedFlag_ = true;
    activating_ = false;
    settingsTimer_->start();
    if (closingFlag_)
        return;

    // Said before a score opens, whose load may meet the full disk too.
    if (dataFolderFull_)
        WarningBox(FrameFormat(FrameFolderFullText, platform::DataFolder(), ""));
    OpenCommandLineScore();
    if (closingFlag_)
        return;
    OfferRecovery();
    ShowStartupTip();
    if (closingFlag_)
        return;

    if (settings_.FolderNotWritable) {
        const std::string folder = dataFolder_.path.empty() ? "(none)" : dataFolder_.path;
        if (!settings_.CancelledWarnings.test(FrameFolderWarning))
            WarningBox(FrameFormat(FrameFolderText, folder, dataFolder_.problem));
        settings_.CancelledWarnings.set(FrameFolderWarning);
        ShowStatusMessage(FrameFormat(FrameAutoSaveOffText, folder, dataFolder_.problem));
    } else if (settings_.CancelledWarnings.test(FrameFolderWarning)) {
        WarningSet kept(settings_.CancelledWarnings.size());
        for (std::size_t id : settings_.CancelledWarnings.members())
            if (id != FrameFolderWarning)
                kept.set(id);
        settings_.CancelledWarnings = kept;
    }
}

void TMainForm::OpenCommandLineScore()
{
    if (commandLine_.empty() || commandLine_.front().empty())
        return;
    // A name relative to the folder the program started in is taken in
    // full: the history and the score folder must find it from wherever
    // the program starts next.
    std::string name = commandLine_.front();
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(name), ec);
    if (!ec)
        name = full.lexically_normal().string();
    if (settings_.DebugOption('7')) {
        std::string shown = platform::ProgramFolder() + "/" + platform::ProgramName();
        for (std::size_t i = 0; i < 2 && i < commandLine_.size(); ++i)
            shown += ">>" + commandLine_[i];
        ShowPlainMessage(shown);
    }
    const int kind = ScoreFileKind(name, false);
    if (FileKindReadable(kind)) {
        AddToHistoryList(name);
        OpenScoreFile(name);
    } else {
        ShowFileKindMessage(kind, name);
    }
}

void TMainForm::OpenScoreFile(const std::string& fileName)
{
    if (!OfferCopies(AutoSaveCopy::AbandonedOf(platform::DataFolder(), fileName)))
        CreateMDIChild(fileName, {});
}

void TMainForm::OfferRecovery()
{
    if (HasScoreWindow())
        return;
    OfferCopies(AutoSaveCopy::Abandoned(platform::DataFolder()));
}

bool TMainForm::OfferCopies(std::vector<AutoSaveCopy> copies)
{
    // Only the copies of programs that have gone: a copy still held is the
    // live work of another copy of the program. Each is held while it is
    // asked about, so that no other start offers it at the same time.
    for (AutoSaveCopy& copy : copies) {
        const std::string openAs = RecoveredScoreName(copy);
        const int answer = FrameAskRecover(this, FrameRecoverQuestion(copy, openAs));
        if (answer == mrYes) {
            // The other copies stay for the next start.
            RecoverMDIChild(std::move(copy), openAs);
            return true;
        }
        if (answer != mrNo)
            return false;
        copy.Remove();
    }
    return false;
}

void TMainForm::RecoverMDIChild(AutoSaveCopy copy, const std::string& openAs)
{
    CreateMDIChild(openAs, {.recovered = true});
    if (scoreWindow_)
        scoreWindow_->RecoverFrom(std::move(copy));
}

// ---------------------------------------------------------------------------
// The score window

void TMainForm::CreateMDIChild(const std::string& fileName, ScoreWindowStart start)
{
    const std::string autoSaveName = "AutoSave.SCV";
    const bool isAutoSave = fileName.size() >= autoSaveName.size()
                            && fileName.compare(fileName.size() - autoSaveName.size(), autoSaveName.size(),
                                                autoSaveName)
                                   == 0;
    OpenedScore opened;
    opened.fileName = fileName;
    opened.caption = isAutoSave ? "NoName1" : fileName;
    opened.recover = start.recovered;
    opened_ = opened;
    TMDIChild* child = OpenScoreWindow(backimage_, settings_, fileName, opened.caption, start);
    scoreWindow_ = child;
    if (!child)
        return;
    ShowScoreLessItems(false);
    connect(child, &TMDIChild::scoreWindowClosed, this, [this] { ScoreWindowClosed(); });
    // The frame's caption follows the score window's (name and modified
    // mark), as task bars and window lists show the frame.
    connect(child, &QWidget::windowTitleChanged, this,
            [this](const QString& caption) { setWindowTitle(FrameTitle(caption)); });
    setWindowTitle(FrameTitle(child->windowTitle()));
}

Score* TMainForm::WindowScore() const
{
    return scoreWindow_ ? &scoreWindow_->EditedScore() : nullptr;
}

std::optional<CommandContext> TMainForm::WindowContext() const
{
    if (!scoreWindow_)
        return std::nullopt;
    return scoreWindow_->Context();
}

void TMainForm::SetWindowHintsActive(bool active)
{
    if (scoreWindow_)
        scoreWindow_->Pointer()->SetHintsActive(active);
}

void TMainForm::ApplyUserLevelToWindow()
{
    if (!scoreWindow_)
        return;
    scoreWindow_->Pointer()->SetHintsActive(false);
    scoreWindow_->Pointer()->SetHintsActive(true);
    scoreWindow_->UpdateMenus();
    scoreWindow_->Pointer()->SetWorkingAreaLimits(scoreWindow_->Session().CurStave, scoreWindow_->Session().CurStave);
}

const Score& TMainForm::NoScore()
{
    static const Score empty;
    return empty;
}

int TMainForm::FirstPageNumber() const
{
    const Score* score = WindowScore();
    return (score ? *score : NoScore()).ScoreSettings.startpage;
}

bool TMainForm::HasScoreWindow() const
{
    return opened_.has_value() || settings_.ScoreWindowExists;
}

void TMainForm::ScoreWindowClosed()
{
    opened_.reset();
    scoreWindow_ = nullptr;
    ShowScoreLessItems(true);
    setWindowTitle(FrameProductTitle);
    // The status line no longer speaks of the closed score's staves.
    labInfo_->clear();
    labcoords_->clear();
    defaults_->setText(FrameProductTitle);
}

bool TMainForm::OpenScore(const std::string& fileName)
{
    if (HasScoreWindow()) {
        WarningBox(FrameCloseScoreText);
        return false;
    }
    AddToHistoryList(fileName);
    OpenScoreFile(fileName);
    return true;
}

void TMainForm::ChildActivate(bool show)
{
    if (!scoreWindow_ || !HasScoreWindow())
        return;
    scoreWindow_->Session().Window().ShowStaveCursor(show);
}

// ---------------------------------------------------------------------------
// Closing

void TMainForm::SaveSettings()
{
    NoteFramePlace();
    SaveAllSettings(settings_);
}

void TMainForm::NoteFramePlace()
{
    settings_.maximised = isMaximized();
    if (!settings_.maximised) {
        const QRect bounds = geometry();
        settings_.left = bounds.left();
        settings_.top = bounds.top();
        settings_.width = bounds.width();
        settings_.height = bounds.height();
    }
}

void TMainForm::SaveChangedSettings()
{
    if (activatedFlag_ && !closingFlag_ && !eraseSettingsFlag_)
        SaveSettings();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The score window is asked first: it may keep a modified score, and
    // with it the program.
    if (scoreWindow_ && !scoreWindow_->close()) {
        event->ignore();
        return;
    }
    if (eraseSettingsFlag_)
        EraseAllSettings(SettingsKey);
    else if (activatedFlag_)
        // Before the first activation nothing was read, so nothing is
        // written over what the store holds.
        SaveSettings();

    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (clipboard && clipboard->hasImage()
        && AskQuestion("Warning", FrameClipboardText, QuestionButtons::YesNo, mrYes) == mrYes)
        QGuiApplication::clipboard()->clear();

    if (scoreWindow_ && HasScoreWindow())
        scoreWindow_->Session().Window().SetMode(0);
    closingFlag_ = true;
    settingsTimer_->stop();
    event->accept();
}

// ---------------------------------------------------------------------------
// The settings commands

void TMainForm::miResettoFactorydefaultsClick()
{
    if (HasScoreWindow()) {
        ErrorBox("Please close active score first.");
        return;
    }
    if (AskQuestion("Confirm", FrameFactoryResetText, QuestionButtons::YesNo, mrNo) != mrYes)
        return;
    CloseSettings();
    EraseAllSettings(SettingsKey);
    OpenSettings(SettingsKey, 0);
    // The settings are read afresh (all defaults now); the score named on
    // the command line and the automatic save are left alone, as the
    // program closes straight away.
    activatedFlag_ = false;
    ActivateSettings();
    activatedFlag_ = true;
    InformationBox("Defaults have been reset to original.\r\rThe program will now close.");
    close();
}

void TMainForm::miEraseallsavedsettingsClick()
{
    if (AskQuestion("Warning", FrameEraseText, QuestionButtons::YesNo, mrNo) != mrYes)
        return;
    if (AskQuestion("Information", "All your settings will now be erased and the program closed.",
                    QuestionButtons::OKCancel, mrOK)
        != mrOK)
        return;
    eraseSettingsFlag_ = true;
    close();
}

void TMainForm::miReinstatecancelledwarningsClick()
{
    const std::string text = "This concerns the cancelled warning messages which you got tired of seeing.\r\r"
                             "Would you like to re-instate them all?";
    if (AskQuestion("Confirm", text, QuestionButtons::YesNo, mrYes) == mrYes)
        settings_.CancelledWarnings.clear();
}

// ---------------------------------------------------------------------------
// Page tabs, history, status

void TMainForm::PageShown(std::uint16_t page, std::uint16_t pageCount)
{
    pgControl_->setVisible(page > 0);
    labPage_->setVisible(page > 0);
    const int tabs = page == 0 ? 0 : pageCount;
    if (pgControl_->count() != tabs)
        BuildPageTabs(tabs);
    const QSignalBlocker quiet(pgControl_);
    if (page > 0)
        pgControl_->setCurrentIndex(page - 1);
}

void TMainForm::BuildPageTabs(int pageCount)
{
    const QSignalBlocker quiet(pgControl_);
    while (pgControl_->count() > 0)
        pgControl_->removeTab(pgControl_->count() - 1);
    for (int i = 1; i <= pageCount; ++i)
        pgControl_->addTab(QString::number(FirstPageNumber() + i - 1));
}

void TMainForm::PageTabChanged(int index)
{
    if (index < 0 || !HasScoreWindow())
        return;
    bool ok = false;
    int number = pgControl_->tabText(index).toInt(&ok);
    if (!ok)
        number = 1;
    const int page = std::uint16_t(number - FirstPageNumber()) + 1;
    if (scoreWindow_)
        scoreWindow_->Session().Window().GotoPage(page, true);
}

void TMainForm::AddToHistoryList(const std::string& fileName)
{
    const std::vector<std::string> before = settings_.history;
    AddToHistory(settings_, fileName);
    if (settings_.history != before)
        RebuildFileMenu();
}

void TMainForm::SetStatusDefaults(const std::string& text)
{
    defaults_->setText(DisplayText(text));
}

bool TMainForm::event(QEvent* event)
{
    // The hints of menu items and buttons go to the status line, which
    // stands above the tutorial pane rather than in the frame's own place;
    // when the pointer leaves them, the window's own message is back.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusLine_->showMessage(tip.isEmpty() ? standingMessage_ : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    SizeStatusDefaults();
}

void TMainForm::keyReleaseEvent(QKeyEvent* event)
{
    settings_.MenuClickedFlag = false;
    QMainWindow::keyReleaseEvent(event);
}
