#pragma once

// What the model, files and layout ask of the score window: modes, the stave
// and page shown, redrawing, the page image's size. The window installs its
// implementation; without one (tests, scvtool) the calls only keep the state
// that later queries read back.

#include <cstdint>

class ScoreWindow {
public:
    virtual ~ScoreWindow() = default;

    virtual void SetModified(bool modified) { modified_ = modified; }
    bool Modified() const { return modified_; }
    // Switches the editing mode (EditMode).
    virtual void SetMode(std::uint8_t mode);
    virtual void UpdateMenus() {}
    virtual void SetCurrentStave(int stave, bool show);
    // Makes the stave current and, when it lies on another page, shows and
    // redraws that page.
    virtual void GotoStave(int stave, bool redraw);
    virtual void GotoPage(int /*page*/, bool /*draw*/) {}
    virtual void PointAtObject(int /*stave*/, int /*object*/) {}
    virtual void MovePointerTo(int /*x*/, int /*y*/) {}
    virtual void drawall(int /*page*/) {}
    virtual void ClearStaveArea(int /*first*/, int /*last*/) {}
    virtual void ClearStave(int /*stave*/) {}
    virtual void RedrawStaveRange(int /*first*/, int /*last*/) {}
    virtual void RedrawStave(int /*stave*/) {}
    virtual void DrawInsertMarker(bool /*show*/) {}
    virtual void ShowSelectionCount() {}
    virtual void ToggleBeam() {}
    // Shows or hides the insertion cursor at CurStave and InsertX.
    virtual void ShowStaveCursor(bool /*show*/) {}
    // Enables or disables the Undo command.
    virtual void SetUndoEnabled(bool /*enabled*/) {}
    // Sizes the page image for the paper, margins and stave size; false when
    // it cannot be allocated.
    virtual bool AllocatePageImage() { return true; }
    virtual void UpdatePageExtent() {}
    // The page image in pixels: its height is the usable page height that
    // pagination fills.
    virtual int PageImageWidth() const { return pageImageWidth_; }
    virtual int PageImageHeight() const { return pageImageHeight_; }
    void SetPageImageSize(int width, int height)
    {
        pageImageWidth_ = width;
        pageImageHeight_ = height;
    }

    // Set while an undo step is being restored.
    bool undoReplay = false;
    // Set by File New, cleared when a score is loaded.
    bool newScore = false;
    // Set by the template chooser's wizard button.
    bool wizard = false;

private:
    bool modified_ = false;
    int pageImageWidth_ = 800;
    int pageImageHeight_ = 1100;
};

void SetScoreWindow(ScoreWindow* window);
ScoreWindow& ScoreWin();
