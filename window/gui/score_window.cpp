#include "window/gui/score_window.h"
#include "window/gui/keys_past_box.h"

#include "files/load_score.h"
#include "files/repair.h"
#include "files/save_score.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/stave_geometry.h"
#include "model/edit_transaction.h"
#include "model/block_view.h"
#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/object_creation.h"
#include "model/primitives.h"
#include "model/settings.h"
#include "model/selection_building.h"
#include "model/stave_names.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/gui_hooks.h"
#include "playback/performance_timing.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_staves.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "render/gui/feedback.h"
#include "widgets/tiled_scroll_box.h"
#include "widgets/wrapping_tool_bar.h"
#include "window/edit_state.h"
#include "window/file_commands.h"
#include "window/gui/command_list.h"
#include "window/gui/mode_table.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/file_commands.h"
#include "window/gui/keyboard_entry.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/note_editing.h"
#include "window/gui/play_form.h"
#include "window/gui/print_commands.h"
#include "window/gui/print_preview.h"
#include "window/gui/macro_window.h"
#include "window/gui/mode_hooks.h"
#include "window/gui/score_commands.h"
#include "window/gui/text_typing.h"
#include "window/gui/typed_text_overlay.h"
#include "window/gui/tool_bars.h"
#include "window/placing.h"
#include "model/undo_ring.h"
#include "window/status_texts.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {
namespace childwin_detail {

const char* const ClosingCaption = "Scorvane Closing Score";
const char* const ClosingQuestion = "Current score has not been saved.\nDo you wish to save it?";
const char* const TemplateErrorText = "Error on reading template. Loading without template.";
const char* const UnnamedStavesText =
    "Upgrading from previous format file: %d stave%s were found unnamed and were given default names.";
// 205
const char* const FontRatioQuestion =
    "This score was saved on a screen whose fonts are scaled differently from this one.\n\n"
    "Shall I change the sizes of its fonts to suit this screen?";

constexpr int LoadDelayMs = 200;
constexpr int CloseSave = 1;
constexpr int CloseKeepOpen = 2;
constexpr int CloseDiscard = 900;

ScoreWindowHooks g_scoreWindowHooks;

// The hourglass for as long as it lives.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The platform reads a cursor's pictures from the cursor theme when it first
// sets that cursor on a window, and keeps them: set the hourglass on a window
// that is never shown, so that the load's finds them read.
void PrepareWaitCursor()
{
    QWindow unseen;
    unseen.create();
    unseen.setCursor(Qt::WaitCursor);
}

struct DrawingDisabled {
    explicit DrawingDisabled(TPageImage& image) : image(image) { image.SetDrawingEnabled(false); }
    ~DrawingDisabled() { image.SetDrawingEnabled(true); }
    TPageImage& image;
};

int DefaultCloseQuestion()
{
    switch (AskQuestion(ClosingCaption, ClosingQuestion, QuestionButtons::YesDontCloseNo, mrYes)) {
    case mrYes: return CloseSave;
    case mrNo: return CloseDiscard;
    default: return CloseKeepOpen;
    }
}

// The template's file: characters 81 to 224 of its line in the list.
std::string TemplatePath(const std::vector<std::string>& templateList, int index)
{
    if (index < 0 || std::size_t(index) >= templateList.size())
        return {};
    const std::string& line = templateList[std::size_t(index)];
    return line.size() > 80 ? TrimBlanks(line.substr(80, 144), true, true) : std::string();
}

} // namespace childwin_detail
} // namespace

void SetScoreWindowHooks(ScoreWindowHooks hooks) { childwin_detail::g_scoreWindowHooks = std::move(hooks); }
const ScoreWindowHooks& GetScoreWindowHooks() { return childwin_detail::g_scoreWindowHooks; }

// ---------------------------------------------------------------------------
// Creation

