#pragma once

// The page image as a command sees it: its pixels and a surface to draw on,
// the painting of a whole page and the redraws of part of it. The page image
// window (page_image.h) is one; a view without a page image hands out none.

class DrawSurface;
class QImage;

class PageView {
public:
    virtual ~PageView() = default;

    virtual QImage& PageBitmap() = 0;
    // The page image as a surface: the editing view, or the print preview
    // in preview mode.
    virtual DrawSurface PageSurface() = 0;
    // Paints a whole page (0: the header and footer page) and shows it.
    virtual void drawall(int page) = 0;
    // The redraw commands: the current stave's system, the current stave,
    // the whole page.
    virtual void RedrawSystem1Click() = 0;
    virtual void Redrawstave1Click() = 0;
    virtual void acRedrawExecute() = 0;
    // Redraws a stave's system as the whole page draws it.
    virtual void RedrawStave(int stave) = 0;
    // Erases and redraws the staves stave - k .. stave + k of its page.
    virtual void RedrawAroundStave(int stave, int k) = 0;
    // The header (or footer) texts of the page-level stave.
    virtual void DrawHeaderFooterStave(bool header) = 0;

protected:
    PageView() = default;
    PageView(const PageView&) = default;
    PageView& operator=(const PageView&) = default;
};
