#include "render/gui/canvas.h"

#include "model/score.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
namespace canvas_detail {

QPainter::CompositionMode ModeOf(RasterOp op)
{
    switch (op) {
    case RasterOp::SrcCopy: return QPainter::CompositionMode_Source;
    case RasterOp::SrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case RasterOp::SrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case RasterOp::NotSrcCopy: return QPainter::RasterOp_NotSource;
    case RasterOp::SrcInvert: return QPainter::RasterOp_SourceXorDestination;
    }
    return QPainter::CompositionMode_Source;
}

QPainter::CompositionMode ModeOf(PenMode mode)
{
    switch (mode) {
    case PenMode::Copy: return QPainter::CompositionMode_Source;
    case PenMode::Mask: return QPainter::RasterOp_SourceAndDestination;
    case PenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case PenMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
    }
    return QPainter::CompositionMode_Source;
}

// The raster operations on the 32-bit pixels of the images the program
// draws into, done without a painter: a painter per glyph or per line
// segment cost more than the pixels it set. Same results as Qt's raster
// operations, which keep the pixel opaque.
enum class PixelOp { Copy, And, Or, NotSrc, Xor, NotXor };

PixelOp PixelOpOf(RasterOp op)
{
    switch (op) {
    case RasterOp::SrcCopy: return PixelOp::Copy;
    case RasterOp::SrcAnd: return PixelOp::And;
    case RasterOp::SrcPaint: return PixelOp::Or;
    case RasterOp::NotSrcCopy: return PixelOp::NotSrc;
    case RasterOp::SrcInvert: return PixelOp::Xor;
    }
    return PixelOp::Copy;
}

PixelOp PixelOpOf(PenMode mode)
{
    switch (mode) {
    case PenMode::Copy: return PixelOp::Copy;
    case PenMode::Mask: return PixelOp::And;
    case PenMode::Xor: return PixelOp::Xor;
    case PenMode::NotXor: return PixelOp::NotXor;
    }
    return PixelOp::Copy;
}

inline QRgb Apply(PixelOp op, QRgb s, QRgb d)
{
    switch (op) {
    case PixelOp::Copy: return s | 0xFF000000;
    case PixelOp::And: return (s & d) | 0xFF000000;
    case PixelOp::Or: return s | d | 0xFF000000;
    case PixelOp::NotSrc: return ~s | 0xFF000000;
    case PixelOp::Xor: return (s ^ d) | 0xFF000000;
    case PixelOp::NotXor: return ~(s ^ d) | 0xFF000000;
    }
    return d;
}

// The source pixel leaves every opaque pixel as it is.
bool LeavesTarget(PixelOp op, QRgb s)
{
    switch (op) {
    case PixelOp::And: return (s & 0xFFFFFF) == 0xFFFFFF;
    case PixelOp::Or:
    case PixelOp::Xor: return (s & 0xFFFFFF) == 0;
    case PixelOp::NotXor: return (s & 0xFFFFFF) == 0xFFFFFF;
    default: return false;
    }
}

bool DirectTarget(const QImage& image) { return image.format() == QImage::Format_RGB32; }

// The one-bit print image (OneBitPrintImage): a bit a pixel, 1 white. Ink
// is any colour darker than middle grey, as OneBitImage decides for the
// printer; with black and white, the raster operations on bits give what
// they give on 32-bit pixels.
bool MonoTarget(const QImage& image)
{
    return image.format() == QImage::Format_Mono && image.colorCount() == 2 && image.color(0) == qRgb(0, 0, 0) &&
           image.color(1) == qRgb(255, 255, 255);
}

bool WhiteBit(QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF || qGray(p) >= 128; }

inline bool ApplyBit(PixelOp op, bool s, bool d)
{
    switch (op) {
    case PixelOp::Copy: return s;
    case PixelOp::And: return s && d;
    case PixelOp::Or: return s || d;
    case PixelOp::NotSrc: return !s;
    case PixelOp::Xor: return s != d;
    case PixelOp::NotXor: return s == d;
    }
    return d;
}

bool LeavesBit(PixelOp op, bool s)
{
    switch (op) {
    case PixelOp::And:
    case PixelOp::NotXor: return s;
    case PixelOp::Or:
    case PixelOp::Xor: return !s;
    default: return false;
    }
}

inline bool GetBit(const uchar* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit(uchar* row, int x, bool white)
{
    const uchar mask = uchar(0x80 >> (x & 7));
    if (white)
        row[x >> 3] |= mask;
    else
        row[x >> 3] &= uchar(~mask);
}

// A word in pixel order (the leftmost pixel in the highest bit) as it lies
// in a one-bit row's bytes, and back.
inline std::uint64_t ToBigEndian(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(word);
    return word;
}

// Changes pixels a..b-1 of `rows` one-bit rows, `stride` bytes apart from
// line on, by `apply` (a byte and the mask of the pixels to change in it),
// a byte at a time between the ends.
template <typename F>
void ChangeBitRows(uchar* line, std::ptrdiff_t stride, int rows, int a, int b, F apply)
{
    if (a >= b)
        return;
    const int first = a >> 3, last = (b - 1) >> 3;
    const uchar head = uchar(0xFF >> (a & 7));
    const uchar tail = uchar(0xFF << (7 - ((b - 1) & 7)));
    for (int row = 0; row < rows; ++row, line += stride) {
        if (first == last) {
            apply(line[first], uchar(head & tail));
            continue;
        }
        apply(line[first], head);
        for (int i = first + 1; i < last; ++i)
            apply(line[i], uchar(0xFF));
        apply(line[last], tail);
    }
}

// The same for one row.
template <typename F>
void ChangeBits(uchar* line, int a, int b, F apply)
{
    ChangeBitRows(line, 0, 1, a, b, apply);
}

// Sets pixels a..b-1 of a one-bit row to white or black.
void FillBits(uchar* line, int a, int b, bool white)
{
    if (white)
        ChangeBits(line, a, b, [](uchar& byte, uchar mask) { byte |= mask; });
    else
        ChangeBits(line, a, b, [](uchar& byte, uchar mask) { byte &= uchar(~mask); });
}

// What a raster operation with one source bit does to every pixel of a
// one-bit run: makes it black or white, leaves it, or turns it over.
enum class BitEffect { Black, White, Keep, Flip };

BitEffect EffectOf(PixelOp op, bool source)
{
    const bool onBlack = ApplyBit(op, source, false);
    const bool onWhite = ApplyBit(op, source, true);
    if (onBlack == onWhite)
        return onWhite ? BitEffect::White : BitEffect::Black;
    return onWhite ? BitEffect::Keep : BitEffect::Flip;
}

// Changes the pixels of `mask` (a word in pixel order over the eight bytes
// from `line`) in `rows` rows, `stride` bytes apart, by `apply`: a word at
// a time.
template <typename F>
void ChangeWordRows(uchar* line, std::ptrdiff_t stride, int rows, std::uint64_t mask, F apply)
{
    const std::uint64_t bytes = ToBigEndian(mask);
    for (int row = 0; row < rows; ++row, line += stride) {
        std::uint64_t eight;
        std::memcpy(&eight, line, sizeof eight);
        eight = apply(eight, bytes);
        std::memcpy(line, &eight, sizeof eight);
    }
}

// Pixels a..b-1 of `rows` one-bit rows, `stride` bytes apart from line
// on, changed as ApplyBit changes each of them.
void ApplyBitRows(uchar* line, std::ptrdiff_t stride, int rows, int a, int b, BitEffect effect)
{
    if (a < b && rows > 1 && stride >= 8 && ((b - 1) >> 3) - (a >> 3) < 8) {
        // A narrow band (a stem, a bar line): the eight bytes of each row
        // that hold it, ending no later than the row, as one word.
        const std::ptrdiff_t first = std::min<std::ptrdiff_t>(a >> 3, stride - 8);
        const int from = a - int(8 * first), to = b - int(8 * first);   // within the word
        const std::uint64_t mask = (~std::uint64_t(0) >> from) & ~(to >= 64 ? 0 : ~std::uint64_t(0) >> to);
        switch (effect) {
        case BitEffect::Black:
            ChangeWordRows(line + first, stride, rows, mask, [](std::uint64_t w, std::uint64_t m) { return w & ~m; });
            return;
        case BitEffect::White:
            ChangeWordRows(line + first, stride, rows, mask, [](std::uint64_t w, std::uint64_t m) { return w | m; });
            return;
        case BitEffect::Keep:
            return;
        case BitEffect::Flip:
            ChangeWordRows(line + first, stride, rows, mask, [](std::uint64_t w, std::uint64_t m) { return w ^ m; });
            return;
        }
    }
    switch (effect) {
    case BitEffect::Black:
        ChangeBitRows(line, stride, rows, a, b, [](uchar& byte, uchar mask) { byte &= uchar(~mask); });
        return;
    case BitEffect::White:
        ChangeBitRows(line, stride, rows, a, b, [](uchar& byte, uchar mask) { byte |= mask; });
        return;
    case BitEffect::Keep:
        return;
    case BitEffect::Flip:
        ChangeBitRows(line, stride, rows, a, b, [](uchar& byte, uchar mask) { byte ^= mask; });
        return;
    }
}

// The same for one row.
void ApplyBits(uchar* line, int a, int b, BitEffect effect)
{
    ApplyBitRows(line, 0, 1, a, b, effect);
}

// The 64 pixels of `ink` (the leftmost in its highest bit) from pixel x of
// a one-bit row of `bytes` bytes on made white or black where ink has a 1;
// the row holds every pixel with ink. Eight bytes at once where the row
// has them.
void LayInkWord(uchar* line, std::ptrdiff_t bytes, int x, std::uint64_t ink, bool white)
{
    const std::ptrdiff_t i = x >> 3;
    const int shift = x & 7;
    const std::uint64_t high = ink >> shift;   // bytes i .. i + 7
    const uchar low = shift == 0 ? 0 : uchar(ink << (8 - shift));   // byte i + 8
    if (i + 8 <= bytes) {
        std::uint64_t eight;
        std::memcpy(&eight, line + i, 8);
        const std::uint64_t mask = ToBigEndian(high);
        eight = white ? eight | mask : eight & ~mask;
        std::memcpy(line + i, &eight, 8);
    } else {
        for (int k = 0; k < 8; ++k)
            if (const uchar part = uchar(high >> (56 - 8 * k)); part != 0)
                line[i + k] = white ? uchar(line[i + k] | part) : uchar(line[i + k] & ~part);
    }
    if (low != 0)
        line[i + 8] = white ? uchar(line[i + 8] | low) : uchar(line[i + 8] & ~low);
}

// Where a cell row has ink at and after offset i: true when the next
// eight source pixels are all paper, so that they can be passed over.
inline bool EightBlank(const std::uint8_t* cellRow, int i)
{
    std::uint64_t eight;
    std::memcpy(&eight, cellRow + i, sizeof eight);
    return eight == 0;
}

QRgb* Row(QImage& image, uchar* bits, int y)
{
    return reinterpret_cast<QRgb*>(bits + std::ptrdiff_t(y) * image.bytesPerLine());
}

// Round half away from zero of a * b / c, as MulDiv does.
int MulDivRound(long long a, long long b, long long c)
{
    if (c == 0)
        return 0;
    long long n = a * b;
    const bool negative = (n < 0) != (c < 0);
    n = std::llabs(n);
    const long long d = std::llabs(c);
    const long long q = (2 * n + d) / (2 * d);
    return int(negative ? -q : q);
}

// Paints single pixels and runs of a row straight onto a 32-bit or one-bit
// target in a pen mode, clipped to the image. For drawing calls that reach
// each pixel once (one-pixel lines, spans, filled rectangles), so that XOR
// pens stay reversible without a coverage map.
class PixelPainter {
public:
    static bool Serves(const QImage& image) { return DirectTarget(image) || MonoTarget(image); }

    PixelPainter(QImage& image, PenMode mode, Colour colour)
        : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height()),
          mono_(!DirectTarget(image)), op_(PixelOpOf(mode)), pixel_(ToQRgb(colour)), white_(WhiteBit(pixel_))
    {
    }

    void Put(int x, int y)
    {
        if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_))
            return;
        uchar* line = bits_ + std::ptrdiff_t(y) * stride_;
        if (mono_) {
            SetBit(line, x, ApplyBit(op_, white_, GetBit(line, x)));
        } else {
            QRgb* row = reinterpret_cast<QRgb*>(line);
            row[x] = Apply(op_, pixel_, row[x]);
        }
    }

    // Pixels x1..x2 of rows y1..y2, inclusive: a band worked out once and
    // laid on each row.
    void Block(int x1, int x2, int y1, int y2)
    {
        y1 = std::max(y1, 0);
        y2 = std::min(y2, height_ - 1);
        x1 = std::max(x1, 0);
        x2 = std::min(x2, width_ - 1);
        if (x1 > x2 || y1 > y2)
            return;
        if (!mono_) {
            for (int y = y1; y <= y2; ++y)
                Run(x1, x2, y);
            return;
        }
        ApplyBitRows(bits_ + std::ptrdiff_t(y1) * stride_, stride_, y2 - y1 + 1, x1, x2 + 1, EffectOf(op_, white_));
    }

    // Pixels x1..x2 of row y, inclusive.
    void Run(int x1, int x2, int y)
    {
        if (unsigned(y) >= unsigned(height_))
            return;
        x1 = std::max(x1, 0);
        x2 = std::min(x2, width_ - 1);
        if (x1 > x2)
            return;
        uchar* line = bits_ + std::ptrdiff_t(y) * stride_;
        if (mono_) {
            ApplyBits(line, x1, x2 + 1, EffectOf(op_, white_));
            return;
        }
        QRgb* row = reinterpret_cast<QRgb*>(line);
        if (op_ == PixelOp::Copy) {
            std::fill(row + x1, row + x2 + 1, Apply(op_, pixel_, 0));
            return;
        }
        for (int x = x1; x <= x2; ++x)
            row[x] = Apply(op_, pixel_, row[x]);
    }

