#include "window/gui/score_page_area.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/strings.h"
#include "render/gui/canvas.h"
#include "render/gui/feedback.h"
#include "widgets/tiled_scroll_box.h"
#include "window/edit_state.h"
#include "window/status_texts.h"
#include "window/gui/mode_table.h"
#include "window/gui/score_rulers.h"
#include "window/gui/score_tool_bars.h"
#include "window/gui/status_messages.h"
#include "window/gui/typed_text_overlay.h"
#include "window/placing.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
namespace score_page_area_detail {

constexpr const char* HintColour = "#00ff00";

// A widget that shows an image as it is, pixel for pixel; the page image
// of a window has that window's text being typed and stave caret laid over
// it, drawn with the window's settings.
class ImageView : public QWidget {
public:
    ImageView(const QImage& image, QWidget* parent, const TPageImage* pageOf = nullptr,
              const ScorePageArea* area = nullptr)
        : QWidget(parent), image_(image), pageOf_(pageOf), area_(area)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
        if (!pageOf_ || !area_)
            return;
        const Score& score = pageOf_->EditedScore();
        const EditSession& session = pageOf_->Session();
        const FrameSettings& settings = pageOf_->Settings();
        const TEditState& edit = area_->Edit();
        PaintOver(painter, TypedTextRect(score, session, edit) & image_.rect() & event->rect(),
                  [&](QImage& patch, QPoint origin) { DrawTypedTextOn(score, session, edit, settings, patch, origin); });
        const std::optional<QPoint> caret = area_->ShownCaret();
        if (!caret)
            return;
        PaintOver(painter, StaveCaretRect(settings, caret->x(), caret->y()) & image_.rect() & event->rect(),
                  [&](QImage& patch, QPoint origin) { DrawStaveCaretOn(settings, patch, origin, caret->x(), caret->y()); });
    }

private:
    // A mark drawn by exclusive or onto a copy of the part of the image it
    // covers, so the image itself never holds it.
    template <typename Draw> void PaintOver(QPainter& painter, const QRect& box, Draw draw)
    {
        if (box.isEmpty())
            return;
        QImage patch = image_.copy(box);
        draw(patch, box.topLeft());
        painter.drawImage(box.topLeft(), patch);
    }

    const QImage& image_;
    const TPageImage* pageOf_;   // the page image whose bitmap the image is
    const ScorePageArea* area_;  // the page area that shows it
};

} // namespace score_page_area_detail
} // namespace

int ClampedImagePosition(int position, int delta, int size, int client, int margin)
{
    // An image larger than the client keeps its edges from coming inside the
    // margins; one that fits keeps them outside.
    const int far = client - margin - size;
    return std::clamp(position + delta, std::min(margin, far), std::max(margin, far));
}

ScorePageArea::ScorePageArea(QWidget& window, TPageImage& pages, ScoreView& view, ScoreRulers& rulers,
                             ScoreToolBars& toolBars, std::function<QTimer*()> noviceTimer)
    : widget_(window), pages_(pages), view_(view), rulers_(rulers), toolBars_(toolBars),
      noviceTimer_(std::move(noviceTimer))
{
}

void ScorePageArea::BuildPageView()
{
    // The page lies on a wooden desk that moves with it.
    auto* desk = new TMyScrollBox(&widget_);
    desk->SetBackBitmap(WoodBitmap());
    scrollBox_ = desk;
    scrollBox_->setObjectName("ScrollBox1");
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setFrameShape(QFrame::NoFrame);
    QPalette boxPalette = scrollBox_->palette();
    boxPalette.setColor(QPalette::Window, ToQRgb(0x004080));
    scrollBox_->setPalette(boxPalette);
    scrollBox_->setBackgroundRole(QPalette::Window);
    content_ = new QWidget;
    content_->setPalette(boxPalette);
    scrollBox_->setWidget(content_);
    // The desk shows through beside the page (setWidget made the content
    // paint its own background).
    content_->setAutoFillBackground(false);
    mainImage_ = new score_page_area_detail::ImageView(pages_.PageBitmap(), content_, &pages_, this);
    mainImage_->setObjectName("MainImage");
    mainImage_->setMouseTracking(true);
    mainImage_->installEventFilter(&widget_);
    mainImage_->hide();
    spareView_ = new score_page_area_detail::ImageView(pages_.SpareImage(), content_);
    spareView_->setObjectName("spareimage");
    spareView_->installEventFilter(&widget_);
    spareView_->hide();
    // The wheel scrolls the page; the pointer over the box beside the page
    // lets go of the focus highlight.
    scrollBox_->viewport()->installEventFilter(&widget_);
    content_->setMouseTracking(true);
    content_->installEventFilter(&widget_);
}

