// scvtool glyphs: a sheet of the glyph pictures, each drawn the way the
// score drawing places it on a five-line stave whose centre line runs through
// the object's point: at screen size, the screen picture enlarged three times
// (one screen pixel = 3 x 3), and at print size.
#include "tools/scvtool/draw/drawing_commands.h"
#include "tools/scvtool/draw/tool_application.h"

#include "model/symbols.h"
#include "render/glyph_cells.h"
#include "render/gui/picture_file.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace scvtool {

namespace {

constexpr int kMargin = 8;
constexpr int kLabel = 16;
constexpr int kScreenBox = 48;           // room for a 41-wide screen cell
constexpr int kPrintBox = 132;           // room for a 123-wide print cell
constexpr int kTileWidth = kMargin + kScreenBox + kMargin + kPrintBox + kMargin + kPrintBox + kMargin;
constexpr int kTileHeight = kLabel + 4 + 288 + kMargin;
constexpr int kColumns = 4;

const QRgb kInk = qRgb(0, 0, 0);
const QRgb kLine = qRgb(120, 150, 230);
const QRgb kCell = qRgb(232, 232, 232);
const QRgb kPoint = qRgb(230, 0, 0);

void Put(QImage& img, int x, int y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixel(x, y, c);
}

// A stave of the screen drawing: lines 8 apart, each drawn one pixel above
// its y, from x0 to x1; its centre line at py.
void ScreenStave(QImage& img, int x0, int x1, int py)
{
    for (int k = -2; k <= 2; ++k)
        for (int x = x0; x < x1; ++x)
            Put(img, x, py + 8 * k - 1, kLine);
}

// A print stave: lines 24 apart, three pixels thick (3y - 1 .. 3y + 1).
void PrintStave(QImage& img, int x0, int x1, int py)
{
    for (int k = -2; k <= 2; ++k)
        for (int d = -1; d <= 1; ++d)
            for (int x = x0; x < x1; ++x)
                Put(img, x, py + 24 * k + d, kLine);
}

// Draws a cell with its left/top corner at (left, top): its area lightly
// shaded, its ink black.
void Blit(QImage& img, const glyphs::GlyphCell& cell, int left, int top, int scale)
{
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) {
                    const int px = left + x * scale + sx, py = top + y * scale + sy;
                    if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
                        continue;
                    if (cell.ink(x, y))
                        Put(img, px, py, kInk);
                    else if (img.pixel(px, py) == qRgb(255, 255, 255))
                        Put(img, px, py, kCell);
                }
}

void Cross(QImage& img, int x, int y, int arm)
{
    for (int d = -arm; d <= arm; ++d) {
        Put(img, x + d, y, kPoint);
        Put(img, x, y + d, kPoint);
    }
}

void DrawTile(QImage& img, int code, int tx, int ty)
{
    const auto sym = std::uint8_t(code);
    const SymbolOffset o = SymbolOffsets[sym];
    const SymbolOffset po = PrintSymbolOffsets[sym];
    const glyphs::GlyphCell& screen = glyphs::ScreenCell(sym);
    const glyphs::GlyphCell& print = glyphs::PrintCell(sym);

    // The object's point in each drawing, a stave line through it.
    const int top = ty + kLabel + 4;
    const int sx = tx + kMargin + 21, sy = top + 144;                // screen, 1:1
    const int zx = tx + kMargin + kScreenBox + kMargin;              // enlarged screen
    const int zpx = 21, zpy = 48;                                    // its point in screen pixels
    const int px = tx + kMargin + kScreenBox + kMargin + kPrintBox + kMargin;   // print
    const int ppx = px + 63, ppy = top + 144;

    // Screen, 1:1.
    ScreenStave(img, sx - 21, sx + 21, sy);
    Blit(img, screen, sx + o.x - screen.width / 2 - 1, sy + o.y - screen.height / 2, 1);
    Put(img, sx, sy, kPoint);

    // Screen enlarged: the same drawing in a 44 x 96 window, every pixel 3 x 3.
    {
        QImage small(44, 96, QImage::Format_RGB32);
        small.fill(qRgb(255, 255, 255));
        ScreenStave(small, 0, 44, zpy);
        Blit(small, screen, zpx + o.x - screen.width / 2 - 1, zpy + o.y - screen.height / 2, 1);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                for (int d = 0; d < 9; ++d)
                    Put(img, zx + 3 * x + d % 3, top + 3 * y + d / 3, small.pixel(x, y));
        Cross(img, zx + 3 * zpx, top + 3 * zpy, 2);
    }

    // Print: lines at 3y, the picture at 3(x + offset) + print offset.
    PrintStave(img, ppx - 62, ppx + 62, ppy);
    Blit(img, print, ppx + 3 * o.x + po.x - print.width / 2 - 1, ppy + 3 * o.y + po.y - print.height / 2, 1);
    Cross(img, ppx, ppy, 2);
}

int ParseCode(const std::string& s, int fallback)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    return end && *end == 0 && v >= 0 && v < SymbolCount ? int(v) : fallback;
}

} // namespace

int RunGlyphs(FrameSettings&, const Args& args)
{
    if (args.empty() || args.size() > 3) {
        std::fprintf(stderr, "usage: scvtool glyphs OUT.png [FIRST [LAST]]\n");
        return 2;
    }
    const int first = args.size() > 1 ? ParseCode(args[1], -1) : 0;
    const int last = args.size() > 2 ? ParseCode(args[2], -1) : args.size() > 1 ? first : SymbolCount - 1;
    if (first < 0 || last < first) {
        std::fprintf(stderr, "scvtool glyphs: codes are 0 to 255, FIRST <= LAST\n");
        return 2;
    }

    const auto app = MakeToolApplication<QGuiApplication>();

    const int count = last - first + 1;
    const int columns = std::min(count, kColumns);
    const int rows = (count + columns - 1) / columns;
    QImage img(columns * kTileWidth, rows * kTileHeight, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    for (int i = 0; i < count; ++i)
        DrawTile(img, first + i, (i % columns) * kTileWidth, (i / columns) * kTileHeight);
    {
        QPainter painter(&img);
        QFont font("Liberation Sans");
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0));
        for (int i = 0; i < count; ++i) {
            const auto code = std::uint8_t(first + i);
            painter.drawText((i % columns) * kTileWidth + kMargin, (i / columns) * kTileHeight + kLabel - 4,
                             QString("%1 %2").arg(code).arg(QString::fromLatin1(SymbolScreenName(code))));
        }
    }
    for (const std::string& p : glyphs::GlyphProblems())
        std::fprintf(stderr, "scvtool: %s\n", p.c_str());
    std::string error;
    if (!WritePngFile(img, args[0], error)) {
        std::fprintf(stderr, "scvtool glyphs: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace scvtool
