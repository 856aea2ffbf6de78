#pragma once

// What a score command works on: the score, the editing session on it and
// a view of the window that shows them. A command asks the view to repaint,
// to show a stave or an object, to set the cursor or the status text, to
// switch the mode and for the parent of its dialogs; everything else it
// reads and changes in the score and the session. The score window is the
// view the program runs commands on; a test may run one on a view of its
// own that records what the command asked.

#include "model/score_window.h"
#include "render/gui/page_view.h"

#include <cstdint>
#include <string>

class QImage;
struct FrameSettings;
class QToolBar;
class ViewToolBars;
class QWidget;
class FileCommandWindow;
class ScoreCommands;
class TextEntryView;
class DrawSurface;
struct Point;
struct EditSession;
struct TEditState;
struct Score;
struct WorkingAreaLimits;

// The sides of the window a tool bar can lie along, in the order the main
// bar turns (the stored Toolbarposition).
enum TToolBarSide : int { tsTop = 0, tsRight = 1, tsBottom = 2, tsLeft = 3 };

// The rulers beside the page: shown or hidden (drawn at once or with the
// next page), and the marks of the pointer's place on them.
class ViewRulers {
public:
    virtual ~ViewRulers() = default;
    virtual void ShowRulers(bool show, bool draw) = 0;
    virtual void TrackRulers(int x, int y) = 0;
};

// The view's file: the file commands' side of it, closing, printing and the
// name of the file the score was read from.
class FileActions {
public:
    virtual ~FileActions() = default;
    // The view as the file commands see it (its caption and their dialogs).
    virtual FileCommandWindow& FileCommands() = 0;
    // Closes the view (asking about a modified score).
    virtual void Close() = 0;
    // Prints the score, sets up the printer, previews the page pair.
    virtual void Print() = 0;
    virtual void PrintSetup() = 0;
    virtual void Preview() = 0;
    virtual const std::string& FileName() const = 0;
};

// The area the pointer works in: the widget that shows the page image, the
// scrolling of the view, the working area's band of staves, the insertion
// point, the screen's cursor and the mode hints over the page.
class PointerArea {
public:
    virtual ~PointerArea() = default;
    virtual QWidget* MainImage() const = 0;
    // The pointer's shape over the whole screen while Ctrl is held (0 gives
    // the screen back its own).
    virtual void SetCursorShape(int cursor) = 0;
    // A step of the view (atLimit: it could not move).
    virtual void imagescroll(int dx, int dy, bool& atLimit) = 0;
    // Scrolls until the page point lies inside the view's margins.
    virtual void ScrollToPoint(const Point& point) = 0;
    // The insertion point's x on the current stave, and whether it shows
    // on the page image.
    virtual void SetInsertX(int x) = 0;
    virtual bool StaveCursorShown() const = 0;
    // The working area's band of staves.
    virtual void SetWorkingAreaLimits(int first, int last) = 0;
    virtual const WorkingAreaLimits& WorkingArea() const = 0;
    // The mode hints over the page.
    virtual void SetHintsActive(bool active) = 0;
    virtual void SetModeHint(int id) = 0;
};

// What the main tool bar's button menus remember in a view.
struct MainBarState {
    std::string rightClicked;   // the button last right-clicked
    bool firstHide = true;      // no button hidden yet in this view
};

// The view builds on the engine's face of the window (ScoreWindow): its
// repaints, paging, current stave, pointer, modes and menus are that face's,
// and the view is the window of the session it shows.
class ScoreView : public ScoreWindow {
public:
    // The view is the window of `session`, which outlives it.
    explicit ScoreView(EditSession& session) : ScoreWindow(session) {}
    ~ScoreView() override = default;

    // The pointer's shape over the page (a cursor number of the mode table).
    virtual void SetImageCursor(int cursor) = 0;
    // A short status text, shown until the flash timer's next tick.
    virtual void FlashMessage(const std::string& text) = 0;
    // The view's own widget: the parent of a command's dialogs, menus and
    // windows (and where it finds those it opened before).
    virtual QWidget* DialogParent() = 0;

    // Brings the action states in line with the state.
    virtual void UpdateActionStates() = 0;
    // The commands of the view, for their enabled and checked states and
    // to run one from another.
    virtual ScoreCommands& Commands() = 0;
    // The program's settings as the frame keeps them: read where a command
    // reads them, and changed through ChangeSettings, so the frame writes
    // the change back.
    virtual const FrameSettings& Settings() const = 0;
    virtual FrameSettings& ChangeSettings() = 0;

    // The parts of the window a view may have or lack (null: it has none,
    // and the commands that need one are disabled): the page image, the
    // rulers, the file actions, the pointer area and the tool bars.
    virtual PageView* Pages() = 0;
    virtual ViewRulers* Rulers() = 0;
    virtual FileActions* Files() = 0;
    virtual PointerArea* Pointer() = 0;
    virtual ViewToolBars* ToolBars() = 0;

    // "Lock/unlock for editing".
    virtual bool IsEditable() const = 0;
    virtual void SetEditUnlocked(bool unlocked) = 0;
    // The view text entry draws the typed text on.
    virtual TextEntryView& TextEntry() = 0;
    // The view's own editing state: its modes, pointer, keyboard, pending
    // object and the text being typed in it.
    virtual TEditState& Edit() = 0;
    // The shapes window's choice of a shape for shape mode; false when none
    // was chosen (or there is no shapes window).
    virtual bool ChooseShape() = 0;
    // The options dialog the program offers for the view, on a page (-1:
    // the page it was left on): whether there is one, and true from it when
    // the page is to be redrawn.
    virtual bool HasOptions() const = 0;
    virtual bool EditOptions(int page) = 0;
};

// The view's tool bars by name (null for another name), and a bar only
// once it is made; the side the main tool bar lies along (TToolBarSide),
// and what its button menus remember.
class ViewToolBars {
public:
    virtual ~ViewToolBars() = default;
    virtual QToolBar* ToolBar(const std::string& name) const = 0;
    virtual QToolBar* FilledToolBar(const std::string& name) const = 0;
    virtual int MainToolBarSide() const = 0;
    virtual void SetMainToolBarSide(int side) = 0;
    virtual MainBarState& MainBar() = 0;
};

struct CommandContext {
    Score& score;
    EditSession& session;
    ScoreView& view;
    // The view's settings, to read; a change goes through the view.
    const FrameSettings& settings;
};

// Whether the view has a part of the window (the enabled tests of the
// commands that need it).
inline bool HasPages(const CommandContext& context) { return context.view.Pages() != nullptr; }
inline bool HasRulers(const CommandContext& context) { return context.view.Rulers() != nullptr; }
inline bool HasFiles(const CommandContext& context) { return context.view.Files() != nullptr; }
inline bool HasToolBars(const CommandContext& context) { return context.view.ToolBars() != nullptr; }

// A tool bar of the view by name; none without tool bars.
inline QToolBar* ToolBarOf(ScoreView& view, const std::string& name)
{
    return view.ToolBars() ? view.ToolBars()->ToolBar(name) : nullptr;
}

// The widget that shows the page image; none without a pointer area.
inline QWidget* PageWidget(ScoreView& view) { return view.Pointer() ? view.Pointer()->MainImage() : nullptr; }
