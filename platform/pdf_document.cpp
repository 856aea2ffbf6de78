#include "platform/pdf_document.h"

#include "platform/atomic_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Objects 1 and 2 are the catalogue and the page tree, written last.
constexpr int CatalogObject = 1;
constexpr int PagesObject = 2;
// The pieces the finished file is copied in from the scratch file.
constexpr std::size_t CopyPieceSize = 1 << 20;

void AppendNumber(std::string& out, double value)
{
    char text[32];
    int n = std::snprintf(text, sizeof text, "%.4f", value);
    // Trailing zeros and a bare point say nothing.
    while (n > 0 && text[n - 1] == '0')
        --n;
    if (n > 0 && text[n - 1] == '.')
        --n;
    if (n == 2 && text[0] == '-' && text[1] == '0') {
        out += '0';
        return;
    }
    out.append(text, std::size_t(n));
}

// A text string of the document information: plain ASCII as a literal,
// anything else as UTF-16 with its byte-order mark.
std::string TextString(const std::string& utf8)
{
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii = ascii && c >= 0x20 && c < 0x7F;
    std::string out;
    if (ascii) {
        out += '(';
        for (char c : utf8) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + ')';
    }
    char hex[8];
    auto unit = [&](unsigned u) {
        std::snprintf(hex, sizeof hex, "%04X", u & 0xFFFF);
        out += hex;
    };
    out += "<FEFF";
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        unsigned code = extra == 0 ? c : c & (0x3F >> extra);
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 | (code >> 10));
            unit(0xDC00 | (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out + '>';
}

void AppendWhole(std::string& out, std::int64_t value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// The first coded pixel that shows picture pixel `at` of `size` sampled to
// `coded` (as EncodeGroup4 samples).
int CodedEdge(int at, int size, int coded)
{
    return int((std::int64_t(at) * coded + size - 1) / size);
}

// The data deflated, or empty when memory runs out.
std::string Deflated(const std::string& data)
{
    std::string out(compressBound(uLong(data.size())), '\0');
    uLongf size = uLongf(out.size());
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// The pixels of a one-bit row as 64-bit words in pixel order (the leftmost
// pixel in the highest bit), black 1. Words are read and written a byte at
// a time where a row ends, so that nothing past it is touched.
class PixelWords {
public:
    // Row of `bytes` bytes whose white pixels are whiteBit.
    PixelWords(const std::uint8_t* row, std::ptrdiff_t bytes, int whiteBit)
        : row_(row), bytes_(bytes), flip_(whiteBit ? ~std::uint64_t(0) : 0)
    {
    }

    // The 64 pixels from x on; those past the row's bytes white.
    std::uint64_t At(int x) const
    {
        const std::ptrdiff_t i = x / 8;
        const int shift = x % 8;
        std::uint64_t word = 0;
        std::uint64_t next = 0;
        if (i + 9 <= bytes_) {
            std::memcpy(&word, row_ + i, 8);
            word = FromBigEndian(word) ^ flip_;
            next = (row_[i + 8] ^ flip_) & 0xFF;
        } else {
            for (std::ptrdiff_t k = 0; k < 9; ++k) {
                const std::uint64_t byte = i + k < bytes_ ? (row_[i + k] ^ flip_) & 0xFF : 0;
                if (k < 8)
                    word = (word << 8) | byte;
                else
                    next = byte;
            }
        }
        return shift == 0 ? word : (word << shift) | (next >> (8 - shift));
    }

    static std::uint64_t FromBigEndian(std::uint64_t word)
    {
        if constexpr (std::endian::native == std::endian::little)
            return __builtin_bswap64(word);
        return word;
    }

private:
    const std::uint8_t* row_;
    std::ptrdiff_t bytes_;
    std::uint64_t flip_;
};

// A stamped picture's ink as rows of 64-bit words in pixel order (black 1),
// `words` a row, and whether it has any.
struct StampInk {
    int words = 0;
    bool any = false;
    std::vector<std::uint64_t> rows;
    // The ink moved right by 0 to 7 pixels, words + 1 a row: placed at x,
    // its words start on the byte of x. Made when first needed, with the
    // number of words of a row that hold any of it (a glyph narrower than
    // 57 pixels is in one word at every shift).
    std::array<std::vector<std::uint64_t>, 8> shifted;
    std::array<int, 8> shiftedWords{};

    const std::vector<std::uint64_t>& Shifted(int shift)
    {
        std::vector<std::uint64_t>& out = shifted[std::size_t(shift)];
        if (!out.empty() || rows.empty())
            return out;
        const std::size_t n = std::size_t(words) + 1;
        const std::size_t height = rows.size() / std::size_t(words);
        out.assign(n * height, 0);
        int used = 0;
        for (std::size_t v = 0; v < height; ++v) {
            const std::uint64_t* in = rows.data() + v * std::size_t(words);
            std::uint64_t* to = out.data() + v * n;
            for (std::size_t k = 0; k < std::size_t(words); ++k) {
                to[k] |= in[k] >> shift;
                if (shift != 0)
                    to[k + 1] |= in[k] << (64 - shift);
            }
            for (std::size_t k = 0; k < n; ++k)
                if (to[k] != 0)
                    used = std::max(used, int(k) + 1);
        }
        shiftedWords[std::size_t(shift)] = used;
        return out;
    }
};

StampInk InkOf(const OneBitRows& picture)
{
    StampInk ink;
    ink.words = (picture.width + 63) / 64;
    ink.rows.assign(std::size_t(ink.words) * std::size_t(picture.height), 0);
    const std::ptrdiff_t bytes = (picture.width + 7) / 8;
    const int spare = ink.words * 64 - picture.width;
    for (int y = 0; y < picture.height; ++y) {
        const PixelWords row(picture.first + std::ptrdiff_t(y) * picture.stride, bytes, picture.whiteBit);
        std::uint64_t* out = ink.rows.data() + std::size_t(y) * std::size_t(ink.words);
        for (int k = 0; k < ink.words; ++k) {
            std::uint64_t word = row.At(64 * k);
            if (k == ink.words - 1 && spare > 0)
                word &= ~std::uint64_t(0) << spare;
            out[k] = word;
            ink.any = ink.any || word != 0;
        }
    }
    return ink;
}

// The ink's pixels, its top-left corner at (x, y), are all black in the
// rows. The rows are read a whole word at a time from the byte of x, byte by
// byte only where a word would reach past a row's end.
bool InkBlack(StampInk& ink, int height, const OneBitRows& rows, int x, int y)
{
    const std::vector<std::uint64_t>& shifted = ink.Shifted(x % 8);
    const std::size_t n = std::size_t(ink.words) + 1;
    const std::size_t used = std::size_t(ink.shiftedWords[std::size_t(x % 8)]);
    const std::ptrdiff_t bytes = (rows.width + 7) / 8;
    const std::ptrdiff_t at = x / 8;
    const std::uint64_t flip = rows.whiteBit ? ~std::uint64_t(0) : 0;
    if (used == 1 && at + 8 <= bytes) {
        // One word a row, inside the row: the most common case.
        const std::uint8_t* row = rows.first + std::ptrdiff_t(y) * rows.stride + at;
        const std::uint64_t* words = shifted.data();
        for (int v = 0; v < height; ++v, row += rows.stride, words += n) {
            std::uint64_t have;
            std::memcpy(&have, row, 8);
            have = PixelWords::FromBigEndian(have) ^ flip;
            if ((have & *words) != *words)
                return false;
        }
        return true;
    }
    for (int v = 0; v < height; ++v) {
        const std::uint8_t* row = rows.first + std::ptrdiff_t(y + v) * rows.stride;
        const std::uint64_t* words = shifted.data() + std::size_t(v) * n;
        for (std::size_t k = 0; k < used; ++k) {
            const std::uint64_t want = words[k];
            if (want == 0)
                continue;
            const std::ptrdiff_t i = at + std::ptrdiff_t(k) * 8;
            std::uint64_t have;
            if (i + 8 <= bytes) {
                std::memcpy(&have, row + i, 8);
                have = PixelWords::FromBigEndian(have) ^ flip;
            } else {
                have = PixelWords(row, bytes, rows.whiteBit).At(int(i * 8));
            }
            if ((have & want) != want)
                return false;
        }
    }
    return true;
}

// The ink's pixels, its top-left corner at (x, y), made white in the rest
// (StraightRuns: 64-bit words in the picture's byte order, black 1), a word
// at a time from the byte of x.
void ClearInk(StampInk& ink, int height, StraightRuns& runs, int x, int y)
{
    const std::vector<std::uint64_t>& shifted = ink.Shifted(x % 8);
    const std::size_t n = std::size_t(ink.words) + 1;
    const std::size_t used = std::size_t(ink.shiftedWords[std::size_t(x % 8)]);
    const std::size_t rowBytes = std::size_t(runs.words) * 8;
    const std::size_t at = std::size_t(x / 8);
    const std::size_t stride = std::size_t(runs.words) * 8;
    if (used == 1 && at + 8 <= rowBytes) {
        // One word a row, inside the row: the most common case.
        auto* row = reinterpret_cast<std::uint8_t*>(runs.rest.data() + std::size_t(y) * std::size_t(runs.words)) + at;
        const std::uint64_t* words = shifted.data();
        for (int v = 0; v < height; ++v, row += stride, words += n) {
            std::uint64_t word;
            std::memcpy(&word, row, 8);
            word &= ~PixelWords::FromBigEndian(*words);
            std::memcpy(row, &word, 8);
        }
        return;
    }
    for (int v = 0; v < height; ++v) {
        auto* row = reinterpret_cast<std::uint8_t*>(runs.rest.data() + std::size_t(y + v) * std::size_t(runs.words));
        const std::uint64_t* words = shifted.data() + std::size_t(v) * n;
        for (std::size_t k = 0; k < used; ++k) {
            const std::uint64_t clear = words[k];
            if (clear == 0)
                continue;
            const std::size_t i = at + k * 8;
            if (i + 8 <= rowBytes) {
                std::uint64_t word;
                std::memcpy(&word, row + i, 8);
                word &= ~PixelWords::FromBigEndian(clear);
                std::memcpy(row + i, &word, 8);
            } else {
                for (std::size_t j = 0; i + j < rowBytes; ++j)
                    row[i + j] &= std::uint8_t(~(clear >> (56 - 8 * j)));
            }
        }
    }
}

// A stamped picture's size and pixels (black 1, the bits past its width
// white), which name it in the document.
std::string StampKey(const OneBitRows& picture)
{
    const int rowBytes = (picture.width + 7) / 8;
    std::string key(8 + std::size_t(rowBytes) * std::size_t(picture.height), '\0');
    std::memcpy(key.data(), &picture.width, 4);
    std::memcpy(key.data() + 4, &picture.height, 4);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.first + std::ptrdiff_t(y) * picture.stride;
        char* out = key.data() + 8 + std::size_t(y) * std::size_t(rowBytes);
        for (int k = 0; k < rowBytes; ++k) {
            std::uint8_t byte = picture.whiteBit ? std::uint8_t(~row[k]) : row[k];
            if (k == rowBytes - 1 && picture.width % 8 != 0)
                byte &= std::uint8_t(0xFF << (8 - picture.width % 8));
            out[k] = char(byte);
        }
    }
    return key;
}

std::string CannotWrite(const std::string& path, int error)
{
    return "Cannot write " + path + ": " + std::strerror(error);
}

// The straight runs of the last picture, kept for the next one in any
// document: a page's worth of memory first touched costs more than finding
// the runs, and the rows that were white are not written again.
StraightRuns& KeptRuns()
{
    thread_local StraightRuns runs;
    return runs;
}


void AppendOperator(std::string& out, std::string_view op)
{
    out += op;
    out += '\n';
}

void AppendTransform(std::string& out, double a, double b, double c, double d, double e, double f)
{
    for (double v : {a, b, c, d, e, f}) {
        AppendNumber(out, v);
        out += ' ';
    }
    AppendOperator(out, "cm");
}

// Rounded up: the sheet is never cut; a hair's breadth over a whole point
// is taken for the point.
double WholePoints(int dots, int dotsPerInch)
{
    return std::ceil(dots * 72.0 / dotsPerInch - 1e-6);
}

// The picture's pixels copied into `pixels`, each row padded to whole
// 64-bit words with white, and the rows that show them.
OneBitRows CopyOf(const OneBitRows& rows, std::vector<std::uint8_t>& pixels)
{
    if (rows.width <= 0 || rows.height <= 0 || !rows.first)
        return {nullptr, 0, rows.width, rows.height, rows.whiteBit};
    const std::size_t bytes = std::size_t(rows.width + 7) / 8;
    const std::size_t stride = (bytes + 7) / 8 * 8;
    pixels.assign(stride * std::size_t(rows.height), rows.whiteBit ? 0xFF : 0x00);
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * stride, rows.first + std::ptrdiff_t(y) * rows.stride, bytes);
    return {pixels.data(), std::ptrdiff_t(stride), rows.width, rows.height, rows.whiteBit};
}

std::string ImageDictionary(int width, int height)
{
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return " /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
           " /ImageMask true /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + w +
           " /Rows " + h + " >>";
}

} // namespace

