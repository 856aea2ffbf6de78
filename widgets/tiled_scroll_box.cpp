/*
 * Works out where copies of a bitmap go behind a scroll area and paints them. ScrollBoxTiles does
 * the geometry from plain numbers; Tiles feeds it the viewport, the scroll bars and the offsets
 * summed by MoveTiles, and paintEvent draws the result. A wood texture is also computed here,
 * once, and shared.
 */
#include "widgets/tiled_scroll_box.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>

std::vector<BackgroundTile> ScrollBoxTiles(int left, int top, int width, int height, int bitmapWidth,
                                           int bitmapHeight, int horizontalPosition, int verticalPosition,
                                           int offsetX, int offsetY)
{
    std::vector<BackgroundTile> tiles;
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return tiles;
    // Whole bitmaps scrolled past change nothing, so the remainder is enough: with a bitmap 128
    // wide and position 300, ox is 44 and column 0 starts 44 left of the area.
    const int ox = horizontalPosition % bitmapWidth;
    const int oy = verticalPosition % bitmapHeight;
    for (int j = -1; j <= height / bitmapHeight + 1; ++j) {
        for (int i = -1; i <= width / bitmapWidth + 1; ++i) {
            BackgroundTile t;
            t.x = bitmapWidth * i + left - ox + offsetX;
            t.y = bitmapHeight * j + top - oy + offsetY;
            // The distance to the area's right edge limits the tile. Continuing that example in an
            // area 400 wide without an offset, column 3 starts at 340 and is cut to 60; column 4
            // starts at 468, gets -68 and is dropped.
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

// The content is moved directly, without setting the scroll bars, so the shift must be added to
// the offsets or the tiles would stay behind.
void TMyScrollBox::ScrollAndRepaint(int dx, int dy)
{
    if (QWidget* content = widget())
        content->move(content->pos() + QPoint(dx, dy));
    MoveTiles(dx, dy);
}

void TMyScrollBox::MoveTiles(int dx, int dy)
{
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

namespace {

QImage MakeWoodBitmap()
{
    constexpr int width = 128;
    constexpr int height = 64;
    constexpr double pi = 3.14159265358979323846;
    QImage wood(width, height, QImage::Format_RGB32);
    // Streaks along x, bent by slow waves; every term repeats over the
    // tile, so the tiles meet without a seam.
    std::uint32_t state = 0x9E3779B9u;
    std::vector<double> knots(16);
    for (double& k : knots) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        k = double(state % 1000) / 1000.0;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(wood.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = 2 * pi * x / width;
            const double v = 2 * pi * y / height;
            const double bend = 0.9 * std::sin(u + knots[0] * 6) + 0.4 * std::sin(2 * u + knots[1] * 6);
            const double grain = std::sin(3 * v + bend) * 0.5 + 0.5;
            const double fine = std::sin(11 * v + 3 * bend + 2 * std::sin(3 * u)) * 0.5 + 0.5;
            // Both grain and fine lie between 0 and 1, so shade runs from 0.74 to 1.00 and red
            // from about 111 to 150.
            const double shade = 0.74 + 0.16 * grain + 0.10 * fine;
            row[x] = qRgb(int(150 * shade), int(84 * shade), int(34 * shade));
        }
    }
    return wood;
}

} // namespace

QImage WoodBitmap()
{
    // Every window's desk is the same wood: made once, shared.
    static const QImage wood = MakeWoodBitmap();
    // QImage shares its pixels until one holder writes, so returning it by value copies none of
    // them.
    return wood;
}
