#pragma once

#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/help.h"
#include "model/score_window.h"
#include "platform/paths.h"
#include "window/gui/options_command.h"
#include "window/gui/print_commands.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AutoSaveCopy;
class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTimer;
class QToolBar;
class TMDIChild;
class TOptionForm2;
struct CommandContext;
struct Score;
class QtPrinterDriver;
class TStartPictureArea;
class Tpagedata;

// The tutorial pane's height after the status line above it was dragged
// from pressY to releaseY: at least 100 pixels, at most two thirds of the
// frame's client height.
int TutorialDragHeight(int height, int pressY, int releaseY, int clientHeight);

// "Other Monitor": where the frame's top left corner goes, the top left of
// the screen after the one that holds the corner (after the last comes the
// first); nothing with fewer than two screens or when no screen holds it.
std::optional<QPoint> NextScreenOrigin(const std::vector<QRect>& screens, QPoint corner);

// The frame's caption while the memory display runs: the program's title
// with the heap's blocks and bytes in use.
QString MemoryCaption(const QString& title, long long blocks, long long bytes);

// The program's frame window: it holds at most one score window, owns the
// settings store, the printer page metrics and the history list for the
// whole run, and shows the start picture while no score is open.
//
// Its creation prepares everything that needs no settings beyond the frame's
// own colour and size; the first activation reads every setting, opens the
// score named on the command line and offers to recover an automatic save;
// closing writes the settings back (or erases them all).
class TMainForm : public QMainWindow, public FrameServices, public PrintingHost, public OptionsFrame {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The command line after the program's name, as the bytes it was given
    // (a file's name need not be UTF-8); its first entry may name a score
    // to open at the first activation.
    void SetCommandLine(std::vector<std::string> arguments) { commandLine_ = std::move(arguments); }
    // No printer was found: the program is to end as soon as it starts.
    bool TerminateRequested() const { return terminateRequested_; }

    // The first activation's work; runs once however often the frame is
    // activated (the first show calls it), never inside itself while one of
    // its boxes is up.
    void FormActivate();
    bool Activated() const { return activatedFlag_; }

    // Opens the score window on a file (remembered as OpenedScore), started
    // as `start` says (a recovered score is marked modified).
    void CreateMDIChild(const std::string& fileName, ScoreWindowStart start);
    // Opens the score window on a file the user named (the command line,
    // the open commands, the history), after offering the automatic copies
    // of that file that programs killed while they edited it left, as a
    // start offers them (OfferCopies): a copy recovered opens in the file's
    // place.
    void OpenScoreFile(const std::string& fileName);
    // Whether a score window is open (or remembered as opened).
    bool HasScoreWindow() const;
    // The score window has gone: the frame can open another.
    void ScoreWindowClosed();
    // The user's way to open a score (the open commands, the history, the
    // text search): refused with "Please close the current score before
    // opening another one." while a score window exists.
    bool OpenScore(const std::string& fileName);

    // The frame's commands (its File menu while no score is open).
    void acNewfileExecute();
    void acOpenFileExecute();
    void acOpenSampleExecute();
    // "Import &ABC": a tune of an ABC tune book as a new score; shown while
    // the ABC option is on.
    void acImportABCExecute();
    // "Import from scanner": the scan window (made once, kept for the run);
    // after OK the score it built opens, marked modified.
    void acImportExecute();
    class TImportform* ImportForm() const { return importForm_; }
    // "Text Search": the score files on disk holding a text; the one the
    // user loads is opened.
    void miTextSearchClick();
    void acExitExecute();
    // The entry at position index (0-based) of the history list.
    void HistoryItemClick(int index);
    void miCheckHistoryListClick();
    void miPurgeHistoryListClick();
    // "Edit Favourites" of the Fonts menu: the favourite fonts window in
    // its editing mode.
    void acEditFontsExecute();
    // The history entries of the File menu, numbered &1 to &9, after the
    // separator N4 and followed by a separator of their own.
    void RebuildFileMenu();
    QMenu* FileMenu() const { return fileMenu_; }
    // The Help menu: the program's help through the help router, and the
    // guide to good notation.
    QMenu* HelpMenu() const { return helpMenu_; }
    THelpRouter& HelpRouter() { return *helpRouter_; }
    QAction* FrameAction(const std::string& name) const;