// A picture drawn on a page, with copies of its pixels and of the pictures
// stamped on it, and what coding it made of it. The rows point into the
// copies (a moved vector keeps its pixels where they are).
struct PdfPagePicture {
    std::string before;   // the page's content before the picture
    std::vector<std::uint8_t> pixels;
    OneBitRows rows;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    int codedWidth = 0;
    int codedHeight = 0;
    std::vector<std::vector<std::uint8_t>> stampPixels;
    StampedPictures stamps;

    // Coded: the picture's rest (the pixels are let go), and what the
    // document must hold for the stamps placed on the page, in the order
    // it first needed them: a stamped picture's image (name < 0), or the
    // form that draws it over width x height coded pixels, named /G<name>
    // on the page. Pictures are known by their keys (StampKey).
    std::string coded;
    struct StampNeed {
        int picture = 0;
        int width = 0;
        int height = 0;
        int name = -1;
    };
    std::vector<StampNeed> stampNeeds;
    std::vector<std::string> stampKeys;
};

// A finished page: what the caller drew on it, and once it is coded, its
// content (deflated unless that failed) and whether coding ran out of
// memory. `done` is read and written only under its coders' lock.
struct PdfPageWork {
    int number = 0;
    int width = 0;
    int height = 0;
    int dotsPerInch = 72;
    std::int64_t codingLimit = 0;
    std::vector<PdfPagePicture> pictures;
    std::string rest;   // the content after the last picture