TMDIChild::TMDIChild(FrameSettings& settings, QWidget* parent, ScoreWindowStart start)
    : OwnedScore(settings), QWidget(parent), ScoreView(ownedSession_),
      pageImage_(ownedScore_, ownedSession_, settings_, *this),
      pageArea_(*this, pageImage_, *this, rulers_, toolBars_, [this] { return status_.NoviceTimer(); }),
      files_(*this, pageImage_, [this] { return Context(); },
             [this](const std::string& name) {
                 // The name the window's dialogs give the score follows it too.
                 files_.SetFileName(name);
                 files_.SetCaption(name);
             }),
      menus_(*this), rulers_(*this, ownedScore_, [this] { return pageArea_.ImageOffset(); }), toolBars_(*this, [this] { return Context(); }),
      status_(*this, pageImage_, pageArea_)
{
    newScore = start.newScore;
    wizard = start.wizard;
    importerFile_ = std::move(start.importerFile);
    nextFreeFileName_ = std::move(start.nextFreeFileName);
    pageImage_.SetScreen(&pageArea_);
    FormCreate();
    ownedScore_.ScoreSettings.ABCHeaderTextFields = start.abcHeaderTexts;
}

// The block operations' highlights, guide line, cursor and scroll bars on
// this window's page image.
class TMDIChild::BlockPageView : public BlockView {
public:
    explicit BlockPageView(TMDIChild& window) : window_(window) {}

    void DrawObject(int stave, int index, Colour colour) override
    {
        ::DrawObject(window_.EditedScore(), window_.Session(), window_.pageImage_.PageSurface(), std::uint16_t(stave), std::uint8_t(index), colour, 0, 0);
        window_.pageArea_.RefreshPageImage();
    }
    void DrawMovingObject(int /*stave*/, int index) override
    {
        ::DrawMovingObject(index, window_.Settings().EditColour, true);
        window_.pageArea_.RefreshPageImage();
    }
    void DrawStaveLines(int stave) override
    {
        DrawStaveLinesColour(window_.EditedScore(), window_.pageImage_.PageSurface(), stave, window_.Settings().InkColour);
        window_.pageArea_.RefreshPageImage();
    }
    // The guide lines come and go in pairs: drawn by XOR.
    void DrawLine(int x1, int y1, int x2, int y2, Colour colour, int width, int /*style*/) override
    {
        ::DrawLine(window_.pageImage_.PageSurface(), x1, y1, x2, y2, width, colour, true);
        window_.pageArea_.RefreshPageImage();
    }
    void SetCursor(int cursor) override
    {
        if (cursor == bcDefault)
            window_.pageArea_.MainImage()->setCursor(CursorShapeFor(ModeCursorNumber(window_.Session().EditMode)));
        else
            window_.pageArea_.MainImage()->setCursor(Qt::SizeHorCursor);
    }
    void ShowScrollBars(bool visible, bool centre) override
    {
        window_.ChangeSettings().ScrollBarsOn = visible;
        window_.pageArea_.PlaceImages(centre);
    }

private:
    TMDIChild& window_;
};

