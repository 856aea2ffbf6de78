#pragma once

// The page image: the bitmap that shows one page of the score at the scale
// the stave size fixes (a normal stave's four gaps of 8 pixels are StaveSize
// inches high), the drawing of a whole page into it (or into the print
// target in print mode), and the partial redraws of the editing commands:
// a stave with its system, a range of staves widened to the neighbours that
// overlap it, the staves around one stave, and the erasing of the band the
// staves occupy. Page coordinates start at the top-left corner of the
// paper's usable area (inside the margins, below the header).
//
// TPageImage does all of it without a widget, for the score window it
// belongs to; the score window hands it the screen (PageImageScreen:
// placing, repainting, scroll bars). TPageImageWindow is a score window that
// holds nothing but a page image (benches, tests).

#include "layout/stave_geometry.h"
#include "model/colours.h"
#include "model/frame.h"
#include "model/measures.h"
#include "model/score.h"
#include "model/score_window.h"
#include "render/gui/page_view.h"
#include "render/gui/surface.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DrawSurface;
class ProgressBox;

// Pixels per inch of paper in the page image: 4 x 8 / StaveSize, both equal.
extern double ImagePixelsPerInchX;
extern double ImagePixelsPerInchY;
// The usable area of the page in page-image pixels (UpdatePageExtent).
extern std::int32_t UsableWidthPx;
extern std::int32_t UsableHeightPx;
// The stave size in inches below which the page image exceeds 16 MB at the
// screen's colour depth; set by each allocation.
extern double MinStaveSize;

// Why a page image or print image of no size cannot be made: the page's
// margins leave nothing between them (the memory message is for an image
// that could not be had).
extern const char* const PageWithoutRoomText;

// Object-type sets of the drawing calls (bit t for type t).
constexpr std::uint32_t AllTypesSet = 0x07FFFFFF;
constexpr std::uint32_t BarlinesOnlySet = 1u << otBarline;

// A page image beyond this many bytes is allowed only after a warning.
constexpr std::int64_t LargePageImageBytes = 16777216;

// For tests: a page image above this many bytes fails to allocate as if
// memory had run out (0, the default, leaves it to the platform).
void SetPageImageAllocationLimit(std::int64_t bytes);

// Drawing routines of other parts of the renderer that the page drawing
// calls (braces and brackets, the system's left-hand joins, frames of boxed
// numbers, the page number, the header and footer explanation page). Each
// part installs its own; an empty one draws nothing.
struct TPageDrawingHooks {
    void (*drawStaveBrackets)(const Score& score, const DrawSurface& surface, int first, int last,
                              Colour colour) = nullptr;
    void (*drawBracketTop)(const Score& score, const DrawSurface& surface, int stave, Colour colour) = nullptr;
    void (*drawBracketBottom)(const Score& score, const DrawSurface& surface, int stave, Colour colour) = nullptr;
    void (*drawSystemBarline)(const Score& score, const DrawSurface& surface, int stave, Colour colour) = nullptr;
    void (*drawFrameLines)(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour,
                           bool direct) = nullptr;
    void (*drawPageNumber)(const Score& score, int page, int width, int height, int scale, QImage& canvas,
                           Colour colour, const ProgramOptions& options) = nullptr;
    void (*drawHeaderFooterPage)(const Score& score, const FrameSettings& settings, QImage& pageImage) = nullptr;
};
void SetPageDrawingHooks(const TPageDrawingHooks& hooks);
const TPageDrawingHooks& PageDrawingHooks();

// Makes the text faces of the stave labels on the editing screen, and their
// letters of an unnamed stave's label, which the first page drawn in the run
// would otherwise make whatever the score. A window that waits before its
// first drawing calls it meanwhile; nothing drawn changes.
void PrepareStaveLabelFaces();

// What the screen adds to a page image: placing it, repainting it, the
// spare image beside the header or footer strip and the help bar's text.
class PageImageScreen {
public:
    virtual ~PageImageScreen() = default;
    // The bitmap changed size: place the image and set the scroll bars
    // (header: the header strip goes at the top).
    virtual void PageImageResized(bool headerStrip) = 0;
    // Repaint the image now, so that a page builds up stave by stave.
    virtual void RefreshPageImage() = 0;
    // Show the spare image beside the header or footer strip.
    virtual void ShowSpareImage(bool header) = 0;
    virtual void ShowEmptyHelp(const std::string& text) = 0;
};

class TPageImage : public PageView {
public:
    // The newest page image is the one the layout guides of debug option
    // "H" draw on, for as long as it lives. It shows `score` and the marks
    // of `session` in the colours and with the choices of the frame's
    // `settings`, for `window`, the score window it belongs to, which it
    // tells of its size and asks to show the current stave and its caret;
    // all four outlive it.
    TPageImage(Score& score, EditSession& session, const FrameSettings& settings, ScoreWindow& window);
    ~TPageImage() override;
    TPageImage(const TPageImage&) = delete;
    TPageImage& operator=(const TPageImage&) = delete;