    std::string contents;
    bool deflated = false;
    bool failed = false;
    bool done = false;
};

namespace {

// The page's forms named so far, by the stamped picture's pixels and coded
// size: /G0, /G1, .. in the order they are first placed on the page, as
// the document will hold one form for each.
using PageStampNames = std::map<std::tuple<std::string, int, int>, int>;

// The stamps' uses taken out of the rest of the picture (the runs) and
// placed on the page in coded pixels, into content.
void PlaceStamps(PdfPagePicture& picture, PageStampNames& pageNames, StraightRuns& runs, std::string& content)
{
    const OneBitRows& rows = picture.rows;
    const StampedPictures& stamps = picture.stamps;
    std::vector<StampInk> pictureInk(stamps.pictures.size());
    picture.stampKeys.assign(stamps.pictures.size(), std::string());
    std::vector<bool> needed(stamps.pictures.size(), false);
    std::map<std::tuple<int, int, int>, int> names;   // by picture and coded size
    std::vector<StampedPictures::Use> uses = stamps.uses;
    // Top to bottom, left to right: the moves from one to the next are
    // short and deflate well.
    std::sort(uses.begin(), uses.end(), [](const StampedPictures::Use& a, const StampedPictures::Use& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    });
    int atX = 0;
    int atY = 0;
    for (const StampedPictures::Use& use : uses) {
        if (use.picture < 0 || std::size_t(use.picture) >= stamps.pictures.size())
            continue;
        const OneBitRows& stamp = stamps.pictures[std::size_t(use.picture)];
        if (stamp.width <= 0 || stamp.height <= 0 || use.x < 0 || use.y < 0 ||
            use.x + stamp.width > rows.width || use.y + stamp.height > rows.height)
            continue;
        StampInk& ink = pictureInk[std::size_t(use.picture)];
        if (ink.rows.empty())
            ink = InkOf(stamp);
        if (!ink.any || !InkBlack(ink, stamp.height, rows, use.x, use.y))
            continue;
        // On the coded pixels that show the picture's pixels, as the rest
        // is sampled: the edges fall where the page's picture has them.
        const int left = CodedEdge(use.x, rows.width, picture.codedWidth);
        const int top = CodedEdge(use.y, rows.height, picture.codedHeight);
        const int width = CodedEdge(use.x + stamp.width, rows.width, picture.codedWidth) - left;
        const int height = CodedEdge(use.y + stamp.height, rows.height, picture.codedHeight) - top;
        if (width <= 0 || height <= 0)
            continue;
        ClearInk(ink, stamp.height, runs, use.x, use.y);
        const std::size_t index = std::size_t(use.picture);
        if (!needed[index]) {
            needed[index] = true;
            picture.stampKeys[index] = StampKey(stamp);
            picture.stampNeeds.push_back({use.picture, 0, 0, -1});
        }
        auto [named, added] = names.emplace(std::make_tuple(use.picture, width, height), 0);
        if (added) {
            const auto pageName =
                pageNames.emplace(std::make_tuple(picture.stampKeys[index], width, height), int(pageNames.size()))
                    .first;
            named->second = pageName->second;
            picture.stampNeeds.push_back({use.picture, width, height, pageName->second});
        }
        content += "1 0 0 1 ";
        AppendWhole(content, left - atX);
        content += ' ';
        AppendWhole(content, top - atY);
        content += " cm /G";
        AppendWhole(content, named->second);
        content += " Do\n";
        atX = left;
        atY = top;
    }
}

// The picture coded, the `index`th on its page (/I<index>): its straight
// runs as rectangles and its stamps' placings into content, the rest into
// picture.coded. Throws std::bad_alloc when memory runs out.
void CodePicture(PdfPagePicture& picture, std::size_t index, std::int64_t limit, PageStampNames& pageNames,
                 std::string& content)
{
    const OneBitRows& rows = picture.rows;
    if (limit > 0 && std::int64_t(rows.width) * rows.height > limit)
        throw std::bad_alloc();
    const double scaleX = picture.width / picture.codedWidth;
    const double scaleY = picture.height / picture.codedHeight;
    StraightRuns& runs = KeptRuns();
    TakeStraightRuns(rows, runs);
    std::string stamped;
    if (!picture.stamps.uses.empty()) {
        AppendOperator(stamped, "q");
        AppendTransform(stamped, scaleX, 0, 0, scaleY, picture.x, picture.y);
        const std::size_t before = stamped.size();
        PlaceStamps(picture, pageNames, runs, stamped);
        if (stamped.size() == before)
            stamped.clear();
        else
            AppendOperator(stamped, "Q");
    }
    picture.coded = EncodeGroup4(runs.Rest(), picture.codedWidth, picture.codedHeight);
    std::vector<std::uint8_t>().swap(picture.pixels);

    // The image's first row at the top of the rectangle.
    AppendOperator(content, "q");
    AppendTransform(content, picture.width, 0, 0, -picture.height, picture.x, picture.y + picture.height);
    content += "/I" + std::to_string(index) + " Do\n";
    AppendOperator(content, "Q");
    if (runs.rectangles.empty()) {
        content += stamped;
        return;
    }
    // The runs on the coded pixels, each a hair inside its edges: a reader
    // that paints every pixel a path touches would otherwise paint a column
    // and a row too many. Left to right, neighbours' numbers repeat and
    // deflate better.
    std::sort(runs.rectangles.begin(), runs.rectangles.end(),
              [](const PixelRectangle& a, const PixelRectangle& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    AppendOperator(content, "q");
    AppendTransform(content, scaleX, 0, 0, scaleY, picture.x, picture.y);
    for (const PixelRectangle& r : runs.rectangles) {
        const int left = CodedEdge(r.x, rows.width, picture.codedWidth);
        const int right = CodedEdge(r.x + r.width, rows.width, picture.codedWidth);
        const int top = CodedEdge(r.y, rows.height, picture.codedHeight);
        const int bottom = CodedEdge(r.y + r.height, rows.height, picture.codedHeight);
        if (right <= left || bottom <= top)
            continue;
        AppendWhole(content, left);
        content += ' ';
        AppendWhole(content, top);
        content += ' ';
        AppendWhole(content, right - left - 1);
        content += ".99 ";
        AppendWhole(content, bottom - top - 1);
        content += ".99 re\n";
    }
    AppendOperator(content, "f");
    AppendOperator(content, "Q");
    content += stamped;
}

// What a page needs of no other page: its pictures coded and its content
// put together and deflated. Marks the page failed when memory runs out.
void CodePage(PdfPageWork& page)
{
    try {
        std::string content;
        PageStampNames names;
        for (std::size_t i = 0; i < page.pictures.size(); ++i) {
            PdfPagePicture& picture = page.pictures[i];
            content += picture.before;
            std::string().swap(picture.before);
            CodePicture(picture, i, page.codingLimit, names, content);
        }
        content += page.rest;
        std::string().swap(page.rest);
        std::string deflated = Deflated(content);
        page.deflated = !deflated.empty();
        page.contents = page.deflated ? std::move(deflated) : std::move(content);
    } catch (const std::exception&) {
        // Memory, as a rule; nothing else may leave a worker thread.
        page.failed = true;
        page.pictures.clear();
        page.contents.clear();
    }
}

} // namespace

// The threads that code finished pages, in the order they were given
// (each page whole on one thread).
class PdfPageCoders {
public:
    // As many threads as could be started, up to `threads`.
    explicit PdfPageCoders(int threads)
    {
        for (int i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    ~PdfPageCoders()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    PdfPageCoders(const PdfPageCoders&) = delete;
    PdfPageCoders& operator=(const PdfPageCoders&) = delete;

    bool Running() const { return !threads_.empty(); }

    void Code(std::shared_ptr<PdfPageWork> page)
    {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(page));
        }
        wake_.notify_one();
    }

    bool Done(const PdfPageWork& page)
    {
        const std::lock_guard lock(mutex_);
        return page.done;
    }

    void WaitFor(const PdfPageWork& page)
    {
        std::unique_lock lock(mutex_);
        coded_.wait(lock, [&page] { return page.done; });
    }

private:
    void Work()
    {
        for (;;) {
            std::shared_ptr<PdfPageWork> page;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_)
                    return;
                page = std::move(queue_.front());
                queue_.pop_front();
            }
            CodePage(*page);
            {
                const std::lock_guard lock(mutex_);
                page->done = true;
            }
            coded_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;    // a page to code, or the end
    std::condition_variable coded_;   // a page coded
    std::deque<std::shared_ptr<PdfPageWork>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

PdfDocument::PdfDocument(int workers) : workers_(std::max(workers, 0)) {}

PdfDocument::~PdfDocument() { coders_.reset(); }

int PdfDocument::DefaultWorkers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : int(std::min(cores - 1, 3u));
}

bool PdfDocument::Start(const std::string& path, const std::string& title, std::string& error)
{
    // The file itself is written at the end; what would stop it is found
    // now, before any page is drawn.
    const std::string target = FinalTarget(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + " is not an ordinary file (it is a folder, a device or a pipe)";
        return false;
    }
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty())
        folder = ".";
    if (::stat(folder.c_str(), &info) != 0) {
        error = CannotWrite(path, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = CannotWrite(path, ENOTDIR);
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = CannotWrite(path, errno);
        return false;
    }
    scratch_.reset(std::tmpfile());
    if (!scratch_) {
        error = CannotWrite(path, errno);
        return false;
    }
    scratchError_ = 0;
    path_ = path;
    title_ = title;
    written_ = 0;
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    offsets_.assign(3, 0);
    pages_.clear();
    stampImages_.clear();
    stampForms_.clear();
    DropPages();
    page_.reset();
    content_.clear();
    pageOpen_ = false;
    pagesBegun_ = 0;
    failedPage_ = 0;
    return true;
}

int PdfDocument::NewObject()
{
    offsets_.push_back(0);
    return int(offsets_.size() - 1);
}

void PdfDocument::Number(double value)
{
    AppendNumber(content_, value);
    content_ += ' ';
}

void PdfDocument::Operator(std::string_view op) { AppendOperator(content_, op); }

void PdfDocument::BeginPage(int widthDots, int heightDots, int dotsPerInch)
{
    if (pageOpen_)
        EndPage();
    pageWidth_ = widthDots;
    pageHeight_ = heightDots;
    pageDpi_ = dotsPerInch > 0 ? dotsPerInch : 72;
    pageOpen_ = true;
    content_.clear();
    page_ = std::make_unique<PdfPageWork>();
    page_->number = ++pagesBegun_;
    page_->width = pageWidth_;
    page_->height = pageHeight_;
    page_->dotsPerInch = pageDpi_;
    // From here on the page is drawn in dots from its top-left corner.
    const double scale = 72.0 / pageDpi_;
    Transform(scale, 0, 0, -scale, 0, WholePoints(pageHeight_, pageDpi_));
}

void PdfDocument::SaveState() { Operator("q"); }
void PdfDocument::RestoreState() { Operator("Q"); }

void PdfDocument::Transform(double a, double b, double c, double d, double e, double f)
{
    AppendTransform(content_, a, b, c, d, e, f);
}

void PdfDocument::StrokeColour(double red, double green, double blue)
{
    Number(red);
    Number(green);
    Number(blue);
    Operator("RG");
}

void PdfDocument::FillColour(double red, double green, double blue)
{
    Number(red);
    Number(green);
    Number(blue);
    Operator("rg");
}

void PdfDocument::LineStyle(double width, LineEnd end, LineJoin join)
{
    Number(width);
    Operator("w");
    Number(int(end));
    Operator("J");
    Number(int(join));
    Operator("j");
}

void PdfDocument::MoveTo(double x, double y)
{
    Number(x);
    Number(y);
    Operator("m");
}

void PdfDocument::LineTo(double x, double y)
{
    Number(x);
    Number(y);
    Operator("l");
}

void PdfDocument::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    for (double v : {x1, y1, x2, y2, x3, y3})
        Number(v);
    Operator("c");
}

void PdfDocument::Rectangle(double x, double y, double width, double height)
{
    for (double v : {x, y, width, height})
        Number(v);
    Operator("re");
}

void PdfDocument::ClosePath() { Operator("h"); }

void PdfDocument::PaintPath(Paint paint)
{
    switch (paint) {
    case Paint::Stroke: Operator("S"); break;
    case Paint::Fill: Operator("f"); break;
    case Paint::FillEvenOdd: Operator("f*"); break;
    case Paint::FillAndStroke: Operator("B"); break;
    case Paint::FillEvenOddAndStroke: Operator("B*"); break;
    case Paint::Nothing: Operator("n"); break;
    }
}

bool PdfDocument::KeepPiece(std::string_view data)
{
    for (std::string_view piece : {std::string_view(out_), data}) {
        if (piece.empty() || scratchError_ != 0)
            continue;
        if (std::fwrite(piece.data(), 1, piece.size(), scratch_.get()) != piece.size())
            scratchError_ = errno ? errno : EIO;
        written_ += piece.size();
    }
    out_.clear();
    return scratchError_ == 0;
}

void PdfDocument::WriteStream(int object, std::string_view dictionary, std::string&& data)
{
    offsets_[std::size_t(object)] = Offset();
    out_ += std::to_string(object) + " 0 obj\n<<";
    out_ += dictionary;
    out_ += " /Length " + std::to_string(data.size()) + " >>\nstream\n";
    if (data.size() >= 4096)
        KeepPiece(data);
    else
        out_ += data;
    out_ += "\nendstream\nendobj\n";
}

std::string PdfDocument::Bytes()
{
    WriteCodedPages(0);
    std::string bytes(written_, '\0');
    if (scratch_) {
        std::fflush(scratch_.get());
        std::size_t got = 0;
        const int fd = ::fileno(scratch_.get());
        while (got < written_) {
            const ssize_t n = ::pread(fd, bytes.data() + got, written_ - got, off_t(got));
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        bytes.resize(got);
    }
    return bytes + out_;
}

bool PdfDocument::DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height)
{
    return DrawImageMask(rows, x, y, width, height, rows.width, rows.height);
}

bool PdfDocument::DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height,
                                int codedWidth, int codedHeight)
{
    return DrawImageMask(rows, x, y, width, height, codedWidth, codedHeight, StampedPictures{});
}

