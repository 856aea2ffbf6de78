#include "render/gui/score_text.h"

#include "model/cp1252.h"
#include "model/frame.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "render/glyph_cells.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/text_glyphs.h"
#include "render/gui/text_metrics.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

std::int32_t LastDirectTextX = 0;
std::int32_t LastDirectTextY = 0;

namespace {
namespace text_detail {

// The measures DrawScoreText lays the picture out by; the same class that
// the program installs for layout, so drawing and layout agree.
QtTextMetrics& Measures()
{
    static QtTextMetrics& metrics = *new QtTextMetrics;
    return metrics;
}

bool IsInlineCode(char c)
{
    return c == TextSharp || c == TextNatural || c == TextFlat || c == TextHardSpace;
}
bool IsAccidentalCode(char c) { return c == TextSharp || c == TextNatural || c == TextFlat; }

// The size classes of the in-text accidentals.
int SizeClass(int size)
{
    if (size < 0)
        return 0;
    if (size <= 7)
        return 1;
    if (size <= 14)
        return 2;
    if (size <= 24)
        return 3;
    if (size <= 35)
        return 4;
    if (size <= 44)
        return 5;
    return 6;
}

constexpr const char* kSuffix[7] = {"006", "010", "015", "026", "032", "040", "050"};

// (x, y) by class, for sharp, natural, flat.
constexpr TAccidentalOffset kOffsets[7][3] = {
    {{3, -10}, {3, -10}, {3, -10}},   {{1, -24}, {2, -24}, {1, -23}},   {{1, -36}, {1, -35}, {1, -35}},
    {{0, -58}, {1, -58}, {1, -56}},   {{3, -80}, {3, -80}, {3, -77}},   {{3, -95}, {3, -95}, {3, -90}},
    {{3, -125}, {3, -125}, {3, -115}},
};

int CodeIndex(char code) { return code == TextSharp ? 0 : code == TextNatural ? 1 : 2; }

// The picture of an in-text accidental: the accidental glyph's ink scaled
// to the suffix's height in pixels, its left edge at column 0 and its foot a
// fifth of that height above the bottom of a cell as tall as the class's
// vertical offset, so that it stands on the text's baseline. The print
// picture is three times the size, drawn from the print glyph.
glyphs::GlyphCell MakeAccidentalCell(int cls, int index, bool print)
{
    static const char* const kGlyph[3] = {"bmSHARP", "bmNATURAL", "bmFLAT"};
    glyphs::GlyphCell out;
    const int code = SymbolCodeOfScreenName(kGlyph[index]);
    if (code < 0)
        return out;
    const glyphs::GlyphCell& source = print ? glyphs::PrintCell(std::uint8_t(code))
                                            : glyphs::ScreenCell(std::uint8_t(code));
    if (source.empty())
        return out;
    const int m = print ? 3 : 1;
    const glyphs::InkBox ink = source.box();
    const int inkW = ink.right - ink.left + 1, inkH = ink.bottom - ink.top + 1;
    const int height = std::atoi(kSuffix[cls]) * m;
    const int width = std::max(1, int(std::lround(double(inkW) * height / inkH)));
    const glyphs::GlyphCell scaled = StretchCell(source, QRect(ink.left, ink.top, inkW, inkH), width, height);
    out.width = width + m;
    out.height = -kOffsets[cls][index].y * m;
    out.bits.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    const int bottom = out.height - m * (1 + std::atoi(kSuffix[cls]) / 5);
    const int top = bottom - height + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (scaled.ink(x, y) && top + y >= 0 && top + y < out.height)
                out.bits[std::size_t(top + y) * std::size_t(out.width) + std::size_t(x)] = 1;
    return out;
}

const glyphs::GlyphCell& AccidentalCell(int size, char code, bool print)
{
    static std::unordered_map<int, glyphs::GlyphCell> cache;
    const int cls = SizeClass(size), index = CodeIndex(code);
    const int key = (cls * 3 + index) * 2 + (print ? 1 : 0);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    return cache.emplace(key, MakeAccidentalCell(cls, index, print)).first->second;
}

QString ToQString(std::string_view text)
{
    const std::string utf8 = Cp1252ToUtf8(text);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

int Width(const TFont& font, std::string_view text) { return Measures().TextWidth(font, text); }

// Writes the letters of a text, leaving the room of "d" for each in-text
// accidental and of "i" for a hard space.
void TextOutWithSymbols(QPainter& painter, const TFont& font, int x, int baseline, std::string_view text, bool onePiece)
{
    const bool plain = std::none_of(text.begin(), text.end(), IsInlineCode);
    if (onePiece || plain) {
        painter.drawText(x, baseline, ToQString(text));
        return;
    }
    for (char c : text) {
        if (c == TextHardSpace) {
            x += Width(font, "i");
        } else if (IsAccidentalCode(c)) {
            x += Width(font, "d");
        } else {
            painter.drawText(x, baseline, ToQString(std::string_view(&c, 1)));
            x += Width(font, std::string_view(&c, 1));
        }
    }
}

void OrCell(glyphs::GlyphCell& target, const glyphs::GlyphCell& glyph, int left, int top)
{
    if (glyph.HasRuns()) {
        // A letter's ink by its runs, cut to the target.
        const int from = std::max(0, top), to = std::min(target.height, top + glyph.height);
        for (int ty = from; ty < to; ++ty) {
            std::uint8_t* row = target.bits.data() + std::size_t(ty) * std::size_t(target.width);
            const std::size_t y = std::size_t(ty - top);
            for (std::uint32_t r = glyph.rowRuns[y]; r < glyph.rowRuns[y + 1]; ++r) {
                const int a = std::max(0, left + glyph.runs[r].from);
                const int b = std::min(target.width, left + glyph.runs[r].to);
                if (a < b)
                    std::fill(row + a, row + b, std::uint8_t(1));
            }
        }
        return;
    }
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.ink(x, y)) {
                const int tx = left + x, ty = top + y;
                if (tx >= 0 && ty >= 0 && tx < target.width && ty < target.height)
                    target.bits[std::size_t(ty) * std::size_t(target.width) + std::size_t(tx)] = 1;
            }
}

struct TextPicture {
    glyphs::GlyphCell cell;
    int W = 0;        // width of "M" + text + "M"
    int M = 0;        // width of "M"
    int H = 0;        // height of the text
    int sourceW = 0;  // round(W x ratio)
    // The picture at its drawn size, W by H (stretched from sourceW when
    // that differs), with its ink runs indexed for copying.
    glyphs::GlyphCell fitted;
};

// The image the letters of a text are written on before they become its
// picture, kept with its painter from one text to the next: a painter begun
// and a font chosen for every text cost more than the writing itself. The
// painter lives as long as the program, and is never ended.
struct TextScratch {
    QImage image;
    QPainter* painter = nullptr;
    std::string fontKey;
    int ascent = 0;