private:
    uchar* bits_;
    std::ptrdiff_t stride_;
    int width_;
    int height_;
    bool mono_;
    PixelOp op_;
    QRgb pixel_;
    bool white_;
};

// Runs handed row by row, painted as blocks of the rows that follow one
// another with the same run (a stem, a band); what is held is painted when
// a different run comes and at the end.
class RunBlocks {
public:
    explicit RunBlocks(PixelPainter& painter) : painter_(painter) {}
    RunBlocks(const RunBlocks&) = delete;
    RunBlocks& operator=(const RunBlocks&) = delete;
    ~RunBlocks() { Flush(); }

    void Run(int x1, int x2, int y) { Rows(x1, x2, y, y); }
    // The run x1..x2 on rows y1..y2, as Run on each.
    void Rows(int x1, int x2, int y1, int y2)
    {
        if (x1 == x1_ && x2 == x2_ && y1 == y2_ + 1 && y1_ <= y2_) {
            y2_ = y2;
            return;
        }
        Flush();
        x1_ = x1;
        x2_ = x2;
        y1_ = y1;
        y2_ = y2;
    }

private:
    void Flush()
    {
        if (y1_ <= y2_)
            painter_.Block(x1_, x2_, y1_, y2_);
        y1_ = 0;
        y2_ = -1;
    }