int PdfDocument::StampImage(const std::string& key, const OneBitRows& picture)
{
    if (const auto found = stampImages_.find(key); found != stampImages_.end())
        return found->second;
    const int image = NewObject();
    WriteStream(image, ImageDictionary(picture.width, picture.height), EncodeGroup4(picture));
    stampImages_.emplace(key, image);
    return image;
}

int PdfDocument::StampForm(int image, int width, int height)
{
    const auto key = std::make_tuple(image, width, height);
    if (const auto found = stampForms_.find(key); found != stampForms_.end())
        return found->second;
    // The picture's top row at the form's origin, rows downwards as the
    // page's picture has them, a hair inside its edges: a reader that
    // rounds the image's edges outwards would otherwise take a column and a
    // row too many where a calculation lands a hair outside them.
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const int form = NewObject();
    WriteStream(form,
                " /Type /XObject /Subtype /Form /BBox [0 0 " + w + ' ' + h + "] /Resources << /XObject << /I " +
                    std::to_string(image) + " 0 R >> >>",
                std::to_string(width - 1) + ".98 0 0 -" + std::to_string(height - 1) + ".98 0.01 " +
                    std::to_string(height - 1) + ".99 cm /I Do");
    stampForms_.emplace(key, form);
    return form;
}

bool PdfDocument::DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height,
                                int codedWidth, int codedHeight, const StampedPictures& stamps)
{
    if (rows.width <= 0 || rows.height <= 0 || codedWidth <= 0 || codedHeight <= 0)
        return true;
    if (!pageOpen_)
        BeginPage(pageWidth_, pageHeight_, pageDpi_);
    try {
        PdfPagePicture picture;
        picture.rows = CopyOf(rows, picture.pixels);
        picture.x = x;
        picture.y = y;
        picture.width = width;
        picture.height = height;
        picture.codedWidth = codedWidth;
        picture.codedHeight = codedHeight;
        if (!stamps.uses.empty()) {
            picture.stampPixels.resize(stamps.pictures.size());
            for (std::size_t i = 0; i < stamps.pictures.size(); ++i)
                picture.stamps.pictures.push_back(CopyOf(stamps.pictures[i], picture.stampPixels[i]));
            picture.stamps.uses = stamps.uses;
        }
        page_->pictures.push_back(std::move(picture));
    } catch (const std::bad_alloc&) {
        return false;
    }
    page_->pictures.back().before = std::move(content_);
    content_.clear();
    return true;
}