void ScorePageArea::BuildHintWindow()
{
    hintWindow_ = new QLabel(&widget_, Qt::ToolTip | Qt::FramelessWindowHint);
    hintWindow_->setObjectName("PageHint");
    hintWindow_->setWordWrap(true);
    hintWindow_->setMargin(4);
    hintWindow_->hide();
}

void ScorePageArea::ShowEmptyHelp(const std::string& text) { toolBars_.ShowEmptyHelp(text); }

std::optional<QPoint> ScorePageArea::ShownCaret() const { return pages_.CaretShown ? caretAt_ : std::nullopt; }

bool ScorePageArea::StaveCursorShown() const { return ShownCaret().has_value(); }

QImage ScorePageArea::ShownImage()
{
    QImage image = pages_.PageBitmap().copy();
    if (const std::optional<QPoint> caret = ShownCaret())
        DrawStaveCaretOn(pages_.Settings(), image, QPoint(0, 0), caret->x(), caret->y());
    return image;
}

void ScorePageArea::PlaceImages(bool reset)
{
    if (!scrollBox_)
        return;
    const QSize view = scrollBox_->viewport()->size();
    const QSize image = pages_.PageBitmap().size();
    const bool centredAcross = image.width() < view.width();
    if (reset || pages_.Settings().ScrollBarsOn) {
        imagePos_.setY(headerStrip_ ? ImageMarginY : std::max(ImageMarginY, (view.height() - image.height()) / 2));
        imagePos_.setX(centredAcross ? (view.width() - image.width()) / 2 : ImageMarginX);
    } else if (centredAcross) {
        imagePos_.setX(std::max(ImageMarginX, (view.width() - image.width()) / 2));
    }
    const int left = imagePos_.x();
    const int top = imagePos_.y();
    mainImage_->setGeometry(left, top, image.width(), image.height());
    int bottom = top + image.height();
    if (spareShown_) {
        const QSize spare = pages_.SpareImage().size();
        // Below the header strip, above the footer strip: over the box's top
        // edge when the page is taller than the room above the strip, never
        // over the strip itself.
        const int spareTop = headerStrip_ ? top + image.height() : top - spare.height();
        spareView_->setGeometry(left, spareTop, spare.width(), spare.height());
        bottom = std::max(bottom, spareTop + spare.height());
    }
    if (pages_.Settings().ScrollBarsOn) {
        content_->resize(std::max(view.width(), left + image.width() + ImageMarginX),
                         std::max(view.height(), bottom + ImageMarginY));
        scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        // Without scroll bars the image itself moves inside the box.
        scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content_->resize(view);
    }
    rulers_.RedrawRulers();
}

void ScorePageArea::PageImageResized(bool headerStrip)
{
    headerStrip_ = headerStrip;
    spareShown_ = false;
    spareView_->hide();
    PlaceImages(true);
    lastInView_ = Point{INT_MAX, INT_MAX};
    // The scales follow the new page size.
    rulers_.ShowRulers(pages_.Settings().RulersOn, pages_.Settings().RulersOn);
    mainImage_->update();
}

void ScorePageArea::RefreshPageImage()
{
    if (mainImage_->isVisible())
        mainImage_->repaint();
}

void ScorePageArea::ShowSpareImage(bool header)
{
    headerStrip_ = header;
    spareShown_ = !pages_.SpareImage().isNull();
    PlaceImages(false);
    spareView_->setVisible(spareShown_);
    spareView_->update();
}

void ScorePageArea::SetWorkingAreaLimits(int first, int last)
{
    const EditSession& session = pages_.Session();
    workingArea_ = WorkingAreaFor(pages_.EditedScore(), pages_.Session(), first, last, pages_.Settings().UserLevel, session.EditMode);
}

void ScorePageArea::RemoveWorkingAreaLimits() { workingArea_ = WorkingAreaLimits{}; }

std::optional<QPoint> ScorePageArea::ConfinedPointer(const QMouseEvent& event)
{
    if (workingArea_.Open()) {
        pointerInBand_ = false;
        return std::nullopt;
    }
    // Tests send their moves without a window system; only the user's own
    // pointer is held back.
    if (!event.spontaneous() || !widget_.isActiveWindow() || QGuiApplication::platformName() == "offscreen")
        return std::nullopt;
    const QPoint at = event.position().toPoint();
    if (workingArea_.Contains(at.y())) {
        pointerInBand_ = true;
        return std::nullopt;
    }
    // A pointer that comes onto the page outside the band is let be until it
    // has been inside.
    if (!pointerInBand_)
        return std::nullopt;
    const QPoint kept(at.x(), workingArea_.Clamp(at.y()));
    QCursor::setPos(mainImage_->mapToGlobal(kept));
    // Held back without a word, the pointer would look stuck.
    ShowGuidance(view_.Edit(), PointingKeptNearText);
    return kept;
}

