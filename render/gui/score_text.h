#pragma once

// Score text on every target: the letters in a score font with the in-text
// sharp, natural and flat (codes 27, 28, 29) as small glyphs and the hard
// space (30), rendered into a one-bit picture and combined with the target
// like a glyph (AND then OR, or XOR in direct mode). The matching measure is
// ScoreTextWidth (model/services.h), through the installed text metrics.

#include "model/colours.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/services.h"

#include <QFont>
#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>

namespace glyphs {
struct GlyphCell;
}

// In-text codes.
constexpr char TextSharp = 27;
constexpr char TextNatural = 28;
constexpr char TextFlat = 29;
constexpr char TextHardSpace = 30;

// Where the last direct text was drawn (target units).
extern std::int32_t LastDirectTextX;
extern std::int32_t LastDirectTextY;

class DrawSurface;

// Draws a text with its top-left corner at page point (x, y) on a surface,
// where the surface maps it (tripled and moved by the print offsets in
// print); on the one-bit print image only the AND pass is made. small draws
// 5/8 of the height. A direct text on a surface that shows a drag
// (DrawSurface::ShowsDrag) paints out the direct text drawn last first.
void DrawScoreText(const DrawSurface& surface, std::string_view text, const TFont& font, int x, int y,
                   Colour colour, bool direct, bool small);
// The same on an image of its own (a sample, the preview, the start
// picture): x and y times the scale, both passes; with the debug option
// "A" of the options the painter writes the text in one piece.
void DrawScoreText(QImage& canvas, std::string_view text, const TFont& font, int x, int y,
                   Colour colour, int scale, bool direct, bool small, const ProgramOptions& options);

// Lets go of the pictures kept of the texts drawn so far and of the
// measures taken to lay them out; the next drawing of each renders it again.
void ForgetScoreTextPictures();

// The text with the in-text codes replaced by what they measure as: 27, 28,
// 29 by "d", 30 by "i".
std::string ScoreTextWorkCopy(std::string_view text);

// The one-bit picture of a text (ink 1), as DrawScoreText builds it before
// the copy: "M" + text + "M" wide (times the stretch ratio) + 1, the font's
// height high; the text's first letter at the width of "M".
glyphs::GlyphCell RenderScoreText(std::string_view text, const TFont& font, int scale);

// Name of the in-text accidental picture for a font point size: "bmSHARP015"
// and so on, with a leading "h" for print.
std::string AccidentalBitmapName(int size, char code, bool print);
struct TAccidentalOffset {
    int x;
    int y;
};
// Offset of an in-text accidental from its letter cell, screen units.
TAccidentalOffset AccidentalGlyphOffset(int size, char code);

// The font of the font table scaled: its size times the scale (a pixel
// height too).
TFont ScaleCanvasFont(const TFont& font, int scale);

// The Qt font a score font is drawn in (no anti-aliasing).
QFont ScoreQFont(const TFont& font);
