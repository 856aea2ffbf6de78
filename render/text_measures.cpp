/*
 * Measures text widths and line heights with FreeType, straight from font files. TextWidth and
 * TextHeight both go through FaceOf, which turns a font record into a pixel size and a file path,
 * opens the file at that size and keeps the result for later calls. FreeType starts on the first
 * lookup. A failed start or a font that cannot be opened is remembered as well, and gives a
 * measure of 0 rather than an error. Const methods fill these caches, so calls on one object must
 * come one at a time.
 */
#include "render/text_measures.h"

#include "model/cp1252.h"
#include "model/frame.h"
#include "model/text_compare.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {
namespace text_measures_detail {

constexpr int DefaultPointSize = 10;

bool Exists(const std::string& path)
{
    // Opening for reading is the test, so a file that is there but unreadable counts as missing.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

std::string LiberationFile(const char* family, bool bold, bool italic)
{
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    const std::string file = std::string("Liberation") + family + "-" + style + ".ttf";
    // The first folder that has the file wins; an empty result tells FaceFile to fall back to
    // DejaVu Sans.
    for (const char* folder : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"})
        if (Exists(folder + file))
            return folder + file;
    return {};
}

std::string DejaVuFile(bool bold, bool italic)
{
    const char* style = bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : "");
    // The path is not checked here: if the file is missing, FT_New_Face fails in FaceOf.
    return std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans") + style + ".ttf";
}

// 26.6 fixed point to whole pixels, halves up.
long Pixels(FT_Pos value) { return (value + 32) >> 6; }

} // namespace text_measures_detail
} // namespace

using namespace text_measures_detail;

struct FontFileTextMetrics::Library {
    FT_Library library = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~Library()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

struct FontFileTextMetrics::Face {
    FT_Face face = nullptr;
    int height = 0;
    // The unhinted advance of each character measured so far, in 26.6.
    std::unordered_map<char32_t, FT_Pos> advances;
    ~Face()
    {
        // FT_Done_FreeType also frees the library's faces, so each Face must go before the
        // Library. The class declares library_ ahead of faces_, and members are destroyed in
        // reverse order.
        if (face)
            FT_Done_Face(face);
    }
};

FontFileTextMetrics::FontFileTextMetrics() = default;
// Defined here because the unique_ptr members need the complete Library and Face types to delete
// them.
FontFileTextMetrics::~FontFileTextMetrics() = default;

int FontFileTextMetrics::PixelSize(const TFont& font)
{
    if (font.size < 0)
        return -font.size;
    const int points = font.size > 0 ? font.size : DefaultPointSize;
    const int dpi = ScreenPixelsPerInch;
    // At 96 pixels per inch, for example, 10 points give 13.33, which rounds to 13.
    const int pixels = int(std::lround(points * dpi / 72.0));
    return pixels > 0 ? pixels : 1;
}

std::string FontFileTextMetrics::FaceFile(const std::string& family, int style)
{
    const bool bold = (style & fsBold) != 0;
    const bool italic = (style & fsItalic) != 0;
    static const struct {
        const char* name;
        const char* face;
    } kFaces[] = {
        {"Times New Roman", "Serif"}, {"Liberation Serif", "Serif"}, {"Arial", "Sans"},
        {"Liberation Sans", "Sans"},  {"Courier New", "Mono"},       {"Liberation Mono", "Mono"},
    };
    for (const auto& f : kFaces)
        if (SameTextIgnoringCase(family, f.name))
            if (std::string file = LiberationFile(f.face, bold, italic); !file.empty())
                return file;
    return DejaVuFile(bold, italic);
}

FontFileTextMetrics::Face* FontFileTextMetrics::FaceOf(const TFont& font) const
{
    if (!library_)
        library_ = std::make_unique<Library>();
    if (!library_->library)
        return nullptr;
    const int pixels = PixelSize(font);
    // Keyed by the name as given, so a hit skips both the conversion to UTF-8 and the search for
    // files.
    std::string fontKey = font.name + '\0' + char(font.style) + std::to_string(pixels);
    if (auto known = facesByFont_.find(fontKey); known != facesByFont_.end())
        return known->second;
    const std::string file = FaceFile(Cp1252ToUtf8(font.name), font.style);
    // Names that lead to one file share a face: "Arial" and "Liberation Sans" of equal style and
    // size open it once.
    const std::string key = file + '\0' + std::to_string(pixels);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        auto face = std::make_unique<Face>();
        if (FT_New_Face(library_->library, file.c_str(), 0, &face->face) != 0) {
            face->face = nullptr;
        } else if (FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixels)) != 0) {
            FT_Done_Face(face->face);
            // Null keeps the destructor from releasing the face a second time.
            face->face = nullptr;
        } else {
            // The canvas's font height: the ascent and the descent, each to
            // the nearest pixel.
            const FT_Fixed scale = face->face->size->metrics.y_scale;
            // FreeType gives the descender as a negative number, hence the minus sign. Scaled
            // values of 11.4 and 2.6 pixels make 11 + 3 = 14.
            face->height = int(Pixels(FT_MulFix(face->face->ascender, scale))
                               + Pixels(FT_MulFix(-face->face->descender, scale)));
        }
        it = faces_.emplace(key, std::move(face)).first;
    }
    Face* found = it->second->face ? it->second.get() : nullptr;
    // The plain pointer stays valid because faces_ owns the face on the heap and no entry is ever
    // erased.
    facesByFont_.emplace(std::move(fontKey), found);
    return found;
}

int FontFileTextMetrics::TextWidth(const TFont& font, std::string_view text) const
{
    if (text.empty())
        return 0;
    Face* face = FaceOf(font);
    if (!face)
        return 0;
    // The advances as the canvas adds them: each glyph's design advance cut
    // to 26.6, the sum to the nearest pixel. The advance is read from the
    // font's metrics table without loading the glyph (and without starting
    // the auto-hinter a light load would).
    FT_Pos sum = 0;
    for (const char ch : text) {
        const char32_t code = Cp1252ToUnicode(static_cast<unsigned char>(ch));
        auto it = face->advances.find(code);
        if (it == face->advances.end()) {
            FT_Fixed advance = 0;
            // A character the font lacks gets index 0, so the missing-glyph box's advance is
            // counted.
            const FT_UInt index = FT_Get_Char_Index(face->face, FT_ULong(code));
            if (FT_Get_Advance(face->face, index, FT_LOAD_TARGET_LIGHT, &advance) == 0)
                advance >>= 10;
            else
                advance = 0;
            it = face->advances.emplace(code, advance).first;
        }
        sum += it->second;
    }
    // Rounding once, after the sum, matters: three advances of 7.5 pixels give 23, where rounding
    // each would give 24.
    return int(Pixels(sum));
}

int FontFileTextMetrics::TextHeight(const TFont& font, std::string_view /*text*/) const
{
    const Face* face = FaceOf(font);
    return face ? face->height : 0;
}
