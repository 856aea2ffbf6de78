#pragma once

// The score window's rulers as a part of it: the two rulers and their
// corner around the page's scroll box, shown or hidden with their scales
// drawn for the page image's size, their origin on the page image's corner,
// the pointer's tracking lines and their context menu.

#include "window/gui/command_context.h"

#include <functional>

class QEvent;
class QImage;
class QObject;
class QPoint;
class QScrollArea;
class TRulerView;
struct Score;

class ScoreRulers : public ViewRulers {
public:
    // The rulers of `view` (its commands, its page image, its widget) on
    // `score`; imageOffset says where the page image's corner lies in the
    // scroll box's viewport.
    ScoreRulers(ScoreView& view, const Score& score, std::function<QPoint()> imageOffset);

    // The rulers and their corner around the scroll box in host; the view's
    // widget watches the rulers' events.
    void BuildRulers(QWidget* host, QScrollArea* scrollBox);
    // The rulers' context menu (Hide, Change Units) when watched is a ruler
    // and event asks for it; true when it was shown.
    bool RulerContextMenu(QObject* watched, QEvent* event);
    void ShowRulers(bool show, bool draw) override;
    bool RulersShown() const;
    void TrackRulers(int x, int y) override;
    // Puts the rulers' origin on the page image's corner.
    void RedrawRulers();
    // The ruler images (tests look at their ticks).
    const QImage& TopRulerImage() const;
    const QImage& LeftRulerImage() const;

private:
    ScoreView& view_;
    const Score& score_;
    std::function<QPoint()> imageOffset_;
    QScrollArea* scrollBox_ = nullptr;
    TRulerView* rulerTop_ = nullptr;
    TRulerView* rulerLeft_ = nullptr;
    QWidget* rulerCorner_ = nullptr;
};