    // The painter over a white area of at least w by h at the top left, in
    // the font.
    QPainter& Prepare(int w, int h, const TFont& font)
    {
        if (!painter || image.width() < w || image.height() < h) {
            if (painter)
                painter->end();
            image = QImage(std::max({w, image.width(), 512}), std::max({h, image.height(), 128}),
                           QImage::Format_RGB32);
            if (!painter)
                painter = new QPainter;
            painter->begin(&image);
            painter->setPen(Qt::black);
            painter->setBrush(Qt::NoBrush);
            fontKey.clear();
        }
        const std::string key = font.name + '\0' + std::to_string(font.size) + '/' + std::to_string(font.style);
        if (key != fontKey) {
            const QFont q = ScoreQFont(font);
            painter->setFont(q);
            ascent = QFontMetrics(q).ascent();
            fontKey = key;
        }
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row, row + w, QRgb(0xFFFFFFFF));
        }
        return *painter;
    }
};

TextScratch& Scratch()
{
    static TextScratch& scratch = *new TextScratch;
    return scratch;
}

// Where a text's letters go: the measures of DrawScoreText, and whether the
// letters can be copied from the face's kept pictures (no painter).
struct TextGeometry {
    int W = 0;
    int M = 0;
    int H = 0;
    int sourceW = 0;
    bool fromLetters = false;
};

bool HasAccidental(std::string_view text) { return std::any_of(text.begin(), text.end(), IsAccidentalCode); }