void ScorePageArea::SetInsertX(int x)
{
    EditSession& session = pages_.Session();
    if (!pages_.CaretShown) {
        session.InsertX = x;
        return;
    }
    view_.DrawInsertMarker(false);
    session.InsertX = x;
    view_.DrawInsertMarker(true);
}

QPoint ScorePageArea::PageToViewport(const Point& point) const
{
    return mainImage_->mapTo(scrollBox_->viewport(), QPoint(point.x, point.y));
}

QPoint ScorePageArea::ImageOffset() const { return PageToViewport(Point{0, 0}); }

int ScorePageArea::MoveImageBy(int delta, bool horizontal)
{
    const QSize client = scrollBox_->viewport()->size();
    const QSize image = pages_.PageBitmap().size();
    const int old = horizontal ? imagePos_.x() : imagePos_.y();
    const int moved = horizontal
                          ? ClampedImagePosition(old, delta, image.width(), client.width(), ImageMarginX)
                          : ClampedImagePosition(old, delta, image.height(), client.height(), ImageMarginY);
    if (moved == old)
        return 0;
    (horizontal ? imagePos_.rx() : imagePos_.ry()) = moved;
    const QPoint shift = horizontal ? QPoint(moved - old, 0) : QPoint(0, moved - old);
    mainImage_->move(mainImage_->pos() + shift);
    if (spareView_->isVisible())
        spareView_->move(spareView_->pos() + shift);
    // The desk moves with the page.
    if (auto* desk = qobject_cast<TMyScrollBox*>(scrollBox_))
        desk->MoveTiles(shift.x(), shift.y());
    return moved - old;
}

void ScorePageArea::imagescroll(int dx, int dy, bool& atLimit)
{
    if (view_.Edit().noAutoScroll) {
        atLimit = true;
        return;
    }
    atLimit = false;
    auto stepAxis = [this, &atLimit](int delta, bool horizontal) {
        if (delta == 0)
            return;
        QScrollBar* bar = horizontal ? scrollBox_->horizontalScrollBar() : scrollBox_->verticalScrollBar();
        if (pages_.Settings().ScrollBarsOn && bar->isVisible()) {
            const int old = bar->value();
            bar->setValue(old - delta);
            atLimit = atLimit || bar->value() == old;
        } else {
            atLimit = atLimit || MoveImageBy(delta, horizontal) == 0;
        }
    };
    stepAxis(dx, true);
    stepAxis(dy, false);
    // The scales stay as they are; the rulers follow the page's corner.
    rulers_.ShowRulers(pages_.Settings().RulersOn, false);
}

void ScorePageArea::ScrollToPoint(const Point& point)
{
    const EditSession& session = pages_.Session();
    if (view_.Edit().noAutoScroll || scrollSuspended_ || point == lastInView_)
        return;
    const bool preview = session.EditMode == emPreview;
    if (!preview)
        mainImage_->update();
    const int step = std::max(1, pages_.Settings().ScrollSpeed);
    const QSize box = scrollBox_->viewport()->size();
    const bool barShown = pages_.Settings().ScrollBarsOn
                          && (scrollBox_->horizontalScrollBar()->isVisible()
                              || scrollBox_->verticalScrollBar()->isVisible());
    const bool slow = pages_.Settings().SlowScroll && !barShown && !preview;

    const QPoint start = PageToViewport(point);
    QPoint at = start;
    bool limit = false;
    // Every loop below steps the view here. A step that cannot move the
    // view, or does not bring the point nearer the side it moves to, ends
    // the scroll where it is.
    auto stepBy = [&](int dx, int dy) {
        bool atLimit = false;
        imagescroll(dx, dy, atLimit);
        const QPoint now = PageToViewport(point);
        const int gained = dx != 0 ? (now.x() - at.x()) * dx : (now.y() - at.y()) * dy;
        at = now;
        if (atLimit || gained <= 0) {
            limit = true;
            return;
        }
        if (slow)
            mainImage_->repaint();
    };
    while (!limit && at.y() < ViewMarginY)
        stepBy(0, step);
    while (!limit && at.y() > box.height() - ViewMarginY)
        stepBy(0, -step);
    if (pages_.PageBitmap().width() >= box.width()) {
        while (!limit && at.x() < ViewMarginX)
            stepBy(step, 0);
        while (!limit && at.x() > box.width() - ViewMarginX)
            stepBy(-step, 0);
    }

    // The pointer stays over the same point of the page.
    const QPoint moved = at - start;
    if (!moved.isNull()) {
        if (!preview)
            mainImage_->update();
        scrollSuspended_ = true;
        QCursor::setPos(QCursor::pos() + moved);
        scrollSuspended_ = false;
    }
    lastInView_ = point;
    rulers_.ShowRulers(pages_.Settings().RulersOn, false);
}

