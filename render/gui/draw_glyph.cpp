#include "render/gui/draw_glyph.h"
#include "platform/ascii.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "render/glyph_cells.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"

#include <QRect>

#include <array>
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
        c = AsciiUpper(c);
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

namespace {
namespace glyph_detail {

// The code whose picture a code draws: codes that share a picture name
// (the empty "bmNOTHING" ones) draw the first code of that name.
std::uint8_t PictureCode(std::uint8_t code)
{
    // SymbolCodeOfScreenName of each code's name: the first code of that
    // name, the case of its letters aside, and no symbol for the empty name.
    static const std::array<std::uint8_t, SymbolCount> codes = [] {
        std::unordered_map<std::string, std::uint8_t> first;
        std::array<std::uint8_t, SymbolCount> table{};
        for (int c = 0; c < SymbolCount; ++c) {
            std::string name = SymbolScreenName(std::uint8_t(c));
            for (char& letter : name)
                letter = AsciiLower(letter);
            table[std::size_t(c)] =
                name == "bmnothing" ? NoSymbol : first.try_emplace(std::move(name), std::uint8_t(c)).first->second;
        }
        return table;
    }();
    return codes[code];
}

// The code's picture centred on (x, y), stretched by factor or shrunk to
// the small-stave size, its ink in the colour (black in print mode).
// The cell a glyph is copied from at that factor or size, and where its top
// left goes; null for a glyph with no picture.
const glyphs::GlyphCell* PlaceGlyphCell(std::uint8_t code, bool print, int x, double factor, bool small, int y,
                                        QPoint& at)
{
    const glyphs::GlyphCell& whole = print ? glyphs::PrintCell(code) : glyphs::ScreenCell(code);
    if (whole.width <= 0 || whole.height <= 0)
        return nullptr;
    const int W = whole.width, H = whole.height;
    int w = W, h = H;
    if (!IsUnitFactor(factor)) {
        h = int(RoundHalfEven(factor * H));
        w = int(RoundHalfEven((factor + 1) * W / 2));
    } else if (small) {
        // The horizontal width mark keeps its width on small staves.
        static const int horizontalWidth = SymbolCodeOfScreenName("bmHORITWID");
        h = MulDiv(H, StaveGapTable[1], StaveGapTable[0]);
        w = code == horizontalWidth ? W : MulDiv(W, StaveGapTable[1], StaveGapTable[0]);
    }
    if (w <= 0 || h <= 0)
        return nullptr;
    at = QPoint(x - w / 2 - 1, y - h / 2);
    return w == W && h == H ? &whole : &glyphs::ScaledCell(code, print, w, h);
}

void BlitGlyphCell(QImage& canvas, std::uint8_t code, bool print, int x, double factor, bool small, Colour colour,
                   int y)
{
    QPoint at;
    const glyphs::GlyphCell* cell = PlaceGlyphCell(code, print, x, factor, small, y, at);
    // Print ink is always black: the AND pass alone (the OR pass of the
    // print bitmap, black on black, changes nothing).
    if (cell)
        InkBlt(canvas, *cell, at, print ? Colour(0x000000) : colour);
}

// The box of a placed cell's ink.
QRect CellInkBox(const glyphs::GlyphCell& cell, QPoint at)
{
    QRect box;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (cell.bits[std::size_t(y * cell.width + x)])
                box |= QRect(at.x() + x, at.y() + y, 1, 1);
    return box;
}

// The code and size of a picture name ("bmGCLEF" screen, "hbmGCLEF"
// print); false for a name that is no symbol picture.
bool CodeOfName(const std::string& name, std::uint8_t& code, bool& print)
{
    print = name.size() > 3 && (name[0] == 'h' || name[0] == 'H') && (name[1] == 'b' || name[1] == 'B') &&
            (name[2] == 'm' || name[2] == 'M');
    const int found = SymbolCodeOfScreenName(print ? name.substr(1) : name);
    if (found < 0 || found >= SymbolCount)
        return false;
    code = std::uint8_t(found);
    return true;
}

} // namespace glyph_detail
} // namespace

void BlitGlyphBitmap(QImage& canvas, const std::string& name, int x, double factor, bool small,
                     bool direct, Colour colour, int y)
{
    if (direct) {
        XorBitmapByName(canvas, name, x, colour, y);
        return;
    }
    LastGlyphX = x;
    LastGlyphY = y;
    std::uint8_t code = 0;
    bool print = false;
    if (glyph_detail::CodeOfName(name, code, print))
        glyph_detail::BlitGlyphCell(canvas, code, print, x, factor, small, colour, y);
}

void DrawBitmapSymbolByName(QImage& canvas, const std::string& name, int x, bool small, bool direct,
                            Colour colour, int y)
{
    BlitGlyphBitmap(canvas, name, x, 1.0, small, direct, colour, y);
}

void DrawSymbolStretched(const DrawSurface& surface, std::uint8_t code, int x, int y, double factor, bool small,
                         bool direct, Colour colour)
{
    x += SymbolOffsets[code].x;
    y += SymbolOffsets[code].y;
    if (!surface.Ready())
        return;
    if (TDrawnBoxes* boxes = surface.Boxes()) {
        QPoint at;
        const glyphs::GlyphCell* cell =
            glyph_detail::PlaceGlyphCell(glyph_detail::PictureCode(code), false, x, factor, small, y, at);
        if (cell)
            boxes->Add(glyph_detail::CellInkBox(*cell, at));
        return;
    }
    QImage& target = *surface.Image();
    if (surface.IsPrint()) {
        int X = surface.X(x) + PrintSymbolOffsets[code].x;
        if (!glyph_detail::IsUnitFactor(factor))
            X += int(RoundHalfEven(SymbolMetrics(code).left * (factor - 1) / 2000));
        const int Y = surface.Y(y) + PrintSymbolOffsets[code].y;
        LastGlyphX = X;
        LastGlyphY = Y;
        QPoint at;
        const glyphs::GlyphCell* cell =
            glyph_detail::PlaceGlyphCell(glyph_detail::PictureCode(code), true, X, factor, small, Y, at);
        if (!cell)
            return;
        // Print ink is always black: the AND pass alone (the OR pass of the
        // print bitmap, black on black, changes nothing).
        InkBlt(target, *cell, at, 0x000000);
        if (TPlacedGlyphs* placed = surface.Glyphs())
            placed->copies.push_back({cell, at});
        return;
    }
    if (direct) {
        // While an object is dragged on coloured paper the last colour copy
        // is painted out first, as XOR alone would leave it.
        if (surface.ShowsDrag() && surface.Settings().PaperColour != 0xFFFFFF && colour == surface.Settings().EditColour)
            BlitGlyphBitmap(target, SymbolBitmapName(code, surface.IsPrint()), LastGlyphX, 1.0, false, false, surface.Settings().PaperColour,
                            LastGlyphY);
        BlitGlyphBitmap(target, SymbolBitmapName(code, surface.IsPrint()), x, factor, small, direct, colour, y);
        return;
    }
    LastGlyphX = x;
    LastGlyphY = y;
    glyph_detail::BlitGlyphCell(target, glyph_detail::PictureCode(code), false, x, factor, small, colour, y);
}

void DrawSymbol(const DrawSurface& surface, std::uint8_t code, int x, int y, bool small, bool direct,
                Colour colour)
{
    DrawSymbolStretched(surface, code, x, y, 1.0, small, direct, colour);
}

