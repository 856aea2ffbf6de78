#include "widgets/tool_area.h"

#include "widgets/wrapping_tool_bar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QToolBar>

#include <algorithm>

TToolArea::TToolArea(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation)
{
    auto* layout = new QBoxLayout(Across() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar that shows stands at the window's edge, the rest of the room
    // beside it.
    layout->addStretch();
    setSizePolicy(Across() ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                           : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    // The room a shorter bar leaves looks like the bars.
    setAutoFillBackground(true);
    setPalette(ReadableToolBarPalette());
}

void TToolArea::Hold(QToolBar* bar, int index)
{
    static_cast<QBoxLayout*>(layout())->insertWidget(index, bar);
    Remeasure();
}

void TToolArea::Remeasure()
{
    lastHint_ = sizeHint();
    updateGeometry();
}

bool TToolArea::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A bar that shows asks for a new layout when its rows change: the room
    // may change with them.
    if (event->type() == QEvent::LayoutRequest)
        Remeasure();
    return handled;
}

int TToolArea::Room(int length) const
{
    int room = 0;
    for (const QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (!Across())
            room = std::max(room, bar->sizeHint().width());
        else if (const auto* wrapping = qobject_cast<const TWrappingToolBar*>(bar))
            room = std::max(room, wrapping->HeightAcross(length));
        else
            room = std::max(room, bar->sizeHint().height());
    }
    return room;
}

QSize TToolArea::sizeHint() const
{
    const QSize bars = layout()->sizeHint();
    if (Across())
        return {bars.width(), Room(width() > 0 ? width() : bars.width())};
    return {Room(height()), bars.height()};
}

QSize TToolArea::minimumSizeHint() const
{
    int least = 0;
    for (const QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        least = std::max(least, Across() ? bar->minimumSizeHint().width() : bar->minimumSizeHint().height());
    if (Across())
        return {least, sizeHint().height()};
    return {sizeHint().width(), least};
}

void TToolArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Across a window of another width the bars' rows change: the window
    // gives the strip its new depth.
    if (sizeHint() != lastHint_)
        Remeasure();
}