    // The score the window shows and its editing session.
    Score& EditedScore() { return edited_; }
    const Score& EditedScore() const { return score_; }
    EditSession& Session() { return session_; }
    const EditSession& Session() const { return session_; }
    // The frame's settings the page image draws with.
    const FrameSettings& Settings() const { return frameSettings_; }
    // The score window the page image belongs to.
    ScoreWindow& Window() { return window_; }

    QImage& PageBitmap() override { return pageBitmap_; }
    QImage& PrintImage() { return printImage_; }
    QImage& PrintBitmapImage() { return printBitmap_; }
    // The record of the glyphs copied onto the print target, which goes
    // with it onto the print surface (DrawSurface::Print).
    TPlacedGlyphs& PlacedPrintGlyphs() { return printGlyphs_; }
    const TPlacedGlyphs& PlacedPrintGlyphs() const { return printGlyphs_; }
    // The page image as a surface: the editing view, or the print preview
    // in preview mode; it shows a drag while the session drags an object.
    DrawSurface PageSurface() override;
    // The same for the editing marks: none while a print run draws.
    std::optional<DrawSurface> ScreenSurface();
    // A print run is drawing a page of the score onto the print target
    // (PrintingPage); the screen is left as it is meanwhile.
    bool Printing() const { return printing_; }
    // For as long as it lives, the page image is printing.
    class PrintingPage {
    public:
        explicit PrintingPage(TPageImage& image) : image_(image), was_(image.printing_) { image.printing_ = true; }
        ~PrintingPage() { image_.printing_ = was_; }
        PrintingPage(const PrintingPage&) = delete;
        PrintingPage& operator=(const PrintingPage&) = delete;

    private:
        TPageImage& image_;
        bool was_;
    };
    // The page as it was when the header or footer view was built, dimmed.
    const QImage& SpareImage() const { return spareImage_; }

    // Sizes the page bitmap for the usable area at the current scale. A
    // page beyond 16 MB is warned about and still made; a bitmap that
    // cannot be made gives the out-of-memory message and false.
    bool AllocatePageImage();
    // The same with the page left unpainted, for a caller that paints the
    // whole of it (drawall) before it is shown.
    bool AllocateUnpaintedPageImage();
    void UpdatePageExtent();
    // Paints a whole page into the page image (PageSurface) and shows the
    // current stave on it (ShowPlaceOnPage). Page 0 is the header and
    // footer page.
    void drawall(int page) override;
    // Draws a whole page onto a surface: the page image, or a print
    // surface (its glyph record, when it keeps one, starts afresh). It only
    // draws; after each stave, `next` may stop the rest by answering false.
    void DrawPage(const DrawSurface& surface, int page, const std::function<bool()>& next = {});
    // After a page is drawn, outside the print preview: `stave` is current
    // again, with its insertion marker, and the status line tells of it (or
    // of a block's target).
    void ShowPlaceOnPage(std::uint16_t stave);
    // The page image is the header or footer strip: their texts are being
    // edited, or one is typed into.
    bool HeaderFooterStripShown() const;
    // Repaints what an edit damaged on the page shown: the whole page, or
    // the band of its staves with all their objects, widened to whole
    // systems and to the staves whose objects reach into it; the stave
    // caret stays shown or hidden as it was. Nothing while drawing is
    // disabled.
    void Repaint(const EditDamage& damage);
    // While disabled, stave drawing and repaints do nothing (loading
    // disables them around pagination and the queued commands).
    void SetDrawingEnabled(bool enabled) { drawingEnabled_ = enabled; }

    // Clearing a band of staves cuts the screen label of the stave below
    // it, which stands above that stave's extent: the redraws that follow
    // draw it again, over the staves they drew, as the whole page does.
    virtual void ClearStaveArea(int first, int last);
    void ClearStave(int stave) { ClearStaveArea(stave, stave); }
    virtual void RedrawStaveRange(int first, int last);
    // The stave's system, as the whole page draws it.
    void RedrawStave(int stave) override;

