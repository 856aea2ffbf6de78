/*
 * Lets a test see which repaints an edit asked for and how often it marked the score modified,
 * while the real window still does the work. SetModified and Repaint take their note and then pass
 * the call on; the other overrides hand it straight to the window.
 */
#pragma once

// The score window's seam with the edits' repaints and modified marks
// recorded on their way to the real window: installed in its place for as
// long as the recorder lives.

#include "model/score_window.h"
#include "window/gui/score_window.h"

#include <vector>

class EditRecorder : public ScoreWindow {
public:
    // The base gets the window's own session, so both work on the same one. The window is held by
    // reference and must outlive the recorder.
    explicit EditRecorder(TMDIChild& window) : ScoreWindow(window.Session()), window_(window) {}
    EditRecorder(const EditRecorder&) = delete;
    EditRecorder& operator=(const EditRecorder&) = delete;

    void SetModified(bool modified) override
    {
        ScoreWindow::SetModified(modified);
        // Clearing the mark is passed on but not counted.
        if (modified)
            ++modifiedMarks;
        window_.SetModified(modified);
    }
    void Repaint(const EditDamage& damage) override
    {
        // Noted before the window acts on it, so repaints keeps the order of the calls.
        repaints.push_back(damage);
        window_.Repaint(damage);
    }
    void SetMode(std::uint8_t mode) override { window_.SetMode(mode); }
    void UpdateMenus() override { window_.UpdateMenus(); }
    void SetCurrentStave(int stave, bool show) override { window_.SetCurrentStave(stave, show); }
    void GotoStave(int stave, bool redraw) override { window_.GotoStave(stave, redraw); }
    void GotoPage(int page, bool draw) override { window_.GotoPage(page, draw); }
    void ShowCurrentStave() override { window_.ShowCurrentStave(); }
    void PointAtObject(int stave, int object) override { window_.PointAtObject(stave, object); }
    void MovePointerTo(int x, int y) override { window_.MovePointerTo(x, y); }
    void ShowSelectionCount() override { window_.ShowSelectionCount(); }
    void ToggleBeam() override { window_.ToggleBeam(); }
    void SetUndoEnabled(bool enabled) override { window_.SetUndoEnabled(enabled); }
    bool AllocatePageImage() override { return window_.AllocatePageImage(); }
    void UpdatePageExtent() override { window_.UpdatePageExtent(); }
    int PageImageWidth() const override { return window_.PageImageWidth(); }
    int PageImageHeight() const override { return window_.PageImageHeight(); }

    std::vector<EditDamage> repaints;
    int modifiedMarks = 0;

private:
    TMDIChild& window_;
};