// The faces measure as the painter does as long as the shaper leaves the
// letters alone; underlined or struck-out text and the one-piece writing of
// debug option A need the painter.
bool LettersFromFace(std::string_view text, const std::string& work, const TFont& font, const TFont& drawn,
                     int scale, bool onePiece)
{
    if ((font.style & (fsUnderline | fsStrikeout)) != 0 || onePiece)
        return false;
    const TextFace& face = TextFaceOf(drawn);
    if (!face.Plain(work) || (scale != 1 && !TextFaceOf(font).Plain(work)))
        return false;
    // Measured with an "M" either side.
    if (!work.empty() && (face.Joins('M', static_cast<unsigned char>(work.front())) ||
                          face.Joins(static_cast<unsigned char>(work.back()), 'M')))
        return false;
    for (char c : text)
        if (!IsInlineCode(c) && !face.LetterOf(static_cast<unsigned char>(c)).usable)
            return false;
    return true;
}

TextGeometry GeometryOf(std::string_view text, const TFont& font, int scale, bool onePiece)
{
    TextGeometry g;
    const std::string work = ScoreTextWorkCopy(text);
    const TFont drawn = scale != 1 ? ScaleCanvasFont(font, scale) : font;
    g.fromLetters = LettersFromFace(text, work, font, drawn, scale, onePiece);
    int w1, w2;
    if (g.fromLetters) {
        const TextFace& face = TextFaceOf(drawn);
        w2 = face.Width(work);
        w1 = scale != 1 ? TextFaceOf(font).Width(work) : w2;
        g.W = TextFace::RoundedPixels(2 * face.LetterOf('M').measure64 + face.Advance64(work));
        g.M = face.LetterOf('M').width;
        g.H = face.Height();
    } else {
        w1 = Width(font, work);
        w2 = Width(drawn, work);
        g.W = Width(drawn, "M" + work + "M");
        g.M = Width(drawn, "M");
        g.H = Measures().TextHeight(drawn, work);
    }
    double ratio = 1;
    if (!work.empty() && w1 > 0)
        ratio = double(std::max(w2, scale * w1)) / (scale * w1);
    g.sourceW = int(RoundHalfEven(g.W * ratio));
    return g;
}

// Calls put(cell, left, top) for every picture the letters of a text are
// made of in its picture: its letters from the face as the painter lays them
// out (one line, or letter by letter round the in-text codes), and its
// in-text accidentals.
template <typename Put>
void PutLetters(std::string_view text, const TFont& font, int scale, const TextGeometry& g, Put&& put)
{
    const TFont drawn = scale != 1 ? ScaleCanvasFont(font, scale) : font;
    const TextFace& face = TextFaceOf(drawn);
    if (std::none_of(text.begin(), text.end(), IsInlineCode)) {
        face.LayOut(text, [&](const TextFace::Letter& letter, int pen) {
            if (letter.cell.width > 0)
                put(letter.cell, g.M + pen + letter.left, 0);
        });
        return;
    }
    int x = g.M;
    for (char c : text) {
        if (c == TextHardSpace) {
            x += face.LetterOf('i').width;
        } else if (IsAccidentalCode(c)) {
            x += face.LetterOf('d').width;
        } else {
            const TextFace::Letter& letter = face.LetterOf(static_cast<unsigned char>(c));
            if (letter.cell.width > 0)
                put(letter.cell, x + letter.left, 0);
            x += letter.width;
        }
    }
}

// The in-text accidentals of a text at their places in its picture. The
// size class is the font's point size whatever the target.
template <typename Put>
void PutAccidentals(std::string_view text, const TFont& font, int scale, const TextGeometry& g, Put&& put)
{
    const TFont drawn = scale != 1 ? ScaleCanvasFont(font, scale) : font;
    const std::string work = ScoreTextWorkCopy(text);
    const bool print = scale > 1;
    const int m = print ? 3 : 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsAccidentalCode(text[i]))
            continue;
        const TAccidentalOffset off = AccidentalGlyphOffset(font.size, text[i]);
        const std::string_view before = std::string_view(work).substr(0, i);
        const int advance = g.fromLetters ? TextFaceOf(drawn).Width(before) : Width(drawn, before);
        put(AccidentalCell(font.size, text[i], print), g.M + advance + off.x * m, g.H + off.y * m);
    }
}

