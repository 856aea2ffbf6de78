#pragma once

// The marked block as a picture, for the Block Mode Action dialog's
// "Picture File" and "Pic to Clipboard": the current page is drawn afresh
// by the page drawing, as printed ink shows it (no caret, no selection
// colours), and cut to the block's rectangle.

#include "model/geometry_utils.h"

#include <QImage>

class ScoreView;

// The part of the page shown (shownPage) inside the rectangle (page-image
// pixels, clipped to the page); a null image when nothing of it lies on the
// page.
QImage BlockPicture(ScoreView& view, int shownPage, const Rect& rect);

// Asks for a file name (a PNG picture) and writes the picture there; false
// when the user cancelled, or when the file could not be written (the user
// is told).
bool SaveBlockPicture(const QImage& picture);

// Puts the picture on the clipboard as an image.
void CopyBlockPictureToClipboard(const QImage& picture);
