#include "widgets/tiled_scroll_box.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

std::vector<BackgroundTile> ScrollBoxTiles(int left, int top, int width, int height, int bitmapWidth,
                                           int bitmapHeight, int horizontalPosition, int verticalPosition,
                                           int offsetX, int offsetY)
{
    std::vector<BackgroundTile> tiles;
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return tiles;
    const int ox = horizontalPosition % bitmapWidth;
    const int oy = verticalPosition % bitmapHeight;
    for (int j = -1; j <= height / bitmapHeight + 1; ++j) {
        for (int i = -1; i <= width / bitmapWidth + 1; ++i) {
            BackgroundTile t;
            t.x = bitmapWidth * i + left - ox + offsetX;
            t.y = bitmapHeight * j + top - oy + offsetY;
            t.width = std::min(bitmapWidth, width - t.x + left);
            t.height = std::min(bitmapHeight, height - t.y + top);
            if (t.width > 0 && t.height > 0)
                tiles.push_back(t);
        }
    }
    return tiles;
}

TMyScrollBox::TMyScrollBox(QWidget* parent) : QScrollArea(parent) {}

void TMyScrollBox::SetBackBitmap(const QImage& bitmap)
{
    backBitmap_ = bitmap.copy();
    offsetX_ = 0;
    offsetY_ = 0;
    viewport()->update();
}

void TMyScrollBox::ScrollAndRepaint(int dx, int dy)
{
    if (QWidget* content = widget())
        content->move(content->pos() + QPoint(dx, dy));
    offsetX_ += dx;
    offsetY_ += dy;
    viewport()->repaint();
}

std::vector<BackgroundTile> TMyScrollBox::Tiles() const
{
    const QRect client = viewport()->rect();
    return ScrollBoxTiles(client.left(), client.top(), client.width(), client.height(), backBitmap_.width(),
                          backBitmap_.height(), horizontalScrollBar()->value(), verticalScrollBar()->value(),
                          offsetX_, offsetY_);
}

void TMyScrollBox::paintEvent(QPaintEvent* event)
{
    QScrollArea::paintEvent(event);
    if (backBitmap_.isNull())
        return;
    QPainter painter(viewport());
    for (const BackgroundTile& t : Tiles())
        painter.drawImage(QPoint(t.x, t.y), backBitmap_, QRect(0, 0, t.width, t.height));
}
