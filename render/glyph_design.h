#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How each symbol code's glyph cell is drawn from the music font.
//
// A design is a list of elements placed in the coordinates of the SCREEN
// cell: x to the right and y downwards from the cell's top-left corner, in
// screen pixels, fractions allowed. The screen cell is 41 x 64; the drawing
// point of an object (after the code's offset) falls on cell pixel (21, 32).
// One em of the music font is one stave height: 32 screen pixels, 8 per line
// gap. The print cell (123 x 192) is rendered from the same design with every
// coordinate and size multiplied by 3, straight from the outlines.
namespace glyphs {

enum class Font {
    Music,       // Emmentaler
    Serif,       // Liberation Serif ("Times New Roman")
    SerifItalic,
    SerifBold,
    SerifBoldItalic,
    Sans,        // Liberation Sans ("Arial")
    SansBold,
};

struct Element {
    enum class Kind {
        Glyph,   // a font glyph by name (music font) or a text (text fonts)
        Line,    // a straight stroke from (x0, y0) to (x1, y1), `width` thick
        Rect,    // a filled rectangle (x0, y0) - (x1, y1)
        Disc,    // a filled circle centred on (x0, y0), radius `size`
        Ring,    // a circle outline centred on (x0, y0), radius `size`, `width` thick
    };
    Kind kind = Kind::Glyph;
    Font font = Font::Music;
    // Glyph: the music font's glyph name ("clefs.G", "noteheads.s2",
    // "accidentals.sharp", "flags.u3", "rests.2", "zero", "f", ...) or,
    // for text fonts, the UTF-8 text to set.
    std::string name;
    // Glyph: its origin (the font's own origin point: baseline-left for text,
    // the glyph's reference point for music glyphs). Shapes: see Kind.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Glyph: em size in screen pixels (32 = one stave height for the music
    // font; for text fonts, the em size of the text). Disc/Ring: radius.
    double size = 32;
    double width = 1;     // stroke width of Line and Ring
    double xscale = 1;    // horizontal stretch of a Glyph around its origin
    double yscale = 1;    // vertical stretch of a Glyph around its origin
    double rotate = 0;    // Glyph rotation in degrees, clockwise, around its origin
};

// The inked box a design must fill, inclusive pixel bounds in the screen
// cell: after composing, the ink is scaled and moved so its box is this one.
struct InkBox {
    int left, right, top, bottom;
};

struct Design {
    std::vector<Element> elements;
    std::optional<InkBox> fit;   // scale to this box (screen and, times 3, print)
    int width = 41;              // screen cell size; print cells are 3x
    int height = 64;
    bool blank = false;          // an intentionally empty cell
    // Print cell size when it is not 3x the screen cell (0: 3x).
    int printWidth = 0;
    int printHeight = 0;
    // Print pixels by which the print rendering is moved beyond 3x the
    // screen geometry, where the print drawing puts its own lines (stems)
    // elsewhere than 3x the screen ones.
    double printDx = 0;
    double printDy = 0;
};

// Element builders, to keep the design tables short.
Element G(std::string name, double x, double y, double size = 32);
Element T(Font font, std::string text, double x, double y, double size);
Element L(double x0, double y0, double x1, double y1, double width = 1);
Element R(double x0, double y0, double x1, double y1);
Element D(double x, double y, double radius);
Element O(double x, double y, double radius, double width = 1);

// Em sizes (screen pixels) and flag stretches that both halves of the table
// draw with.
inline constexpr double kStaff = 32;         // one em is one stave height
inline constexpr double kAccidental = 34.7;
inline constexpr double kFlag = 34;          // flags, stretched sideways to 10 columns
inline constexpr double kFlagUpX = 1.3;
inline constexpr double kFlagDownX = 1.04;

// Ink boxes of the music font glyphs the designs use, in font units (1000
// per em, y up), so that designs can place ink rather than glyph origins.
struct FontBox {
    std::string_view name;
    double xmin, ymin, xmax, ymax;
};
// Every name the designs use is in the table.
const FontBox& BoxOf(std::string_view name);

// A music glyph at `size` whose ink box has the point (ax, ay) of its own
// box (fractions: 0 left/top, 1 right/bottom) on the cell point (x, y).
Element At(std::string_view name, double size, double ax, double ay, double x, double y,
           double xscale = 1, double yscale = 1);
// A music glyph stretched so that its ink covers [left, right) x [top, bottom).
Element InBox(std::string_view name, double left, double right, double top, double bottom);

// The flags of 1 to 4 hooks, and their height in pixels at an em size.
const char* UpFlagName(int hooks);
const char* DownFlagName(int hooks);
double FlagHeight(std::string_view name, double size);

Design Ink(std::vector<Element> elements);
Design Fitted(std::vector<Element> elements, InkBox box);

// The designs of all 256 codes. The table is split in two halves, each filled
// by its own source file.
using DesignTable = std::array<Design, 256>;
void AddDesignsLow(DesignTable& table);   // codes 0 to 123
void AddDesignsHigh(DesignTable& table);  // codes 124 to 255
const DesignTable& Designs();

} // namespace glyphs
