#pragma once

// A tool bar that runs across a window in as many rows as its buttons need,
// so that none of them is put away behind the bar's extension button; along
// a side of the window it is a plain tool bar.

#include <QPalette>
#include <QToolBar>

class TWrappingToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit TWrappingToolBar(QWidget* parent = nullptr);

    // Places the buttons again. The bar does so by itself when its size,
    // orientation or actions change; a button whose caption changed asks
    // for it.
    void Reflow();

    // Across the window: one row of every shown button wide, as high as
    // the rows need at the bar's width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height its rows take across a window of that width, shown or
    // not.
    int HeightAcross(int width) const { return Flow(width, false); }

protected:
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Across() const { return orientation() == Qt::Horizontal; }
    void FollowOrientation();
    // The height of the rows the shown buttons take within `width`; with
    // `place` the buttons are moved there and shown.
    int Flow(int width, bool place) const;
    // The width of one row holding every shown button.
    int RowWidth() const;

    QSize lastHint_;
};

// The palette of a tool bar on a window of any colour: the application's
// own, with the captions of disabled buttons dark enough to read.
QPalette ReadableToolBarPalette();