TextPicture BuildPicture(std::string_view text, const TFont& font, int scale, bool onePiece)
{
    TextPicture pic;
    const TextGeometry g = GeometryOf(text, font, scale, onePiece);
    pic.W = g.W;
    pic.M = g.M;
    pic.H = g.H;
    pic.sourceW = g.sourceW;
    const int bw = pic.sourceW + 1, bh = std::max(pic.H, 1);
    pic.cell.width = bw;
    pic.cell.height = bh;
    pic.cell.bits.assign(std::size_t(bw) * std::size_t(bh), 0);
    if (g.fromLetters) {
        PutLetters(text, font, scale, g,
                   [&](const glyphs::GlyphCell& cell, int left, int top) { OrCell(pic.cell, cell, left, top); });
    } else {
        const TFont drawn = scale != 1 ? ScaleCanvasFont(font, scale) : font;
        TextScratch& scratch = Scratch();
        QPainter& painter = scratch.Prepare(bw, bh, drawn);
        TextOutWithSymbols(painter, drawn, pic.M, scratch.ascent, text, onePiece);
        for (int y = 0; y < bh; ++y) {
            // Black letters on white, without grey: the blue byte tells.
            const auto* row = reinterpret_cast<const QRgb*>(scratch.image.constScanLine(y));
            std::uint8_t* out = pic.cell.bits.data() + std::size_t(y) * std::size_t(bw);
            for (int x = 0; x < bw; ++x)
                out[x] = (row[x] & 0xFF) < 128 ? 1 : 0;
        }
    }
    PutAccidentals(text, font, scale, g,
                   [&](const glyphs::GlyphCell& cell, int left, int top) { OrCell(pic.cell, cell, left, top); });
    return pic;
}

// A plain text at its full size has its letters copied straight onto the
// target from the face's pictures, run by run, cut as its picture would cut
// them, and squeezed across as its picture would be (a run of source columns
// goes to the columns that take them in); true when it was drawn so.
bool CopyLetters(QImage& canvas, std::string_view text, const TFont& font, int x, int y, Colour colour, int scale,
                 const TextGeometry& g)
{
    if (!g.fromLetters || HasAccidental(text) || !TakesInkSpans(canvas) || g.W <= 0 || g.H <= 0)
        return false;
    const long long from = g.sourceW, to = g.W;
    const bool squeezed = from != to;
    // Source columns the picture keeps: its width, or those the squeeze
    // takes in.
    const int kept = squeezed ? g.sourceW : g.sourceW + 1;
    const int left0 = x - g.M;
    auto column = [&](int c) { return squeezed ? int(((c + 1) * to - 1) / from) : c; };
    PutLetters(text, font, scale, g, [&](const glyphs::GlyphCell& cell, int left, int top) {
        for (int row = 0; row < cell.height; ++row) {
            const int py = top + row;
            if (py < 0 || py >= g.H)
                continue;
            for (std::uint32_t r = cell.rowRuns[std::size_t(row)]; r < cell.rowRuns[std::size_t(row) + 1]; ++r) {
                const int a = std::max(0, left + cell.runs[r].from);
                const int b = std::min(kept, left + cell.runs[r].to);
                if (a < b)
                    InkSpan(canvas, y + py, left0 + column(a), left0 + column(b - 1) + 1, colour);
            }
        }
    });
    return true;
}

// Rendering a text through a painter costs far more than copying its
// picture, and a page draws the same texts again at every redraw: the
// pictures are kept, keyed by font, scale and text, until they take more
// than kKeptBytes, when they are all let go.
constexpr std::size_t kKeptBytes = std::size_t(64) << 20;

std::size_t BytesOf(const glyphs::GlyphCell& cell)
{
    return cell.bits.size() + cell.runs.size() * sizeof(glyphs::InkRun) + cell.rowRuns.size() * 4 +
           cell.inkWords.size() * 8;
}

