/*
 * Draws the pictures of music symbols from their designs and keeps them for the run. A design's
 * elements become contours in cell coordinates, FreeType rasterises them to one byte per pixel,
 * and the finished cell is indexed into runs and 64-bit words of ink. ScreenCell, PrintCell and
 * ScaledCell make a picture on first request and return the kept one afterwards. One mutex covers
 * FreeType, the fonts, the list of problems and the stored pictures; it is not recursive, so the
 * rendering entry points must be called without it held.
 */
#include "render/glyph_cells.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <glob.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <sstream>
#include <tuple>

namespace glyphs {

namespace {

// ---------------------------------------------------------------------------
// Geometry: every element becomes a shape of contours in cell coordinates
// (screen pixels, y down), kept with the font's curve tags so that scaling
// stays exact up to the rasteriser.

struct Point {
    // x and y are in cell pixels; tag is FreeType's curve tag, telling points on the curve from
    // conic and cubic control points.
    double x, y;
    char tag;
};
using Contour = std::vector<Point>;
using Shape = std::vector<Contour>;   // filled by the non-zero rule on its own

// x' = sx * x + dx, y' = sy * y + dy
struct Affine {
    double sx = 1, dx = 0, sy = 1, dy = 0;
};

// Guards the problem list, the font set and the stored pictures. RenderScreen and RenderPrint lock
// it themselves, so a caller that already holds it would deadlock.
std::mutex& CacheMutex()
{
    static std::mutex m;
    return m;
}

// A set, so a glyph missing from several designs with the same text is listed once.
std::set<std::string>& Problems()
{
    static std::set<std::string> p;
    return p;
}

// Takes no lock: it is reached while rendering, when RenderScreen or RenderPrint already holds
// CacheMutex.
void Problem(const std::string& text)
{
    Problems().insert(text);
}

// Opening the file tests that it can be read, not just that the name exists. Gives an empty string
// when none opens.
std::string FirstExisting(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        if (FILE* f = std::fopen(p.c_str(), "rb")) {
            std::fclose(f);
            return p;
        }
    return {};
}

// A non-empty environment variable wins over the installed fonts and is returned unchecked; a path
// that does not open shows up as a problem when FontSet loads it. Empty when nothing is found.
std::string FindMusicFont()
{
    if (const char* env = std::getenv("SCORVANE_MUSIC_FONT"); env && *env)
        return env;
    glob_t g{};
    std::string found;
    if (glob("/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[g.gl_pathc - 1];   // sorted: the newest version last
    globfree(&g);
    return found;
}

std::string TextFontPath(Font font)
{
    const char* file = "LiberationSerif-Regular.ttf";
    switch (font) {
    case Font::Music: return FindMusicFont();
    case Font::Serif: file = "LiberationSerif-Regular.ttf"; break;
    case Font::SerifItalic: file = "LiberationSerif-Italic.ttf"; break;
    case Font::SerifBold: file = "LiberationSerif-Bold.ttf"; break;
    case Font::SerifBoldItalic: file = "LiberationSerif-BoldItalic.ttf"; break;
    case Font::Sans: file = "LiberationSans-Regular.ttf"; break;
    case Font::SansBold: file = "LiberationSans-Bold.ttf"; break;
    }
    return FirstExisting({std::string("/usr/share/fonts/truetype/liberation2/") + file,
                          std::string("/usr/share/fonts/truetype/liberation/") + file});
}

// Holds the FreeType library and one face per font, opened on first use. The faces are shared and
// loading a glyph overwrites the face's glyph slot, so rendering goes through it one thread at a
// time, under CacheMutex.
class FontSet {
public:
    static FontSet& Get()
    {
        static FontSet set;
        return set;
    }
    FT_Library library() const { return library_; }

    // Null when the font cannot be opened. The attempt is marked before it is made, so a missing
    // font is looked for and reported once, and later calls return null at once.
    FT_Face Face(Font font)
    {
        const auto i = std::size_t(font);
        if (!tried_[i]) {
            tried_[i] = true;
            const std::string path = TextFontPath(font);
            if (library_ && !path.empty() && FT_New_Face(library_, path.c_str(), 0, &faces_[i]) != 0)
                faces_[i] = nullptr;
            if (!faces_[i])
                Problem("font not found: " + (path.empty() ? std::string("music font (Emmentaler)") : path));
        }
        return faces_[i];
    }

private:
    FontSet()
    {
        if (FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
    }
    // The faces go first, because FT_Done_FreeType releases the faces still open and closing them
    // afterwards would free them twice.
    ~FontSet()
    {
        for (FT_Face f : faces_)
            if (f)
                FT_Done_Face(f);
        if (library_)
            FT_Done_FreeType(library_);
    }
    FT_Library library_ = nullptr;
    // Indexed by the value of Font, so these sizes must grow with the fonts that TextFontPath
    // handles.
    std::array<FT_Face, 7> faces_{};
    std::array<bool, 7> tried_{};
};

// Appends a glyph outline (font units, y up) placed by `place`.
template <class Place>
void AppendOutline(Shape& shape, const FT_Outline& o, Place place)
{
    int start = 0;
    // FreeType stores the index of the last point of a contour, hence the inclusive bound and the
    // next start one past it.
    for (int c = 0; c < o.n_contours; ++c) {
        Contour contour;
        for (int i = start; i <= o.contours[c]; ++i) {
            auto [x, y] = place(double(o.points[i].x), double(o.points[i].y));
            // FT_CURVE_TAG keeps the bits that give the kind of point and drops the others, such
            // as dropout hints.
            contour.push_back({x, y, char(FT_CURVE_TAG(o.tags[i]))});
        }
        start = o.contours[c] + 1;
        if (!contour.empty())
            shape.push_back(std::move(contour));
    }
}

// Decodes one UTF-8 character; advances i.
char32_t NextChar(const std::string& s, std::size_t& i)
{
    const auto c0 = static_cast<unsigned char>(s[i++]);
    if (c0 < 0x80)
        return c0;
    // The lead byte gives the number of bytes that follow, and the mask keeps its payload bits.
    // For C3 A9, extra is 1, C3 & 1F is 3, and 3 << 6 with 29 added is E9. Text that ends inside a
    // character yields what was read so far, without reading past the end.
    int extra = c0 >= 0xF0 ? 3 : c0 >= 0xE0 ? 2 : c0 >= 0xC0 ? 1 : 0;
    char32_t cp = c0 & (0x3F >> extra);
    for (; extra > 0 && i < s.size(); --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// Lays out the element's glyphs along a baseline starting at (x0, y0): a single named glyph for
// the music font, otherwise the characters of a UTF-8 text. The pen runs in font units, and the
// placing function scales, stretches and turns the result. Without a font, or with an unknown
// music glyph, the shape is empty.
Shape GlyphShape(const Element& e)
{
    Shape shape;
    FT_Face face = FontSet::Get().Face(e.font);
    if (!face)
        return shape;
    // Cell pixels per font unit: a size of 20 with 1000 units to the em gives 0.02.
    const double scale = e.size / double(face->units_per_EM);
    const double th = e.rotate * std::numbers::pi / 180;
    const double cs = std::cos(th), sn = std::sin(th);
    auto placeAt = [&](double pen) {
        return [&, pen](double fx, double fy) {
            const double u = (fx + pen) * scale * e.xscale;
            // Font outlines have y up and cells y down, so y is negated before the turn. A
            // positive angle therefore turns clockwise on the screen: at 90 degrees the text runs
            // downwards.
            const double v = -fy * scale * e.yscale;
            return std::pair{e.x0 + u * cs - v * sn, e.y0 + u * sn + v * cs};
        };
    };

    std::vector<FT_UInt> indices;
    if (e.font == Font::Music) {
        // Index 0 is FreeType's answer for a name the font lacks.
        FT_UInt index = FT_Get_Name_Index(face, e.name.c_str());
        if (index == 0) {
            Problem("music glyph not found: " + e.name);
            return shape;
        }
        indices.push_back(index);
    } else {
        for (std::size_t i = 0; i < e.name.size();) {
            const char32_t ch = NextChar(e.name, i);
            FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
            if (index == 0)
                Problem("character missing from text font: U+" + std::to_string(unsigned(ch)));
            // A missing character is still laid out, as glyph 0, which is the font's own mark for
            // a missing glyph.
            indices.push_back(index);
        }
    }

    double pen = 0;
    FT_UInt previous = 0;
    for (FT_UInt index : indices) {
        // Glyph 0 is never kerned against, since previous is then 0, just as before the first
        // character.
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector k{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &k) == 0)
                pen += double(k.x);
        }
        // Unscaled loading gives outlines, kerning and advances in the same font units, so the pen
        // can be added to the points before scaling.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            AppendOutline(shape, face->glyph->outline, placeAt(pen));
        pen += double(face->glyph->metrics.horiAdvance);
        previous = index;
    }
    return shape;
}

Contour Polygon(std::initializer_list<std::pair<double, double>> points)
{
    Contour c;
    for (auto [x, y] : points)
        c.push_back({x, y, FT_CURVE_TAG_ON});
    return c;
}

// A polygon of 72 corners, the first at the right of the centre. Reversing runs through the same
// corners the other way round, which makes the circle a hole inside a forward one under the
// non-zero rule.
Contour Circle(double cx, double cy, double r, bool reverse)
{
    constexpr int n = 72;
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * (reverse ? n - i : i) / n;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a), FT_CURVE_TAG_ON});
    }
    return c;
}

Shape ElementShape(const Element& e)
{
    switch (e.kind) {
    case Element::Kind::Glyph: return GlyphShape(e);
    case Element::Kind::Rect:
        return {Polygon({{e.x0, e.y0}, {e.x1, e.y0}, {e.x1, e.y1}, {e.x0, e.y1}})};
    case Element::Kind::Line: {
        const double dx = e.x1 - e.x0, dy = e.y1 - e.y0;
        const double len = std::hypot(dx, dy);
        // A line without length has no direction to take a normal from, and the division below
        // would be by zero.
        if (len <= 0)
            return {};
        // The normal scaled to half the line's width. For a line from (0, 0) to (10, 0) of width 2
        // it is (0, 1), so the corners lie at y = 1 and y = -1; the ends are cut square at the end
        // points.
        const double nx = -dy / len * e.width / 2, ny = dx / len * e.width / 2;
        return {Polygon({{e.x0 + nx, e.y0 + ny}, {e.x1 + nx, e.y1 + ny}, {e.x1 - nx, e.y1 - ny},
                         {e.x0 - nx, e.y0 - ny}})};
    }
    case Element::Kind::Disc: return {Circle(e.x0, e.y0, e.size, false)};
    case Element::Kind::Ring: {
        // The width is centred on the radius: size 4 and width 2 give an outer radius of 5 and an
        // inner one of 3. When the width reaches twice the size no hole is left, and the ring is
        // drawn as a disc.
        const double outer = e.size + e.width / 2, inner = e.size - e.width / 2;
        Shape s{Circle(e.x0, e.y0, outer, false)};
        if (inner > 0)
            s.push_back(Circle(e.x0, e.y0, inner, true));
        return s;
    }
    }
    return {};
}

// Builds a FreeType outline of a shape through a transform; y is flipped
// when `height` is given (raster coordinates have y up).
struct OutlineHolder {
    FT_Outline outline{};
    bool ok = false;
    // Transforms the points into cell pixels and then multiplies by `unit` for FreeType's integer
    // coordinates. Callers must test ok: it stays false when there is nothing to draw, when there
    // are too many points or contours, or when FreeType cannot allocate the outline.
    OutlineHolder(const Shape& shape, const Affine& a, double unit, double height)
    {
        std::size_t points = 0;
        for (const Contour& c : shape)
            points += c.size();
        // Contour ends are stored as short below, so 32767 is the limit.
        if (points == 0 || points > 32767 || shape.size() > 32767)
            return;
        if (FT_Outline_New(FontSet::Get().library(), FT_UInt(points), FT_Int(shape.size()), &outline) != 0)
            return;
        ok = true;
        std::size_t i = 0;
        for (std::size_t c = 0; c < shape.size(); ++c) {
            for (const Point& p : shape[c]) {
                const double x = a.sx * p.x + a.dx;
                const double y = a.sy * p.y + a.dy;
                outline.points[i].x = FT_Pos(std::lround(x * unit));
                outline.points[i].y = FT_Pos(std::lround((height > 0 ? height - y : y) * unit));
                outline.tags[i] = p.tag;
                ++i;
            }
            outline.contours[c] = short(i - 1);
        }
        // FT_Outline_New set the owner flag that lets FT_Outline_Done free
        // the arrays; it must stay.
        outline.flags |= FT_OUTLINE_SMART_DROPOUTS;
    }
    ~OutlineHolder()
    {
        // Freed only when FT_Outline_New succeeded; otherwise there are no arrays to give back.
        if (ok)
            FT_Outline_Done(FontSet::Get().library(), &outline);
    }
};

// Starts inside out, so the first point set decides every edge and an untouched box reads as
// empty.
struct Bounds {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool empty() const { return left > right; }
};

// The exact extent of the shapes in cell coordinates.
Bounds ShapeBounds(const std::vector<Shape>& shapes)
{
    constexpr double unit = 1024;
    Bounds b;
    for (const Shape& s : shapes) {
        // At 1024 units to the pixel the extent is known to about a thousandth of a pixel.
        // FT_Outline_Get_BBox measures the curves themselves, not their control points, which may
        // lie outside the ink.
        OutlineHolder h(s, Affine{}, unit, 0);
        FT_BBox box;
        if (!h.ok || FT_Outline_Get_BBox(&h.outline, &box) != 0)
            continue;
        b.left = std::min(b.left, box.xMin / unit);
        b.right = std::max(b.right, box.xMax / unit);
        b.top = std::min(b.top, box.yMin / unit);   // no flip: y grows downwards
        b.bottom = std::max(b.bottom, box.yMax / unit);
    }
    return b;
}

// About 35 per cent coverage, as 90 / 255 is 0.353.
constexpr unsigned char kGreyInk = 90;   // of 255

// A bitmap for FT_Outline_Get_Bitmap to draw into the caller's buffer.
FT_Bitmap BitmapOver(unsigned char* buffer, int width, int height, int pitch, FT_Pixel_Mode mode,
                     unsigned short grays)
{
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    // A positive pitch makes the first row of the buffer the top row of the picture, which matches
    // the y flip in OutlineHolder.
    bitmap.pitch = pitch;
    bitmap.buffer = buffer;
    bitmap.pixel_mode = static_cast<unsigned char>(mode);
    bitmap.num_grays = grays;
    return bitmap;
}

// Draws each shape by itself and joins the ink in the cell. In a single outline, overlapping
// shapes that wind in opposite directions would cancel under the non-zero rule. A shape that
// FreeType cannot take leaves the other shapes in place.
GlyphCell Rasterise(const std::vector<Shape>& shapes, int width, int height, const Affine& a)
{
    GlyphCell cell;
    cell.width = width;
    cell.height = height;
    cell.bits.assign(std::size_t(width * height), 0);
    // Whole bytes per row, 8 pixels to the byte: a width of 10 takes 2.
    const int pitch = (width + 7) / 8;
    std::vector<unsigned char> buffer(std::size_t(pitch * height));
    for (const Shape& s : shapes) {
        // The black and grey rasterisers expect 64 units to the pixel.
        OutlineHolder h(s, a, 64, height);
        if (!h.ok)
            continue;
        // The buffer is shared by the shapes, so the ink of the last one must be cleared first.
        std::fill(buffer.begin(), buffer.end(), 0);
        FT_Bitmap bitmap = BitmapOver(buffer.data(), width, height, pitch, FT_PIXEL_MODE_MONO, 2);
        if (FT_Outline_Get_Bitmap(FontSet::Get().library(), &h.outline, &bitmap) != 0)
            continue;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (buffer[std::size_t(y * pitch + x / 8)] & (0x80 >> (x % 8)))
                    cell.bits[std::size_t(y * width + x)] = 1;
        // The black rasteriser inks a pixel when the outline covers its
        // centre; thin strokes of the music font would then break up at
        // screen size, so a pixel more than a third covered is ink too.
        {
            std::vector<unsigned char> grey(std::size_t(width * height));
            // With a pitch equal to the width and one byte per pixel, the grey buffer has the same
            // layout as cell.bits, so one index serves both.
            FT_Bitmap g = BitmapOver(grey.data(), width, height, width, FT_PIXEL_MODE_GRAY, 256);
            if (FT_Outline_Get_Bitmap(FontSet::Get().library(), &h.outline, &g) == 0)
                for (std::size_t i = 0; i < grey.size(); ++i)
                    if (grey[i] >= kGreyInk)
                        cell.bits[i] = 1;
        }
    }
    return cell;
}

// Renders shapes so that the whole composition is scaled by k and moved by
// (dx, dy); with a fit box, scaled and moved instead so that its inked box
// becomes that box (inclusive pixels).
GlyphCell Compose(const std::vector<Shape>& shapes, int width, int height, double k, double dx,
                  double dy, const InkBox* fit)
{
    if (!fit)
        return Rasterise(shapes, width, height, Affine{k, dx, k, dy});
    const Bounds b = ShapeBounds(shapes);
    // An extent of nearly nothing in one direction cannot be stretched to a box without dividing
    // by about zero, so the plain scale and shift are used.
    if (b.empty() || b.right - b.left < 1e-6 || b.bottom - b.top < 1e-6)
        return Rasterise(shapes, width, height, Affine{k, dx, k, dy});

    // Continuous target edges, moved a little at a time until the ink box
    // lands exactly on the wanted pixels.
    double tl = fit->left, tr = fit->right + 1, tt = fit->top, tb = fit->bottom + 1;
    GlyphCell best;
    // -1 means no round has been kept yet.
    int bestError = -1;
    for (int round = 0; round < 12; ++round) {
        Affine a;
        // Maps the shapes' exact extent onto the target edges. With an extent of 0 to 4 and a fit
        // of pixels 2 to 9, the edges are 2 and 10, so sx is 2 and dx is 2.
        a.sx = (tr - tl) / (b.right - b.left);
        a.dx = tl - a.sx * b.left;
        a.sy = (tb - tt) / (b.bottom - b.top);
        a.dy = tt - a.sy * b.top;
        GlyphCell cell = Rasterise(shapes, width, height, a);
        const InkBox got = cell.box();
        const int el = got.left - fit->left, er = got.right - fit->right;
        const int et = got.top - fit->top, eb = got.bottom - fit->bottom;
        const int error = std::abs(el) + std::abs(er) + std::abs(et) + std::abs(eb);
        // The rounds need not improve steadily, so the closest one is kept and returned if none is
        // exact.
        if (bestError < 0 || error < bestError) {
            best = std::move(cell);
            bestError = error;
        }
        if (error == 0)
            break;
        // Moves each edge against its own error by less than half of it, to creep up on the pixel
        // boundary: if the ink ends one pixel too far right, tr goes from 10 to 9.6.
        tl -= 0.4 * el;
        tr -= 0.4 * er;
        tt -= 0.4 * et;
        tb -= 0.4 * eb;
    }
    return best;
}

// Elements that give no contours, such as a line without length or a glyph that is not found, are
// left out.
std::vector<Shape> DesignShapes(const Design& d)
{
    std::vector<Shape> shapes;
    for (const Element& e : d.elements) {
        Shape s = ElementShape(e);
        if (!s.empty())
            shapes.push_back(std::move(s));
    }
    return shapes;
}

// Runs under CacheMutex, which RenderPrint takes. A print size that is not given is three times
// the screen size.
GlyphCell RenderPrintCell(const Design& d, SymbolOffset printOffset)
{
    const int w = d.width, h = d.height;
    const int pw = d.printWidth > 0 ? d.printWidth : 3 * w;
    const int ph = d.printHeight > 0 ? d.printHeight : 3 * h;
    if (d.blank) {
        GlyphCell cell;
        cell.width = pw;
        cell.height = ph;
        cell.bits.assign(std::size_t(pw * ph), 0);
        return cell;
    }
    // A screen cell lands at (x - w div 2 - 1, y - h div 2), a print cell at
    // (3x + print offset - pw div 2 - 1, 3y + print offset - ph div 2): this
    // moves the print rendering to three times the screen position, making
    // up for the print offset the drawing adds.
    const double dx = (pw / 2) - 3 * (w / 2) - 2 - printOffset.x + d.printDx;
    const double dy = (ph / 2) - 3 * (h / 2) - printOffset.y + d.printDy;
    const std::vector<Shape> shapes = DesignShapes(d);
    if (d.fit) {
        const InkBox f = *d.fit;
        // A screen pixel x covers print pixels 3x to 3x + 2, so the inclusive right and bottom
        // edges get 2 more: a fit of 2 to 5 becomes 6 to 17 before the shift, which is 12 pixels
        // for 4.
        const InkBox target{int(std::lround(3 * f.left + dx)), int(std::lround(3 * f.right + 2 + dx)),
                            int(std::lround(3 * f.top + dy)), int(std::lround(3 * f.bottom + 2 + dy))};
        return Compose(shapes, pw, ph, 3, dx, dy, &target);
    }
    return Compose(shapes, pw, ph, 3, dx, dy, nullptr);
}

// The pictures of one size by code, each made once and kept for the run:
// once made, a picture is found without the lock.
struct CellsByCode {
    std::array<std::unique_ptr<GlyphCell>, SymbolCount> owned;   // under the lock
    std::array<std::atomic<const GlyphCell*>, SymbolCount> ready{};
};

// Entries are added but never replaced or removed, which lets the accessors hand out references
// that last for the run.
struct Cache {
    CellsByCode screen;
    CellsByCode print;
    // Stretched pictures by code, print flag and size.
    std::map<std::tuple<std::uint8_t, bool, int, int>, std::unique_ptr<GlyphCell>> scaled;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

// Tests the pixels: a cell that has a size but no ink counts as empty, and so does one without
// pixels.
bool GlyphCell::empty() const
{
    return std::none_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b != 0; });
}

