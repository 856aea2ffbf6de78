/*
 * Makes the kinds of drawing surface and answers which chord layout and which ink suit each. The
 * factories share the private constructor and then fill in what sets them apart: the dragging
 * flag, the glyph record or the boxes.
 */
#include "render/gui/surface.h"

#include "model/colours.h"
#include "model/frame.h"

std::uint8_t PrintToBitmap = 0;

DrawSurface DrawSurface::Page(const FrameSettings& settings, QImage* image, bool preview, bool dragging)
{
    DrawSurface surface(settings, preview ? Kind::Preview : Kind::Screen, image, 0, 0, false);
    surface.dragging_ = dragging;
    return surface;
}

DrawSurface DrawSurface::Print(const FrameSettings& settings, QImage* image, int offsetX, int offsetY, bool oneBitImage,
                               TPlacedGlyphs* glyphs)
{
    DrawSurface surface(settings, Kind::Print, image, offsetX, offsetY, oneBitImage);
    surface.glyphs_ = glyphs;
    return surface;
}

DrawSurface DrawSurface::Measuring(const FrameSettings& settings, TDrawnBoxes& boxes)
{
    // With no image, Ready and MakeCanvas depend on boxes_ being set below.
    DrawSurface surface(settings, Kind::Preview, nullptr, 0, 0, false);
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
    // Paper colour passes unchanged, so a stroke that paints something out does not turn black.
    return IsPrint() && colour != settings_->PaperColour ? 0 : colour;
}
