#include "widgets/wrapping_tool_bar.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

// Across the window the bar places its buttons itself, row after row; the
// tool bar's own layout, which would put what does not fit on one row behind
// the extension button, is switched off then and works only along a side.

namespace {
namespace wrapping_bar_detail {

// The grey of a disabled caption: 5:1 against the light face of a bar.
constexpr QRgb DisabledCaption = 0x666666;

struct Spacing {
    int margin = 0;
    int gap = 0;
};

// What the bar's own layout would keep around and between its items.
Spacing SpacingOf(const QToolBar& bar)
{
    QStyleOptionToolBar option;
    option.initFrom(&bar);
    option.state |= QStyle::State_Horizontal;
    const QStyle* style = bar.style();
    return {style->pixelMetric(QStyle::PM_ToolBarItemMargin, &option, &bar)
                + style->pixelMetric(QStyle::PM_ToolBarFrameWidth, &option, &bar),
            style->pixelMetric(QStyle::PM_ToolBarItemSpacing, &option, &bar)};
}

QSize ItemSize(const QWidget& item)
{
    return item.sizeHint().expandedTo(item.minimumSizeHint()).boundedTo(item.maximumSize()).expandedTo(
        item.minimumSize());
}

// A button or a divider takes the height of its row; any other control
// keeps its own and stands in the middle of the row.
bool FillsRow(const QWidget& item)
{
    return qobject_cast<const QToolButton*>(&item) || item.focusPolicy() == Qt::NoFocus;
}

} // namespace wrapping_bar_detail
} // namespace

TWrappingToolBar::TWrappingToolBar(QWidget* parent)
    : QToolBar(parent)
{
    connect(this, &QToolBar::orientationChanged, this, [this] { FollowOrientation(); });
    FollowOrientation();
}

void TWrappingToolBar::FollowOrientation()
{
    layout()->setEnabled(!Across());
    // As high (or wide) as its rows: the window's page takes the rest.
    setSizePolicy(Across() ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                           : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    if (Across()) {
        Reflow();
    } else {
        layout()->invalidate();
        layout()->activate();
    }
    lastHint_ = QSize();
    updateGeometry();
}

int TWrappingToolBar::Flow(int width, bool place) const
{
    using namespace wrapping_bar_detail;
    const Spacing spacing = SpacingOf(*this);
    struct Placed {
        QWidget* item;
        bool divider;
        QSize size;
        int row;
        int x;
    };
    std::vector<Placed> placed;
    std::vector<int> rowHeights;
    int x = spacing.margin;
    const auto newRow = [&] {
        rowHeights.push_back(0);
        x = spacing.margin;
    };
    for (QAction* action : actions()) {
        QWidget* item = widgetForAction(action);
        if (!item)
            continue;
        if (!action->isVisible()) {
            if (place)
                item->hide();
            continue;
        }
        const QSize size = ItemSize(*item);
        const bool rowEmpty = rowHeights.empty() || x == spacing.margin;
        const bool fits = x + size.width() <= width - spacing.margin;
        if (action->isSeparator()) {
            // A divider stands between two buttons of a row: a row never
            // begins with one.
            if (rowEmpty || !fits) {
                if (place)
                    item->hide();
                if (!rowEmpty)
                    newRow();
                continue;
            }
        } else if (rowHeights.empty() || (!rowEmpty && !fits)) {
            // Nor does a row end with one.
            if (!placed.empty() && placed.back().divider && placed.back().row == int(rowHeights.size()) - 1) {
                if (place)
                    placed.back().item->hide();
                placed.pop_back();
            }
            newRow();
        }
        placed.push_back({item, action->isSeparator(), size, int(rowHeights.size()) - 1, x});
        rowHeights.back() = std::max(rowHeights.back(), size.height());
        x += size.width() + spacing.gap;
    }
    // A row begun after a divider that ended the one before may hold
    // nothing.
    std::vector<int> rowTops;
    int y = spacing.margin;
    for (int height : rowHeights) {
        rowTops.push_back(y);
        if (height > 0)
            y += height + spacing.gap;
    }
    if (place)
        for (const Placed& p : placed) {
            const int rowHeight = rowHeights[std::size_t(p.row)];
            const int height = FillsRow(*p.item) ? std::min(rowHeight, p.item->maximumHeight()) : p.size.height();
            p.item->setGeometry(p.x, rowTops[std::size_t(p.row)] + (rowHeight - height) / 2, p.size.width(), height);
            p.item->show();
        }
    if (placed.empty())
        return 2 * spacing.margin;
    return y - spacing.gap + spacing.margin;
}

int TWrappingToolBar::RowWidth() const
{
    using namespace wrapping_bar_detail;
    const Spacing spacing = SpacingOf(*this);
    int width = 0;
    for (QAction* action : actions())
        if (const QWidget* item = widgetForAction(action); item && action->isVisible())
            width += ItemSize(*item).width() + spacing.gap;
    return std::max(0, width - spacing.gap) + 2 * spacing.margin;
}

void TWrappingToolBar::Reflow()
{
    if (!Across())
        return;
    Flow(width(), true);
    if (auto* extension = findChild<QToolButton*>("qt_toolbar_ext_button", Qt::FindDirectChildrenOnly))
        extension->hide();
    // The rows may have grown or shrunk: the window gives the bar its new
    // height.
    const QSize hint = sizeHint();
    if (hint != lastHint_) {
        lastHint_ = hint;
        updateGeometry();
    }
}

QSize TWrappingToolBar::sizeHint() const
{
    if (!Across())
        return QToolBar::sizeHint();
    const int row = RowWidth();
    return {row, Flow(width() > 0 ? width() : row, false)};
}

QSize TWrappingToolBar::minimumSizeHint() const
{
    if (!Across())
        return QToolBar::minimumSizeHint();
    using namespace wrapping_bar_detail;
    const Spacing spacing = SpacingOf(*this);
    int widest = 0;
    for (QAction* action : actions())
        if (const QWidget* item = widgetForAction(action); item && action->isVisible())
            widest = std::max(widest, ItemSize(*item).width());
    // As narrow as its widest button, as high as its rows are now.
    return {widest + 2 * spacing.margin, sizeHint().height()};
}

bool TWrappingToolBar::event(QEvent* event)
{
    const bool handled = QToolBar::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        Reflow();
        break;
    default:
        break;
    }
    return handled;
}

void TWrappingToolBar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    Reflow();
}

void TWrappingToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    Reflow();
}

QPalette ReadableToolBarPalette()
{
    // Every colour is the bar's own, so that nothing of the window's
    // colour shows through on the bar or its dividers.
    const QPalette application = QApplication::palette();
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            palette.setBrush(g, r, application.brush(g, r));
        }
    const QColor disabled(wrapping_bar_detail::DisabledCaption);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}
