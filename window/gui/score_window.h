#pragma once

// The score window: the one document window of the frame, filling the
// frame's client area, with the page image in a scroll box. It owns the
// score it edits, the editing session on it and the page image; it loads
// the score 200 ms after it was created (so that it is on screen first),
// marks its caption " (modified)" while the score has unsaved changes, asks
// before a modified score is closed, and the score goes with it.
//
// While it lives it is the ScoreWindow of its session.

#include "files/auto_save_copy.h"
#include "model/frame.h"
#include "model/geometry_utils.h"
#include "model/score.h"
#include "model/stave_copies.h"
#include "render/gui/page_image.h"
#include "window/gui/command_context.h"
#include "window/gui/score_files.h"
#include "window/gui/score_menus.h"
#include "window/gui/score_page_area.h"
#include "window/gui/score_rulers.h"
#include "window/gui/score_tool_bars.h"
#include "window/gui/score_status.h"
#include "window/edit_state.h"
#include "window/working_area.h"

#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QScrollArea;
class QTimer;
class QToolBar;
class ScoreCommands;
class TMDIChild;
class QtFileCommandWindow;
class WindowTextView;

// Pieces that other parts of the program supply to the score window; each
// may be left empty.
struct ScoreWindowHooks {
    // The template chooser, shown at creation for a new score: the index of
    // the chosen template in TemplateList, or -1, or NewScoreCancelled
    // (window/gui/file_commands.h), after which the window closes without a
    // score. It may set the window's wizard request instead. Without it the
    // file commands' chooser asks.
    std::function<int(const CommandContext& context)> chooseTemplate;
    // The Save a close asks for (without it the file commands' Save); the
    // close goes on only when the score is no longer modified afterwards.
    std::function<void(CommandContext& context)> save;
    // The close question for a modified score: 1 save, 2 keep the window,
    // 900 close without saving. Without it a Yes / No / Cancel box asks.
    std::function<int()> closeQuestion;
    // The frame's options command for this window, the dialog opened on
    // that page (-1: the page it was left on); true when the page is to be
    // redrawn.
    std::function<bool(const CommandContext& context, int page)> options;
};
void SetScoreWindowHooks(ScoreWindowHooks hooks);
const ScoreWindowHooks& GetScoreWindowHooks();

// The score and session a score window owns, and the frame's settings it
// works with: a base of its own, so that they are made before, and outlive,
// the bases that keep them (the window of the session among them).
struct OwnedScore {
    explicit OwnedScore(FrameSettings& settings) : settings_(settings) {}
    Score ownedScore_;
    EditSession ownedSession_;
    FrameSettings& settings_;
};