    void DrawStave(const DrawSurface& surface, int stave, Colour colour, std::uint32_t types, bool lines,
                   bool systemMarks, bool objects);
    // On the page image, with the stave's lines, system marks and objects.
    void DrawStaveParts(int stave, Colour colour, std::uint32_t types)
    {
        DrawStave(PageSurface(), stave, colour, types, true, true, true);
    }
    // The screen-only name and instrument label above a stave.
    void DrawStaveLabel(int stave, Colour nameColour, Colour instrumentColour);
    // The label of the stave below `stave`, when it is on the same page.
    void DrawLabelBelow(int stave);
    // Staves first..last of `page` as the whole page draws them: the
    // brackets of their systems first, then stave after stave, each with
    // its lines, system marks and objects (staves of other pages are passed
    // over). After each stave, `next` may stop the rest by answering false.
    void DrawStavesInPageOrder(const DrawSurface& surface, int first, int last, int page, Colour colour,
                               const std::function<bool()>& next = {});
    // The system of a stave, drawn as the whole page draws it: its bar
    // lines and brackets cross every stave of it.
    void DrawStaveAndGroup(int stave, Colour colour);
    // Erases and redraws the staves stave - k .. stave + k of its page.
    void RedrawAroundStave(int stave, int k) override;
    // Redraws the stave above or below when notes of the stave are beamed
    // to it.
    void RedrawLinkedNeighbours(int stave, Colour colour);
    // The header (or footer) texts of the page-level stave.
    void DrawHeaderFooterStave(bool header) override;
    // Turns the page image into a strip of the header (footer) area, with
    // the page as last drawn kept dimmed beside it; false when the strip
    // cannot be made.
    bool AllocateHeaderFooterImage(bool header);

    // The redraw commands: the current stave's system, the current stave,
    // the whole page (timed; the time goes to the empty-help label).
    void RedrawSystem1Click() override;
    void Redrawstave1Click() override;
    void acRedrawExecute() override;

    // The stave caret is on the page (the caret drawing keeps it).
    bool CaretShown = false;
    // The print pass: a progress box to advance by one stave at a time
    // (none: drawing without progress display) and its counts.
    ProgressBox* printProgress = nullptr;
    int printStavesDrawn = 0;
    int printStavesTotal = 0;

    // The screen that shows the page image, which lives at least as long
    // as the page image; none: the page image is drawn without one.
    void SetScreen(PageImageScreen* screen) { screen_ = screen; }

protected:
    void PageImageResized(bool headerStrip)
    {
        if (screen_)
            screen_->PageImageResized(headerStrip);
    }
    void RefreshPageImage()
    {
        if (screen_)
            screen_->RefreshPageImage();
    }
    void ShowSpareImage(bool header)
    {
        if (screen_)
            screen_->ShowSpareImage(header);
    }
    void ShowEmptyHelp(const std::string& text)
    {
        if (screen_)
            screen_->ShowEmptyHelp(text);
    }

private:
    bool ResizeBitmap(QImage& image, int width, int height);
    bool MakePageImage(bool paint);
    void WarnLargeImage();
    void ShowImageSizeForDebug();
    void DrawBarNumberAtStart(const DrawSurface& surface, int stave, Colour colour);
    // The first and last stave of the page that holds the stave.
    void PageStaves(int stave, int& first, int& last) const;
    // The extents a stave had when the page or an edit last drew it (none:
    // an empty span).
    std::pair<std::int32_t, std::int32_t> DrawnExtent(int stave) const;
    void RememberDrawnExtent(int stave);

    // The page image draws the score, which it only reads; the window it
    // belongs to edits it.
    Score& edited_;
    const Score& score_;
    EditSession& session_;
    const FrameSettings& frameSettings_;
    ScoreWindow& window_;
    bool printing_ = false;
    QImage pageBitmap_;
    QImage printImage_;
    QImage printBitmap_;
    TPlacedGlyphs printGlyphs_;
    QImage spareImage_;
    std::vector<std::pair<std::int32_t, std::int32_t>> drawnExtents_;
    bool drawingEnabled_ = true;
    PageImageScreen* screen_ = nullptr;
};

// A score window that is only a page image, without a screen: the engine's
// page calls go to the page image it holds.
class TPageImageWindow : public ScoreWindow {
public:
    // Shows `score` and the marks of `session` with the frame's `settings`
    // (see TPageImage); all three outlive it.
    TPageImageWindow(Score& score, EditSession& session, const FrameSettings& settings)
        : ScoreWindow(session), pageImage_(score, session, settings, *this)
    {
    }

    TPageImage& PageImage() { return pageImage_; }
    const TPageImage& PageImage() const { return pageImage_; }

    const ProgramOptions& Options() const override { return pageImage_.Settings(); }
    bool AllocatePageImage() override { return pageImage_.AllocatePageImage(); }
    void UpdatePageExtent() override { pageImage_.UpdatePageExtent(); }
    // The damaged staves' records are laid out, then repainted.
    void Repaint(const EditDamage& damage) override
    {
        LayOutStaveRecords(pageImage_.EditedScore(), damage);
        pageImage_.Repaint(damage);
    }

private:
    TPageImage pageImage_;
};