void TMDIChild::FormCreate()
{
    Score& score = EditedScore();
    EditSession& session = Session();
    // The load waits from the start of the creation: the rest of it (menus,
    // tool bars, commands) is done within the wait, not before it.
    activatetimer_ = new QTimer(this);
    activatetimer_->setObjectName("activatetimer");
    activatetimer_->setSingleShot(true);
    // To the millisecond: a coarse timer may fire a twentieth late.
    activatetimer_->setTimerType(Qt::PreciseTimer);
    activatetimer_->setInterval(childwin_detail::LoadDelayMs);
    connect(activatetimer_, &QTimer::timeout, this, [this] { activatetimerTimer(); });
    activatetimer_->start();
    // Halfway through the wait, the window on screen, what the load's first
    // drawing in the run would make whatever the score is made beforehand,
    // and the mode bars, so that the room above the page is known before
    // the page shows.
    QTimer::singleShot(childwin_detail::LoadDelayMs / 2, this, [this] {
        if (loaded_)
            return;
        childwin_detail::PrepareWaitCursor();
        PrepareStaveLabelFaces();
        toolBars_.FillEveryToolBar();
    });

    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, ToQRgb(0x800080));
    setPalette(formPalette);

    pageArea_.BuildPageView();
    // The tool bars lie along the four sides of the page area.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    toolBars_.BuildToolAreas();
    auto* pageArea = new QWidget(this);
    layout->addWidget(toolBars_.ToolArea(tsTop));
    layout->addLayout(middle, 1);
    layout->addWidget(toolBars_.ToolArea(tsBottom));
    middle->addWidget(toolBars_.ToolArea(tsLeft));
    middle->addWidget(pageArea, 1);
    middle->addWidget(toolBars_.ToolArea(tsRight));
    rulers_.BuildRulers(pageArea, pageArea_.ScrollBox());
    // Keys reach the window before any control (the key preview).
    setFocusPolicy(Qt::StrongFocus);
    pageArea_.ScrollBox()->setFocusPolicy(Qt::NoFocus);

    ResetEditState(edit_, settings_);
    blockView_ = std::make_unique<BlockPageView>(*this);
    SetBlockView(blockView_.get());
    commands_ = std::make_unique<ScoreCommands>(*this, *this, EditedScore(), Session());
    InstallWindowCommands(*commands_);
    // The automatic save runs while the window lives.
    auto* backupTimer = new TBackupTimer(Context());
    backupTimer->ApplySettings();
    // Every command's shortcut acts while the window has the focus, whether
    // or not the command has a menu item.
    for (const std::string& name : commands_->Names())
        addAction(commands_->Action(name));
    HideUnofferedCommands(*commands_);
    toolBars_.BuildToolBars(ModeToolBarFillers());
    PrepareToolBarParts(Context());
    toolBars_.PlaceToolBars();
    InstallMainToolBarMenus(Context());
    menus_.BuildMenus();
    SetFeedbackWindowHooks(
        {[this](int x, int y) { pageArea_.ScrollToPoint(Point{x, y}); }, [this] { return pageImage_.ScreenSurface(); }, &EditedScore(), &Session(), &pageImage_});

    // Defaults that a loaded file may override.
    SetScoreWindowSettings(score.ScoreSettings);
    settings_.ScoreWindowExists = true;

    spareStave_ = std::make_unique<TStave>();
    InitStave(*spareStave_);
    PrintToBitmap = settings_.DIBPrinting ? 1 : 0;

    score.ScoreSettings.startpage = 1;
    score.ScoreSettings.pnpos = 4;
    edit_.noAutoScroll = true;
    pageImage_.CaretShown = false;

    templateIndex_ = -1;
    if (!settings_.TemplateList.empty() && settings_.TemplatesOn && newScore && settings_.UserLevel != 1) {
        // The chooser is a dialog of its own: the load waits for its answer
        // and then the whole delay again. The file commands' chooser is
        // offered unless the program put in its own.
        activatetimer_->stop();
        const auto& choose = GetScoreWindowHooks().chooseTemplate;
        templateIndex_ = choose ? choose(Context()) : ChooseTemplate(Context());
        activatetimer_->start();
        newScoreCancelled_ = templateIndex_ == NewScoreCancelled;
        if (newScoreCancelled_)
            templateIndex_ = -1;
        if (templateIndex_ >= 0)
            newScore = false;
    }

    ClearObject(session.PendingObject);
    pageImage_.SetDrawingEnabled(true);

    status_.PrepareHints();
    if (settings_.ObjectsUnlocked)
        SetEditUnlocked(true);
    edit_.rulerInches = settings_.MeasureUnits == 0;

    SetModified(false);
    score.ScoreSettings.textFormat = true;
    toolBars_.ShowToolBarsForMode(emMusic);
    ApplyStoredMainToolBar(Context());
    rulers_.ShowRulers(false, false);
}

bool TMDIChild::LoadPending() const { return activatetimer_ && activatetimer_->isActive(); }

// ---------------------------------------------------------------------------
// The modified mark

void TMDIChild::SetModified(bool modified)
{
    // A score changed after the user chose to discard it is worth asking
    // about again.
    if (modified)
        discarded_ = false;
    ScoreWindow::SetModified(modified);
    files_.UpdateCaption();
    // The automatic save waits for a modified score.
    CanAutoSave(Session(), edit_);
}

void TMDIChild::StoreTypedText() { StoreTypedTextBeforeSave(Context()); }

void TMDIChild::NumberBars()
{
    if (!ownedSession_.ObjectPending)
        RenumberAllBars(ownedScore_, ownedSession_, PerformanceTiming());
}

void TMDIChild::ObjectsMoved(int stave, int count, const std::array<std::uint8_t, 256>& where)
{
    if (edit_.hoverStave == stave && edit_.hoverObject >= 1 && edit_.hoverObject <= count) {
        edit_.hoverObject = where[std::size_t(edit_.hoverObject)];
        if (edit_.hoverObject == 0) {
            edit_.hoverStave = -1;
            edit_.hoverObject = -1;
        }
    }
    if (edit_.firstSelectedStave == stave && edit_.firstSelectedObject >= 1 && edit_.firstSelectedObject <= count) {
        edit_.firstSelectedObject = where[edit_.firstSelectedObject];
        if (edit_.firstSelectedObject == 0)
            edit_.firstSelectedStave = 0;
    }
}

