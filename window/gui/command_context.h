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
class QWidget;
class FileCommandWindow;
class ScoreCommands;
class TextEntryView;
class DrawSurface;
struct Point;
struct EditSession;
struct Score;
struct WorkingAreaLimits;

// The sides of the window a tool bar can lie along, in the order the main
// bar turns (the stored Toolbarposition).
enum TToolBarSide : int { tsTop = 0, tsRight = 1, tsBottom = 2, tsLeft = 3 };

// What the main tool bar's button menus remember in a view.
struct MainBarState {
    std::string rightClicked;   // the button last right-clicked
    bool firstHide = true;      // no button hidden yet in this view
};

// The view builds on the engine's face of the window (ScoreWindow): its
// repaints, paging, current stave, pointer, modes and menus are that face's,
// and the view is the window of the session it shows.
class ScoreView : public virtual ScoreWindow {
public:
    ~ScoreView() override = default;

    // The pointer's shape over the page (a cursor number of the mode table).
    virtual void SetImageCursor(int cursor) = 0;
    // The pointer's shape over the whole screen while Ctrl is held (0 gives
    // the screen back its own).
    virtual void SetCursorShape(int /*cursor*/) { Missing("SetCursorShape"); }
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

    // The parts of the window a view may have or lack (null: it has none;
    // the commands that need one are disabled without it).
    // The page image: its pixels, a surface to draw on and its redraws.
    virtual PageView* Pages() = 0;

    // The rest of what the score window offers its commands: the page
    // image, paging and rulers, tool bars, text entry, the file and print
    // commands and the options. A view without them (a test's) leaves them
    // out, and a command that reaches for one fails loudly.

    // The widget that shows the page image.
    virtual QWidget* MainImage() const { Missing("MainImage"); }
    // Scrolls until the page point lies inside the view's margins.
    virtual void ScrollToPoint(const Point& /*point*/) { Missing("ScrollToPoint"); }
    // The insertion point's x on the current stave.
    virtual void SetInsertX(int /*x*/) { Missing("SetInsertX"); }
    // Whether the insertion point shows on the page image.
    virtual bool StaveCursorShown() const { Missing("StaveCursorShown"); }

    // Paging that a block in hand or the working area follows: the next
    // and previous page, the score's first and last stave.
    virtual void NextpageClick() { Missing("NextpageClick"); }
    virtual void PreviousPageClick() { Missing("PreviousPageClick"); }
    virtual void acTopExecute() { Missing("acTopExecute"); }
    virtual void acEndExecute() { Missing("acEndExecute"); }
    // The rulers: shown or hidden, and their menu's items.
    virtual void ShowRulers(bool /*show*/, bool /*draw*/) { Missing("ShowRulers"); }
    virtual void miRulerClick() { Missing("miRulerClick"); }
    virtual void miHideClick() { Missing("miHideClick"); }
    virtual void miChangeUnitsClick() { Missing("miChangeUnitsClick"); }
    // What the mouse and the drawing tools move besides the page: a step of
    // the view (atLimit: it could not move), the rulers' marks at the
    // pointer, the working area's band of staves, a stave and k staves
    // either side cleared and drawn again, the page area the typed text
    // covered when last shown, and the mode hints over the page.
    virtual void imagescroll(int /*dx*/, int /*dy*/, bool& /*atLimit*/) { Missing("imagescroll"); }
    virtual void TrackRulers(int /*x*/, int /*y*/) { Missing("TrackRulers"); }
    virtual void SetWorkingAreaLimits(int /*first*/, int /*last*/) { Missing("SetWorkingAreaLimits"); }
    virtual const WorkingAreaLimits& WorkingArea() const { Missing("WorkingArea"); }
    virtual void SetHintsActive(bool /*active*/) { Missing("SetHintsActive"); }
    virtual void SetModeHint(int /*id*/) { Missing("SetModeHint"); }

    // "Lock/unlock for editing".
    virtual bool IsEditable() const { Missing("IsEditable"); }
    virtual void SetEditUnlocked(bool /*unlocked*/) { Missing("SetEditUnlocked"); }
    // The view text entry draws the typed text on.
    virtual TextEntryView& TextEntry() { Missing("TextEntry"); }
    // The shapes window's choice of a shape for shape mode; false when none
    // was chosen (or there is no shapes window).
    virtual bool ChooseShape() { Missing("ChooseShape"); }
    // The options dialog the program offers for the view, on a page (-1:
    // the page it was left on): whether there is one, and true from it when
    // the page is to be redrawn.
    virtual bool HasOptions() const { Missing("HasOptions"); }
    virtual bool EditOptions(int /*page*/) { Missing("EditOptions"); }
    // The view as the file commands see it (its caption and their dialogs).
    virtual FileCommandWindow& FileCommands() { Missing("FileCommands"); }
    // Closes the view (asking about a modified score).
    virtual void acCloseExecute() { Missing("acCloseExecute"); }
    // Prints the score, sets up the printer, previews the page pair.
    virtual void Print() { Missing("Print"); }
    virtual void PrintSetup() { Missing("PrintSetup"); }
    virtual void Preview() { Missing("Preview"); }
    // The file the score was read from.
    virtual const std::string& FileName() const { Missing("FileName"); }
    // The view's tool bars by name (null for another name), and a bar only
    // once it is made.
    virtual QToolBar* ToolBar(const std::string& /*name*/) const { Missing("ToolBar"); }
    virtual QToolBar* FilledToolBar(const std::string& /*name*/) const { Missing("FilledToolBar"); }
    // The side the main tool bar lies along (TToolBarSide), and what its
    // button menus remember.
    virtual int MainToolBarSide() const { Missing("MainToolBarSide"); }
    virtual void SetMainToolBarSide(int /*side*/) { Missing("SetMainToolBarSide"); }
    virtual MainBarState& MainBar() { Missing("MainBar"); }

protected:
    [[noreturn]] static void Missing(const char* what);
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
