/*
 * Defines the frame's starting colour and a null dialog texture.
 */
#include "widgets/program_values.h"

Colour FrameColour = 0xA66A62;
QImage DialogTexture;
