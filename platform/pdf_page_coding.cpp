#include "platform/pdf_page_coding.h"

#include "platform/straight_runs.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <system_error>
#include <tuple>
#include <utility>

namespace platform {
namespace {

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
        auto* row = reinterpret_cast<std::uint8_t*>(runs.restAt + std::size_t(y) * std::size_t(runs.words)) + at;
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
        auto* row = reinterpret_cast<std::uint8_t*>(runs.restAt + std::size_t(y + v) * std::size_t(runs.words));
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

// The straight runs' room (their rectangles, the rows' black words, a band
// of standing pixels), kept for the next picture in any document; the rest
// lives in the picture's own copy.
StraightRuns& KeptRuns()
{
    thread_local StraightRuns runs;
    return runs;
}

// The picture's pixels copied into `pixels`, each row padded to whole
// 64-bit words with white, and the rows that show them.
OneBitRows CopyOf(const OneBitRows& rows, std::unique_ptr<std::uint64_t[]>& pixels)
{
    if (rows.width <= 0 || rows.height <= 0 || !rows.first)
        return {nullptr, 0, rows.width, rows.height, rows.whiteBit};
    const std::size_t bytes = std::size_t(rows.width + 7) / 8;
    const std::size_t stride = (bytes + 7) / 8 * 8;
    const int white = rows.whiteBit ? 0xFF : 0x00;
    pixels = std::make_unique_for_overwrite<std::uint64_t[]>(stride / 8 * std::size_t(rows.height));
    auto* const copy = reinterpret_cast<std::uint8_t*>(pixels.get());
    for (int y = 0; y < rows.height; ++y) {
        std::uint8_t* to = copy + std::size_t(y) * stride;
        std::memcpy(to, rows.first + std::ptrdiff_t(y) * rows.stride, bytes);
        std::memset(to + bytes, white, stride - bytes);
    }
    return {copy, std::ptrdiff_t(stride), rows.width, rows.height, rows.whiteBit};
}

// The page's forms named so far, by the stamped picture's pixels and coded
// size: /G0, /G1, .. in the order they are first placed on the page, as
// the document will hold one form for each.
using PageStampNames = std::map<std::tuple<std::string, int, int>, int>;

// The stamps' uses that lie inside the picture with all their ink on black
// pixels of it, top to bottom, left to right (the moves from one to the
// next are short and deflate well); the ink of the stamped pictures they
// use into pictureInk. Reads the picture's pixels: before its runs are
// taken out of them.
std::vector<StampedPictures::Use> UsesOnBlack(const PdfPagePicture& picture, std::vector<StampInk>& pictureInk)
{
    const OneBitRows& rows = picture.rows;
    const StampedPictures& stamps = picture.stamps;
    std::vector<StampedPictures::Use> uses = stamps.uses;
    std::sort(uses.begin(), uses.end(), [](const StampedPictures::Use& a, const StampedPictures::Use& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    });
    std::erase_if(uses, [&](const StampedPictures::Use& use) {
        if (use.picture < 0 || std::size_t(use.picture) >= stamps.pictures.size())
            return true;
        const OneBitRows& stamp = stamps.pictures[std::size_t(use.picture)];
        if (stamp.width <= 0 || stamp.height <= 0 || use.x < 0 || use.y < 0 ||
            use.x + stamp.width > rows.width || use.y + stamp.height > rows.height)
            return true;
        StampInk& ink = pictureInk[std::size_t(use.picture)];
        if (ink.rows.empty())
            ink = InkOf(stamp);
        return !ink.any || !InkBlack(ink, stamp.height, rows, use.x, use.y);
    });
    return uses;
}

// The uses (UsesOnBlack) taken out of the rest of the picture (the runs)
// and placed on the page in coded pixels, into content.
void PlaceStamps(PdfPagePicture& picture, const std::vector<StampedPictures::Use>& uses,
                 std::vector<StampInk>& pictureInk, PageStampNames& pageNames, StraightRuns& runs,
                 std::string& content)
{
    const OneBitRows& rows = picture.rows;
    const StampedPictures& stamps = picture.stamps;
    picture.stampKeys.assign(stamps.pictures.size(), std::string());
    std::vector<bool> needed(stamps.pictures.size(), false);
    std::map<std::tuple<int, int, int>, int> names;   // by picture and coded size
    int atX = 0;
    int atY = 0;
    for (const StampedPictures::Use& use : uses) {
        const OneBitRows& stamp = stamps.pictures[std::size_t(use.picture)];
        StampInk& ink = pictureInk[std::size_t(use.picture)];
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
    // The stamps are matched to the picture before its runs are taken out
    // of its pixels, which then hold the rest.
    std::vector<StampInk> pictureInk(picture.stamps.pictures.size());
    const std::vector<StampedPictures::Use> uses = UsesOnBlack(picture, pictureInk);
    StraightRuns& runs = KeptRuns();
    TakeStraightRunsInPlace(picture.pixels.get(), rows.width, rows.height, rows.whiteBit, runs);
    std::string stamped;
    if (!picture.stamps.uses.empty()) {
        AppendOperator(stamped, "q");
        AppendTransform(stamped, scaleX, 0, 0, scaleY, picture.x, picture.y);
        const std::size_t before = stamped.size();
        PlaceStamps(picture, uses, pictureInk, pageNames, runs, stamped);
        if (stamped.size() == before)
            stamped.clear();
        else
            AppendOperator(stamped, "Q");
    }
    picture.coded = EncodeGroup4(runs.Rest(), picture.codedWidth, picture.codedHeight);
    picture.pixels.reset();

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

} // namespace

void AppendNumber(std::string& out, double value)
{
    // Written as the C library writes "%.4f" in the C locale, whatever the
    // user's: a PDF reader knows no decimal comma.
    char text[352];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    if (written.ec != std::errc()) {
        out += '0';
        return;
    }
    auto n = written.ptr - text;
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

PdfPagePicture CopyPicture(const OneBitRows& rows, double x, double y, double width, double height, int codedWidth,
                           int codedHeight, const StampedPictures& stamps)
{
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
    return picture;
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

PdfPageCoders::PdfPageCoders(int threads)
{
    for (int i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

PdfPageCoders::~PdfPageCoders()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void PdfPageCoders::Code(std::shared_ptr<PdfPageWork> page)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(page));
    }
    wake_.notify_one();
}

bool PdfPageCoders::Done(const PdfPageWork& page)
{
    const std::lock_guard lock(mutex_);
    return page.done;
}

void PdfPageCoders::WaitFor(const PdfPageWork& page)
{
    std::unique_lock lock(mutex_);
    coded_.wait(lock, [&page] { return page.done; });
}

void PdfPageCoders::Work()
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

} // namespace platform
