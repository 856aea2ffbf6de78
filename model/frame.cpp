/*
 * Keeps the pointer through which the model reaches the frame window, with a do-nothing object in
 * its place while none is set, and builds picture dialog filters.
 */
#include "model/frame.h"

#include <climits>
#include <cstdint>

namespace {
FrameServices g_nullFrame;
FrameServices* g_frame = nullptr;
} // namespace

void SetFrame(FrameServices* frame) { g_frame = frame; }
FrameServices& Frame() { return g_frame ? *g_frame : g_nullFrame; }

// Bits 2 and 32 together give "Windows bitmap BMP|*.BMP|PNG format|*.png"; without a known bit the
// text is empty.
std::string PictureFilterString(int formats)
{
    static const struct {
        int bit;
        const char* filter;
    } kinds[] = {
        {2, "Windows bitmap BMP|*.BMP"}, {4, "Windows Paint PCX|*.pcx"}, {8, "Compuserve GIF format|*.gif"},
        {16, "TIFF format|*.tif"},       {32, "PNG format|*.png"},       {64, "EPS format|*.eps"},
    };
    std::string filter;
    for (const auto& kind : kinds) {
        if ((formats & kind.bit) == 0)
            continue;
        if (!filter.empty())
            filter += '|';
        filter += kind.filter;
    }
    return filter;
}