// Lists the ink of each row as half-open runs [from, to), the row 0110111 giving [1, 3) and [4,
// 7). The runs of row y are those from rowRuns[y] up to rowRuns[y + 1], so there is one more entry
// than rows. Must be run again whenever bits change.
void GlyphCell::IndexRuns()
{
    runs.clear();
    rowRuns.clear();
    inkWords.clear();
    inkLeft = inkColumns = inkTop = inkRows = wordsPerRow = 0;
    // Runs hold 16-bit positions, so a wider cell is left without an index, as is one whose pixels
    // do not cover its size. All the index fields are then empty or zero.
    if (width <= 0 || height <= 0 || width > 0xFFFF || bits.size() < std::size_t(width) * std::size_t(height))
        return;
    rowRuns.push_back(0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits.data() + std::size_t(y) * std::size_t(width);
        int x = 0;
        while (x < width) {
            while (x < width && !row[x])
                ++x;
            const int from = x;
            while (x < width && row[x])
                ++x;
            if (x > from)
                runs.push_back(InkRun{std::uint16_t(from), std::uint16_t(x)});
        }
        rowRuns.push_back(std::uint32_t(runs.size()));
    }
    IndexInkWords();
}

// Packs the inked part of the cell into 64-bit words, leaving out blank margins. It reads the
// runs, so IndexRuns must have filled them first.
void GlyphCell::IndexInkWords()
{
    inkWords.clear();
    inkLeft = width;
    inkTop = height;
    int inkEnd = 0;
    int inkBottom = 0;   // past the last row with ink
    for (int y = 0; y < height; ++y)
        for (std::uint32_t r = rowRuns[std::size_t(y)]; r < rowRuns[std::size_t(y) + 1]; ++r) {
            inkLeft = std::min<int>(inkLeft, runs[r].from);
            inkEnd = std::max<int>(inkEnd, runs[r].to);
            inkTop = std::min(inkTop, y);
            inkBottom = y + 1;
        }
    // No run was found: the starting values are replaced by zeros, so that a blank cell has no ink
    // area.
    if (inkEnd <= inkLeft) {
        inkLeft = inkColumns = inkTop = inkRows = wordsPerRow = 0;
        return;
    }
    inkColumns = inkEnd - inkLeft;
    inkRows = inkBottom - inkTop;
    // Rounded up: 70 inked columns take 2 words.
    wordsPerRow = (inkEnd - inkLeft + 63) / 64;
    inkWords.assign(std::size_t(wordsPerRow) * std::size_t(inkRows), 0);
    for (int y = inkTop; y < inkBottom; ++y) {
        std::uint64_t* words = inkWords.data() + std::size_t(y - inkTop) * std::size_t(wordsPerRow);
        // The leftmost column goes in the highest bit: column 65, counted from inkLeft, is bit 62
        // of word 1.
        for (std::uint32_t r = rowRuns[std::size_t(y)]; r < rowRuns[std::size_t(y) + 1]; ++r)
            for (int x = runs[r].from - inkLeft; x < runs[r].to - inkLeft; ++x)
                words[x / 64] |= std::uint64_t(1) << (63 - x % 64);
    }
}

