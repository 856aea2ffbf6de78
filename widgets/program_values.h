#pragma once

#include "model/colours.h"

#include <QImage>

// Program-wide values kept by the frame and read by the dialogs.

// The frame's colour; every dialog derives its own colour from it.
extern Colour FrameColour;

// The texture every dialog tiles over its background, tinted to the frame's
// colour at start-up (PrepareDialogTexture). A null image means no texture.
extern QImage DialogTexture;
