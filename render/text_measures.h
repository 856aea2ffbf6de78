#pragma once

// Text measures with the score's fonts read straight from the font files
// through FreeType, without Qt: the faces the page image draws a score's
// usual fonts in (Liberation Serif for "Times New Roman", Liberation Sans
// for "Arial", Liberation Mono for "Courier New"; DejaVu Sans for a family
// the machine lacks), at the pixel size the page image sets them in. A text
// is as wide as the page image's canvas measures it, glyph advances unhinted
// and not kerned, and a line as high as the canvas's font height, so the
// engines place texts where they are drawn whether a window is open or not.

#include "model/services.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class FontFileTextMetrics : public TextMetrics {
public:
    FontFileTextMetrics();
    ~FontFileTextMetrics() override;
    FontFileTextMetrics(const FontFileTextMetrics&) = delete;
    FontFileTextMetrics& operator=(const FontFileTextMetrics&) = delete;

    // Zero when the font file cannot be opened.
    int TextWidth(const TFont& font, std::string_view text) const override;
    int TextHeight(const TFont& font, std::string_view text) const override;

    // The pixel size a font of the font table is set in on the page image:
    // a negative size is a height in pixels, a point size (10 when 0) is
    // converted at the screen's resolution.
    static int PixelSize(const TFont& font);
    // The font file a family name and style are drawn from.
    static std::string FaceFile(const std::string& family, int style);

private:
    struct Face;
    Face* FaceOf(const TFont& font) const;

    // FreeType, started by the first text measured.
    struct Library;
    mutable std::unique_ptr<Library> library_;
    // One sized face per file and pixel size.
    mutable std::map<std::string, std::unique_ptr<Face>> faces_;
    // The face of each font name, style and pixel size asked for (null when
    // its file cannot be opened), so that a font's file is looked for once.
    mutable std::unordered_map<std::string, Face*> facesByFont_;
};