    PixelPainter& painter_;
    int x1_ = 0;
    int x2_ = -1;
    int y1_ = 0;
    int y2_ = -1;
};

// The pixels one drawing call covers, clipped to the image: 0 none, 1 the
// brush, 2 the pen. Each pixel is painted once, so XOR pens stay reversible.
class Coverage {
public:
    Coverage(const QImage& image, int left, int top, int right, int bottom)
    {
        box_ = QRect(QPoint(left, top), QPoint(right, bottom)) & image.rect();
        if (!box_.isEmpty())
            px_.assign(std::size_t(box_.width()) * std::size_t(box_.height()), 0);
    }
    bool Empty() const { return box_.isEmpty(); }
    const QRect& Box() const { return box_; }

    void Set(int x, int y, std::uint8_t v)
    {
        if (!box_.contains(x, y))
            return;
        std::uint8_t& p = px_[Index(x, y)];
        p = std::max(p, v);
    }
    void Row(int x1, int x2, int y, std::uint8_t v)
    {
        if (y < box_.top() || y > box_.bottom())
            return;
        x1 = std::max(x1, box_.left());
        x2 = std::min(x2, box_.right());
        for (int x = x1; x <= x2; ++x) {
            std::uint8_t& p = px_[Index(x, y)];
            p = std::max(p, v);
        }
    }
    std::uint8_t At(int x, int y) const { return px_[Index(x, y)]; }
    // The values of row y, from the box's left.
    const std::uint8_t* RowAt(int y) const { return px_.data() + Index(box_.left(), y); }

private:
    std::size_t Index(int x, int y) const
    {
        return std::size_t(y - box_.top()) * std::size_t(box_.width()) + std::size_t(x - box_.left());
    }
    QRect box_;
    std::vector<std::uint8_t> px_;
};

void Paint(QImage& image, const Coverage& cov, PenMode mode, Colour pen, Colour brush)
{
    if (cov.Empty())
        return;
    if (DirectTarget(image)) {
        const PixelOp op = PixelOpOf(mode);
        const QRgb penPixel = ToQRgb(pen), brushPixel = ToQRgb(brush);
        uchar* bits = image.bits();
        const QRect& b = cov.Box();
        for (int y = b.top(); y <= b.bottom(); ++y) {
            QRgb* row = Row(image, bits, y);
            for (int x = b.left(); x <= b.right(); ++x) {
                const std::uint8_t v = cov.At(x, y);
                if (v != 0)
                    row[x] = Apply(op, v == 2 ? penPixel : brushPixel, row[x]);
            }
        }
        return;
    }
    if (MonoTarget(image)) {
        // A run of pixels with one value at a time, a byte of pixels at once.
        const PixelOp op = PixelOpOf(mode);
        const BitEffect penEffect = EffectOf(op, WhiteBit(ToQRgb(pen)));
        const BitEffect brushEffect = EffectOf(op, WhiteBit(ToQRgb(brush)));
        uchar* bits = image.bits();
        const QRect& b = cov.Box();
        const int width = b.width();
        for (int y = b.top(); y <= b.bottom(); ++y) {
            uchar* row = bits + std::ptrdiff_t(y) * image.bytesPerLine();
            const std::uint8_t* values = cov.RowAt(y);
            for (int i = 0; i < width;) {
                const std::uint8_t v = values[i];
                int end = i + 1;
                while (end < width && values[end] == v)
                    ++end;
                if (v != 0)
                    ApplyBits(row, b.left() + i, b.left() + end, v == 2 ? penEffect : brushEffect);
                i = end;
            }
        }
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(ModeOf(mode));
    const QColor penColour = QColor::fromRgb(ToQRgb(pen));
    const QColor brushColour = QColor::fromRgb(ToQRgb(brush));
    const QRect& b = cov.Box();
    for (int y = b.top(); y <= b.bottom(); ++y) {
        int x = b.left();
        while (x <= b.right()) {
            const std::uint8_t v = cov.At(x, y);
            int end = x;
            while (end + 1 <= b.right() && cov.At(end + 1, y) == v)
                ++end;
            if (v != 0)
                painter.fillRect(QRect(x, y, end - x + 1, 1), v == 2 ? penColour : brushColour);
            x = end + 1;
        }
    }
}

// Pixels of a one-pixel line from (x1, y1) towards (x2, y2); the last pixel
// only when asked. Steps along the longer axis; the other coordinate is
// the exact one rounded half away from the start.
template <typename F>
void ThinPixels(int x1, int y1, int x2, int y2, bool last, F plot)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) {
        if (last)
            plot(x1, y1);
        return;
    }
    const int count = last ? n + 1 : n;
    if (dx == 0 || dy == 0) {
        const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        for (int i = 0; i < count; ++i)
            plot(x1 + sx * i, y1 + sy * i);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (std::abs(dx) >= std::abs(dy))
            plot(x1 + (dx > 0 ? i : -i), y1 + MulDivRound(i, dy, std::abs(dx)));
        else
            plot(x1 + MulDivRound(i, dx, std::abs(dy)), y1 + (dy > 0 ? i : -i));
    }
}

// Distance of a point from a segment.
double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x1 + t * dx - px;
    const double ey = y1 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// Run x1..x2 of rows y1..y2 cut to the box, to rows(x1, x2, y1, y2) unless
// nothing is left.
template <typename RowsSink>
void ClippedRows(const QRect& box, int x1, int x2, int y1, int y2, RowsSink& rows)
{
    y1 = std::max(y1, box.top());
    y2 = std::min(y2, box.bottom());
    x1 = std::max(x1, box.left());
    x2 = std::min(x2, box.right());
    if (x1 <= x2 && y1 <= y2)
        rows(x1, x2, y1, y2);
}

// Floor of a / 2 for any sign.
inline long long HalfDown(long long a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }

// The largest e of the parity of `parity` with e * e < m (m > 0), -1 when
// only an odd e would do and none does.
long long Reach(long long m, long long parity)
{
    auto e = static_cast<long long>(std::sqrt(double(m - 1)));
    while (e * e >= m)
        --e;
    while ((e + 1) * (e + 1) < m)
        ++e;
    if ((e - parity) % 2 != 0)
        --e;
    return e;
}