    // The desktop session is ending: a modified score is asked about as
    // when the frame closes, when the session lets the program ask (false:
    // the user chose to keep the score open, so the session should not
    // end); otherwise the score is kept in the automatic-save file.
    bool SessionEnding(bool mayAsk);
    // The system asks the program to end (SIGTERM at a logout or shutdown,
    // SIGHUP when its terminal goes): nothing may be asked any more. A
    // modified score is kept in the automatic-save file for the next start,
    // the undo file goes, the settings are written and the program ends.
    void EndOnSignal(int signal);
    // The program ends without the frame's own end (the display went away,
    // and Qt ended the program from its event loop): what EndOnSignal
    // keeps is kept, touching no window. Once for a frame, whichever of
    // the two comes first.
    void KeepWorkAtEnd();

    // The frame's caption for the score window's: the file name with its
    // modified mark, then the program's name; the program's name alone
    // without a score.
    static QString FrameTitle(const QString& scoreCaption);

    struct OpenedScore {
        std::string fileName;
        std::string caption;      // "NoName1" for the automatic save file
        bool recover = false;
    };
    const std::optional<OpenedScore>& Opened() const { return opened_; }

    // "&Configure" of the Options menu (Ctrl+O): the options dialog, through
    // the score window's own options command while a score is open.
    void acOptionsExecute();
    // The options dialog, made when first asked for and kept for the rest
    // of the run; each use hands it the score it shows.
    TOptionForm2& OptionForm(Score& score, EditSession& session);

    // The settings commands.
    void miResettoFactorydefaultsClick();
    void miEraseallsavedsettingsClick();
    void miReinstatecancelledwarningsClick();

    // The frame's window commands: the desktop's screen magnifier, waited
    // for (Zoom, Shift+F3), to the next monitor (Ctrl+Shift+Home), and the
    // 800 x 550 window of debug option '3'.
    void miZoomClick();
    void miOtherMonitorClick();
    void mi800x600Click();
    // Debug option '9': every 250 ms the caption shows the heap in use.
    void TimerMemTimer();

    // The information commands of the Help and User menus.
    void Showtipoftheday1Click();
    void miShowreinstatetipsonstartupClick();
    void PleaseexplainthisClick();
    void HelpAboutItemClick();
    void miProgrammerInformationClick();
    // An error that escaped a command: shown in the error report, which
    // does not wait, so the program goes on.
    void AppException(const std::string& message);
    class TExceptionForm* ExceptionForm() const { return exceptionForm_; }

    // Shows or hides the stave cursor of the score window while the program
    // is active or not.
    void ChildActivate(bool show);

    // FrameServices
    // A tab for each page and that of the page shown selected; no tabs
    // while no page is shown (page 0).
    void PageShown(std::uint16_t page, std::uint16_t pageCount) override;
    void AddToHistoryList(const std::string& fileName) override;
    void SetStatusDefaults(const std::string& text) override;
    void ShowStaveInfo() override;
    void ShowModeText() override;
    void ShowCopyTarget() override;
    void SetStatusFlash(const std::string& text, bool on) override;
    void ShowStatusMessage(const std::string& text) override;

    // ---- Status line, user levels and tutorial pane (status_line.cpp)