class TMDIChild : public QWidget,
                  private virtual OwnedScore,
                  public ScoreView {
    Q_OBJECT
public:
    // Sets the window up, on an empty score of its own, started as `start`
    // says, and arms the load timer. The window works with the settings it
    // is handed (the frame's), which outlive it.
    explicit TMDIChild(FrameSettings& settings, QWidget* parent = nullptr, ScoreWindowStart start = {});
    // Frees the score, the undo ring and the window's images.
    ~TMDIChild() override;

    // The file the load reads (the frame's open dialog's name).
    void SetFileName(const std::string& fileName) { files_.SetFileName(fileName); }
    // The window recovers a score (an automatic copy, or a score built for
    // it): the score stays marked modified after loading.
    void SetRecovering(bool recovering) { recovering_ = recovering; }
    // The window takes up an automatic copy that a program which has gone
    // left: the score is read from the copy, goes under the name the copy
    // records, and stays marked modified; the copy is this window's own from
    // now on. Before the load.
    void RecoverFrom(AutoSaveCopy copy);

    // ScoreWindow
    void SetModified(bool modified) override;
    void StoreTypedText() override;
    // The page calls go to the window's page image.
    const ProgramOptions& Options() const override { return settings_; }
    bool AllocatePageImage() override { return pageImage_.AllocatePageImage(); }
    void UpdatePageExtent() override { pageImage_.UpdatePageExtent(); }
    // The damaged staves' records are laid out, drawn or not, then the
    // page image repaints them.
    void Repaint(const EditDamage& damage) override
    {
        LayOutStaveRecords(ownedScore_, damage);
        pageImage_.Repaint(damage);
    }
    // The whole score from the first bar's number; not while an object in
    // hand holds a slot of its stave that packing must not see.
    void NumberBars() override;
    // The object lit under the pointer and the first one selected stay
    // those objects.
    void ObjectsMoved(int stave, int count, const std::array<std::uint8_t, 256>& where) override;

    // Loads or builds the score, once; false when the score could not be
    // loaded or its page image not made. The first page is painted into
    // the page image unless the caller only prints: the print run draws
    // every page itself, and a page image never painted takes no memory.
    enum class FirstPage { Painted, Unpainted };
    bool LoadScore(FirstPage firstPage = FirstPage::Painted);
    bool Loaded() const { return loaded_; }
    bool LoadSucceeded() const { return loadSucceeded_; }
    int TemplateIndex() const { return templateIndex_; }
    // The load timer is still waiting.
    bool LoadPending() const;

    // "Lock/unlock for editing": objects may be edited while unlocked.
    bool IsEditable() const override { return editable_; }
    void SetEditUnlocked(bool unlocked) override;

    // Fills the area (the frame's client area) and follows its size.
    void FillArea(QWidget* area);

    // The session is ending: asks about a modified score as closing does;
    // false when the user chose to keep the window (or its save failed). A
    // discarded score counts as settled from then on.
    bool QueryClose();
    // The session is ending and the user cannot be asked: a modified score
    // is written to the automatic-save file, which then stays for the next
    // start.
    void KeepUnsavedWork();

    // The window's commands (menus, shortcuts, tool bars).
    ScoreCommands& Commands() override { return *commands_; }
    // The score this window edits and the editing session on it (what the
    // window's commands and handlers work on): they live as long as the
    // window.
    Score& EditedScore() { return ownedScore_; }
    const Score& EditedScore() const { return ownedScore_; }
    EditSession& Session() { return ownedSession_; }
    const EditSession& Session() const { return ownedSession_; }
    // The page image the window shows.
    TPageImage& PageImage() { return pageImage_; }
    // What a command run in this window works on: its score, its session
    // and the window as their view.
    CommandContext Context() { return {ownedScore_, ownedSession_, *this, settings_}; }
    // The frame's settings, which the window is handed when it is made.
    const FrameSettings& Settings() const override { return settings_; }
    FrameSettings& ChangeSettings() override { return settings_; }
    QWidget* DialogParent() override { return this; }
    // The page image, as a command's view.
    PageView* Pages() override { return &pageImage_; }
    ScoreRulers* Rulers() override { return &rulers_; }
    ScoreFiles* Files() override { return &files_; }
    ScorePageArea* Pointer() override { return &pageArea_; }
    ScoreToolBars* ToolBars() override { return &toolBars_; }
    // Text entry's view of this window (text_typing.h).
    TextEntryView& TextEntry() override;
    TEditState& Edit() override { return edit_; }
    bool ChooseShape() override;
    bool HasOptions() const override;
    bool EditOptions(int page) override;

    // ---- Editing modes and action states (edit_modes.cpp)

    // The only way modes change: tidies what the old mode left, prepares
    // the new one and brings actions, menus, tool bars and cursor in line.
    // Nothing happens when the mode is already current.
    void SetMode(std::uint8_t mode) override;
    // The menu items for the mode, the pending object and the user level;
    // the action states first.
    void UpdateMenus() override;
    void DropObjectInHand() override;
    // The navigation and stave actions for the mode and position.
    void UpdateActionStates() override;
    void SetUndoEnabled(bool enabled) override;
    // The beam key on the focus note (note_editing.cpp).
    void ToggleBeam() override;
    // The page area the text being typed covered when it was last shown.
    QRect& TypedTextShown() { return typedTextShown_; }
    // Highlights the object of the current stave at the insertion point.
    void HighlightAtInsertion();
    // The user's Undo: only in music mode, after confirmation 719.
    void acUndoExecute();
    // The pointer's shape over the page image (a cursor number of the mode
    // table, ModeCursorNumber).
    void SetImageCursor(int cursor) override;

    // ---- Status messages, hints and timers (status_messages.cpp)

    // Shows the text in the frame's mode panel until the flash timer's next
    // tick.
    void FlashMessage(const std::string& text) override { status_.FlashMessage(text); }
    // The timers of flashed messages and beginner's hints.
    ScoreStatus& Status() { return status_; }

    // ---- Scrolling, rulers and page navigation (navigation.cpp, rulers.cpp)

    void SetCurrentStave(int stave, bool show = true) override;
    void GotoStave(int stave, bool redraw) override;
    void GotoPage(int page, bool draw) override;
    // The frame's page tabs follow the page shown and the page count.
    void PagesChanged() override;
    void PointAtObject(int stave, int object) override;
    void FocusLetGo() override;
    void MovePointerTo(int x, int y) override;
    void ShowStaveCursor(bool show) override;
    void DrawInsertMarker(bool show) override;

    // The window's menus on the frame's menu bar.
    const ScoreMenus& Menus() const { return menus_; }

signals:
    // The window has closed; it is freed right after.
    void scoreWindowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Tab and Shift+Tab step the focus object, never the keyboard focus.
    bool focusNextPrevChild(bool) override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void activatetimerTimer();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void FormResize();
    // The mode's entry and the old mode's tidying (SetMode's steps 7 and 8).
    bool EnterMode(std::uint8_t mode, const Point& pointer);
    void LeaveMode(std::uint8_t mode);
    void SetModeActionStates(std::uint8_t mode);

    // The page image, on the window's score and session, shown by the page
    // area.
    TPageImage pageImage_;
    bool recovering_ = false;
    // The importer's file the load reads (ScoreWindowStart::importerFile),
    // let go once the score is saved under the window's own name.
    std::shared_ptr<const platform::HeldTemporaryFile> importerFile_;
    // The next free name for the first save (ScoreWindowStart::
    // nextFreeFileName), let go with the importer's file.
    std::function<std::string()> nextFreeFileName_;
    bool loaded_ = false;
    bool loadSucceeded_ = false;
    bool closed_ = false;
    bool skipCloseQuestion_ = false;
    // The user took back the new score in the template chooser.
    bool newScoreCancelled_ = false;
    // The user chose to close without saving.
    bool discarded_ = false;
    bool editable_ = false;
    int templateIndex_ = -1;
    std::unique_ptr<TStave> spareStave_;
    std::unique_ptr<ScoreCommands> commands_;
    // What the block operations draw on the page image.
    class BlockPageView;
    std::unique_ptr<BlockPageView> blockView_;
    QRect typedTextShown_;
    // Where the caret was last taken off (DrawInsertMarker), so that putting
    // it back there does not scroll the view.
    struct CaretPlace {
        Point at;
        std::uint16_t page = 0;
        bool operator==(const CaretPlace&) const = default;
    };
    std::optional<CaretPlace> caretHiddenAt_;
    // The scroll box with the page image, scrolling, the working area and
    // the hints over the page: the page image's screen.
    ScorePageArea pageArea_;
    // The file the score is read from, and its automatic copy.
    ScoreFiles files_;
    // The window's menus on the frame's menu bar.
    ScoreMenus menus_;
    // The rulers beside the scroll box.
    ScoreRulers rulers_;
    // The tool bars along the sides of the page area.
    ScoreToolBars toolBars_;

    QTimer* activatetimer_ = nullptr;
    // The timers of flashed messages and beginner's hints.
    ScoreStatus status_;
    QWidget* followed_ = nullptr;
    std::unique_ptr<WindowTextView> textEntryView_;
    // The window's own editing state.
    TEditState edit_;
};

// A click on the strip beside the header or footer working area (the
// window's spare image): the warning that it is not the working area (shown
// five times, counted in HintShowCounts[1]).
void spareimageMouseUp(TMDIChild& window, QMouseEvent& event);

// The frame's way to open the score window on a file: creates the window
// inside the frame's client area (its central widget when it has one),
// captioned `caption`, started as `start` says (a recovered file marked
// modified); the score is loaded 200 ms later. The window frees itself when
// it closes (connect to scoreWindowClosed to hear of it). The window works
// with `settings`, which outlive it.
TMDIChild* OpenScoreWindow(QWidget* frame, FrameSettings& settings, const std::string& fileName,
                           const std::string& caption, ScoreWindowStart start);
