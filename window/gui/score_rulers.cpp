/*
 * Lays two rulers and a corner piece around the scroll box and keeps their scales and origins in
 * step with the page image. BuildRulers has to come first; until then ShowRulers only sets the
 * command's check mark, and redrawing and tracking do nothing. ShowRulers sizes the ruler images,
 * draws the scales when asked and ends in RedrawRulers, which alone moves the origins, so it is
 * also the call to make after the page image has moved.
 */
#include "window/gui/score_rulers.h"

#include "model/score.h"
#include "window/edit_state.h"
#include "window/gui/rulers.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMenu>
#include <QScrollArea>

#include <utility>

ScoreRulers::ScoreRulers(ScoreView& view, const Score& score, std::function<QPoint()> imageOffset)
    : view_(view), score_(score), imageOffset_(std::move(imageOffset))
{
}

void ScoreRulers::BuildRulers(QWidget* host, QScrollArea* scrollBox)
{
    // Kept because RedrawRulers measures from this box's viewport; adding the box to the grid
    // below also makes it a child of host.
    scrollBox_ = scrollBox;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    rulerCorner_ = new QWidget(host);
    rulerCorner_->setObjectName("pancorner");
    rulerCorner_->setFixedSize(RulerDepth, RulerDepth);
    rulerTop_ = new TRulerView(true, host);
    rulerLeft_ = new TRulerView(false, host);
    // The filter is the view's widget, not this object, so that widget has to pass ruler events on
    // to RulerContextMenu.
    rulerTop_->installEventFilter(view_.DialogParent());
    rulerLeft_->installEventFilter(view_.DialogParent());
    grid->addWidget(rulerCorner_, 0, 0);
    grid->addWidget(rulerTop_, 0, 1);
    grid->addWidget(rulerLeft_, 1, 0);
    grid->addWidget(scrollBox_, 1, 1);
    // Only the scroll box's cell stretches, so extra room goes to the page and the rulers stay
    // along its edges.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

bool ScoreRulers::RulerContextMenu(QObject* watched, QEvent* event)
{
    // The type test also makes the cast to QContextMenuEvent below valid.
    if ((watched != rulerTop_ && watched != rulerLeft_) || event->type() != QEvent::ContextMenu)
        return false;
    QMenu menu(view_.DialogParent());
    menu.setObjectName("pumRulers");
    menu.addAction(view_.Commands().Action("miHide"));
    menu.addAction(view_.Commands().Action("miChangeUnits"));
    menu.exec(static_cast<QContextMenuEvent&>(*event).globalPos());
    return true;
}

void ScoreRulers::ShowRulers(bool show, bool draw)
{
    // Set before the check for built rulers, so the menu item is right even when there is nothing
    // to show yet.
    view_.Commands().SetChecked("miRuler", show);
    if (!rulerTop_)
        return;
    rulerTop_->setVisible(show);
    rulerLeft_->setVisible(show);
    rulerCorner_->setVisible(show);
    if (!show)
        return;
    const QSize page = view_.Pages()->PageBitmap().size();
    QImage& top = rulerTop_->Image();
    QImage& left = rulerLeft_->Image();
    const QSize topSize(page.width() + RulerDepth, RulerDepth);
    const QSize leftSize(RulerDepth, page.height() + RulerDepth);
    // A new image is made only when the page size has changed; otherwise the scale drawn earlier
    // survives a call with draw false.
    if (top.size() != topSize)
        top = QImage(topSize, QImage::Format_RGB32);
    if (left.size() != leftSize)
        left = QImage(leftSize, QImage::Format_RGB32);
    if (draw) {
        const double unit = RulerPixelsPerUnit(score_.StaveSize, view_.Edit().rulerInches);
        DrawRulerScale(top, true, unit);
        DrawRulerScale(left, false, unit);
    }
    RedrawRulers();
}

// isHidden asks for the ruler's own state, not whether it is on screen, so rulers switched on
// count as shown while their window is still invisible.
bool ScoreRulers::RulersShown() const { return rulerTop_ && !rulerTop_->isHidden(); }

void ScoreRulers::RedrawRulers()
{
    if (!RulersShown())
        return;
    // The rulers sit beside the scroll box's viewport; their origin follows
    // the page image's corner.
    const QPoint corner = imageOffset_();
    QWidget* window = view_.DialogParent();
    // Viewport and ruler have different parents, so both are mapped to the window and subtracted.
    // With the image corner at 10 in the viewport, the viewport at 60 and the top ruler at 58 in
    // the window, the origin is 10 + 60 - 58 = 12 in the ruler's own pixels.
    const QPoint viewport = scrollBox_->viewport()->mapTo(window, QPoint(0, 0));
    rulerTop_->SetOrigin(corner.x() + viewport.x() - rulerTop_->mapTo(window, QPoint(0, 0)).x());
    rulerLeft_->SetOrigin(corner.y() + viewport.y() - rulerLeft_->mapTo(window, QPoint(0, 0)).y());
    rulerTop_->update();
    rulerLeft_->update();
}

void ScoreRulers::TrackRulers(int x, int y)
{
    if (!RulersShown())
        return;
    rulerTop_->SetTracking(x);
    rulerLeft_->SetTracking(y);
}

// Both getters use the rulers without a check, so they are valid only after BuildRulers.
const QImage& ScoreRulers::TopRulerImage() const { return rulerTop_->Image(); }
const QImage& ScoreRulers::LeftRulerImage() const { return rulerLeft_->Image(); }

