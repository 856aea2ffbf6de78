#pragma once

// A strip along one side of a window that holds its tool bars, of which one
// shows at a time. The strip takes the room the biggest of them needs at its
// length, shown or not, so that whatever lies beside it stays where it is
// when one bar gives way to another.

#include <QWidget>

class QToolBar;

class TToolArea : public QWidget {
    Q_OBJECT

public:
    // Horizontal: the strip runs across the top or the bottom of the window
    // and its bars run across it; Vertical: along the left or the right.
    TToolArea(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Takes the bar at `index` among the bars it holds.
    void Hold(QToolBar* bar, int index);
    // Measures the bars again: a hidden bar that changed cannot say so.
    void Remeasure();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Across() const { return orientation_ == Qt::Horizontal; }
    // The depth the bars need, the deepest of them: their height at a
    // width of `length` across, their width along a side.
    int Room(int length) const;

    Qt::Orientation orientation_;
    QSize lastHint_;
};