// The first `from` columns of a cell narrowed to `to` columns, a column
// inked where any of the columns it takes in is: what StretchCell makes of
// a stretch across alone, with the column spans worked out once.
glyphs::GlyphCell SqueezedAcross(const glyphs::GlyphCell& cell, int from, int to)
{
    glyphs::GlyphCell out;
    out.width = to;
    out.height = cell.height;
    out.bits.assign(std::size_t(to) * std::size_t(cell.height), 0);
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(to));
    for (int dx = 0; dx < to; ++dx) {
        const int x0 = int((long long)dx * from / to);
        const int x1 = std::max(x0 + 1, int((long long)(dx + 1) * from / to));
        spans[std::size_t(dx)] = {x0, std::min(x1, cell.width)};
    }
    for (int y = 0; y < cell.height; ++y) {
        const std::uint8_t* in = cell.bits.data() + std::size_t(y) * std::size_t(cell.width);
        std::uint8_t* row = out.bits.data() + std::size_t(y) * std::size_t(to);
        for (int dx = 0; dx < to; ++dx) {
            const auto [x0, x1] = spans[std::size_t(dx)];
            std::uint8_t ink = 0;
            for (int x = x0; x < x1; ++x)
                ink |= in[x];
            row[dx] = ink;
        }
    }
    return out;
}

struct KeptPictures {
    std::unordered_map<std::string, TextPicture> pictures;
    std::size_t bytes = 0;
};

KeptPictures& Kept()
{
    static KeptPictures& kept = *new KeptPictures;
    return kept;
}

const TextPicture& KeptPicture(std::string_view text, const TFont& font, int scale, bool onePiece)
{
    auto& kept = Kept().pictures;
    std::size_t& keptBytes = Kept().bytes;
    std::string key = font.name;
    key += '\0';
    key += std::to_string(font.size);
    key += '/';
    key += std::to_string(font.style);
    key += '/';
    key += std::to_string(scale);
    key += onePiece ? 'A' : '-';
    key += '\0';
    key.append(text);
    if (auto it = kept.find(key); it != kept.end())
        return it->second;
    TextPicture pic = BuildPicture(text, font, scale, onePiece);
    // Unstretched, the picture is kept as it was written (its last column,
    // beyond the closing "M", is blank).
    if (pic.sourceW == pic.W)
        pic.fitted = std::move(pic.cell);
    else if (pic.W > 0 && pic.H > 0)
        pic.fitted = SqueezedAcross(pic.cell, pic.sourceW, pic.W);
    pic.cell = {};
    pic.fitted.IndexRuns();
    const std::size_t bytes = BytesOf(pic.fitted) + key.size();
    if (keptBytes + bytes > kKeptBytes) {
        kept.clear();
        keptBytes = 0;
    }
    keptBytes += bytes;
    return kept.emplace(std::move(key), std::move(pic)).first->second;
}

} // namespace text_detail
} // namespace

void ForgetScoreTextPictures()
{
    text_detail::Kept().pictures.clear();
    text_detail::Kept().bytes = 0;
    text_detail::Measures().Clear();
    ForgetTextFaces();
}

std::string ScoreTextWorkCopy(std::string_view text)
{
    std::string work(text);
    for (char& c : work) {
        if (text_detail::IsAccidentalCode(c))
            c = 'd';
        else if (c == TextHardSpace)
            c = 'i';
    }
    return work;
}

std::string AccidentalBitmapName(int size, char code, bool print)
{
    static const char* const kBase[3] = {"SHARP", "NAT", "FLAT"};
    std::string name = print ? "hbm" : "bm";
    name += kBase[text_detail::CodeIndex(code)];
    name += text_detail::kSuffix[text_detail::SizeClass(size)];
    return name;
}

TAccidentalOffset AccidentalGlyphOffset(int size, char code)
{
    return text_detail::kOffsets[text_detail::SizeClass(size)][text_detail::CodeIndex(code)];
}

TFont ScaleCanvasFont(const TFont& font, int scale)
{
    TFont scaled = font;
    scaled.size = font.size * scale;
    return scaled;
}

