#pragma once

// The drawing surface of the renderer: the targets (page image on screen,
// print image in print mode), the mapping of page coordinates onto them, and
// a small canvas over QPainter that draws with the pixel rules the renderer
// was written for: lines leave out their last pixel, rectangles and ellipses
// cover left..right-1 x top..bottom-1, pens and brushes combine with the
// target by a pen mode (copy, mask, XOR, not-XOR), one-bit pictures are
// copied with the raster operations SRCAND, SRCPAINT, NOTSRCCOPY, SRCINVERT.
// Anti-aliasing is always off. Colours are Windows values (red in the low
// byte, model/colours.h); the drawing colours themselves are in model/frame.h.

#include "model/colours.h"
#include "render/gui/drawn_boxes.h"
#include "model/number_utils.h"
#include "render/glyph_cells.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------
// Targets

// A one-bit print target: Format_Mono with colour 0 black and colour 1
// white. Drawing treats any colour darker than middle grey as black on it,
// as the printer does; null when it cannot be made.
QImage OneBitPrintImage(int width, int height);
// Makes a print target black and white as the one-bit drawing reads it:
// one bit a pixel, colour 0 black and colour 1 white. What it shows stays,
// anything darker than middle grey turned black and the rest white.
void SetMonochromePalette(QImage& bitmap);
// Fills any target with white paper.
void ClearToWhite(QImage& image);

// ---------------------------------------------------------------------------
// Rounding of the drawing code

// MulDiv (model/number_utils.h) scales small staves by 5/8.

// Nearest integer, halves away from zero.
int RoundHalfAway(double v);

// ---------------------------------------------------------------------------
// Colours

// A Windows colour as an opaque Qt pixel and back.
inline QRgb ToQRgb(Colour c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline Colour FromQRgb(QRgb p)
{
    return Colour(qRed(p)) | (Colour(qGreen(p)) << 8) | (Colour(qBlue(p)) << 16);
}
// The Windows colour of a pixel of an image.
Colour PixelColour(const QImage& image, int x, int y);

// ---------------------------------------------------------------------------
// Raster operations

// Copy modes of one-bit pictures. A one-bit picture meets a colour target as
// a monochrome bitmap does: ink takes the text colour, the rest the
// background colour; then the operation combines that with the target.
enum class RasterOp {
    SrcCopy,      // $CC0020 D = S
    SrcAnd,       // $8800C6 D = S and D
    SrcPaint,     // $EE0086 D = S or D
    NotSrcCopy,   // $330008 D = not S
    SrcInvert,    // $660046 D = S xor D
};

// Pen modes; they apply to pen and brush alike.
enum class PenMode {
    Copy,     // D = P
    Mask,     // D = P and D
    Xor,      // D = P xor D
    NotXor,   // D = not (P xor D)
};

// Copies the src rectangle of a one-bit picture stretched into dst of the
// target. A shrunk picture keeps every ink pixel (a destination pixel is ink
// when any source pixel it stands for is). Pixels outside the target are
// clipped.
void StretchCellBlt(QImage& target, const glyphs::GlyphCell& cell, const QRect& src,
                    const QRect& dst, RasterOp op, Colour textColour, Colour backColour);

// Copies a one-bit picture unstretched with its top-left corner at `at`.
void CellBlt(QImage& target, const glyphs::GlyphCell& cell, QPoint at, RasterOp op, Colour textColour,
             Colour backColour);

// A one-bit picture's ink in a colour, the paper under it left as it is:
// what an AND pass (black ink on white) and an OR pass (the colour on
// black) give together, in one pass.
void InkBlt(QImage& target, const glyphs::GlyphCell& cell, QPoint at, Colour colour);

// Whether InkSpan can write on a target: the page image's 32-bit pixels or
// the one-bit print image.
bool TakesInkSpans(const QImage& target);
// Pixels from..to-1 of row y in a colour, as InkBlt gives a run of ink;
// pixels outside the target are clipped.
void InkSpan(QImage& target, int y, int from, int to, Colour colour);

// Copies a whole colour image onto the target at a point with a raster op.
void BltImage(QImage& target, const QImage& source, QPoint at, RasterOp op);

// Stretches the src rectangle of a one-bit picture into a fresh w x h picture
// by the rule above (src empty: the whole cell).
glyphs::GlyphCell StretchCell(const glyphs::GlyphCell& cell, const QRect& src, int w, int h);

// ---------------------------------------------------------------------------
// The canvas

class Canvas {
public:
    explicit Canvas(QImage& image) : image_(&image) {}
    // A canvas that paints nothing and adds the box of everything drawn on
    // it to `boxes` (a measuring surface's).
    explicit Canvas(TDrawnBoxes& boxes);

    QImage& image() const { return *image_; }

    // Pixels per page unit of the surface the canvas was made for (1 on
    // screen, 3 in print); curves drawn in steps take finer steps at 3.
    int Scale() const { return scale_; }
    void SetScale(int scale) { scale_ = scale; }

    // Pen: colour, width (0 and 1 draw one pixel wide) and mode.
    void SetPen(Colour colour, int width = 1, PenMode mode = PenMode::Copy);
    void SetPenColour(Colour colour) { penColour_ = colour; }
    void SetPenWidth(int width) { penWidth_ = width; }
    void SetPenMode(PenMode mode) { mode_ = mode; }
    void SetNullPen() { nullPen_ = true; }
    Colour PenColour() const { return penColour_; }
    int PenWidth() const { return penWidth_; }
    PenMode Mode() const { return mode_; }

    // Brush: solid in a colour, or clear (shapes are not filled).
    void SetBrush(Colour colour) { brushColour_ = colour; brushSolid_ = true; }
    void SetClearBrush() { brushSolid_ = false; }
    bool BrushSolid() const { return brushSolid_; }
    Colour BrushColour() const { return brushColour_; }

    // Lines from the current point. A one-pixel line covers its first pixel
    // and every pixel up to, but not including, its last; a wide pen draws
    // the whole segment with round ends.
    void MoveTo(int x, int y) { curX_ = x; curY_ = y; }
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2) { MoveTo(x1, y1); LineTo(x2, y2); }
    void Polyline(const std::vector<QPoint>& points);

    // Shapes in the bounding box left..right-1 x top..bottom-1: outline with
    // the pen, inside with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    // A closed polygon, inside by the alternate rule (pixel centres), then
    // the outline.
    void Polygon(const std::vector<QPoint>& points);

    // Fills left..right-1 x top..bottom-1 with a colour in the pen mode.
    void FillRect(int left, int top, int right, int bottom, Colour colour);
    void SetPixel(int x, int y, Colour colour);

private:
    void Span(int x1, int x2, int y, Colour colour);   // x1..x2 inclusive
    void Plot(int x, int y, Colour colour) { Span(x, x, y, colour); }
    void WideSegment(int x1, int y1, int x2, int y2);
    void ThinSegment(int x1, int y1, int x2, int y2, bool last);
    // Width of the outline shapes draw: 0 with the null pen, at least 1.
    int OutlineWidth() const;

    // The box of what an operation covers goes here instead of painting;
    // true when it did.
    bool Measured(const QRect& box) const
    {
        if (!boxes_)
            return false;
        boxes_->Add(box);
        return true;
    }

    QImage* image_;
    TDrawnBoxes* boxes_ = nullptr;
    int scale_ = 1;
    Colour penColour_ = 0;
    int penWidth_ = 1;
    bool nullPen_ = false;
    PenMode mode_ = PenMode::Copy;
    Colour brushColour_ = 0xFFFFFF;
    bool brushSolid_ = true;
    int curX_ = 0;
    int curY_ = 0;
};

