#include "render/gui/surface.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/score.h"
#include "render/gui/dispatch.h"

QImage* MainImage = nullptr;
QImage* Printimage = nullptr;
QImage* PrintBitmap = nullptr;
TPlacedGlyphs* PrintGlyphs = nullptr;
std::int16_t PrintOffsetX = 0;
std::int16_t PrintOffsetY = 0;
std::uint8_t PrintToBitmap = 0;

void SetDrawTargets(QImage* mainImage, QImage* printImage, QImage* printBitmap, TPlacedGlyphs* printGlyphs)
{
    MainImage = mainImage;
    Printimage = printImage;
    PrintBitmap = printBitmap;
    PrintGlyphs = printGlyphs;
}

DrawSurface DrawSurface::Page(QImage* image, bool preview)
{
    return DrawSurface(preview ? Kind::Preview : Kind::Screen, image, 0, 0, false);
}

DrawSurface DrawSurface::Print(QImage* image, int offsetX, int offsetY, bool oneBitImage, TPlacedGlyphs* glyphs)
{
    DrawSurface surface(Kind::Print, image, offsetX, offsetY, oneBitImage);
    surface.glyphs_ = glyphs;
    return surface;
}

DrawSurface DrawSurface::Measuring(TDrawnBoxes& boxes)
{
    DrawSurface surface(Kind::Preview, nullptr, 0, 0, false);
    surface.boxes_ = &boxes;
    return surface;
}

LayoutTarget DrawSurface::Layout() const
{
    switch (kind_) {
    case Kind::Print: return LayoutTarget::Print;
    case Kind::Preview: return LayoutTarget::Preview;
    default: return LayoutTarget::Screen;
    }
}

Colour DrawSurface::StrokeColour(Colour colour) const
{
    return IsPrint() && colour != PaperColour ? 0 : colour;
}

DrawSurface WindowSurface()
{
    if (std::optional<DrawSurface> screen = ScreenSurface())
        return *screen;
    return DrawSurface::Print(PrintToBitmap ? PrintBitmap : Printimage, PrintOffsetX, PrintOffsetY, !PrintToBitmap,
                              PrintGlyphs);
}

std::optional<DrawSurface> ScreenSurface()
{
    if (PrintMode)
        return std::nullopt;
    return DrawSurface::Page(MainImage, IsPreviewMode());
}
