/*
 * Turns single letters into one-bit pictures and decides which texts may be drawn by copying them.
 * TextFaceOf finds or makes the face of a font; the face then fills its letter and pair tables as
 * texts ask for them. A letter becomes usable only when the shaper, the raw font and the measuring
 * font agree on it, and Plain combines that with the pair test. The tables change inside const
 * methods without locking, so a face belongs to one thread at a time.
 */
#include "render/gui/text_glyphs.h"

#include "model/cp1252.h"
#include "model/frame.h"
#include "render/gui/score_text.h"
#include "render/gui/text_metrics.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {
namespace face_detail {

QString LettersOf(std::initializer_list<unsigned char> letters)
{
    QString s;
    for (unsigned char c : letters)
        s.append(QChar(char16_t(Cp1252ToUnicode(c))));
    return s;
}

struct Shaped {
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

// The glyphs the shaper makes of a short text, with their pens.
Shaped Shape(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Several runs mean the text was split between faces, and no run that nothing was shaped. The
    // empty result then fails the callers' comparison with the raw font's glyphs.
    if (runs.size() != 1)
        return {};
    return {runs[0].glyphIndexes(), runs[0].positions()};
}

// The largest letter, in pixels, that the painter copies from its glyph
// cache rather than filling its outline.
int LargestCachedLetter()
{
    // An unset or non-numeric variable reads as 0 and falls back to 64.
    const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
    return set > 0 ? set : 64;
}

std::int64_t To64(double pixels) { return std::llround(pixels * 64.0); }

std::string FaceKey(const TFont& font)
{
    std::string key = font.name;
    // The zero byte keeps a name that ends in digits from running into the size.
    key += '\0';
    key += std::to_string(font.size);
    key += '/';
    key += std::to_string(font.style);
    return key;
}

struct RecentFace {
    TFont font;
    const TextFace* face = nullptr;
};

// The faces made so far; a page asks for the same one or two text after
// text, and finds them first among the recent ones.
struct FaceTable {
    std::unordered_map<std::string, std::unique_ptr<TextFace>> faces;
    RecentFace recent[2];
};

FaceTable& Faces()
{
    // Allocated once and never deleted, so that no font is destroyed during static destruction,
    // when the Qt application may already be gone.
    static auto& table = *new FaceTable;
    return table;
}

} // namespace face_detail
} // namespace

TextFace::TextFace(const QFont& drawn, const QFont& measured)
    : font_(drawn), raw_(QRawFont::fromFont(drawn)), measured_(measured), measuredRaw_(QRawFont::fromFont(measured)),
      pairs_(256 * 256, 0)
{
    height_ = QFontMetrics(measured_).height();
    ascent_ = QFontMetrics(font_).ascent();
}

