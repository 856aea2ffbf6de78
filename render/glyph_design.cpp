#include "render/glyph_design.h"

#include <utility>

namespace glyphs {

Element G(std::string name, double x, double y, double size)
{
    Element e;
    e.kind = Element::Kind::Glyph;
    e.font = Font::Music;
    e.name = std::move(name);
    e.x0 = x;
    e.y0 = y;
    e.size = size;
    return e;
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

Element L(double x0, double y0, double x1, double y1, double width)
{
    Element e;
    e.kind = Element::Kind::Line;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    e.width = width;
    return e;
}

Element R(double x0, double y0, double x1, double y1)
{
    Element e;
    e.kind = Element::Kind::Rect;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    return e;
}

Element D(double x, double y, double radius)
{
    Element e;
    e.kind = Element::Kind::Disc;
    e.x0 = x;
    e.y0 = y;
    e.size = radius;
    return e;
}

Element O(double x, double y, double radius, double width)
{
    Element e;
    e.kind = Element::Kind::Ring;
    e.x0 = x;
    e.y0 = y;
    e.size = radius;
    e.width = width;
    return e;
}

const DesignTable& Designs()
{
    static const DesignTable table = [] {
        DesignTable t;
        AddDesignsLow(t);
        AddDesignsHigh(t);
        return t;
    }();
    return table;
}

} // namespace glyphs