// WideRuns for an upright or level segment, worked out in whole numbers:
// in doubled coordinates the pen's centre line, its ends and every pixel
// centre are integers, and a pixel is covered when its squared distance is
// below w * w. Beside the segment that is what the distance along the
// segment's normal gives; beyond its ends the distance to the end, which
// SegmentDistance works out exactly for such numbers, so the two agree
// pixel for pixel (WidePensPaintEveryPixelNearerThanHalfTheirWidth...
// compares them). Rows beside an upright segment go as one block.
template <typename RowsSink>
void AxisRuns(const QRect& box, int x1, int y1, int x2, int y2, int w, RowsSink& rows)
{
    const long long s = w % 2 == 0 ? 1 : 0;   // even widths sit half a pixel up and left
    const long long ww = (long long)w * w;
    if (x1 == x2) {
        const long long cx = 2LL * x1 - s;
        const long long a = 2LL * std::min(y1, y2) - s, b = 2LL * std::max(y1, y2) - s;
        const int top = std::max<long long>(HalfDown(a - w) - 1, box.top());
        const int bottom = std::min<long long>(HalfDown(b + w) + 1, box.bottom());
        const long long besideTo = HalfDown(b);
        for (int y = top; y <= bottom; ++y) {
            const long long yy = 2LL * y;
            const long long ey = yy < a ? a - yy : yy > b ? yy - b : 0;
            const long long m = ww - ey * ey;
            if (m <= 0)
                continue;
            const long long e = Reach(m, cx);
            if (e < 0)
                continue;
            int last = y;
            if (ey == 0)
                last = int(std::min<long long>(besideTo, bottom));
            ClippedRows(box, int((cx - e) / 2), int((cx + e) / 2), y, last, rows);
            y = last;
        }
        return;
    }
    const long long cy = 2LL * y1 - s;
    const long long a = 2LL * std::min(x1, x2) - s, b = 2LL * std::max(x1, x2) - s;
    const int top = std::max<long long>(HalfDown(cy - w) - 1, box.top());
    const int bottom = std::min<long long>(HalfDown(cy + w) + 1, box.bottom());
    for (int y = top; y <= bottom; ++y) {
        const long long ey = 2LL * y - cy;
        const long long m = ww - ey * ey;
        if (m <= 0)
            continue;
        const long long e = Reach(m, a);
        ClippedRows(box, int((a - e) / 2), int((b + e) / 2), y, y, rows);
    }
}

// Pixels of a pen of width w along a segment with round ends: every pixel
// whose centre lies nearer than w/2 to the segment. An even width puts its
// extra row above and left of the line. Handed to rows(x1, x2, y1, y2) for
// rows y1..y2 that share a run, each row once, the run (inclusive) cut to
// the box.
template <typename RowsSink>
void WideRuns(const QRect& box, int x1, int y1, int x2, int y2, int w, RowsSink rows)
{
    // Within these bounds every product of AxisRuns, and of SegmentDistance
    // on the same numbers, is exact.
    constexpr int kExactReach = 1 << 20;
    if ((x1 == x2 || y1 == y2) && w <= 4096 && std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) <
                                                     kExactReach) {
        AxisRuns(box, x1, y1, x2, y2, w, rows);
        return;
    }
    const double shift = (w % 2 == 0) ? -0.5 : 0.0;
    const double ax = x1 + shift, ay = y1 + shift, bx = x2 + shift, by = y2 + shift;
    const double r = w / 2.0 - 1e-9;
    auto inside = [&](int x, int y) { return SegmentDistance(x, y, ax, ay, bx, by) < r; };
    const int top = std::max(int(std::floor(std::min(ay, by) - r)) - 1, box.top());
    const int bottom = std::min(int(std::ceil(std::max(ay, by) + r)) + 1, box.bottom());
    const int minX = box.left() - 1, maxX = box.right() + 1;
    // Along an upright segment (a stem) a pixel's distance is made of its
    // distance across, the same in every row, and the row's distance along
    // it beyond the ends: rows as far along have the same run.
    const bool upright = ax == bx;
    auto alongAt = [&](int y) {
        // As SegmentDistance works it out.
        const double dy = by - ay;
        const double t = std::clamp(dy != 0 ? (y - ay) * dy / (dy * dy) : 0.0, 0.0, 1.0);
        return ay + t * dy - y;
    };
    // The rows beside an upright segment are along it by no more than a
    // rounding error (below 1e-11): squared, that is lost beside any
    // distance across (a multiple of a half pixel) or keeps a zero distance
    // under any radius, so all those rows have the run of the first (when
    // it is drawn: the box may cut it off).
    const int besideFrom = int(std::ceil(std::min(ay, by)));
    const int besideTo = int(std::floor(std::max(ay, by)));
    double lastAlong = std::numeric_limits<double>::quiet_NaN();
    int lastLeft = 0, lastRight = -1;
    // The pen's shape is convex: each row holds one run, around the point of
    // the row nearest the segment.
    for (int y = top; y <= bottom; ++y) {
        if (upright && y > besideFrom && besideFrom >= top && y <= besideTo) {
            const int last = std::min(besideTo, bottom);
            if (lastLeft <= lastRight)
                ClippedRows(box, lastLeft, lastRight, y, last, rows);
            y = last;
            continue;
        }
        if (upright) {
            const double along = alongAt(y);
            if (along == lastAlong) {
                int last = y;
                while (last < bottom && alongAt(last + 1) == along)
                    ++last;
                if (lastLeft <= lastRight)
                    ClippedRows(box, lastLeft, lastRight, y, last, rows);
                y = last;
                continue;
            }
            lastAlong = along;
            lastLeft = 0;
            lastRight = -1;
        }
        double x0;
        if (ay != by && y >= std::min(ay, by) && y <= std::max(ay, by))
            x0 = ax + (y - ay) * (bx - ax) / (by - ay);
        else if (ay == by)
            x0 = std::clamp(double(box.left()), std::min(ax, bx), std::max(ax, bx));
        else
            x0 = std::abs(y - ay) < std::abs(y - by) ? ax : bx;
        int seed = int(std::floor(x0));
        if (!inside(seed, y))
            ++seed;
        if (!inside(seed, y))
            continue;
        int left = seed, right = seed;
        while (left - 1 >= minX && inside(left - 1, y))
            --left;
        while (right + 1 <= maxX && inside(right + 1, y))
            ++right;
        lastLeft = left;
        lastRight = right;
        ClippedRows(box, left, right, y, y, rows);
    }
}

void WidePixels(Coverage& cov, int x1, int y1, int x2, int y2, int w, std::uint8_t v)
{
    WideRuns(cov.Box(), x1, y1, x2, y2, w, [&](int a, int b, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            cov.Row(a, b, y, v);
    });
}

