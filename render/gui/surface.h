#pragma once

// The surface a drawing call draws on, and what goes with it: the image,
// how page coordinates map onto it, and the raster rules of its kind.
//
//   - the page image of the score window, in the editing view or in the
//     preview: page coordinates as they are, any colour;
//   - the print image: page coordinates at three times, moved by the print
//     offsets, black ink only; on the one-bit print image a picture is
//     copied by its AND pass alone;
//   - a measuring surface: the page as the preview draws it, painted
//     nowhere; the box of everything drawn on it is collected instead
//     (render/gui/drawn_boxes.h), with the object it was drawn for.
//
// Drawing routines take the surface they draw on and ask it rather than the
// program's mode; the surface also carries the frame's settings they draw
// with (the colours, the editing marks shown, the screen's resolution, the
// default text font). Whoever owns the image makes the surface and hands it
// the settings, which outlive it: the score window for its page image
// (TPageImage::PageSurface), the print run for its print image, a test
// for its own.

#include "model/chord_layout.h"
#include "model/frame.h"
#include "render/gui/canvas.h"

#include <QImage>

#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphs {
struct GlyphCell;
}

// The glyphs copied onto the print target since it was last cleared: each
// copy's picture and where its top-left corner went. A page
// printed to PDF places each picture where it was copied instead of coding
// its pixels again with the rest of the page's picture at every copy.
struct TPlacedGlyphs {
    struct Copy {
        const glyphs::GlyphCell* cell = nullptr;
        QPoint at;
    };
    std::vector<Copy> copies;
};

class DrawSurface {
public:
    enum class Kind : std::uint8_t { Screen, Preview, Print };

    // The score window's page image; preview: the print preview. dragging:
    // an object is being dragged across it (ShowsDrag).
    static DrawSurface Page(const FrameSettings& settings, QImage* image, bool preview, bool dragging = false);
    // A print target at three times the page, moved by the offsets.
    // oneBitImage: the print image proper (not the print bitmap), whose
    // pictures and texts take only their AND pass. glyphs, when given,
    // records the glyphs copied onto the image.
    static DrawSurface Print(const FrameSettings& settings, QImage* image, int offsetX, int offsetY,
                             bool oneBitImage, TPlacedGlyphs* glyphs = nullptr);
    // Measures the page as the preview draws it into `boxes`.
    static DrawSurface Measuring(const FrameSettings& settings, TDrawnBoxes& boxes);

    // The frame's settings the drawing on this surface goes by.
    const FrameSettings& Settings() const { return *settings_; }

    Kind kind() const { return kind_; }
    bool IsPrint() const { return kind_ == Kind::Print; }
    bool IsPreview() const { return kind_ == Kind::Preview; }
    // The editing screen: the page image outside the preview, where the
    // editing marks (labels, breaks, dynamic hints) show.
    bool IsEditingScreen() const { return kind_ == Kind::Screen; }
    // Print or preview: the page as it will be printed.
    bool ShowsPrintedPage() const { return kind_ != Kind::Screen; }
    bool OneBitRules() const { return oneBit_; }
    // An object is being dragged across the page: on coloured paper a glyph
    // or text drawn direct in the edit colour paints out the one drawn last
    // first, as XOR alone would leave its copy behind.
    bool ShowsDrag() const { return dragging_; }

    bool Ready() const { return boxes_ || (image_ && !image_->isNull()); }
    // The image drawn on; null on a measuring surface.
    QImage* Image() const { return image_; }
    // What a measuring surface collects; null on any other.
    TDrawnBoxes* Boxes() const { return boxes_; }
    // The record of the glyphs copied onto a print image; null when none
    // is kept.
    TPlacedGlyphs* Glyphs() const { return glyphs_; }
    Canvas MakeCanvas() const
    {
        Canvas canvas = boxes_ ? Canvas(*boxes_) : Canvas(*image_);
        canvas.SetScale(Scale());
        return canvas;
    }

    // Page coordinates onto the surface.
    int Scale() const { return IsPrint() ? 3 : 1; }
    int X(int x) const { return Scale() * x + offsetX_; }
    int Y(int y) const { return Scale() * y + offsetY_; }
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    // The same surface with other offsets.
    DrawSurface Moved(int offsetX, int offsetY) const
    {
        DrawSurface moved(*settings_, kind_, image_, offsetX, offsetY, oneBit_);
        moved.boxes_ = boxes_;
        moved.glyphs_ = glyphs_;
        moved.dragging_ = dragging_;
        return moved;
    }

    // The chord layout drawn on this surface.
    LayoutTarget Layout() const;

    // Lines and marks in a colour other than paper print black.
    Colour StrokeColour(Colour colour) const;

private:
    DrawSurface(const FrameSettings& settings, Kind kind, QImage* image, int offsetX, int offsetY, bool oneBit)
        : settings_(&settings), kind_(kind), image_(image), offsetX_(offsetX), offsetY_(offsetY), oneBit_(oneBit)
    {
    }

    const FrameSettings* settings_;
    Kind kind_;
    QImage* image_;
    TDrawnBoxes* boxes_ = nullptr;
    TPlacedGlyphs* glyphs_ = nullptr;
    int offsetX_;
    int offsetY_;
    bool oneBit_;
    bool dragging_ = false;
};

// Setting "DIB": the print run draws on the print bitmap instead of the
// print image (the bitmap takes both passes of a picture: Print).
extern std::uint8_t PrintToBitmap;
