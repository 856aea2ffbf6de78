/*
 * Paints the small plate and stave diagrams from a few fixed measures. Each public function picks
 * a plate width, a bar width and the right end of the staves; EvenSystems turns these into
 * identical systems, and Draw paints the plate first and the systems over it. Bar positions and
 * stave end are independent, so staves can grow while the music stays put.
 */
#include "dialogs/layout_pictures.h"

#include <QColor>
#include <QPainter>

#include <vector>

namespace {

constexpr int PictureWidth = 150;
constexpr int PictureHeight = 110;
constexpr int PlateLeft = 8;
constexpr int PlateTop = 8;
constexpr int NarrowPlate = 96;
constexpr int WidePlate = 134;
constexpr int StaveLeft = PlateLeft + 6;
constexpr int SystemGap = 24;

// One system of the diagram: where its stave ends and where its bar lines
// stand, with a few notes in each bar.
struct DiagramSystem {
    int right = 0;
    std::vector<int> barlines;
};

void DrawPlate(QPainter& p, int width)
{
    // A new QImage holds undefined pixels, so the grey has to cover the whole picture before
    // anything else is drawn.
    p.fillRect(0, 0, PictureWidth, PictureHeight, QColor(0xD8, 0xD8, 0xD0));
    p.fillRect(PlateLeft, PlateTop, width, PictureHeight - 2 * PlateTop, Qt::white);
    p.setPen(QPen(QColor(0xE0, 0x20, 0x20), 1));
    p.drawLine(PlateLeft + width, PlateTop - 4, PlateLeft + width, PictureHeight - PlateTop + 4);
}

void DrawSystem(QPainter& p, int row, const DiagramSystem& system)
{
    // Four rows fit: row 3 starts at 8 + 8 + 3 * 24 = 88 and ends at 96, above the plate's lower
    // edge at 102.
    const int top = PlateTop + 8 + row * SystemGap;
    p.setPen(QPen(Qt::black, 1));
    for (int line = 0; line < 5; ++line)
        p.drawLine(StaveLeft, top + 2 * line, system.right, top + 2 * line);
    p.drawLine(StaveLeft, top, StaveLeft, top + 8);
    // This is the same 6 pixel offset from which EvenSystems counts its bars; the two have to
    // change together.
    int from = StaveLeft + 6;
    int pitch = 0;
    for (int x : system.barlines) {
        p.drawLine(x, top, x, top + 8);
        // Three notes spread over the bar.
        const int span = x - from;
        for (int n = 1; n <= 3; ++n) {
            // The notes stand at the quarters of the bar: a bar from 20 to 47 puts them at 26, 33
            // and 40.
            const int nx = from + span * n / 4;
            const int ny = top + 2 + 2 * ((pitch + n) % 3);
            p.setBrush(Qt::black);
            p.drawEllipse(QPoint(nx, ny), 2, 1);
        }
        pitch += 1;
        from = x;
    }
}

// count systems of `bars` bars of width barWidth each, the staves ending
// at right.
std::vector<DiagramSystem> EvenSystems(int count, int bars, int barWidth, int right)
{
    std::vector<DiagramSystem> systems(std::size_t(count), DiagramSystem{right, {}});
    for (DiagramSystem& system : systems)
        for (int b = 1; b <= bars; ++b)
            system.barlines.push_back(StaveLeft + 6 + b * barWidth);
    return systems;
}

QImage Draw(int plateWidth, const std::vector<DiagramSystem>& systems)
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawPlate(p, plateWidth);
    for (std::size_t row = 0; row < systems.size(); ++row)
        DrawSystem(p, int(row), systems[row]);
    return image;
}

} // namespace

QImage LayoutChangePicture(int picture)
{
    const int narrowRight = PlateLeft + NarrowPlate - 2;
    const int wideRight = PlateLeft + WidePlate - 2;
    // With the stave from 14 to 102 this is 82 / 3 = 27, which puts the last bar line at 101. The
    // wide bars are 120 / 3 = 40 and end exactly at 140.
    const int narrowBar = (narrowRight - StaveLeft - 6) / 3;
    const int wideBar = (wideRight - StaveLeft - 6) / 3;
    switch (picture) {
    case 0:
        return Draw(NarrowPlate, EvenSystems(4, 3, narrowBar, narrowRight));
    case 1:
        return Draw(WidePlate, EvenSystems(4, 3, narrowBar, narrowRight));
    case 2:
        return Draw(WidePlate, EvenSystems(4, 3, narrowBar, wideRight));
    case 3:
        return Draw(WidePlate, EvenSystems(4, 3, wideBar, wideRight));
    case 4:
        // Three systems of four bars hold the same twelve bars as the four systems of three in the
        // other pictures.
        return Draw(WidePlate, EvenSystems(3, 4, narrowBar, wideRight));
    default:
        return Draw(WidePlate, {});
    }
}

QImage CutoffPicture(int picture)
{
    const int narrowRight = PlateLeft + NarrowPlate - 2;
    // The music stops well short of the plate's edge so that the cuts differ visibly: bars of 17
    // end at 71, while the staves end at 140, 102 or 71.
    const int bar = (narrowRight - 30 - StaveLeft - 6) / 3;
    const int lastBarline = StaveLeft + 6 + 3 * bar;
    int right = PlateLeft + WidePlate - 2;   // overhanging
    if (picture == 1)
        right = narrowRight;
    else if (picture == 2)
        right = lastBarline;
    return Draw(NarrowPlate, EvenSystems(4, 3, bar, right));
}