// The runs of a rectangle drawn with a pen of width w (0: none) around the
// outline left..right-1 x top..bottom-1 and, when brushSolid, filled: each
// to rows(x1, x2, y1, y2, v) for the run x1..x2 on rows y1..y2 (inclusive),
// v 2 for the pen and 1 for the brush, no pixel in two runs. The bands
// above and below the inside, and each column of the rows between, go as
// one block. With sameColours a row's band and inside go as one run of the
// pen.
template <typename RowsSink>
void RectangleRuns(int left, int top, int right, int bottom, int w, bool brushSolid, bool sameColours, RowsSink rows)
{
    auto block = [&](int x1, int x2, int y1, int y2, std::uint8_t v) {
        if (x1 <= x2 && y1 <= y2)
            rows(x1, x2, y1, y2, v);
    };
    if (w == 0) {
        // Without a pen the inside loses its last row and column.
        if (brushSolid)
            block(left, right - 2, top, bottom - 2, 1);
        return;
    }
    const int out = w / 2;   // outside the outline
    const int in = w - out;  // on and inside it
    const int il = left - 1 + in, ir = right - in, it = top - 1 + in, ib = bottom - in;
    const int outerLeft = left - out, outerRight = right - 1 + out;
    const int outerTop = top - out, outerBottom = bottom - 1 + out;
    const int leftEnd = std::min(il, outerRight), rightStart = std::max(ir, outerLeft);
    const bool oneRun = (brushSolid && sameColours) || leftEnd + 1 >= rightStart;
    if (oneRun) {
        block(outerLeft, outerRight, outerTop, outerBottom, 2);
        return;
    }
    // Rows up to it and from ib on are the pen's band across; the rows
    // between hold the band's two sides and the inside.
    const int bandEnd = std::min(it, outerBottom);
    const int lowerStart = std::max({ib, it + 1, outerTop});
    const int middleStart = std::max(it + 1, outerTop), middleEnd = std::min(ib - 1, outerBottom);
    block(outerLeft, outerRight, outerTop, bandEnd, 2);
    block(outerLeft, leftEnd, middleStart, middleEnd, 2);
    if (brushSolid)
        block(il + 1, ir - 1, middleStart, middleEnd, 1);
    block(rightStart, outerRight, middleStart, middleEnd, 2);
    block(outerLeft, outerRight, lowerStart, outerBottom, 2);
}

// Crossings of a scan line at height sy with the polygon's edges, into xs
// (its memory used again from line to line).
void Crossings(const std::vector<QPointF>& pts, double sy, std::vector<double>& xs)
{
    xs.clear();
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = pts[i];
        const QPointF& b = pts[(i + 1) % n];
        if ((a.y() <= sy && b.y() > sy) || (b.y() <= sy && a.y() > sy))
            xs.push_back(a.x() + (sy - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
    }
    std::sort(xs.begin(), xs.end());
}

// The inclusive box of the points (there is at least one).
void PointExtent(const std::vector<QPoint>& points, int& left, int& top, int& right, int& bottom)
{
    left = right = points[0].x();
    top = bottom = points[0].y();
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
}

// Corners may come in either order.
void OrderCorners(int& left, int& top, int& right, int& bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

} // namespace canvas_detail
} // namespace

