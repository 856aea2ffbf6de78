#include "widgets/tiled_scroll_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <algorithm>

TEST(TiledScrollBox, TilesCoverTheAreaAndMoveWithTheScrolling)
{
    EXPECT_TRUE(ScrollBoxTiles(0, 0, 100, 100, 0, 20, 0, 0, 0, 0).empty());
    // 50 x 30 tiles over 120 x 70: columns -1..3, rows -1..3, only those
    // reaching into the area, cut at its right and bottom edges.
    const std::vector<BackgroundTile> tiles = ScrollBoxTiles(0, 0, 120, 70, 50, 30, 0, 0, 0, 0);
    EXPECT_EQ(tiles.front(), (BackgroundTile{-50, -30, 50, 30}));
    EXPECT_EQ(tiles.back(), (BackgroundTile{100, 60, 20, 10}));
    // Scrolling by hand and by the bars moves the phase.
    struct Case {
        int hpos, vpos, offx, offy;
        BackgroundTile origin;   // the tile of column 0, row 0
    };
    for (const Case& c : {Case{0, 0, 20, 0, {20, 0, 50, 30}}, Case{60, 0, 0, 0, {-10, 0, 50, 30}},
                          Case{0, 35, 0, -3, {0, -8, 50, 30}}}) {
        const std::vector<BackgroundTile> moved = ScrollBoxTiles(0, 0, 120, 70, 50, 30, c.hpos, c.vpos, c.offx, c.offy);
        EXPECT_NE(std::find(moved.begin(), moved.end(), c.origin), moved.end())
            << c.hpos << " " << c.vpos << " " << c.offx << " " << c.offy;
    }
    // An area smaller than one tile still receives the pieces reaching in.
    const std::vector<BackgroundTile> small = ScrollBoxTiles(0, 0, 10, 10, 50, 30, 0, 0, 7, 4);
    ASSERT_EQ(small.size(), 4u);
    EXPECT_EQ(small[0], (BackgroundTile{-43, -26, 50, 30}));
    EXPECT_EQ(small[3], (BackgroundTile{7, 4, 3, 6}));
}

TEST(TiledScrollBox, ScrollAndRepaintShiftsTheTilesAndANewBitmapResetsThem)
{
    TMyScrollBox box;
    box.resize(200, 150);
    auto* page = new QLabel;
    page->resize(100, 100);
    box.setWidget(page);
    box.show();
    EXPECT_TRUE(box.Tiles().empty());
    QImage wood(40, 40, QImage::Format_RGB32);
    wood.fill(Qt::darkYellow);
    box.SetBackBitmap(wood);
    const std::vector<BackgroundTile> before = box.Tiles();
    const QPoint pageBefore = page->pos();
    box.ScrollAndRepaint(10, 0);
    box.ScrollAndRepaint(10, 0);
    EXPECT_EQ(page->pos(), pageBefore + QPoint(20, 0));
    EXPECT_EQ(box.OffsetX(), 20);
    const std::vector<BackgroundTile> after = box.Tiles();
    auto at = [](const std::vector<BackgroundTile>& tiles, int x, int y) {
        return std::find_if(tiles.begin(), tiles.end(), [&](const BackgroundTile& t) { return t.x == x && t.y == y; }) !=
               tiles.end();
    };
    EXPECT_TRUE(at(before, 0, 0));
    EXPECT_TRUE(at(after, 20, 0));
    EXPECT_FALSE(at(after, 0, 0));
    // The painted viewport shows the wood where no child covers it.
    const QImage shot = box.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), QColor(Qt::darkYellow));
    box.SetBackBitmap(wood);
    EXPECT_EQ(box.OffsetX(), 0);
    EXPECT_TRUE(at(box.Tiles(), 0, 0));
}
