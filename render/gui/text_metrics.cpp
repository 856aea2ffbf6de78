/*
 * Measures score texts with Qt and remembers the results. TextWidth and TextHeight go through
 * MetricsOf, which builds one Measured for each distinct name, size and style by way of ToQFont;
 * widths are then kept by text inside it. DrawGlyph bypasses that store and paints a single
 * character into pixels. The keys leave out the screen resolution, so Clear must follow a change
 * of it.
 */
#include "render/gui/text_metrics.h"

#include "model/cp1252.h"
#include "model/frame.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>

namespace {

// Score texts are Windows-1252 bytes.
QString FromScoreText(std::string_view text)
{
    QString out;
    out.reserve(qsizetype(text.size()));
    for (char ch : text)
        out.append(QChar(char16_t(Cp1252ToUnicode(static_cast<unsigned char>(ch)))));
    return out;
}

std::string FontKey(const TFont& font)
{
    std::string key = font.name;
    key += '\0';
    key += std::to_string(font.size);
    key += '/';
    key += std::to_string(font.style);
    return key;
}

// The faces a score's usual fonts are drawn in here: metric twins, so that
// texts keep the widths they were placed with.
QString FaceFor(const QString& family)
{
    // Names match whatever their case. An unlisted family gives an empty string, which tells
    // ToQFont to use the family itself.
    static const struct {
        const char* name;
        const char* face;
    } kFaces[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& f : kFaces)
        if (family.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.face);
    return {};
}

// Bounds the memory one font's widths can take; TextWidth empties the table on reaching it.
constexpr std::size_t kMaxWidthsPerFont = 8192;
constexpr int kDefaultPointSize = 10;

} // namespace

struct QtTextMetrics::Measured {
    explicit Measured(const QFont& font) : metrics(font) {}
    QFontMetrics metrics;
    std::unordered_map<std::string, int> widths;
};

QtTextMetrics::QtTextMetrics() = default;
QtTextMetrics::~QtTextMetrics() = default;

QFont QtTextMetrics::ToQFont(const TFont& font)
{
    QFont q;
    if (!font.name.empty()) {
        const QString family = FromScoreText(font.name);
        const QString face = FaceFor(family);
        if (face.isEmpty())
            q.setFamily(family);
        else
            q.setFamilies({face, family});
    }
    int pixels;
    if (font.size < 0) {
        pixels = -font.size;
    } else {
        // Size 0 counts as 10 points. At 96 pixels per inch, 12 points make 12 * 96 / 72 = 16
        // pixels.
        const int points = font.size > 0 ? font.size : kDefaultPointSize;
        const int dpi = ScreenPixelsPerInch;
        pixels = int(std::lround(points * dpi / 72.0));
    }
    // Qt rejects a pixel size below 1.
    q.setPixelSize(pixels > 0 ? pixels : 1);
    q.setBold((font.style & fsBold) != 0);
    q.setItalic((font.style & fsItalic) != 0);
    q.setUnderline((font.style & fsUnderline) != 0);
    q.setStrikeOut((font.style & fsStrikeout) != 0);
    // The page image measures text as a plain canvas does: no kerning.
    q.setKerning(false);
    return q;
}

QtTextMetrics::Measured& QtTextMetrics::MetricsOf(const TFont& font) const
{
    std::string key = FontKey(font);
    auto it = fonts_.find(key);
    if (it == fonts_.end())
        it = fonts_.emplace(std::move(key), std::make_unique<Measured>(ToQFont(font))).first;
    return *it->second;
}

int QtTextMetrics::TextWidth(const TFont& font, std::string_view text) const
{
    if (text.empty())
        return 0;
    Measured& m = MetricsOf(font);
    const std::string key(text);
    if (auto it = m.widths.find(key); it != m.widths.end())
        return it->second;
    // Dropping the whole table needs no record of age; the widths still in use are simply measured
    // again.
    if (m.widths.size() >= kMaxWidthsPerFont)
        m.widths.clear();
    const int width = m.metrics.horizontalAdvance(FromScoreText(text));
    m.widths.emplace(key, width);
    return width;
}

int QtTextMetrics::TextHeight(const TFont& font, std::string_view /*text*/) const
{
    // A canvas gives every line of a font the font's height.
    return MetricsOf(font).metrics.height();
}

std::vector<std::uint32_t> QtTextMetrics::DrawGlyph(const TFont& font, char c, int width,
                                                   int height) const
{
    // A QImage of no size would be null and could not be painted on.
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont q = ToQFont(font);
        // A bitmap canvas: whole pixels of ink, no grey fringes.
        q.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(q);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent puts the top of the line at row 0. The
        // painter must end with this block, before the pixels are read.
        painter.drawText(0, QFontMetrics(q).ascent(), FromScoreText(std::string_view(&c, 1)));
    }
    // Row by row from the top, with the alpha byte masked off: paper is 0xFFFFFF and ink 0.
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t(row[x]) & 0xFFFFFF);
    }
    return pixels;
}

void QtTextMetrics::Clear()
{
    // This also ends the life of any Measured reference taken from MetricsOf.
    fonts_.clear();
}