int RoundHalfAway(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

Colour PixelColour(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

glyphs::GlyphCell StretchCell(const glyphs::GlyphCell& cell, const QRect& srcIn, int w, int h)
{
    const QRect src = srcIn.isEmpty() ? QRect(0, 0, cell.width, cell.height) : srcIn;
    if (src.isEmpty())
        return {};
    return glyphs::StretchedCell(cell, src.left(), src.top(), src.width(), src.height(), w, h);
}

QImage OneBitPrintImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    SetMonochromePalette(image);
    return image;
}

void SetMonochromePalette(QImage& bitmap)
{
    using canvas_detail::WhiteBit;
    if (bitmap.isNull() || canvas_detail::MonoTarget(bitmap))
        return;
    const QList<QRgb> blackAndWhite{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bitmap.depth() != 1) {
        bitmap = bitmap.convertToFormat(QImage::Format_Mono, blackAndWhite, Qt::ThresholdDither);
        return;
    }
    // One bit already: only the colours change, the bits turned over when
    // bit 0 showed white.
    const bool white0 = bitmap.colorCount() > 0 && WhiteBit(bitmap.color(0));
    const bool white1 = bitmap.colorCount() < 2 || WhiteBit(bitmap.color(1));
    bitmap = bitmap.convertToFormat(QImage::Format_Mono);
    if (white0 == white1)
        bitmap.fill(white0 ? 1u : 0u);
    else if (white0)
        bitmap.invertPixels();
    bitmap.setColorTable(blackAndWhite);
}

void ClearToWhite(QImage& image)
{
    if (image.depth() == 1)
        image.fill(canvas_detail::MonoTarget(image) ? 1u : 0u);
    else
        image.fill(Qt::white);
}

namespace {
namespace canvas_detail {

// The ink words of `rows` rows of a cell, one a row, laid from the byte at
// `line` on, rows `stride` bytes apart, `shift` pixels into that byte: the
// eight bytes from `line` on, and with Ninth the byte after them too, lie
// in every row and take all the ink. Ink made white or black.
template <bool White, bool Ninth>
void LayInkWordRows(uchar* line, std::ptrdiff_t stride, const std::uint64_t* ink, int rows, int shift)
{
    for (int row = 0; row < rows; ++row, ++ink, line += stride) {
        const std::uint64_t word = *ink;
        std::uint64_t eight;
        std::memcpy(&eight, line, sizeof eight);
        const std::uint64_t mask = ToBigEndian(word >> shift);
        eight = White ? eight | mask : eight & ~mask;
        std::memcpy(line, &eight, sizeof eight);
        if constexpr (Ninth) {
            const auto low = uchar(word << (8 - shift));   // nothing when shift is 0
            line[8] = White ? uchar(line[8] | low) : uchar(line[8] & ~low);
        }
    }
}

template <bool White>
void LayInkWordRows(uchar* line, std::ptrdiff_t stride, const std::uint64_t* ink, int rows, int shift, bool ninth)
{
    if (ninth)
        LayInkWordRows<White, true>(line, stride, ink, rows, shift);
    else
        LayInkWordRows<White, false>(line, stride, ink, rows, shift);
}

// Copies a cell onto a 32-bit or one-bit (mono) target: ink pixels by op
// with the ink colour unless keepInk, paper pixels with the back colour
// unless keepBack.
void CellPixels(QImage& target, bool mono, const glyphs::GlyphCell& cell, QPoint at, PixelOp op, QRgb ink,
                QRgb back, bool keepInk, bool keepBack)
{
    if (keepInk && keepBack)
        return;
    const int width = target.width(), height = target.height();
    const bool wholly =
        at.x() >= 0 && at.y() >= 0 && at.x() + cell.width <= width && at.y() + cell.height <= height;
    const bool inkBit = WhiteBit(ink), backBit = WhiteBit(back);
    uchar* bits = target.bits();
    const std::ptrdiff_t stride = target.bytesPerLine();
    if (mono && op == PixelOp::Copy && keepBack && wholly && cell.HasInkWords()) {
        // Ink copied onto one-bit paper, the cell wholly on it: its ink
        // words laid on each row.
        const int words = cell.wordsPerRow;
        const std::uint64_t* ink = cell.inkWords.data();
        const int left = at.x() + cell.inkLeft;
        const int shift = left & 7;
        const bool ninth = shift + cell.inkColumns > 64;   // the ink reaches a ninth byte
        if (words == 1 && (left >> 3) + (ninth ? 9 : 8) <= stride) {
            // One word a row, its bytes inside every row: where they start
            // and the shift worked out once for the cell.
            uchar* line = bits + std::ptrdiff_t(at.y() + cell.inkTop) * stride + (left >> 3);
            if (inkBit)
                LayInkWordRows<true>(line, stride, ink, cell.inkRows, shift, ninth);
            else
                LayInkWordRows<false>(line, stride, ink, cell.inkRows, shift, ninth);
            return;
        }
        for (int y = at.y() + cell.inkTop; y < at.y() + cell.inkTop + cell.inkRows; ++y, ink += words) {
            uchar* line = bits + std::ptrdiff_t(y) * stride;
            for (int k = 0; k < words; ++k)
                if (ink[k] != 0)
                    LayInkWord(line, stride, at.x() + cell.inkLeft + 64 * k, ink[k], inkBit);
        }
        return;
    }
    const QRect area = QRect(at, QSize(cell.width, cell.height)) & QRect(0, 0, width, height);
    if (area.isEmpty())
        return;
    if (op == PixelOp::Copy && keepBack && cell.HasRuns()) {
        // Ink copied onto the paper, the cell's ink runs filled whole: the
        // pictures kept for the run (every symbol glyph) carry them.
        const int from = area.left() - at.x(), to = area.right() + 1 - at.x();
        const QRgb opaque = Apply(PixelOp::Copy, ink, 0);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            uchar* line = bits + std::ptrdiff_t(y) * stride;
            const std::size_t cy = std::size_t(y - at.y());
            const glyphs::InkRun* run = cell.runs.data() + cell.rowRuns[cy];
            const glyphs::InkRun* end = cell.runs.data() + cell.rowRuns[cy + 1];
            for (; run != end; ++run) {
                const int a = std::max<int>(run->from, from), b = std::min<int>(run->to, to);
                if (a >= b)
                    continue;
                if (mono)
                    FillBits(line, at.x() + a, at.x() + b, inkBit);
                else
                    std::fill(reinterpret_cast<QRgb*>(line) + at.x() + a, reinterpret_cast<QRgb*>(line) + at.x() + b,
                              opaque);
            }
        }
        return;
    }
    if (mono && op == PixelOp::Copy && keepBack) {
        // Ink copied onto one-bit paper (every glyph in print): eight
        // pixels of the cell become a byte of ink bits laid over the two
        // target bytes they straddle.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            uchar* line = bits + std::ptrdiff_t(y) * target.bytesPerLine();
            const std::uint8_t* cellRow = cell.bits.data() + std::size_t(y - at.y()) * std::size_t(cell.width);
            for (int x = area.left(); x <= area.right(); x += 8) {
                const int n = std::min(8, area.right() + 1 - x);
                unsigned ink8 = 0;
                if (n == 8) {
                    // Each byte's ink down to its lowest bit, then the
                    // multiply gathers the eight into one byte, the first
                    // pixel in the top bit.
                    std::uint64_t eight;
                    std::memcpy(&eight, cellRow + (x - at.x()), sizeof eight);
                    if (eight == 0)
                        continue;
                    eight |= eight >> 4;
                    eight |= eight >> 2;
                    eight |= eight >> 1;
                    eight &= 0x0101010101010101ULL;
                    ink8 = unsigned((eight * 0x8040201008040201ULL) >> 56);
                } else {
                    for (int k = 0; k < n; ++k)
                        ink8 |= unsigned(cellRow[x - at.x() + k] != 0) << (7 - k);
                }
                if (ink8 == 0)
                    continue;
                const int shift = x & 7;
                const unsigned wide = ink8 << (8 - shift);   // 16 bits over bytes x/8 and x/8 + 1
                uchar* first = line + (x >> 3);
                const uchar high = uchar(wide >> 8), low = uchar(wide & 0xFF);
                if (inkBit) {
                    first[0] |= high;
                    if (low)
                        first[1] |= low;
                } else {
                    first[0] &= uchar(~high);
                    if (low)
                        first[1] &= uchar(~low);
                }
            }
        }
        return;
    }
    if (!mono && op == PixelOp::Copy && keepBack) {
        // Ink copied onto 32-bit paper (every glyph on screen): each ink
        // pixel of the cell takes the colour, the rest stays.
        const int from = area.left() - at.x(), count = area.width();
        const QRgb opaque = Apply(PixelOp::Copy, ink, 0);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + std::ptrdiff_t(y) * stride) + area.left();
            const std::uint8_t* cellRow =
                cell.bits.data() + std::size_t(y - at.y()) * std::size_t(cell.width) + from;
            for (int k = 0; k < count; ++k)
                if (cellRow[k])
                    row[k] = opaque;
        }
        return;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar* line = bits + std::ptrdiff_t(y) * stride;
        auto* row = reinterpret_cast<QRgb*>(line);
        const std::uint8_t* cellRow = cell.bits.data() + std::size_t(y - at.y()) * std::size_t(cell.width);
        int x = area.left();
        while (x <= area.right()) {
            // Glyphs are mostly paper: while only ink changes anything,
            // pass over eight blank source pixels at a time.
            if (keepBack && x + 8 <= area.right() + 1 && EightBlank(cellRow, x - at.x())) {
                x += 8;
                continue;
            }
            const bool isInk = cellRow[x - at.x()] != 0;
            if (!(isInk ? keepInk : keepBack)) {
                if (mono)
                    SetBit(line, x, ApplyBit(op, isInk ? inkBit : backBit, GetBit(line, x)));
                else
                    row[x] = Apply(op, isInk ? ink : back, row[x]);
            }
            ++x;
        }
    }
}

} // namespace canvas_detail
} // namespace

void CellBlt(QImage& target, const glyphs::GlyphCell& cell, QPoint at, RasterOp op, Colour textColour,
             Colour backColour)
{
    using namespace canvas_detail;
    if (cell.width <= 0 || cell.height <= 0)
        return;
    const QRgb ink = ToQRgb(textColour);
    const QRgb back = ToQRgb(backColour);
    const PixelOp pixelOp = PixelOpOf(op);
    if (DirectTarget(target)) {
        CellPixels(target, false, cell, at, pixelOp, ink, back, LeavesTarget(pixelOp, ink),
                   LeavesTarget(pixelOp, back));
        return;
    }
    if (MonoTarget(target)) {
        CellPixels(target, true, cell, at, pixelOp, ink, back, LeavesBit(pixelOp, WhiteBit(ink)),
                   LeavesBit(pixelOp, WhiteBit(back)));
        return;
    }
    QImage source(cell.width, cell.height, QImage::Format_RGB32);
    for (int y = 0; y < cell.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        const std::uint8_t* cellBits = cell.bits.data() + std::size_t(y) * std::size_t(cell.width);
        for (int x = 0; x < cell.width; ++x)
            row[x] = cellBits[x] ? ink : back;
    }
    BltImage(target, source, at, op);
}