// ---------------------------------------------------------------------------
// Loading

void TMDIChild::activatetimerTimer()
{
    activatetimer_->stop();
    if (!newScoreCancelled_ && LoadScore()) {
        // The window has the file open from now on, as another copy of the
        // program opening it can tell; one that has it open already is told.
        ScoreFileOpened(EditedScore(), files_.AutomaticCopy());
        // The score takes the keys at once, without a click on the page.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // A score that never loaded, or that the user took back in the
    // template chooser, has nothing to save.
    skipCloseQuestion_ = true;
    ScoreWindow::SetModified(false);
    close();
}

namespace {
namespace childwin_detail {

// The first system of a new score: stave 1 alone, or the staves that the
// construction wizard prepared.
bool AddFirstSystem(TMDIChild& window, bool fromWizard)
{
    Score& score = window.EditedScore();
    const FrameSettings& settings = window.Settings();
    score.PageLayout = settings.DefaultPageRecord;
    score.StaveSize = AskStaveSize(settings.DefaultStaveSize, settings.MeasureUnits, settings.UserLevel, settings.Terminology);
    InitScoreSettingDefaults(score.ScoreSettings, settings.Spacing);
    score.ScoreSettings.fileversion = 601;
    if (!window.AllocatePageImage())
        return false;
    window.UpdatePageExtent();
    const int right = window.PageImageWidth() - 5;
    if (fromWizard) {
        for (int s = 1; s <= score.NStaves; ++s) {
            if (!score.Staves[s])
                continue;
            score.Stave(s).maxx = std::int16_t(right);
            score.Stave(s).minx = 25;
            if (s > 1 && score.Staves[s - 1])
                score.Stave(s).sy = score.Stave(s - 1).sy + (score.Stave(s - 1).brace ? 80 : 100);
        }
    } else {
        score.NStaves = 1;
        SetupNewStaveHeader(score, AllocateStave(score, 1), 63 + StaveGapTable[0] / 2, 25, 1, right);
    }
    if (score.NStaves < 1 || !score.Staves[1])
        return false;
    window.SetCurrentStave(1, true);
    RecalcStaveExtents(score, score.Stave(1));
    try {
        UndoOpen(&window.Session().Window());
    } catch (const std::system_error&) {
        // Without a scratch file the score has no undo.
    }
    platform::FlushKeyMessages();
    Frame().ShowStaveInfo();
    window.UpdateMenus();
    score.ScoreSettings.savedText = true;
    return true;
}

} // namespace childwin_detail
} // namespace

bool TMDIChild::LoadScore(FirstPage firstPage)
{
    Score& score = EditedScore();
    EditSession& session = Session();
    if (loaded_)
        return true;
    loaded_ = true;

    TStave& pageStave = AllocateStave(score, 0);
    pageStave.invisible = 1;
    pageStave.sy = 0;
    pageStave.pagen = 0;
    session.EditMode = emNone;

    if (wizard)
        newScore = false;
    const bool isNew = newScore || wizard;
    status_.SetStartedNew(isNew);
    double fontRatio = 1.0;
    int fontCount = 0;
    bool fromTemplate = false;
    // An importer's file, with the commands the importer queued for it.
    bool importedAndQueued = false;

    // The settings a score made here (not read from a file) starts with.
    auto startFreshScore = [this, &score, &session](bool textFormat) {
        session.EditMode = emMusic;
        ResetScoreSettings(score.ScoreSettings);
        score.ScoreSettings.proximity = 5;
        score.ScoreSettings.startpage = 1;
        score.ScoreSettings.playgracenotes = false;
        score.ScoreSettings.textFormat = textFormat;
        UpdateMenus();
        score.ScoreSettings.barNumberFont = settings_.BarNumberFont;
    };
    if (newScore) {
        if (!childwin_detail::AddFirstSystem(*this, false))
            return false;
        startFreshScore(false);
    } else if (wizard) {
        wizard = false;
        startFreshScore(true);
        if (!childwin_detail::AddFirstSystem(*this, true))
            return false;
    } else {
        fromTemplate = templateIndex_ >= 0;
        LoadScoreOptions options;
        options.isTemplate = fromTemplate;
        const bool fromCopy = recovering_ && files_.AutomaticCopy().Exists();
        const std::string path = fromTemplate   ? childwin_detail::TemplatePath(settings_.TemplateList, templateIndex_)
                                 : fromCopy     ? files_.AutomaticCopy().FileName()
                                 : importerFile_ ? importerFile_->Name()
                                                : files_.FileName();
        // What the window's start gave the score that no file holds.
        const std::array<std::string, ABCHeaderTextCount> abcHeaderTexts = score.ScoreSettings.ABCHeaderTextFields;
        const LoadScoreResult read = LoadScoreFile(score, session, settings_, path, options);
        if (read.pageImageFailed)
            return false;
        if (read.ok) {
            score.ScoreSettings.ABCHeaderTextFields = abcHeaderTexts;
            if (fromCopy)
                TakeUpRecoveredScore(score, files_.AutomaticCopy(), files_.FileName());
            importedAndQueued = read.importerFile && !settings_.MacroCommandList.empty();
            fontRatio = read.scaleFactor;
            fontCount = read.fontCount;
            SetCurrentStave(1, true);
            session.EditMode = emMusic;
            UpdateMenus();
        } else if (fromTemplate) {
            ErrorBox(childwin_detail::TemplateErrorText);
            if (!childwin_detail::AddFirstSystem(*this, false))
                return false;
            UpdateMenus();
        } else {
            return false;
        }
    }
    newScore = false;

    const int named = NameUnnamedStaves(score, 1, score.NStaves, settings_.Terminology);
    if (fromTemplate && named > 0) {
        char text[256];
        std::snprintf(text, sizeof text, childwin_detail::UnnamedStavesText, named, PluralSuffix(named).c_str());
        InformationBox(text);
    }

    // Typing starts after the first system's clef and signatures.
    if (score.NStaves >= 1 && score.Staves[1])
        session.InsertX = TypingStartX(score, 1);
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s])
            score.Stave(s).staveEdit = 0;

    // The page is drawn whole below before the image is shown (a page of
    // music mode: the header and footer staves paint only themselves).
    const bool drawnWhole = session.EditMode != emHeader && session.EditMode != emFooter;
    if (!(drawnWhole ? pageImage_.AllocateUnpaintedPageImage() : AllocatePageImage()))
        return false;
    UpdatePageExtent();
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s])
            RecalcStaveExtents(score, score.Stave(s));

    {
        childwin_detail::DrawingDisabled noDrawing(pageImage_);
        if (!isNew && !Settings().DebugOption('-') && score.NStaves > 0) {
            // The pagination of the loaded score can be undone; the page is
            // drawn once the load is done.
            EditTransaction edit(score, session, UndoScope::WholeScore(score));
            PaginateSystems(score, session, PageImageHeight());
        }
        if (!isNew) {
            childwin_detail::WaitCursor hourglass;
            RemoveOffPaperObjects(score, [&score, &session](int first, int last, bool deleteThem) {
                return FindOffPaperObjects(score, session, first, last, deleteThem);
            });
        }
    }
    // A new score, one made by the wizard and one left as it lies were not
    // paginated: their staves' pages give the count.
    CountPages(score);
    session.SetCurrentPage(1);

    if (fontRatio != 1.0) {
        if (AskQuestion("Warning", childwin_detail::FontRatioQuestion, QuestionButtons::YesNo, mrYes) == mrYes)
            for (int f = 0; f <= std::min(fontCount, FontTableSize - 1); ++f)
                score.FontTable[std::size_t(f)].size = int(RoundHalfEven(score.FontTable[std::size_t(f)].size * fontRatio));
        score.ScoreSettings.barNumberFont = score.FontTable[0];
    }

    if (!isNew)
        RenumberAllBars(score, session, PerformanceTiming());

    {
        // The queued commands edit the score before its first page is drawn.
        childwin_detail::DrawingDisabled noDrawing(pageImage_);
        PlayQueuedMacros(score, session, settings_);
    }
    // The records' own layout, which the editing code reads, is made once
    // the load has placed every stave, and each edit's repaint keeps it up;
    // drawing only reads it.
    LayOutStaveRecords(score, EditDamage::Page());
    if (firstPage == FirstPage::Painted)
        pageImage_.drawall(session.CurrentPage());

    Frame().ShowStaveInfo();
    session.ObjectPending = false;
    // Music mode is set directly; its actions are shown as music mode has
    // them.
    session.EditMode = emMusic;
    SetModeActionStates(emMusic);
    UpdateMenus();
    Frame().ShowModeText();

    // The window shows the imported score as its commands left it, and
    // unmodified: its file beside the importer's source says the same, and
    // is written here, whole, for the first time when the importer's file
    // was held apart. The file as written is the one the score has seen, so
    // that saving it again replaces it without asking. A save that fails
    // (it says why) leaves the score modified, to be saved by the user. A
    // name chosen as free is never written over: where another program
    // took it meanwhile, the score takes the next free one.
    bool unsaved = false;
    if (importedAndQueued || importerFile_) {
        std::string name = files_.FileName();
        const bool saved =
            nextFreeFileName_
                ? SaveScoreUnderFreeName(score, session, settings_, name, nextFreeFileName_)
                : SaveScoreText(score, session, settings_, name, 0, score.NStaves, -1, settings_.SaveFormatCode, false, false);
        if (saved) {
            if (name != files_.FileName()) {
                score.ScoreFileName = name;
                files_.SetFileName(name);
                files_.SetCaption(name);
            }
            score.ScoreFileSeen = {name, platform::VersionOf(name)};
        } else {
            unsaved = true;
        }
    }
    importerFile_.reset();
    nextFreeFileName_ = nullptr;
    // Pagination and the load itself mark the score; what counts is whether
    // this window recovers an unsaved score.
    SetModified(recovering_ || unsaved);
    // Hints start off; the beginner's timer runs only at level 1.
    pageArea_.SetHintsActive(false);
    if (settings_.UserLevel != 1)
        status_.NoviceTimer()->stop();
    pageArea_.MainImage()->show();
    // The pointer is free until a stave is made current.
    pageArea_.RemoveWorkingAreaLimits();
    loadSucceeded_ = true;
    return true;
}