// Edges are inclusive pixels. Without ink the box comes back inside out, with left at the width
// and right at 0, so test empty() before using it.
InkBox GlyphCell::box() const
{
    InkBox b{width, 0, height, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bits[std::size_t(y * width + x)]) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Renders afresh at each call and stores nothing; the cell comes back without its run index, which
// KeptCell adds.
GlyphCell RenderScreen(const Design& d)
{
    std::lock_guard lock(CacheMutex());
    if (d.blank) {
        GlyphCell cell;
        cell.width = d.width;
        cell.height = d.height;
        cell.bits.assign(std::size_t(d.width * d.height), 0);
        return cell;
    }
    const std::vector<Shape> shapes = DesignShapes(d);
    return Compose(shapes, d.width, d.height, 1, 0, 0, d.fit ? &*d.fit : nullptr);
}

// Takes the lock for RenderPrintCell, which must not be called without it.
GlyphCell RenderPrint(const Design& d, SymbolOffset printOffset)
{
    std::lock_guard lock(CacheMutex());
    return RenderPrintCell(d, printOffset);
}

namespace {

// The picture of a code among `cells`, made by `make` the first time.
template <typename Make>
const GlyphCell& KeptCell(CellsByCode& cells, std::uint8_t code, Make make)
{
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished pixels and runs.
    if (const GlyphCell* c = cells.ready[code].load(std::memory_order_acquire))
        return *c;
    // Made before the lock is taken, because the render functions lock the same mutex. Two threads
    // may both make the picture; the first to store it wins and the other copy is dropped.
    auto cell = std::make_unique<GlyphCell>(make());
    cell->IndexRuns();
    std::lock_guard lock(CacheMutex());
    auto& slot = cells.owned[code];
    if (!slot) {
        slot = std::move(cell);
        // Published after the slot owns the indexed cell, so readers without the lock never meet
        // an unfinished one.
        cells.ready[code].store(slot.get(), std::memory_order_release);
    }
    return *slot;
}

} // namespace

const GlyphCell& ScreenCell(std::uint8_t code)
{
    return KeptCell(TheCache().screen, code, [&] { return RenderScreen(Designs()[code]); });
}

const GlyphCell& PrintCell(std::uint8_t code)
{
    return KeptCell(TheCache().print, code, [&] { return RenderPrint(Designs()[code], PrintSymbolOffsets[code]); });
}

// Scales the area of sw by sh pixels at (sx, sy) to w by h. A target pixel is inked if any source
// pixel it covers is, so thin lines survive shrinking. A size that is not positive gives a cell
// without pixels. The result has no run index.
GlyphCell StretchedCell(const GlyphCell& cell, int sx, int sy, int sw, int sh, int w, int h)
{
    GlyphCell out;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return out;
    out.width = w;
    out.height = h;
    out.bits.assign(std::size_t(w) * std::size_t(h), 0);
    for (int dy = 0; dy < h; ++dy) {
        const int y0 = int((long long)dy * sh / h);
        // At least one source row is covered, also when enlarging. From 10 rows to 4, row 1 covers
        // source rows 2 to 4; from 3 to 6, rows 0 and 1 both read source row 0. The product is
        // taken in long long so that it does not overflow int.
        const int y1 = std::max(y0 + 1, int((long long)(dy + 1) * sh / h));
        for (int dx = 0; dx < w; ++dx) {
            const int x0 = int((long long)dx * sw / w);
            const int x1 = std::max(x0 + 1, int((long long)(dx + 1) * sw / w));
            bool ink = false;
            for (int y = y0; y < y1 && !ink; ++y)
                for (int x = x0; x < x1 && !ink; ++x)
                    ink = cell.ink(sx + x, sy + y);
            out.bits[std::size_t(dy) * std::size_t(w) + std::size_t(dx)] = ink ? 1 : 0;
        }
    }
    return out;
}

// Stretches the kept screen or print picture and keeps the result by code, kind and size, so
// repeated sizes cost one lookup under the lock.
const GlyphCell& ScaledCell(std::uint8_t code, bool print, int w, int h)
{
    const auto key = std::make_tuple(code, print, w, h);
    {
        // Held for the lookup alone: ScreenCell and PrintCell below may take the same mutex.
        std::lock_guard lock(CacheMutex());
        if (auto it = TheCache().scaled.find(key); it != TheCache().scaled.end())
            return *it->second;
    }
    const GlyphCell& whole = print ? PrintCell(code) : ScreenCell(code);
    auto cell = std::make_unique<GlyphCell>(StretchedCell(whole, 0, 0, whole.width, whole.height, w, h));
    cell->IndexRuns();
    std::lock_guard lock(CacheMutex());
    auto& slot = TheCache().scaled[key];
    // Another thread may have stored this size in the meantime; its picture stays, since
    // references to it may be in use.
    if (!slot)
        slot = std::move(cell);
    return *slot;
}

// A name starting with "hbm", in either case, asks for the print picture; without its first letter
// it is the screen name, "hbmX" standing for "bmX". Null for a name that has no code.
const GlyphCell* CellByName(const std::string& name)
{
    bool print = false;
    std::string screenName = name;
    if (name.size() > 3 && strncasecmp(name.c_str(), "hbm", 3) == 0) {
        print = true;
        screenName = name.substr(1);
    }
    const int code = SymbolCodeOfScreenName(screenName);
    if (code < 0)
        return nullptr;
    return print ? &PrintCell(std::uint8_t(code)) : &ScreenCell(std::uint8_t(code));
}

// Takes the boxes from the screen pictures, rendering those not made yet, so the result depends on
// the fonts installed.
std::array<SymbolBox, SymbolCount> MeasureSymbolMetrics()
{
    std::array<SymbolBox, SymbolCount> boxes{};
    for (int code = 0; code < SymbolCount; ++code) {
        const GlyphCell& cell = ScreenCell(std::uint8_t(code));
        SymbolBox& b = boxes[std::size_t(code)];
        if (cell.empty()) {
            // box() of a blank cell is inside out, so a fixed box stands in for it.
            b = EmptySymbolBox;
        } else {
            const InkBox ink = cell.box();
            b = {ink.left, ink.right, ink.top, ink.bottom};
        }
        // Comes after the measured box is set, and is called for blank symbols too.
        SymbolMetricsOverride(std::uint8_t(code), b);
    }
    return boxes;
}

// Writes the boxes as a C++ source file, one row per code in order, with the code and screen name
// as a comment.
std::string SymbolMetricsSource(const std::array<SymbolBox, SymbolCount>& boxes)
{
    std::ostringstream out;
    out << "// The inked boxes of the screen glyph pictures (left, right, top, bottom;\n"
           "// inclusive pixels), frozen so that layout never drifts with the fonts or\n"
           "// FreeType installed. Generated: regenerate after changing a glyph design with\n"
           "//     scvtool metrics > model/symbol_metrics_table.cpp\n"
           "// The render tests compare this table with freshly rendered pictures.\n"
           "#include \"model/symbols.h\"\n"
           "\n"
           "constinit const std::array<SymbolBox, SymbolCount> StoredSymbolMetrics = {{\n";
    for (int code = 0; code < SymbolCount; ++code) {
        const SymbolBox& b = boxes[std::size_t(code)];
        char line[96];
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d},", b.left, b.right, b.top, b.bottom);
        out << line;
        // Pads to 26 characters so that the comments line up; a longer row simply gets no padding.
        for (std::size_t pad = std::strlen(line); pad < 26; ++pad)
            out << ' ';
        out << "// " << code << ' ' << SymbolScreenName(std::uint8_t(code)) << '\n';
    }
    out << "}};\n";
    return out.str();
}

// A sorted copy, taken under the lock. It holds what has been met so far, so fonts and glyphs not
// yet asked for are not reported.
std::vector<std::string> GlyphProblems()
{
    std::lock_guard lock(CacheMutex());
    return {Problems().begin(), Problems().end()};
}

// Looks the path up again at each call, whereas the face already opened by FontSet stays in use.
std::string MusicFontPath()
{
    return FindMusicFont();
}

} // namespace glyphs