void InkBlt(QImage& target, const glyphs::GlyphCell& cell, QPoint at, Colour colour)
{
    using namespace canvas_detail;
    if (cell.width <= 0 || cell.height <= 0)
        return;
    const bool direct = DirectTarget(target);
    if (!direct && !MonoTarget(target)) {
        CellBlt(target, cell, at, RasterOp::SrcAnd, 0x000000, 0xFFFFFF);
        CellBlt(target, cell, at, RasterOp::SrcPaint, colour, 0x000000);
        return;
    }
    // AND with white and OR with black leave the paper under the cell as it
    // is; the ink is cleared to black, then takes the colour.
    const QRgb ink = ToQRgb(colour);
    CellPixels(target, !direct, cell, at, PixelOp::Copy, ink, ink, false, true);
}

bool TakesInkSpans(const QImage& target)
{
    return canvas_detail::DirectTarget(target) || canvas_detail::MonoTarget(target);
}

void InkSpan(QImage& target, int y, int from, int to, Colour colour)
{
    using namespace canvas_detail;
    if (y < 0 || y >= target.height())
        return;
    from = std::max(from, 0);
    to = std::min(to, target.width());
    if (from >= to)
        return;
    uchar* line = target.scanLine(y);
    const QRgb ink = ToQRgb(colour);
    if (MonoTarget(target))
        FillBits(line, from, to, WhiteBit(ink));
    else if (DirectTarget(target))
        std::fill(reinterpret_cast<QRgb*>(line) + from, reinterpret_cast<QRgb*>(line) + to,
                  Apply(PixelOp::Copy, ink, 0));
}

void StretchCellBlt(QImage& target, const glyphs::GlyphCell& cell, const QRect& srcIn,
                    const QRect& dst, RasterOp op, Colour textColour, Colour backColour)
{
    if (dst.width() <= 0 || dst.height() <= 0 || cell.width <= 0 || cell.height <= 0)
        return;
    if (!dst.intersects(target.rect()))
        return;
    const QRect src = srcIn.isEmpty() ? QRect(0, 0, cell.width, cell.height) : srcIn;
    const bool sameSize = src == QRect(0, 0, cell.width, cell.height) && dst.width() == cell.width &&
                          dst.height() == cell.height;
    if (sameSize) {
        CellBlt(target, cell, dst.topLeft(), op, textColour, backColour);
        return;
    }
    CellBlt(target, StretchCell(cell, src, dst.width(), dst.height()), dst.topLeft(), op, textColour, backColour);
}

void BltImage(QImage& target, const QImage& source, QPoint at, RasterOp op)
{
    if (source.isNull())
        return;
    if (canvas_detail::DirectTarget(target) && source.format() == QImage::Format_RGB32) {
        const canvas_detail::PixelOp pixelOp = canvas_detail::PixelOpOf(op);
        const QRect area = QRect(at, source.size()) & target.rect();
        uchar* bits = target.bits();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRgb* row = canvas_detail::Row(target, bits, y);
            const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(y - at.y()));
            for (int x = area.left(); x <= area.right(); ++x)
                row[x] = canvas_detail::Apply(pixelOp, from[x - at.x()], row[x]);
        }
        return;
    }
    if (canvas_detail::MonoTarget(target)) {
        using namespace canvas_detail;
        const QImage from = source.format() == QImage::Format_RGB32 ? source
                                                                    : source.convertToFormat(QImage::Format_RGB32);
        const PixelOp pixelOp = PixelOpOf(op);
        const QRect area = QRect(at, from.size()) & target.rect();
        uchar* bits = target.bits();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            uchar* row = bits + std::ptrdiff_t(y) * target.bytesPerLine();
            const QRgb* pixels = reinterpret_cast<const QRgb*>(from.constScanLine(y - at.y()));
            for (int x = area.left(); x <= area.right(); ++x)
                SetBit(row, x, ApplyBit(pixelOp, WhiteBit(pixels[x - at.x()]), GetBit(row, x)));
        }
        return;
    }
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(canvas_detail::ModeOf(op));
    painter.drawImage(at, source);
}

// ---------------------------------------------------------------------------
// Canvas

Canvas::Canvas(TDrawnBoxes& boxes) : boxes_(&boxes)
{
    static QImage none;
    image_ = &none;
}

void Canvas::SetPen(Colour colour, int width, PenMode mode)
{
    penColour_ = colour;
    penWidth_ = width;
    mode_ = mode;
    nullPen_ = false;
}

int Canvas::OutlineWidth() const
{
    return nullPen_ ? 0 : std::max(1, penWidth_);
}

void Canvas::Span(int x1, int x2, int y, Colour colour)
{
    if (Measured(QRect(QPoint(std::min(x1, x2), y), QPoint(std::max(x1, x2), y))))
        return;
    if (canvas_detail::PixelPainter::Serves(*image_)) {
        canvas_detail::PixelPainter(*image_, mode_, colour).Run(x1, x2, y);
        return;
    }
    canvas_detail::Coverage cov(*image_, x1, y, x2, y);
    cov.Row(x1, x2, y, 2);
    canvas_detail::Paint(*image_, cov, mode_, colour, colour);
}

void Canvas::SetPixel(int x, int y, Colour colour) { Plot(x, y, colour); }

void Canvas::FillRect(int left, int top, int right, int bottom, Colour colour)
{
    if (right <= left || bottom <= top)
        return;
    if (Measured(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))))
        return;
    if (canvas_detail::PixelPainter::Serves(*image_)) {
        canvas_detail::PixelPainter(*image_, mode_, colour).Block(left, right - 1, top, bottom - 1);
        return;
    }
    canvas_detail::Coverage cov(*image_, left, top, right - 1, bottom - 1);
    for (int y = top; y < bottom; ++y)
        cov.Row(left, right - 1, y, 1);
    canvas_detail::Paint(*image_, cov, mode_, colour, colour);
}

void Canvas::LineTo(int x, int y)
{
    const int x1 = curX_, y1 = curY_;
    curX_ = x;
    curY_ = y;
    if (nullPen_)
        return;
    if (penWidth_ <= 1)
        ThinSegment(x1, y1, x, y, false);
    else
        WideSegment(x1, y1, x, y);
}

void Canvas::ThinSegment(int x1, int y1, int x2, int y2, bool last)
{
    if (boxes_) {
        // Without its last pixel unless asked for.
        int ex = x2, ey = y2;
        if (!last && (x1 != x2 || y1 != y2)) {
            if (std::abs(x2 - x1) >= std::abs(y2 - y1))
                ex += x2 > x1 ? -1 : 1;
            else
                ey += y2 > y1 ? -1 : 1;
        }
        Measured(QRect(QPoint(std::min(x1, ex), std::min(y1, ey)), QPoint(std::max(x1, ex), std::max(y1, ey))));
        return;
    }
    if (canvas_detail::PixelPainter::Serves(*image_)) {
        // A one-pixel line reaches each pixel once: painted as it is walked.
        canvas_detail::PixelPainter painter(*image_, mode_, penColour_);
        if (y1 == y2 && x1 != x2) {
            const int end = last ? x2 : x2 + (x2 > x1 ? -1 : 1);
            painter.Run(std::min(x1, end), std::max(x1, end), y1);
        } else {
            canvas_detail::ThinPixels(x1, y1, x2, y2, last, [&](int px, int py) { painter.Put(px, py); });
        }
        return;
    }
    canvas_detail::Coverage cov(*image_, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                std::max(y1, y2));
    if (cov.Empty())
        return;
    canvas_detail::ThinPixels(x1, y1, x2, y2, last, [&](int px, int py) { cov.Set(px, py, 2); });
    canvas_detail::Paint(*image_, cov, mode_, penColour_, penColour_);
}

