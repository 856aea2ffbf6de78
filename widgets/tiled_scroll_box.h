#pragma once

// A scroll box whose background is a bitmap tiled over its whole client
// area. The tiles move with the content: with the scroll bars' positions
// and with every scroll made through ScrollAndRepaint, so the page seems to
// lie on a textured desk.

#include "widgets/dialog_look.h"

#include <QImage>
#include <QScrollArea>

#include <vector>

// The tiles of a client area (left, top, width, height) for a bitmap of
// bitmapWidth x bitmapHeight, given the scroll bars' positions and the sum
// of the scrolling done by hand. Rows outer, columns inner, one extra row
// and column on every side for the partial tiles scrolling uncovers; tiles
// are cut at the right and bottom edges. None for an empty bitmap.
std::vector<BackgroundTile> ScrollBoxTiles(int left, int top, int width, int height, int bitmapWidth,
                                           int bitmapHeight, int horizontalPosition, int verticalPosition,
                                           int offsetX, int offsetY);

class TMyScrollBox : public QScrollArea {
    Q_OBJECT

public:
    explicit TMyScrollBox(QWidget* parent = nullptr);

    const QImage& BackBitmap() const { return backBitmap_; }
    // Copies the bitmap and starts the tiles again at the scroll bars'
    // phase alone.
    void SetBackBitmap(const QImage& bitmap);
    // Moves the contents (the child widgets) by dx, dy, keeps the sums for
    // the tiles and repaints the background at once.
    void ScrollAndRepaint(int dx, int dy);
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    // The tiles the next paint copies.
    std::vector<BackgroundTile> Tiles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage backBitmap_;
    int offsetX_ = 0;
    int offsetY_ = 0;
};