    // The score window's action states, after a page or stave change.
    void UpdateChildActions();
    // Check marks, the score window's hints, menus and working area, and
    // whether tooltips show at all, as UserLevel says.
    void ApplyUserLevel();
    // The level commands of the User menu (1 Beginner .. 4 without
    // tooltips).
    void CompetenceLevelClick(int level);
    // The frame's menus as the level and the score window say.
    void UpdateMenuItems() override;
    // Loads the tutorial in the wording the settings choose (British or
    // American): at the start and whenever the options change the wording.
    void LoadTutorialText() override;
    // Opens or closes the tutorial pane (Alt+F1).
    void TutorialClick();
    // The pane's height; 0 closes it, a negative height changes nothing.
    void SetTutorialHeight(int height);
    int TutorialHeight() const;
    // Scrolls the pane so that the line (paragraph) is its first.
    void GotoTutorialLine(int line);
    void sbstdnClick();
    void sbstupClick();
    void sbtoptutClick();
    int TutorialBookmark() const { return settings_.tutorialBookmark; }
    class QTextBrowser* TutorialPane() const { return rttutor_; }
    // The status line, at the foot of the frame with the tutorial pane
    // below it.
    class QStatusBar* StatusLine() const { return statusLine_; }

    // OptionsFrame
    FrameSettings& Settings() override { return settings_; }
    void RecaptionPageTabs() override;
    void ShowABCItems(bool visible) override;
    // PrintingHost
    Tpagedata& PageMetrics() override { return *pageMetrics_; }
    QtPrinterDriver& Printers() override { return *printers_; }
    TStartPictureArea* StartPicture() const { return backimage_; }
    QTabBar* PageTabs() const { return pgControl_; }
    QLabel* StatusDefaults() const { return defaults_; }
    bool SamplesPresent() const { return samplesPresent_; }
    bool EnginePresent() const { return enginePresent_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PrepareStartPicture();
    void ReadVersionTexts();
    // Steps of the first activation up to and including reading the
    // settings; the factory reset runs these again.
    void ActivateSettings();
    void OpenCommandLineScore();
    // Offers the automatic copies that programs which have gone left, as
    // OfferCopies does.
    void OfferRecovery();
    // Offers the copies one at a time, the newest first: Yes recovers the
    // copy (the rest stay for the next start), No removes it and offers the
    // next, closing the box keeps it and offers no more. True when one was
    // recovered.
    bool OfferCopies(std::vector<AutoSaveCopy> copies);
    // Opens the score window on the copy's score, under the name it is to
    // open as (RecoveredScoreName).
    void RecoverMDIChild(AutoSaveCopy copy, const std::string& openAs);
    // Hands SIGTERM and SIGHUP to EndOnSignal through the event loop.
    void WatchTerminationSignals();
    // Has the frame's work kept when the process exits while a frame lives.
    static void WatchSuddenExit();
    void SaveSettings();
    // The frame's place and size, or its being maximised, into its settings.
    void NoteFramePlace();
    // Hands the settings to their file once a second: the file is written
    // only when something changed, so a setting survives a crash.
    void SaveChangedSettings();
    void SizeStatusDefaults();
    void PageTabChanged(int index);
    void BuildPageTabs(int pageCount);
    void BuildFrameMenus();
    void BuildInformationMenus();
    // The frame's menu of that title, made when it has none yet.
    QMenu* FrameMenu(const QString& title);
    void ShowTipOfTheDay();
    // At the first activation: the tip when tips are on and no score was
    // named on the command line.
    void ShowStartupTip();
    void CreateHelpRouter();
    void BuildHelpMenu();
    // The Options menu and the score window's way to the options dialog.
    void CreateOptionsMenu();
    void BuildFrameToolBar();
    // The tool bar and the factory reset, offered only while no score is
    // open.
    void ShowScoreLessItems(bool show);
    QAction* AddFrameAction(const char* name, const QString& caption, const QString& shortcut,
                            void (TMainForm::*run)());
    // The user's way to open a file chosen in a dialog or from the history.
    bool RefuseWhileScoreOpen();
    // The score of the open score window; nullptr while none is open.
    Score* WindowScore() const;
    // What the open score window's commands work on; nothing while none is
    // open.
    std::optional<CommandContext> WindowContext() const;
    // The open score window's mode hints on or off, and its hints, menus
    // and working area as the user level now says.
    void SetWindowHintsActive(bool active);
    void ApplyUserLevelToWindow();
    // An empty score, for what the frame shows of a score while none is
    // open: the scan import, the page tabs.
    static const Score& NoScore();
    // The number of the first page tab: the open score's first page number.
    int FirstPageNumber() const;

    std::vector<std::string> commandLine_;
    // The program's settings; the frame owns them and hands them to the
    // score window it opens.
    FrameSettings settings_;
    // What the installed boxes' warn-once options were before the frame
    // pointed them at its settings.
    ProgramOptions* warnOnceOptionsBefore_ = nullptr;
    std::unique_ptr<QtPrinterDriver> printers_;
    std::unique_ptr<Tpagedata> pageMetrics_;
    std::optional<OpenedScore> opened_;
    std::unique_ptr<class QtFileNameChooser> fileChooser_;
    QPointer<TMDIChild> scoreWindow_;
    TOptionForm2* optionForm_ = nullptr;
    class TImportform* importForm_ = nullptr;

    std::unique_ptr<THelpRouter> helpRouter_;
    std::unique_ptr<class QtHelpViewer> helpViewer_;
    QMenu* fileMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;   // "ToolBar1", shown while no score is open
    QTimer* timerMem_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* n4_ = nullptr;
    QAction* acExit_ = nullptr;
    std::vector<QAction*> historyItems_;
    QAction* historySeparator_ = nullptr;

    TStartPictureArea* backimage_ = nullptr;
    class TExceptionForm* exceptionForm_ = nullptr;
    QLabel* labInfo_ = nullptr;
    QLabel* labcoords_ = nullptr;
    QLabel* defaults_ = nullptr;
    QLabel* labPage_ = nullptr;
    QTabBar* pgControl_ = nullptr;

    bool terminateRequested_ = false;
    // The disk of the data folder had no room left at start-up.
    bool dataFolderFull_ = false;
    // The data folder as the frame found it at its creation, and why it
    // cannot be written to.
    platform::OwnFolder dataFolder_;
    // The work was kept for the next start (a signal came, or the display
    // went): nothing may be asked and no event handled any more.
    bool ending_ = false;
    bool enginePresent_ = false;
    bool samplesPresent_ = false;
    bool activatedFlag_ = false;
    bool activating_ = false;
    bool closingFlag_ = false;
    bool eraseSettingsFlag_ = false;
    bool zooming_ = false;   // the magnifier is running
    class QTimer* settingsTimer_ = nullptr;
    // The status line and the tutorial pane below it.
    void BuildUserMenus();
    void PrepareTutorialPane();
    void PlaceTutorialButtons();
    void ScrollTutorialBy(int steps);
    int FirstVisibleTutorialLine() const;
    bool StatusLineMouse(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc in a menu of the menu bar closes it and gives the keys back to the
    // window that had them before the menu opened.
    bool LeaveMenuWithEsc(QObject* watched, QEvent* event);
    // The foot of the frame: the status line and below it the tutorial
    // pane.
    class QDockWidget* tutorialDock_ = nullptr;
    class QStatusBar* statusLine_ = nullptr;
    // The message the window asked the status line to show
    // (ShowStatusMessage): the hint of a menu item or button passing over
    // it takes its place for a while, and it comes back after.
    QString standingMessage_;
    class QTextBrowser* rttutor_ = nullptr;
    class QRubberBand* splitterBar_ = nullptr;
    class QAction* tutorialItem_ = nullptr;
    std::vector<class QToolButton*> tutorialButtons_;
    int tutorialTag_ = 0;             // the pane's height while it is closed
    int splitterPressY_ = 0;
    bool splitterDragging_ = false;
    bool helpUsed_ = false;
    std::string editionCaption_;
};