QFont ScoreQFont(const TFont& font)
{
    QFont q = QtTextMetrics::ToQFont(font);
    q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

glyphs::GlyphCell RenderScoreText(std::string_view text, const TFont& font, int scale)
{
    return text_detail::BuildPicture(text, font, scale, false).cell;
}

namespace {
namespace text_detail {

// The copy itself at target point (x, y) of the text's page point: AND then
// OR, or XOR in direct mode; the OR pass left out by the one-bit rules.
void CopyText(QImage& canvas, std::string_view text, const TFont& font, int x, int y, Colour colour, int scale,
              bool direct, bool small, bool orPass, bool onePiece)
{
    if (!direct && !small) {
        const TextGeometry g = GeometryOf(text, font, scale, onePiece);
        if (CopyLetters(canvas, text, font, x, y, orPass ? colour : 0x000000, scale, g))
            return;
    }
    const TextPicture& pic = KeptPicture(text, font, scale, onePiece);
    x -= pic.M;
    const int drawnH = small ? MulDiv(pic.H, StaveGapTable[1], StaveGapTable[0]) : pic.H;
    if (pic.W <= 0 || drawnH <= 0)
        return;
    const QRect dst(x, y, pic.W, drawnH);
    if (!dst.intersects(canvas.rect()))
        return;
    // The kept picture at its drawn size; a small stave's squeezes it. Its
    // ink is copied by its runs: black, then the colour, leave the paper
    // around the letters as it was, as the AND and OR copies do; the one-bit
    // rules keep the black.
    glyphs::GlyphCell squeezed;
    if (drawnH != pic.H)
        squeezed = StretchCell(pic.fitted, QRect(0, 0, pic.W, pic.H), pic.W, drawnH);
    const glyphs::GlyphCell& cell = drawnH != pic.H ? squeezed : pic.fitted;
    if (direct) {
        QImage temp(pic.W, drawnH, QImage::Format_RGB32);
        CellBlt(temp, cell, QPoint(0, 0), RasterOp::NotSrcCopy, colour, 0xFFFFFF);
        BltImage(canvas, temp, dst.topLeft(), RasterOp::SrcInvert);
        return;
    }
    InkBlt(canvas, cell, dst.topLeft(), orPass ? colour : 0x000000);
}

// The box CopyText copies the text's picture into.
QRect TextBox(std::string_view text, const TFont& font, int x, int y, int scale, bool small, bool onePiece)
{
    const TextGeometry g = GeometryOf(text, font, scale, onePiece);
    const int drawnH = small ? MulDiv(g.H, StaveGapTable[1], StaveGapTable[0]) : g.H;
    if (g.W <= 0 || drawnH <= 0)
        return {};
    return QRect(x - g.M, y, g.W, drawnH);
}

// A direct text is remembered as the one drawn last. While an object is
// dragged on coloured paper (paintOverLast), the text drawn last is painted
// over in paper first, as the XOR of the new one would not remove it.
template <typename Draw>
void NoteDirectText(bool paintOverLast, int x, int y, Draw drawAtLast)
{
    if (paintOverLast)
        drawAtLast(LastDirectTextX, LastDirectTextY);
    LastDirectTextX = x;
    LastDirectTextY = y;
}

} // namespace text_detail
} // namespace

void DrawScoreText(QImage& canvas, std::string_view text, const TFont& font, int x, int y, Colour colour,
                   int scale, bool direct, bool small, const ProgramOptions& options)
{
    if (canvas.isNull())
        return;
    if (direct)
        text_detail::NoteDirectText(false, x, y, [](int, int) {});
    if (scale < 1)
        scale = 1;
    text_detail::CopyText(canvas, text, font, scale * x, scale * y, colour, scale, direct, small, true,
                          options.DebugOption('A'));
}

void DrawScoreText(const DrawSurface& surface, std::string_view text, const TFont& font, int x, int y,
                   Colour colour, bool direct, bool small)
{
    if (!surface.Ready())
        return;
    if (TDrawnBoxes* boxes = surface.Boxes()) {
        boxes->Add(text_detail::TextBox(text, font, surface.X(x), surface.Y(y), surface.Scale(), small,
                                        surface.Settings().DebugOption('A')));
        return;
    }
    if (direct) {
        const FrameSettings& settings = surface.Settings();
        const bool paintOverLast = surface.ShowsDrag() && settings.PaperColour != 0xFFFFFF && colour == settings.EditColour;
        text_detail::NoteDirectText(paintOverLast, x, y, [&](int lx, int ly) {
            DrawScoreText(surface, text, font, lx, ly, settings.PaperColour, false, small);
        });
    }
    text_detail::CopyText(*surface.Image(), text, font, surface.X(x), surface.Y(y), colour, surface.Scale(), direct,
                          small, !surface.OneBitRules(), surface.Settings().DebugOption('A'));
}