void PdfDocument::EndPage()
{
    if (!pageOpen_)
        return;
    pageOpen_ = false;
    page_->rest = std::move(content_);
    content_.clear();
    page_->codingLimit = codingLimit_;
    std::shared_ptr<PdfPageWork> page = std::move(page_);
    if (workers_ > 0 && !coders_) {
        coders_ = std::make_unique<PdfPageCoders>(workers_);
        if (!coders_->Running())
            coders_.reset();
    }
    coding_.push_back(page);
    if (coders_) {
        coders_->Code(std::move(page));
    } else {
        CodePage(*page);
        page->done = true;
    }
    WriteCodedPages(coders_ ? std::size_t(workers_) + 1 : 0);
}

void PdfDocument::WriteCodedPages(std::size_t waiting)
{
    while (!coding_.empty()) {
        PdfPageWork& page = *coding_.front();
        if (coders_) {
            if (coding_.size() <= waiting && !coders_->Done(page))
                return;
            coders_->WaitFor(page);
        }
        if (failedPage_ == 0 && page.failed)
            failedPage_ = page.number;
        if (failedPage_ == 0) {
            try {
                WritePage(page);
            } catch (const std::bad_alloc&) {
                failedPage_ = page.number;
            }
        }
        coding_.pop_front();
    }
}

