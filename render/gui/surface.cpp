#include "render/gui/surface.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/score.h"
#include "render/gui/dispatch.h"

DrawSurface DrawSurface::Page(QImage* image, bool preview)
{
    return DrawSurface(preview ? Kind::Preview : Kind::Screen, image, 0, 0, false);
}

DrawSurface DrawSurface::Print(QImage* image, int offsetX, int offsetY, bool oneBitImage)
{
    return DrawSurface(Kind::Print, image, offsetX, offsetY, oneBitImage);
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
    if (PrintMode)
        return DrawSurface::Print(PrintToBitmap ? PrintBitmap : Printimage, PrintOffsetX, PrintOffsetY,
                                  !PrintToBitmap);
    return DrawSurface::Page(MainImage, IsPreviewMode());
}

std::optional<DrawSurface> ScreenSurface()
{
    if (PrintMode)
        return std::nullopt;
    return DrawSurface::Page(MainImage, IsPreviewMode());
}