const TextFace::Letter& TextFace::LetterOf(unsigned char c) const
{
    using namespace face_detail;
    // The slot is filled before the tests below, so a letter that fails one is remembered as
    // unusable and not tried again.
    std::unique_ptr<Letter>& slot = letters_[c];
    if (slot)
        return *slot;
    slot = std::make_unique<Letter>();
    Letter& letter = *slot;
    // Control characters, the in-text codes among them, are never drawn as
    // letters.
    if (c < 32 || c == 127 || font_.pixelSize() > LargestCachedLetter())
        return letter;
    const QString s = LettersOf({c});
    const QList<quint32> glyphs = raw_.glyphIndexesForString(s);
    // Glyph 0 is the font's missing-glyph mark: the face lacks this letter.
    if (glyphs.size() != 1 || glyphs[0] == 0)
        return letter;
    const Shaped shaped = Shape(s, font_);
    if (shaped.glyphs != glyphs)
        return letter;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
    letter.advance64 = To64(advances[0].x());
    // The measuring font must pick the same glyph, or its advance would belong to another shape.
    const QList<quint32> measuredGlyphs = measuredRaw_.glyphIndexesForString(s);
    if (measuredGlyphs != glyphs)
        return letter;
    const QList<QPointF> measures =
        measuredRaw_.advancesForGlyphIndexes(measuredGlyphs, QRawFont::SeparateAdvances);
    letter.measure64 = To64(measures[0].x());
    letter.width = QFontMetrics(measured_).horizontalAdvance(s);
    // The width Qt reports must match the rounded sum used for whole texts: a measure64 of 480 is
    // 7.5 pixels and rounds to 8, so any other width leaves the letter to the painter.
    if (letter.width != RoundedPixels(letter.measure64))
        return letter;

    // The letter written alone with its pen well inside a scratch line.
    const int em = std::max(1, font_.pixelSize());
    // The pen stands two ems in, leaving two ems for ink left of it and four to the right.
    const int pad = 2 * em;
    QImage image(6 * em, std::max(height_, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        painter.drawText(pad, ascent_, s);
    }
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFF) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    // A letter without ink, such as the space, stays usable with an empty cell: only its advances
    // count.
    letter.usable = true;
    if (last < first)
        return letter;
    // Ink against the scratch line's edges may have been cut: leave such a
    // letter to the painter.
    if (first == 0 || last == image.width() - 1) {
        letter.usable = false;
        return letter;
    }
    glyphs::GlyphCell& cell = letter.cell;
    cell.width = last - first + 1;
    cell.height = image.height();
    cell.bits.assign(std::size_t(cell.width) * std::size_t(cell.height), 0);
    for (int y = 0; y < cell.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = first; x <= last; ++x)
            cell.bits[std::size_t(y) * std::size_t(cell.width) + std::size_t(x - first)] = (row[x] & 0xFF) < 128;
    }
    cell.IndexRuns();
    // Negative when ink reaches left of the pen: with em 16 the pad is 32, so ink starting at
    // column 30 gives -2.
    letter.left = first - pad;
    return letter;
}

bool TextFace::Joins(unsigned char a, unsigned char b) const
{
    using namespace face_detail;
    // Row a, column b, so the order of the pair matters.
    std::uint8_t& known = pairs_[std::size_t(a) * 256 + b];
    if (known == 0) {
        const Shaped shaped = Shape(LettersOf({a, b}), font_);
        const QList<quint32> apart = raw_.glyphIndexesForString(LettersOf({a, b}));
        // Apart means the same two glyphs as without shaping, with the second pen exactly one
        // drawn advance after the first. Plain asks only once both letters are usable, so
        // advance64 has been filled in by then.
        const bool same = shaped.glyphs == apart && shaped.positions.size() == 2 &&
                          To64(shaped.positions[1].x() - shaped.positions[0].x()) == LetterOf(a).advance64;
        known = same ? 1 : 2;
    }
    return known == 2;
}

bool TextFace::Plain(std::string_view text) const
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!LetterOf(c).usable)
            return false;
        if (i > 0 && Joins(static_cast<unsigned char>(text[i - 1]), c))
            return false;
    }
    return true;
}

std::int64_t TextFace::Advance64(std::string_view text) const
{
    std::int64_t sum = 0;
    for (char c : text)
        sum += LetterOf(static_cast<unsigned char>(c)).measure64;
    return sum;
}

const TextFace& TextFaceOf(const TFont& font)
{
    face_detail::FaceTable& table = face_detail::Faces();
    // Comparing the fields directly spares building a key string for the usual repeated font.
    for (const face_detail::RecentFace& r : table.recent)
        if (r.face && r.font.size == font.size &&
            r.font.style == font.style && r.font.name == font.name)
            return *r.face;
    std::string key = face_detail::FaceKey(font);
    auto it = table.faces.find(key);
    if (it == table.faces.end())
        it = table.faces
                 .emplace(std::move(key), std::make_unique<TextFace>(ScoreQFont(font), QtTextMetrics::ToQFont(font)))
                 .first;
    // The older entry drops out. The pointers survive growth of the map, since it holds the faces
    // through unique_ptr.
    table.recent[1] = table.recent[0];
    table.recent[0] = face_detail::RecentFace{font, it->second.get()};
    return *it->second;
}

void ForgetTextFaces()
{
    // References handed out by TextFaceOf dangle after this. The recent entries are plain pointers
    // into the map and must be reset along with it.
    face_detail::FaceTable& table = face_detail::Faces();
    table.faces.clear();
    table.recent[0] = table.recent[1] = {};
}