void Canvas::WideSegment(int x1, int y1, int x2, int y2)
{
    const int w = penWidth_;
    if (Measured(QRect(QPoint(std::min(x1, x2) - w, std::min(y1, y2) - w),
                       QPoint(std::max(x1, x2) + w, std::max(y1, y2) + w))))
        return;
    const QRect box = QRect(QPoint(std::min(x1, x2) - w, std::min(y1, y2) - w),
                            QPoint(std::max(x1, x2) + w, std::max(y1, y2) + w)) &
                      image_->rect();
    if (box.isEmpty())
        return;
    if (canvas_detail::PixelPainter::Serves(*image_)) {
        // One segment reaches each pixel once: painted row by row.
        canvas_detail::PixelPainter painter(*image_, mode_, penColour_);
        canvas_detail::RunBlocks blocks(painter);
        canvas_detail::WideRuns(box, x1, y1, x2, y2, w, [&](int a, int b, int top, int bottom) {
            blocks.Rows(a, b, top, bottom);
        });
        return;
    }
    canvas_detail::Coverage cov(*image_, box.left(), box.top(), box.right(), box.bottom());
    canvas_detail::WidePixels(cov, x1, y1, x2, y2, w, 2);
    canvas_detail::Paint(*image_, cov, mode_, penColour_, penColour_);
}

void Canvas::Polyline(const std::vector<QPoint>& points)
{
    if (points.size() < 2 || nullPen_)
        return;
    int left, top, right, bottom;
    canvas_detail::PointExtent(points, left, top, right, bottom);
    const int w = std::max(1, penWidth_);
    if (boxes_) {
        curX_ = points.back().x();
        curY_ = points.back().y();
        const int out = w <= 1 ? 0 : w;
        Measured(QRect(QPoint(left - out, top - out), QPoint(right + out, bottom + out)));
        return;
    }
    canvas_detail::Coverage cov(*image_, left - w, top - w, right + w, bottom + w);
    auto plot = [&](int px, int py) { cov.Set(px, py, 2); };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint& a = points[i];
        const QPoint& b = points[i + 1];
        if (w <= 1)
            canvas_detail::ThinPixels(a.x(), a.y(), b.x(), b.y(), false, plot);
        else
            canvas_detail::WidePixels(cov, a.x(), a.y(), b.x(), b.y(), w, 2);
    }
    curX_ = points.back().x();
    curY_ = points.back().y();
    canvas_detail::Paint(*image_, cov, mode_, penColour_, penColour_);
}

void Canvas::Rectangle(int left, int top, int right, int bottom)
{
    canvas_detail::OrderCorners(left, top, right, bottom);
    const int w = OutlineWidth();
    // The pen's band straddles the outline left..right-1 x top..bottom-1.
    const int out = w / 2;          // outside the outline
    if (w == 0 && !brushSolid_)
        return;
    if (Measured(QRect(QPoint(left - out, top - out), QPoint(right - 1 + out, bottom - 1 + out))))
        return;
    if (canvas_detail::PixelPainter::Serves(*image_)) {
        // Each pixel is in one run: painted run by run.
        canvas_detail::PixelPainter pen(*image_, mode_, penColour_);
        canvas_detail::PixelPainter brush(*image_, mode_, brushColour_);
        auto paint = [&](int x1, int x2, int y1, int y2, std::uint8_t v) {
            (v == 2 ? pen : brush).Block(x1, x2, y1, y2);
        };
        canvas_detail::RectangleRuns(left, top, right, bottom, w, brushSolid_, penColour_ == brushColour_, paint);
        return;
    }
    canvas_detail::Coverage cov(*image_, left - out, top - out, right - 1 + out, bottom - 1 + out);
    if (cov.Empty())
        return;
    canvas_detail::RectangleRuns(left, top, right, bottom, w, brushSolid_, penColour_ == brushColour_,
                                 [&](int x1, int x2, int y1, int y2, std::uint8_t v) {
                                     for (int y = y1; y <= y2; ++y)
                                         cov.Row(x1, x2, y, v);
                                 });
    canvas_detail::Paint(*image_, cov, mode_, penColour_, brushColour_);
}

void Canvas::Ellipse(int left, int top, int right, int bottom)
{
    canvas_detail::OrderCorners(left, top, right, bottom);
    if (right == left || bottom == top)
        return;
    const int w = OutlineWidth();
    if (Measured(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))))
        return;
    canvas_detail::Coverage cov(*image_, left, top, right - 1, bottom - 1);
    if (cov.Empty())
        return;
    const double cx = (left + right - 1) / 2.0;
    const double cy = (top + bottom - 1) / 2.0;
    const double a = (right - left) / 2.0;
    const double b = (bottom - top) / 2.0;
    const double ia = a - w, ib = b - w;
    auto inside = [](double dx, double dy, double ra, double rb) {
        if (ra <= 0 || rb <= 0)
            return false;
        return (dx * dx) / (ra * ra) + (dy * dy) / (rb * rb) < 1.0 - 1e-9;
    };
    const QRect& box = cov.Box();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const double dx = x - cx, dy = y - cy;
            if (!inside(dx, dy, a, b))
                continue;
            if (inside(dx, dy, ia, ib)) {
                if (brushSolid_)
                    cov.Set(x, y, 1);
            } else if (w > 0) {
                cov.Set(x, y, 2);
            } else if (brushSolid_) {
                cov.Set(x, y, 1);
            }
        }
    }
    canvas_detail::Paint(*image_, cov, mode_, penColour_, brushColour_);
}

void Canvas::Polygon(const std::vector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    int left, top, right, bottom;
    canvas_detail::PointExtent(points, left, top, right, bottom);
    const int w = OutlineWidth();
    if (Measured(QRect(QPoint(left - w, top - w), QPoint(right + w, bottom + w))))
        return;
    canvas_detail::Coverage cov(*image_, left - w, top - w, right + w, bottom + w);
    if (cov.Empty())
        return;
    if (brushSolid_ && points.size() >= 3) {
        // Pixel centres by the alternate rule: the top and left edges are
        // in, the bottom and right ones out.
        std::vector<QPointF> pts;
        for (const QPoint& p : points)
            pts.emplace_back(p.x(), p.y());
        std::vector<double> xs;
        for (int y = top; y < bottom; ++y) {
            canvas_detail::Crossings(pts, y + 0.5, xs);
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int x1 = int(std::ceil(xs[i] - 0.5));
                const int x2 = int(std::ceil(xs[i + 1] - 0.5)) - 1;
                cov.Row(x1, x2, y, 1);
            }
        }
    }
    if (w > 0) {
        auto plot = [&](int px, int py) { cov.Set(px, py, 2); };
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPoint& a = points[i];
            const QPoint& b = points[(i + 1) % points.size()];
            if (w <= 1)
                canvas_detail::ThinPixels(a.x(), a.y(), b.x(), b.y(), false, plot);
            else
                canvas_detail::WidePixels(cov, a.x(), a.y(), b.x(), b.y(), w, 2);
        }
    }
    canvas_detail::Paint(*image_, cov, mode_, penColour_, brushColour_);
}
