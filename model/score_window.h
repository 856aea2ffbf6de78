#pragma once

// What the model, files and layout tell the score window: the part of the
// page an edit damaged, the modified flag, the stave or page to show, modes
// and menu state, and the page image's size. The engine never draws: the
// window repaints what an edit reports (see EditTransaction). The engine
// reaches the window through the session it works on (EditSession::Window):
// a window made on a session shows it for as long as the window lives; a
// session no window shows has one of its own that only keeps the state
// that later queries read back.

#include "model/program_settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class HeldTemporaryFile;
}

struct EditSession;

// The ABC header fields whose texts a score imported from ABC keeps
// (TScoreSettings::ABCHeaderTextFields): T, C, G, Z, A, O, R, D, B, F, N, S.
inline constexpr std::size_t ABCHeaderTextCount = 12;

// The part of the page an edit changed: a band of staves, or the whole page.
struct EditDamage {
    bool page = false;
    int first = 0;   // staves first..last; none while last < first
    int last = -1;

    bool Empty() const { return !page && last < first; }
    void AddStaves(int a, int b);
    void AddPage() { page = true; }
    bool operator==(const EditDamage&) const = default;

    static EditDamage Page()
    {
        EditDamage d;
        d.page = true;
        return d;
    }
    static EditDamage Staves(int first, int last)
    {
        EditDamage d;
        d.AddStaves(first, last);
        return d;
    }
};

// What a new score window starts with.
struct ScoreWindowStart {
    // File New: an empty score, for which the template chooser may be
    // offered.
    bool newScore = false;
    // The new score's first system was built with the construction wizard.
    bool wizard = false;
    // The file is a recovered one (the automatic-save file, or a score
    // built for the window): the score starts modified.
    bool recovered = false;
    // The text fields of the ABC tune the file was imported from
    // (TScoreSettings::ABCHeaderTextFields), which the file does not hold.
    std::array<std::string, ABCHeaderTextCount> abcHeaderTexts{};
    // The importer's file that the window reads, held beside the window's
    // file until the score read from it is saved there; none when the
    // window reads its own file.
    std::shared_ptr<const platform::HeldTemporaryFile> importerFile = nullptr;
    // For a file name chosen as one no file had (an imported tune's), which
    // the window's first save writes: the next such name, which the score
    // takes where another program took the chosen one meanwhile; empty for
    // a name whose file the save replaces.
    std::function<std::string()> nextFreeFileName = nullptr;
};

class ScoreWindow {
public:
    // The window of `session`, which outlives it: the mode and current
    // stave switched are the session's, and the session reports to this
    // window until it is destroyed (then to the window it had before).
    explicit ScoreWindow(EditSession& session);
    // The window a session has while no other shows it.
    struct Unshown {};
    ScoreWindow(EditSession& session, Unshown) : session_(session) {}
    virtual ~ScoreWindow();
    ScoreWindow(const ScoreWindow&) = delete;
    ScoreWindow& operator=(const ScoreWindow&) = delete;

    virtual void SetModified(bool modified) { modified_ = modified; }
    bool Modified() const { return modified_; }
    // Switches the editing mode (EditMode).
    virtual void SetMode(std::uint8_t mode);
    virtual void UpdateMenus() {}
    virtual void SetCurrentStave(int stave, bool show = true);
    // Makes the stave current and, when it lies on another page, shows and
    // redraws that page.
    virtual void GotoStave(int stave, bool redraw);
    virtual void GotoPage(int /*page*/, bool /*draw*/) {}
    // The page the session shows or the score's page count changed.
    virtual void PagesChanged() {}
    // Shows the insertion point on the current stave again (after a command
    // that ends without changing the score).
    virtual void ShowCurrentStave() {}
    virtual void PointAtObject(int /*stave*/, int /*object*/) {}
    // Shows or hides the insertion point on the current stave (and, for
    // DrawInsertMarker, the place marks drawn with it); a window without a
    // screen has none.
    virtual void ShowStaveCursor(bool /*show*/) {}
    virtual void DrawInsertMarker(bool /*show*/) {}
    // The focus object was let go while the pointer rested on it (an object
    // was taken in hand): it is drawn again without its highlight.
    virtual void FocusLetGo() {}
    virtual void MovePointerTo(int /*x*/, int /*y*/) {}
    // An edit packed the stave: the object at each old index 1..count now
    // stands at where[index] (0: it was dropped). What the window holds by
    // index on that stave follows its object.
    virtual void ObjectsMoved(int /*stave*/, int /*count*/, const std::array<std::uint8_t, 256>& /*where*/) {}
    // Numbers the bars again at the end of every edit, before its repaint:
    // the numbers drawn follow the score as its bars are added and removed
    // (a window without a screen leaves them to the command).
    virtual void NumberBars() {}
    // Repaints the damaged part of the page shown, once per edit.
    virtual void Repaint(const EditDamage& /*damage*/) {}
    virtual void ShowSelectionCount() {}
    virtual void ToggleBeam() {}
    // A save is about to write the score: the text being typed goes into
    // it first.
    virtual void StoreTypedText() {}
    // An edit is about to save staves while an object is in hand: the
    // object is dropped, its reserved slot with it, as Esc drops it.
    virtual void DropObjectInHand() {}
    // Enables or disables the Undo command.
    virtual void SetUndoEnabled(bool /*enabled*/) {}
    // Sizes the page image for the paper, margins and stave size; false when
    // it cannot be allocated.
    virtual bool AllocatePageImage() { return true; }
    virtual void UpdatePageExtent() {}
    // The page image in pixels: its height is the usable page height that
    // pagination fills. A window without one answers the defaults.
    static constexpr int DefaultPageImageWidth = 800;
    static constexpr int DefaultPageImageHeight = 1100;
    virtual int PageImageWidth() const { return pageImageWidth_; }
    virtual int PageImageHeight() const { return pageImageHeight_; }
    void SetPageImageSize(int width, int height)
    {
        pageImageWidth_ = width;
        pageImageHeight_ = height;
    }

    // The program's options the engine goes by for the window's score: the
    // frame's, for a window the frame made (TPageImageWindow); a window
    // without a frame, such as a session's own, has its own value.
    virtual const ProgramOptions& Options() const { return ownOptions; }
    ProgramOptions ownOptions;

    // Set while an undo step is being restored.
    bool undoReplay = false;
    // Edit transactions open (EditTransaction): while one is, a command is
    // changing the records and they may be half changed.
    int openEdits = 0;
    // A new score is started (File New), until a score is loaded.
    bool newScore = false;
    // The template chooser's wizard button built the new score's first
    // system.
    bool wizard = false;

private:
    EditSession& session_;
    ScoreWindow* previous_ = nullptr;
    bool modified_ = false;
    int pageImageWidth_ = DefaultPageImageWidth;
    int pageImageHeight_ = DefaultPageImageHeight;
};
