#include "render/gui/draw_glyph.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "render/glyph_cells.h"
#include "render/gui/canvas.h"

#include <QRect>

#include <cctype>
#include <string>
#include <unordered_map>

std::int32_t LastGlyphX = 0;
std::int32_t LastGlyphY = 0;

namespace {
namespace glyph_detail {

std::string UpperName(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

constexpr double kFactorEpsilon = 1e-9;

bool IsUnitFactor(double factor) { return factor > 1 - kFactorEpsilon && factor < 1 + kFactorEpsilon; }

} // namespace glyph_detail
} // namespace

const glyphs::GlyphCell* GlyphCellByName(const std::string& name)
{
    return glyphs::CellByName(name);
}

const QImage& GlyphImageByName(const std::string& name)
{
    static std::unordered_map<std::string, QImage> cache;
    const std::string key = glyph_detail::UpperName(name);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QImage image;
    if (const glyphs::GlyphCell* cell = GlyphCellByName(name)) {
        image = QImage(cell->width, cell->height, QImage::Format_RGB32);
        for (int y = 0; y < cell->height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < cell->width; ++x)
                row[x] = cell->ink(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return cache.emplace(key, std::move(image)).first->second;
}

void XorBitmapByName(QImage& canvas, const std::string& name, int x, Colour colour, int y)
{
    const glyphs::GlyphCell* cell = GlyphCellByName(name);
    if (!cell || cell->width <= 0 || cell->height <= 0)
        return;
    const int w = cell->width, h = cell->height;
    const QRect full(0, 0, w, h);
    // Ink becomes the inverse of the colour, the rest black; XORed onto the
    // canvas, black changes nothing and the ink turns white paper into the
    // colour.
    QImage temp(w, h, QImage::Format_RGB32);
    StretchCellBlt(temp, *cell, full, full, RasterOp::NotSrcCopy, colour, 0xFFFFFF);
    BltImage(canvas, temp, QPoint(x - w / 2 - 1, y - h / 2), RasterOp::SrcInvert);
}

void BlitGlyphBitmap(QImage& canvas, const std::string& name, int x, double factor, bool small,
                     bool direct, Colour colour, int y)
{
    if (direct) {
        // While dragging on coloured paper the last colour copy is painted
        // out first, as XOR alone would leave it.
        if (PaperColour != 0xFFFFFF && EditMode == emDragObject && colour == EditColour)
            BlitGlyphBitmap(canvas, name, LastGlyphX, 1.0, false, false, PaperColour, LastGlyphY);
        XorBitmapByName(canvas, name, x, colour, y);
        return;
    }
    LastGlyphX = x;
    LastGlyphY = y;
    const glyphs::GlyphCell* cell = GlyphCellByName(name);
    if (!cell || cell->width <= 0 || cell->height <= 0)
        return;
    const int W = cell->width, H = cell->height;
    int w = W, h = H;
    if (!glyph_detail::IsUnitFactor(factor)) {
        h = int(RoundHalfEven(factor * H));
        w = int(RoundHalfEven((factor + 1) * W / 2));
    } else if (small) {
        h = MulDiv(H, StaveGapTable[1], StaveGapTable[0]);
        const std::string key = glyph_detail::UpperName(name);
        w = (key == "HBMHORITWID" || key == "BMHORITWID") ? W : MulDiv(W, StaveGapTable[1], StaveGapTable[0]);
    }
    const QRect dst(x - w / 2 - 1, y - h / 2, w, h);
    const QRect src(0, 0, W, H);
    StretchCellBlt(canvas, *cell, src, dst, RasterOp::SrcAnd, 0x000000, 0xFFFFFF);
    if (!PrintMode)
        StretchCellBlt(canvas, *cell, src, dst, RasterOp::SrcPaint, colour, 0x000000);
    // Print ink is always black: the AND pass alone (the OR pass of the
    // print bitmap, black on black, changes nothing).
}

void DrawBitmapSymbolByName(QImage& canvas, const std::string& name, int x, bool small, bool direct,
                            Colour colour, int y)
{
    BlitGlyphBitmap(canvas, name, x, 1.0, small, direct, colour, y);
}

void DrawSymbolStretched(std::uint8_t code, int x, int y, double factor, bool small, bool direct,
                         Colour colour)
{
    x += SymbolOffsets[code].x;
    y += SymbolOffsets[code].y;
    QImage* target = DrawTarget();
    if (!target || target->isNull())
        return;
    const std::string name = SymbolBitmapName(code);
    if (PrintMode) {
        int X = PrintX(x) + PrintSymbolOffsets[code].x;
        if (!glyph_detail::IsUnitFactor(factor))
            X += int(RoundHalfEven(SymbolMetrics(code).left * (factor - 1) / 2000));
        const int Y = PrintY(y) + PrintSymbolOffsets[code].y;
        BlitGlyphBitmap(*target, name, X, factor, small, false, 0, Y);
        return;
    }
    BlitGlyphBitmap(*target, name, x, factor, small, direct, colour, y);
}

void DrawSymbol(std::uint8_t code, int x, int y, bool small, bool direct, Colour colour)
{
    DrawSymbolStretched(code, x, y, 1.0, small, direct, colour);
}