void PdfDocument::DropPages()
{
    if (coders_)
        for (const std::shared_ptr<PdfPageWork>& page : coding_)
            coders_->WaitFor(*page);
    coding_.clear();
}

void PdfDocument::WritePage(PdfPageWork& page)
{
    // The stamped pictures' images and forms the document does not hold
    // yet, each picture's image, then the content and the page.
    std::vector<int> images;   // /I0 /I1 ..
    std::vector<int> forms;    // /G0 /G1 ..
    for (PdfPagePicture& picture : page.pictures) {
        std::vector<int> stampImages(picture.stamps.pictures.size(), -1);
        for (const PdfPagePicture::StampNeed& need : picture.stampNeeds) {
            const std::size_t stamp = std::size_t(need.picture);
            if (need.name < 0) {
                stampImages[stamp] = StampImage(picture.stampKeys[stamp], picture.stamps.pictures[stamp]);
                continue;
            }
            const int form = StampForm(stampImages[stamp], need.width, need.height);
            if (std::size_t(need.name) == forms.size())
                forms.push_back(form);
        }
        const int object = NewObject();
        WriteStream(object, ImageDictionary(picture.codedWidth, picture.codedHeight), std::move(picture.coded));
        images.push_back(object);
    }
    const int contents = NewObject();
    WriteStream(contents, page.deflated ? " /Filter /FlateDecode" : "", std::move(page.contents));

    const int object = NewObject();
    offsets_[std::size_t(object)] = Offset();
    std::string text = std::to_string(object) + " 0 obj\n<< /Type /Page /Parent " + std::to_string(PagesObject) +
                       " 0 R /MediaBox [0 0 ";
    AppendNumber(text, WholePoints(page.width, page.dotsPerInch));
    text += ' ';
    AppendNumber(text, WholePoints(page.height, page.dotsPerInch));
    text += "] /Resources << /XObject << ";
    for (std::size_t i = 0; i < images.size(); ++i)
        text += "/I" + std::to_string(i) + ' ' + std::to_string(images[i]) + " 0 R ";
    for (std::size_t i = 0; i < forms.size(); ++i)
        text += "/G" + std::to_string(i) + ' ' + std::to_string(forms[i]) + " 0 R ";
    text += ">> >> /Contents " + std::to_string(contents) + " 0 R >>\nendobj\n";
    out_ += text;
    pages_.push_back(object);
    KeepPiece();
}