void ScorePageArea::WheelScroll(int delta, bool modified)
{
    const EditSession& session = pages_.Session();
    if (session.EditMode == emPreview)
        return;
    bool atLimit = false;
    if (modified)
        imagescroll(delta / 2, 0, atLimit);
    else
        imagescroll(0, delta, atLimit);
}

void ScorePageArea::SetCursorShape(int cursor)
{
    if (cursor == 0) {
        if (screenCursorSet_)
            QApplication::restoreOverrideCursor();
        screenCursorSet_ = false;
        return;
    }
    if (screenCursorSet_) {
        QApplication::changeOverrideCursor(CursorShapeFor(cursor));
    } else {
        QApplication::setOverrideCursor(CursorShapeFor(cursor));
        screenCursorSet_ = true;
    }
}

void ScorePageArea::SetHintsActive(bool active)
{
    // Level 3 users are spared the page hints.
    if (pages_.Settings().UserLevel == 3)
        active = false;
    view_.Edit().hintsActive = active;
    if (!active) {
        scrollBox_->setToolTip(QString());
        if (hintWindow_)
            hintWindow_->hide();
    } else if (pages_.Settings().UserLevel == 1 && noviceTimer_()) {
        noviceTimer_()->start();
    }
}

void ScorePageArea::SetModeHint(int id)
{
    const QString text = QString::fromStdString(LoadStr(id) + LoadStr(id + 1));
    scrollBox_->setToolTip(text);
    view_.Edit().modeHintId = id;
    if (!view_.Edit().hintsActive)
        SetHintsActive(true);
    // A hint already beside the pointer changes at once, laid out afresh
    // for its new text.
    if (hintWindow_ && hintWindow_->isVisible()) {
        if (!view_.Edit().hintsActive || text.isEmpty())
            hintWindow_->hide();
        else
            ShowPageHint(QCursor::pos());
    }
}

void ScorePageArea::ShowModeHint(int id)
{
    if (pages_.Settings().UserLevel < 3)
        SetModeHint(id);
    else
        SetHintsActive(false);
}

QString ScorePageArea::ModeHintText() const { return scrollBox_->toolTip(); }
QWidget* ScorePageArea::HintWindow() const { return hintWindow_; }

// A hint beside the pointer would often lie over the words being typed
// (the pointer rests near them): it goes below the typed line and the
// line that ties it to its stave, or above them where the view has no room
// below.
int ScorePageArea::HintYClearOfTypedLine(int y, int height) const
{
    const EditSession& session = pages_.Session();
    const QRect typed = session.EditMode == emText ? TypedTextRect(pages_.EditedScore(), session, view_.Edit()) : QRect();
    if (typed.isEmpty())
        return y;
    const int top = mainImage_->mapToGlobal(typed.topLeft()).y();
    const int bottom = mainImage_->mapToGlobal(typed.bottomRight()).y();
    if (y + height <= top || y > bottom)
        return y;
    constexpr int gap = 4;
    const int viewBottom = scrollBox_->viewport()->mapToGlobal(QPoint(0, scrollBox_->viewport()->height())).y();
    return bottom + gap + height <= viewBottom ? bottom + gap : top - gap - height;
}

void ScorePageArea::ShowPageHint(const QPoint& global)
{
    const QString text = ModeHintText();
    if (!view_.Edit().hintsActive || text.isEmpty()) {
        hintWindow_->hide();
        return;
    }
    // The hint's look is given when it first shows: a style sheet gives
    // the widget a style of its own, which is slow to make for every window.
    if (hintWindow_->styleSheet().isEmpty())
        hintWindow_->setStyleSheet(QString("QLabel { background: %1; color: black; border: 1px solid black; }")
                                       .arg(score_page_area_detail::HintColour));
    const PageHintPlace place = PageHintPlaceFor(global.x(), global.y(), pages_.Settings().UserLevel);
    hintWindow_->setText(text);
    // As wide as the text wants, up to the level's width.
    const int inner = place.maxWidth - 2 * hintWindow_->margin() - 2;
    const QRect wanted =
        hintWindow_->fontMetrics().boundingRect(QRect(0, 0, inner, 4000), Qt::TextWordWrap, text);
    hintWindow_->setFixedSize(wanted.size() + QSize(2 * hintWindow_->margin() + 2, 2 * hintWindow_->margin() + 2));
    hintWindow_->move(place.x, HintYClearOfTypedLine(place.y, hintWindow_->height()));
    hintWindow_->show();
}

