#pragma once

#include "model/colours.h"

#include <QColor>
#include <QImage>

#include <vector>

class QWidget;

// The light green of read-only edit fields.
constexpr Colour ReadOnlyEditColour = 0xAFFAAF;

// One tile of a tiled background: the top left width x height part of the
// bitmap, copied to (x, y) of the client area.
struct BackgroundTile {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BackgroundTile&) const = default;
};

// The tiles that cover a client area with a bitmap, row by row; tiles at the
// right and bottom edges are cut to the area.
std::vector<BackgroundTile> BackgroundTiles(int clientWidth, int clientHeight, int bitmapWidth, int bitmapHeight);

QColor ToQColor(Colour colour);
Colour FromQColor(const QColor& colour);
ColourBitmap BitmapFromImage(const QImage& image);
QImage ImageFromBitmap(const ColourBitmap& bitmap);

// Paints the bitmap tiled over a window's client area; call it while the
// window paints. Does nothing for a widget that is not a window or an empty
// bitmap.
void TileFormBackground(QWidget* form, const QImage& bitmap);
// Gives the colour to every read-only single-line edit field of the window.
void ColourReadOnlyEdits(QWidget* form, Colour colour);

// Sets the background colour of a widget (and the default of its children).
void SetWidgetColour(QWidget* widget, Colour colour);

// The look every dialog takes when it is created: its colour from the
// frame's colour, group boxes lightened by 0.5 and plain frames (panels) by
// 0.25, and on every paint the tiled texture and the green read-only edits.
// With spareTaggedPanels, panels whose "tag" property is not 0 keep their
// colour. Calling it again recolours without painting twice. F1 opens the
// dialog's help topic (widgets/dialog_help.h). A dialog is kept wide enough
// for the window manager to show its whole title, whenever it is given one.
void ApplyDialogLook(QWidget* dialog, bool spareTaggedPanels = false);

// The program's own grain texture: 64 x 64 pixels of neutral grey, the same
// on every run.
ColourBitmap MakeTextureBitmap();
// Tints the texture to FrameColour into DialogTexture; the frame calls it at
// start-up once FrameColour is known.
void PrepareDialogTexture();
