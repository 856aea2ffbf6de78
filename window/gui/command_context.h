#pragma once

// What a score command works on: the score, the editing session on it and
// a narrow view of the window that shows them. A command asks the view to
// repaint, to show a stave or an object, to set the cursor or the status
// text and for the parent of its dialogs; everything else it reads and
// changes in the score and the session. The score window is the view the
// program runs commands on; a test may run one on a view of its own.

#include <cstdint>
#include <string>

class QImage;
class QToolBar;
class QWidget;
class FileCommandWindow;
class ScoreCommands;
class TextEntryView;
class DrawSurface;
struct EditDamage;
struct EditSession;
struct Score;

// What the main tool bar's button menus remember in a view.
struct MainBarState {
    std::string rightClicked;   // the button last right-clicked
    bool firstHide = true;      // no button hidden yet in this view
};

class ScoreView {
public:
    virtual ~ScoreView() = default;

    // Repaints the damaged part of the page shown.
    virtual void Repaint(const EditDamage& damage) = 0;
    // Makes the stave current and, when it lies on another page, shows and
    // redraws that page.
    virtual void GotoStave(int stave, bool redraw) = 0;
    virtual void GotoPage(int page, bool draw) = 0;
    virtual void SetCurrentStave(int stave, bool show = true) = 0;
    // Points at an object of a stave (the focus object).
    virtual void PointAtObject(int stave, int object) = 0;
    // Moves the pointer to a page point.
    virtual void MovePointerTo(int x, int y) = 0;
    // Shows or hides the insertion point on the current stave.
    virtual void ShowStaveCursor(bool show) = 0;
    // The pointer's shape over the page (a cursor number of the mode table).
    virtual void SetImageCursor(int cursor) = 0;
    // A short status text, shown until the flash timer's next tick.
    virtual void FlashMessage(const std::string& text) = 0;
    // The widget a command's dialogs and message boxes are children of.
    virtual QWidget* DialogParent() = 0;

    // Switches the editing mode (EditMode), tidying the old one.
    virtual void SetMode(std::uint8_t mode) = 0;
    // Brings the menus and the action states in line with the state.
    virtual void UpdateMenus() = 0;
    virtual void UpdateActionStates() = 0;
    // The commands of the view, for their enabled and checked states and
    // to run one from another.
    virtual ScoreCommands& Commands() = 0;

    // The page image: its size in pixels (its height is the usable page
    // height that pagination fills), its making for the paper and stave
    // size, its pixels and a surface to draw on, and the widget that shows
    // it.
    virtual int PageImageWidth() const = 0;
    virtual int PageImageHeight() const = 0;
    virtual bool AllocatePageImage() = 0;
    virtual void UpdatePageExtent() = 0;
    virtual QImage& PageBitmap() = 0;
    virtual DrawSurface PageSurface() = 0;
    virtual QWidget* MainImage() const = 0;
    // Paints a whole page (0: the header and footer page) and shows it.
    virtual void drawall(int page) = 0;
    // The redraw commands: the current stave's system, the current stave,
    // the whole page.
    virtual void RedrawSystem1Click() = 0;
    virtual void Redrawstave1Click() = 0;
    virtual void acRedrawExecute() = 0;
    // Redraws a stave's system as the whole page draws it.
    virtual void RedrawStave(int stave) = 0;
    // The header (or footer) texts of the page-level stave.
    virtual void DrawHeaderFooterStave(bool header) = 0;
    // The insertion point's x on the current stave.
    virtual void SetInsertX(int x) = 0;

    // Paging: the Page menu's steps and their keys.
    virtual void NextpageClick() = 0;
    virtual void PreviousPageClick() = 0;
    virtual void Pagenumber1Click() = 0;
    virtual void acTopExecute() = 0;
    virtual void acEndExecute() = 0;
    virtual void acPageTopExecute() = 0;
    virtual void acPageBottomExecute() = 0;
    virtual void acNextpageExecute() = 0;
    virtual void acPrevPageExecute() = 0;
    virtual void RepaginateitemClick() = 0;
    // The rulers: shown or hidden, and their menu's items.
    virtual void ShowRulers(bool show, bool draw) = 0;
    virtual void miRulerClick() = 0;
    virtual void miHideClick() = 0;
    virtual void miChangeUnitsClick() = 0;

    // The user's Undo (with its confirmation).
    virtual void acUndoExecute() = 0;
    // "Lock/unlock for editing".
    virtual bool IsEditable() const = 0;
    virtual void SetEditUnlocked(bool unlocked) = 0;
    // Leaves text entry, and the view text entry draws the typed text on.
    virtual void AbandonTextEntry() = 0;
    virtual TextEntryView& TextEntry() = 0;
    // The shapes window's choice of a shape for shape mode; false when none
    // was chosen (or there is no shapes window).
    virtual bool ChooseShape() = 0;
    // The beam key on the focus note.
    virtual void ToggleBeam() = 0;
    // Ends line mode and curve mode (the curve drawn so far is kept).
    virtual void EndLineMode() = 0;
    virtual void EndCurveMode() = 0;
    // The options dialog the program offers for the view, on a page (-1:
    // the page it was left on): whether there is one, and true from it when
    // the page is to be redrawn.
    virtual bool HasOptions() const = 0;
    virtual bool EditOptions(int page) = 0;
    // Marks the score modified (or saved).
    virtual void SetModified(bool modified) = 0;
    // The view as the file commands see it (its caption and their dialogs).
    virtual FileCommandWindow& FileCommands() = 0;
    // Closes the view (asking about a modified score).
    virtual void acCloseExecute() = 0;
    // Prints the score, sets up the printer, previews the page pair.
    virtual void Print() = 0;
    virtual void PrintSetup() = 0;
    virtual void Preview() = 0;
    // The file the score was read from.
    virtual const std::string& FileName() const = 0;
    // The view's tool bars by name (null for another name), and a bar only
    // once it is made.
    virtual QToolBar* ToolBar(const std::string& name) const = 0;
    virtual QToolBar* FilledToolBar(const std::string& name) const = 0;
    // The side the main tool bar lies along (TToolBarSide), and what its
    // button menus remember.
    virtual int MainToolBarSide() const = 0;
    virtual void SetMainToolBarSide(int side) = 0;
    virtual MainBarState& MainBar() = 0;
};

struct CommandContext {
    Score& score;
    EditSession& session;
    ScoreView& view;
};
