#pragma once

// The score window's page area as a part of it: the scroll box on its
// wooden desk with the page image and the spare image in it, their places,
// the scrolling of the view, the working area's band of staves the pointer
// is held to, the screen's cursor and the mode hints beside the pointer.
// It is the page image's screen.

#include "model/geometry_utils.h"
#include "render/gui/page_image.h"
#include "window/gui/command_context.h"
#include "window/working_area.h"

#include <QPoint>

#include <climits>
#include <functional>
#include <optional>
#include <string>

class QImage;
class QLabel;
class QMouseEvent;
class QScrollArea;
class QTimer;
class ScoreRulers;
class ScoreToolBars;

// The margins the page image keeps from the scroll box's client edges
// while it is larger than the box.
constexpr int ImageMarginX = 10;
constexpr int ImageMarginY = 20;

// The margins a point kept in view stays inside (the page image's own
// margins are ImageMarginX and ImageMarginY).
constexpr int ViewMarginX = 20;
constexpr int ViewMarginY = 50;

// Moving the image itself (scroll bars off): the new position of its left
// (or top) edge after moving by delta, for an image of `size` pixels in a
// client area of `client` pixels with the margin.
int ClampedImagePosition(int position, int delta, int size, int client, int margin);

class ScorePageArea : public PointerArea, public PageImageScreen {
public:
    // The page area of `window`, the screen of its page image `pages`;
    // view is the window as the commands see it, rulers and toolBars its
    // parts the page area keeps in step, noviceTimer the beginner's timer
    // that hints start.
    ScorePageArea(QWidget& window, TPageImage& pages, ScoreView& view, ScoreRulers& rulers,
                  ScoreToolBars& toolBars, std::function<QTimer*()> noviceTimer);

    // The scroll box, its content and the images in it (hidden until the
    // score is loaded); the window watches their events.
    void BuildPageView();
    // The window that shows a mode hint beside the pointer (hidden while no
    // hint shows).
    void BuildHintWindow();
    // The page image's widget and the scroll box that shows it.
    QWidget* MainImage() const override { return mainImage_; }
    QScrollArea* ScrollBox() const { return scrollBox_; }
    QWidget* Content() const { return content_; }
    QWidget* SpareView() const { return spareView_; }
    QWidget* HintWindow() const;
    // The page image is the header's strip (rather than the footer's or the
    // whole page), whatever mode a text typed in it has taken.
    bool HeaderStripShown() const { return headerStrip_; }
    // Places the page image (and the spare image) in the scroll box; reset
    // puts the view back at the page's top-left corner.
    void PlaceImages(bool reset);

    // PageImageScreen
    void PageImageResized(bool headerStrip) override;
    void RefreshPageImage() override;
    void ShowSpareImage(bool header) override;
    void ShowEmptyHelp(const std::string& text) override;

    // Cursor numbers of the mode table (ModeCursorNumber) for the whole
    // screen (0 gives the screen back its own).
    void SetCursorShape(int cursor) override;
    // One step of the view: positive values move the page right or down.
    // atLimit: the view could not move.
    void imagescroll(int dx, int dy, bool& atLimit) override;
    // Scrolls the page point inside the box's margins, or as near as it can.
    void ScrollToPoint(const Point& point) override;
    void WheelScroll(int delta, bool modified);
    // The page point where the viewport shows it (viewport pixels).
    QPoint PageToViewport(const Point& point) const;
    // Where the page image sits in the scroll box's viewport.
    QPoint ImageOffset() const;
    void SetInsertX(int x) override;
    bool StaveCursorShown() const override;
    // Where the caret stands over the page image; nothing while it is hidden.
    std::optional<QPoint> ShownCaret() const;
    // The editing state of the window the area shows, whose typed text is
    // laid over the page image.
    const TEditState& Edit() const { return view_.Edit(); }
    void SetCaret(std::optional<QPoint> at) { caretAt_ = at; }
    // The page image as the window shows it: with the stave caret over it
    // while the caret is shown.
    QImage ShownImage();

    // The working area (working_area.h) for staves first..last, at the
    // user level and in the mode of now; removed, it is open both ways.
    // While it has limits, a real pointer move that leaves the band is put
    // back on its edge.
    void SetWorkingAreaLimits(int first, int last) override;
    void RemoveWorkingAreaLimits();
    const WorkingAreaLimits& WorkingArea() const override { return workingArea_; }
    // Where a real pointer move over the page image that left the working
    // area is put back (the pointer is moved there); nothing for a move that
    // stays inside, starts outside, or comes from a test or an inactive
    // window.
    std::optional<QPoint> ConfinedPointer(const QMouseEvent& event);
    // The pointer left the page image.
    void PointerLeft() { pointerInBand_ = false; }

    // Mode hints over the page: texts id and id + 1 as the scroll box's
    // hint. Users at level 3 get none; ShowModeHint shows one only below
    // that level, SetModeHint whatever the level allows.
    void SetHintsActive(bool active) override;
    void SetModeHint(int id) override;
    void ShowModeHint(int id);
    QString ModeHintText() const;
    // The page hint beside the pointer at `global`, or none where the mode
    // gives none; it stands in the place of the scroll box's own tooltip.
    void ShowPageHint(const QPoint& global);

private:
    int HintYClearOfTypedLine(int y, int height) const;
    // Moves the image (scroll bars off) to (left, top) within the margins.
    int MoveImageBy(int delta, bool horizontal);

    QWidget& widget_;
    TPageImage& pages_;
    ScoreView& view_;
    ScoreRulers& rulers_;
    ScoreToolBars& toolBars_;
    std::function<QTimer*()> noviceTimer_;
    QScrollArea* scrollBox_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* mainImage_ = nullptr;
    QWidget* spareView_ = nullptr;
    QLabel* hintWindow_ = nullptr;
    bool headerStrip_ = false;
    bool spareShown_ = false;
    // The image's place in the box while scroll bars are off.
    QPoint imagePos_{ImageMarginX, ImageMarginY};
    // The last point kept in view; scrolling is suspended while the pointer
    // follows a scroll.
    Point lastInView_{INT_MAX, INT_MAX};
    bool scrollSuspended_ = false;
    WorkingAreaLimits workingArea_;
    // The last real pointer move over the page image was inside the band.
    bool pointerInBand_ = false;
    // The screen cursor this window set, if any.
    bool screenCursorSet_ = false;
    // Where the stave caret is shown over the page image; empty while it is
    // hidden. The caret is never drawn into the page image itself.
    std::optional<QPoint> caretAt_;
};
