/*
 * Defines the frame colour and dialog texture as program-wide globals.
 */
#include "app/programvalues.h"

Colour FrameColour = 0xA66A62;
QImage DialogTexture;
