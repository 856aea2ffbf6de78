#pragma once

// The print preview of the score window (edit mode 19): one or two page
// miniatures side by side over the page image, with Previous and Next
// (by two pages), Close, "Bare Outline only" and "Show Margins". The left
// miniature shows even pages, the right one odd pages; page 0 means no left
// page. SetMode calls ShowPreview on entering mode 19 and LeavePreview on
// leaving it.

#include <string>

class QImage;
class QWidget;
class ScoreView;
struct CommandContext;
struct Score;

// Which pages a preview shows and which buttons act.
struct TPreviewPages {
    bool twoPages = false;
    int first = 0;                // the left miniature's page (0: none)
    bool leftShown = false;
    bool rightShown = false;      // showing page first + 1
    bool previousEnabled = false;
    bool nextEnabled = false;
    std::string label;            // labPageNums
};

// The preview opened at a page of a score of pageCount pages.
TPreviewPages PreviewPagesFor(int page, int pageCount);
// The preview moved by delta pages; unchanged when it cannot move.
TPreviewPages MovePreviewPages(const TPreviewPages& shown, int delta, int pageCount);

// The preview's pixels per inch of paper for an area of width x height
// (the window less the button panel).
double PreviewScaleFor(int width, int height, double paperWidth, double paperHeight, bool twoPages);

// The margin lines of one miniature in red (erase: white), one pixel wide,
// at scale pixels per inch; gutterRight for the left page of a facing
// layout.
void DrawPreviewMargins(const Score& score, QImage& image, double scale, bool gutterRight, bool erase);

// Mode 19 entered at page / left for the page shown. The preview lies over
// the view's widget and shows the context's score.
void ShowPreview(const CommandContext& context, int page);
void LeavePreview(ScoreView& view, int page);
// Previous (-2), Next (+2) or a redraw (0).
void ShowPreviewPages(ScoreView& view, int delta);
// The pages the view's preview shows now (all false without a preview).
TPreviewPages ShownPreviewPages(ScoreView& view);
// The view's preview panel, its images and controls, or null.
QWidget* PreviewPanel(ScoreView& view);

// The preview commands' handlers.
void acPreviewExecute(const CommandContext& context);