bool PdfDocument::Finish(std::string& error)
{
    if (path_.empty() || !scratch_) {
        error = "No document was started";
        return false;
    }
    if (pagesBegun_ == 0 && !pageOpen_)
        BeginPage(pageWidth_, pageHeight_, pageDpi_);
    EndPage();
    WriteCodedPages(0);
    if (failedPage_ != 0) {
        error = "The picture of page " + std::to_string(failedPage_) +
                " could not be coded for the PDF: there is not enough memory";
        return false;
    }

    offsets_[PagesObject] = Offset();
    out_ += std::to_string(PagesObject) + " 0 obj\n<< /Type /Pages /Kids [";
    for (int page : pages_)
        out_ += ' ' + std::to_string(page) + " 0 R";
    out_ += " ] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n";
    offsets_[CatalogObject] = Offset();
    out_ += std::to_string(CatalogObject) + " 0 obj\n<< /Type /Catalog /Pages " + std::to_string(PagesObject) +
            " 0 R >>\nendobj\n";
    const int info = NewObject();
    offsets_[std::size_t(info)] = Offset();
    out_ += std::to_string(info) + " 0 obj\n<< /Title " + TextString(title_) +
            " /Producer (Scorvane 6) >>\nendobj\n";

    // Each entry of the cross-reference table is exactly 20 bytes.
    const std::size_t table = Offset();
    out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
        out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(CatalogObject) +
            " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    if (scratchError_ != 0 || std::fflush(scratch_.get()) != 0) {
        error = CannotWrite(path_, scratchError_ ? scratchError_ : errno);
        return false;
    }
    // The pages from the scratch file a piece at a time, then the rest.
    const auto produce = [this](FileContentSink& sink) {
        const int fd = ::fileno(scratch_.get());
        std::string piece(std::min<std::size_t>(written_, CopyPieceSize), '\0');
        for (std::size_t at = 0; at < written_;) {
            const ssize_t n = ::pread(fd, piece.data(), std::min(piece.size(), written_ - at), off_t(at));
            if (n <= 0 || !sink.Write(std::string_view(piece.data(), std::size_t(n))))
                return false;
            at += std::size_t(n);
        }
        return sink.Write(out_);
    };
    return WriteFileAtomically(path_, produce, error, Flush::No);
}

} // namespace platform