// ---------------------------------------------------------------------------
// The page image on screen

void TMDIChild::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pageArea_.PlaceImages(false);
    FormResize();
}

void TMDIChild::FillArea(QWidget* area)
{
    if (followed_)
        followed_->removeEventFilter(this);
    followed_ = area;
    setGeometry(area->rect());
    area->installEventFilter(this);
}

void spareimageMouseUp(TMDIChild& window, QMouseEvent& /*event*/)
{
    // The strip shown says which it is: a text being typed in it has taken
    // the mode.
    const bool header = window.Pointer()->HeaderStripShown();
    // While a text is typed the status line keeps the word, also after the
    // box has gone and past the boxes a run shows.
    const bool typing = window.Session().EditMode == emText;
    if (typing)
        ShowGuidance(window.Edit(), std::string("Not the working area: the ") + (header ? "header" : "footer")
                     + " is typed " + (header ? "above" : "below")
                     + " the red line; click there to move the text being typed.");
    std::array<int, 2>& shown = window.ChangeSettings().HintShowCounts;
    if (shown[1] >= 5)
        return;
    ++shown[1];
    char text[512];
    std::snprintf(text, sizeof text, LoadStr(kMsgNotWorkingArea).c_str(), header ? "header" : "footer",
                  header ? "above" : "below");
    // What the user goes on typing before reading the box is the text's.
    std::optional<KeysPastBox> keys;
    if (typing)
        keys.emplace(window, KeysPastBox::TypesText);
    // The installed message boxes place the box themselves.
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", text);
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* event)
{
    Score& score = EditedScore();
    EditSession& session = Session();
    if (watched == followed_ && event->type() == QEvent::Resize)
        setGeometry(followed_->rect());
    if (pageArea_.ScrollBox() && watched == pageArea_.ScrollBox()->viewport() && event->type() == QEvent::Resize)
        pageArea_.PlaceImages(false);
    if (pageArea_.ScrollBox() && watched == pageArea_.ScrollBox()->viewport() && event->type() == QEvent::Wheel) {
        auto& wheel = static_cast<QWheelEvent&>(*event);
        const QPoint delta = wheel.angleDelta();
        pageArea_.WheelScroll(delta.y() != 0 ? delta.y() : delta.x(), wheel.modifiers() != Qt::NoModifier);
        wheel.accept();
        return true;
    }
    if (watched == pageArea_.Content() && event->type() == QEvent::MouseMove && session.FocusStave >= 0 && session.FocusObject > 0) {
        DrawFocusHighlight(settings_.InkColour, false);
        edit_.hoverStave = -1;
        edit_.hoverObject = -1;
        pageArea_.MainImage()->update();
    }
    if (rulers_.RulerContextMenu(watched, event))
        return true;
    if (watched == pageArea_.ScrollBox() && event->type() == QEvent::ToolTip) {
        pageArea_.ShowPageHint(static_cast<QHelpEvent&>(*event).globalPos());
        return true;
    }
    if (watched == pageArea_.ScrollBox() && event->type() == QEvent::Leave && pageArea_.HintWindow())
        pageArea_.HintWindow()->hide();
    if (watched == pageArea_.SpareView() && event->type() == QEvent::MouseButtonRelease) {
        spareimageMouseUp(*this, static_cast<QMouseEvent&>(*event));
        return true;
    }
    if (watched == pageArea_.MainImage()) {
        // Mouse edits end at the command boundary as keys and menus do.
        using Handler = void (*)(const CommandContext&, QMouseEvent&);
        Handler handler = nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress: handler = MainImageMouseDown; break;
        case QEvent::MouseMove: handler = MainImageMouseMove; break;
        case QEvent::MouseButtonRelease: handler = MainImageMouseUp; break;
        case QEvent::MouseButtonDblClick: handler = MainImageDblClick; break;
        default: break;
        }
        if (event->type() == QEvent::Leave)
            pageArea_.PointerLeft();
        if (handler) {
            auto& mouse = static_cast<QMouseEvent&>(*event);
            if (event->type() == QEvent::MouseMove) {
                if (const std::optional<QPoint> kept = pageArea_.ConfinedPointer(mouse)) {
                    QMouseEvent moved(QEvent::MouseMove, QPointF(*kept), pageArea_.MainImage()->mapToGlobal(QPointF(*kept)),
                                      mouse.button(), mouse.buttons(), mouse.modifiers());
                    RunAtCommandBoundary(score, session, [&] { handler(Context(), moved); });
                    return true;
                }
            }
            RunAtCommandBoundary(score, session, [&] { handler(Context(), mouse); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMDIChild::keyPressEvent(QKeyEvent* event)
{
    if (!ScoreKeyDown(Context(), *event))
        QWidget::keyPressEvent(event);
}

void TMDIChild::keyReleaseEvent(QKeyEvent* event)
{
    if (!ScoreKeyUp(Context(), *event))
        QWidget::keyReleaseEvent(event);
}

bool TMDIChild::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        ScoreShortcutKeyDown(edit_, static_cast<QKeyEvent&>(*event));
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// Menus, tool bars and rulers

void TMDIChild::SetEditUnlocked(bool unlocked)
{
    editable_ = unlocked;
    if (commands_)
        commands_->SetChecked("acToggleEdit", unlocked);
}

// ---------------------------------------------------------------------------
// Closing

bool TMDIChild::FormCloseQuery()
{
    if (skipCloseQuestion_ || !Modified())
        return true;
    const ScoreWindowHooks& hooks = GetScoreWindowHooks();
    const int answer = hooks.closeQuestion ? hooks.closeQuestion() : childwin_detail::DefaultCloseQuestion();
    switch (answer) {
    case childwin_detail::CloseSave: {
        // The file commands' Save, unless the program put in its own.
        CommandContext context = Context();
        hooks.save ? hooks.save(context) : SaveScore(context);
        return !Modified();
    }
    case childwin_detail::CloseKeepOpen:
        return false;
    case childwin_detail::CloseDiscard:
        discarded_ = true;
        return true;
    default:
        return true;
    }
}

bool TMDIChild::QueryClose()
{
    if (closed_ || !FormCloseQuery())
        return false;
    // The answer stands: a close that follows does not ask again.
    if (discarded_) {
        ScoreWindow::SetModified(false);
        files_.UpdateCaption();
    }
    return true;
}

void TMDIChild::KeepUnsavedWork()
{
    if (!Modified() || !loadSucceeded_ || settings_.FolderNotWritable)
        return;
    // The program is ending: there is no one left to ask.
    std::string reason;
    if (!WriteAutoSaveFile(EditedScore(), Session(), settings_, files_.AutomaticCopy(), &reason))
        std::fprintf(stderr, "The score could not be kept for recovery: %s\n", reason.c_str());
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMDIChild::FormClose()
{
    Score& score = EditedScore();
    EditSession& session = Session();
    closed_ = true;
    activatetimer_->stop();
    menus_.RemoveMenus();
    settings_.MusicToolbarInvisible = HiddenButtonList(Context());
    pageArea_.SetCursorShape(0);
    session.SetCurrentPage(0);
    session.EditMode = emNone;
    // The play dialog's proximity and grace notes, as it last showed them;
    // it shows the score's own and puts what the user changes there.
    const TPlayForm* play = FindPlayForm(Context());
    WriteSettingInteger("Sound", "Proximity", play ? play->GetGranularity() : score.ScoreSettings.proximity);
    WriteSettingBool("Sound", "Gracenotes", play ? play->GetIncludeGrace() : score.ScoreSettings.playgracenotes);
    for (std::string& line : score.ScoreSettings.textLines)
        line.clear();
    settings_.ScoreWindowExists = false;
    emit scoreWindowClosed();
}

TMDIChild::~TMDIChild()
{
    FormDestroy();
    pageImage_.SetScreen(nullptr);
}

TextEntryView& TMDIChild::TextEntry()
{
    if (!textEntryView_)
        textEntryView_ = std::make_unique<WindowTextView>(Context(), typedTextShown_);
    return *textEntryView_;
}

void TMDIChild::ToggleBeam() { ::ToggleBeam(Context()); }

bool TMDIChild::ChooseShape() { return ModeHooks().chooseShape && ModeHooks().chooseShape(Context()); }

void TMDIChild::RecoverFrom(AutoSaveCopy copy)
{
    files_.AutomaticCopy() = std::move(copy);
    SetRecovering(true);
    SetModified(true);
}

bool TMDIChild::HasOptions() const { return bool(GetScoreWindowHooks().options); }

bool TMDIChild::EditOptions(int page) { return GetScoreWindowHooks().options(Context(), page); }

void TMDIChild::FormDestroy()
{
    Score& score = EditedScore();
    EditSession& session = Session();
    if (!closed_) {
        settings_.ScoreWindowExists = false;
        session.EditMode = emNone;
    }
    menus_.RemoveMenus();
    settings_.MusicToolbarInvisible = HiddenButtonList(Context());
    pageArea_.SetCursorShape(0);
    // A word on how to go on in this window has nothing left to speak of.
    TakeBackGuidance(edit_);
    if (FeedbackWindowHooks().session == &session)
        SetFeedbackWindowHooks({});
    if (&CurrentBlockView() == blockView_.get())
        SetBlockView(nullptr);
    FreeAllStaves(score);
    session.CurStave = 0;
    spareStave_.reset();
    UndoClose();

    // The window's automatic copy goes once the user saved or discarded the
    // score it holds; a copy holding work that is still unsaved, or one the
    // window could not read, stays for the next start. Copies of other
    // windows and programs are never touched.
    if (loadSucceeded_ && (discarded_ || !Modified()))
        files_.AutomaticCopy().Remove();
    else
        files_.AutomaticCopy().Release();

    QGuiApplication::setApplicationDisplayName("Scorvane 6");
}

// ---------------------------------------------------------------------------

std::unique_ptr<TMDIChild> LoadScoreForPrinting(FrameSettings& settings, const std::string& fileName)
{
    auto window = std::make_unique<TMDIChild>(settings);
    window->SetFileName(fileName);
    if (!window->LoadScore(TMDIChild::FirstPage::Unpainted))
        return nullptr;
    return window;
}

TMDIChild* OpenScoreWindow(QWidget* frame, FrameSettings& settings, const std::string& fileName,
                           const std::string& caption, ScoreWindowStart start)
{
    QWidget* area = frame;
    if (auto* mainWindow = qobject_cast<QMainWindow*>(frame); mainWindow && mainWindow->centralWidget())
        area = mainWindow->centralWidget();
    auto* window = new TMDIChild(settings, area, start);
    window->EditedScore().ScoreFileName = fileName;
    window->setObjectName("MDIChild");
    window->SetFileName(fileName);
    window->Files()->SetCaption(caption);
    window->SetRecovering(start.recovered);
    window->SetModified(start.recovered);
    if (area)
        window->FillArea(area);
    window->show();
    return window;
}
