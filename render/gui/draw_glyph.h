#pragma once

// Symbol glyphs on the drawing targets: a code's picture centred on a page
// point after the code's nudges, shrunk to 5/8 on small staves, copied in a
// colour with a transparent background (an AND pass, then an OR pass), or by
// XOR for editing feedback, where a second identical draw removes it. On a
// print surface the print picture goes where the surface maps the point,
// moved by the print nudge, always black.

#include "model/colours.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace glyphs {
struct GlyphCell;
}

// The point of the most recent colour copy; the XOR path of a drag reads it.
extern std::int32_t LastGlyphX;
extern std::int32_t LastGlyphY;

class DrawSurface;

// A glyph at factor 1 on a surface. What nearly every drawer calls.
void DrawSymbol(const DrawSurface& surface, std::uint8_t code, int x, int y, bool small, bool direct,
                Colour colour);

// The same with a stretch factor (enlarged note heads): height factor x H,
// width (factor + 1) x W / 2.
void DrawSymbolStretched(const DrawSurface& surface, std::uint8_t code, int x, int y, double factor, bool small,
                         bool direct, Colour colour);

// A picture by name ("bmAnchor", "hbmGCLEF"; any case) on a given image,
// factor 1, coordinates of that image.
void DrawBitmapSymbolByName(QImage& canvas, const std::string& name, int x, bool small,
                            bool direct, Colour colour, int y);

// The copy itself: the picture's cell centred on (x, y) (left x - w div 2 - 1,
// top y - h div 2). direct draws by XOR at full size. In print mode on the
// one-bit print image only the AND pass is made.
void BlitGlyphBitmap(QImage& canvas, const std::string& name, int x, double factor, bool small,
                     bool direct, Colour colour, int y);

// The XOR copy at full size: on white paper the ink shows in the colour, a
// second identical call removes it.
void XorBitmapByName(QImage& canvas, const std::string& name, int x, Colour colour, int y);

// The one-bit picture of a name, or null for a name that has none. Kept for
// the whole run.
const glyphs::GlyphCell* GlyphCellByName(const std::string& name);

// The picture of a name as a Qt image (ink black, the rest white), made once
// per name and kept; a null image for an unknown name.
const QImage& GlyphImageByName(const std::string& name);
