/*
 * Turns short calls into drawing elements and designs for symbol pictures, and hands out the
 * finished table of designs. The simple builders only fill in fields. The placing ones look up a
 * glyph's ink box in a fixed table of font units and work back from it to the origin that puts the
 * ink where the caller wants it. Nothing is drawn here: the results are plain data in screen-cell
 * pixels, y down. The table is built on first request, and later calls get the same object.
 */
#include "render/glyph_design.h"

#include <algorithm>
#include <utility>

namespace glyphs {

// Goes through T with the music font, so name ends up as a glyph name rather than as text to set.
Element G(std::string name, double x, double y, double size)
{
    return T(Font::Music, std::move(name), x, y, size);
}

Element T(Font font, std::string text, double x, double y, double size)
{
    Element e;
    e.kind = Element::Kind::Glyph;
    e.font = font;
    e.name = std::move(text);
    e.x0 = x;
    e.y0 = y;
    e.size = size;
    return e;
}

namespace {

Element Span(Element::Kind kind, double x0, double y0, double x1, double y1)
{
    Element e;
    e.kind = kind;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    return e;
}

// The radius travels in size, the field that holds the em size for a glyph.
Element Circle(Element::Kind kind, double x, double y, double radius)
{
    Element e;
    e.kind = kind;
    e.x0 = x;
    e.y0 = y;
    e.size = radius;
    return e;
}

// Rows are xmin, ymin, xmax, ymax with y up, so a negative ymin is ink below the origin. Keep the
// first row first: BoxOf falls back on it. No row may have zero width or height, because InBox
// divides by both.
constexpr FontBox kBoxes[] = {
    {"clefs.G", 2, -635, 645, 1194},
    {"clefs.G_change", 2, -512, 518, 987},
    {"clefs.F", -13, -513, 659, 263},
    {"clefs.F_change", -13, -413, 528, 213},
    {"clefs.C", 0, -500, 680, 500},
    {"clefs.C_change", 0, -400, 549, 400},
    {"clefs.varpercussion", 168, -419, 438, 419},
    {"zero", 0, 0, 367, 500},
    {"one", -2, 0, 318, 503},
    {"two", 0, 0, 367, 500},
    {"three", 0, 0, 333, 500},
    {"four", -2, 0, 400, 500},
    {"five", 0, 0, 349, 500},
    {"six", 0, 0, 340, 500},
    {"seven", 0, 0, 360, 500},
    {"eight", 0, 0, 372, 500},
    {"nine", 0, 0, 340, 500},
    {"timesig.C44", 0, -263, 433, 262},
    {"timesig.C22", 0, -350, 433, 350},
    {"noteheads.sM1double", -112, -180, 595, 180},
    {"noteheads.s0", 0, -136, 491, 136},
    {"noteheads.s1", 0, -136, 344, 136},
    {"noteheads.s2", 0, -136, 326, 136},
    {"noteheads.s2slash", 0, -263, 428, 263},
    {"noteheads.s2cross", 0, -136, 326, 136},
    {"flags.u3", -16, -752, 207, 0},
    {"flags.u4", -16, -877, 207, 0},
    {"flags.u5", -16, -1064, 207, 0},
    {"flags.u6", -16, -1314, 207, 0},
    {"flags.d3", -16, 0, 267, 699},
    {"flags.d4", -16, 0, 267, 752},
    {"flags.d5", -16, 0, 267, 939},
    {"flags.d6", -16, 0, 267, 1127},
    {"accidentals.sharp", 0, -375, 275, 375},
    {"accidentals.flat", -27, -163, 200, 465},
    {"accidentals.flatflat", -27, -163, 362, 465},
    {"accidentals.doublesharp", -10, -135, 260, 135},
    {"accidentals.natural", -7, -382, 174, 382},
    {"accidentals.mirroredflat", -30, -163, 197, 465},
    {"accidentals.mirroredflat.flat", 0, -163, 400, 465},
    {"rests.2", -23, -320, 243, 396},
    {"rests.3", -3, -260, 250, 205},
    {"rests.4", -26, -510, 300, 205},
    {"rests.5", -55, -510, 325, 455},
    {"rests.6", -67, -760, 350, 455},
    {"brackettips.up", 0, -56, 465, 332},
    {"brackettips.down", 0, -332, 465, 56},
    {"scripts.ufermata", -332, -19, 332, 363},
    {"scripts.dfermata", -332, -363, 332, 19},
    {"scripts.ustaccatissimo", -51, -13, 51, 250},
    {"scripts.dstaccatissimo", -51, -250, 51, 13},
    {"scripts.umarcato", -125, 0, 125, 275},
    {"scripts.turn", -273, -132, 273, 132},
    {"scripts.reverseturn", -273, -132, 273, 132},
    {"scripts.prallup", -356, -125, 393, 304},
    {"scripts.upprall", -393, -304, 356, 125},
    {"scripts.lineprall", -379, -125, 356, 351},
    {"scripts.segno", -250, -375, 250, 375},
    {"scripts.coda", -269, -353, 269, 353},
    {"p", -133, -146, 357, 292},
    {"f", -102, -173, 437, 474},
    {"m", -43, -7, 454, 299},
    {"s", 22, 0, 241, 292},
    {"z", 0, -28, 286, 267},
    {"fattened.zero", 0, 0, 367, 500},
    {"fattened.one", -2, 0, 324, 517},
    {"fattened.two", 0, 0, 367, 500},
    {"fattened.three", 0, 0, 333, 500},
    {"fattened.four", -3, 0, 403, 501},
    {"fattened.five", 0, 0, 355, 500},
    {"fattened.six", 0, 0, 340, 500},
    {"fattened.seven", 0, -1, 356, 500},
    {"fattened.eight", 0, 0, 372, 500},
    {"fattened.nine", 0, 0, 340, 500},
    {"rests.0", 0, -156, 375, 0},
    {"rests.1", 0, 0, 375, 156},
    {"rests.M1", 0, 0, 150, 250},
    {"noteheads.s1diamond", 0, -136, 361, 136},
    {"pedal.Ped", -1, -16, 800, 500},
    {"pedal.*", 0, 0, 389, 389},
    {"scripts.downbow", -188, 0, 188, 333},
    {"scripts.prall", -251, -125, 251, 125},
    {"scripts.mordent", -251, -167, 251, 167},
    {"scripts.prallprall", -356, -125, 356, 125},
    {"scripts.slashturn", -273, -176, 273, 176},
    {"scripts.trill", -322, -11, 277, 540},
    {"scripts.varcoda", -269, -353, 269, 353},
    {"scripts.flageolet", -100, -100, 100, 100},
    {"scripts.tickmark", -152, 0, 279, 428},
    {"scripts.rcomma", 0, -93, 127, 153},
    {"scripts.upedalheel", -125, -125, 125, 167},
    {"scripts.caesura.straight", 5, -200, 457, 300},
    {"clefs.percussion", 167, -250, 500, 250},
    {"accidentals.sharp.slashslash.stem", 0, -332, 175, 333},
    {"accidentals.sharp.slashslash.stemstemstem", 0, -375, 400, 375},
    {"arrowheads.close.11", -126, -256, 129, 10},
    {"arrowheads.close.1M1", -129, -10, 126, 256},
};

} // namespace

Element L(double x0, double y0, double x1, double y1, double width)
{
    Element e = Span(Element::Kind::Line, x0, y0, x1, y1);
    e.width = width;
    return e;
}

Element R(double x0, double y0, double x1, double y1)
{
    return Span(Element::Kind::Rect, x0, y0, x1, y1);
}

Element D(double x, double y, double radius)
{
    return Circle(Element::Kind::Disc, x, y, radius);
}

Element O(double x, double y, double radius, double width)
{
    Element e = Circle(Element::Kind::Ring, x, y, radius);
    e.width = width;
    return e;
}

// A linear search that needs an exact match; an unknown name gets the box of "clefs.G". The
// reference points into the constant table and stays valid.
const FontBox& BoxOf(std::string_view name)
{
    for (const FontBox& b : kBoxes)
        if (b.name == name)
            return b;
    return kBoxes[0];
}

// Works out the ink box relative to the origin, finds the anchor point in it and subtracts that
// from (x, y). For "scripts.prall" at size 32 with anchor (0.5, 1) on (21, 11), the ink runs from
// 4 above to 4 below the origin, so the origin lands on (21, 7).
Element At(std::string_view name, double size, double ax, double ay, double x, double y,
           double xscale, double yscale)
{
    const FontBox& b = BoxOf(name);
    const double k = size / 1000;
    // The stretches belong in these extents because they act around the origin and so move the ink
    // edges too.
    const double left = b.xmin * k * xscale, right = b.xmax * k * xscale;
    // Font y points up and cell y down, so the negated ymax gives the top edge.
    const double top = -b.ymax * k * yscale, bottom = -b.ymin * k * yscale;
    Element e = G(std::string(name), x - (left + ax * (right - left)), y - (top + ay * (bottom - top)), size);
    e.xscale = xscale;
    e.yscale = yscale;
    return e;
}

// The height alone fixes the em size, and xscale then makes up the width. For "noteheads.s2" in 17
// to 27 by 27 to 36, the size is 9 / 0.272, about 33.1; the ink would be about 10.8 wide, so
// xscale is about 0.93.
Element InBox(std::string_view name, double left, double right, double top, double bottom)
{
    const FontBox& b = BoxOf(name);
    const double size = (bottom - top) / ((b.ymax - b.ymin) / 1000);
    const double xscale = (right - left) / ((b.xmax - b.xmin) * size / 1000);
    return At(name, size, 0, 0, left, top, xscale);
}

// Names start at 3 for one hook, so two hooks give "flags.u4". Counts outside 1 to 4 are clamped:
// 0 gives one hook, 5 gives four.
const char* UpFlagName(int hooks)
{
    static const char* names[] = {"flags.u3", "flags.u4", "flags.u5", "flags.u6"};
    return names[std::clamp(hooks, 1, 4) - 1];
}

const char* DownFlagName(int hooks)
{
    static const char* names[] = {"flags.d3", "flags.d4", "flags.d5", "flags.d6"};
    return names[std::clamp(hooks, 1, 4) - 1];
}

// This is the height before any yscale. Callers compare it with the room beside a stem: "flags.u6"
// at 34 is about 44.7 pixels high, so it must be squeezed to fit 26.
double FlagHeight(std::string_view name, double size)
{
    const FontBox& b = BoxOf(name);
    return (b.ymax - b.ymin) * size / 1000;
}

Design Ink(std::vector<Element> elements)
{
    Design d;
    d.elements = std::move(elements);
    return d;
}

// The box bounds are inclusive, unlike the right and bottom edges of InBox: 15 to 28 means 14
// columns.
Design Fitted(std::vector<Element> elements, InkBox box)
{
    Design d = Ink(std::move(elements));
    d.fit = box;
    return d;
}

const DesignTable& Designs()
{
    // The static is initialised once, even with several threads calling. The two fill functions
    // must not call Designs themselves, since re-entering the initialisation is undefined. An
    // entry that neither of them sets keeps the Design defaults: no elements, and blank false.
    static const DesignTable table = [] {
        DesignTable t;
        AddDesignsLow(t);
        AddDesignsHigh(t);
        return t;
    }();
    return table;
}

} // namespace glyphs
