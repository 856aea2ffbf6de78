#include "platform/straight_runs.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {
namespace {

constexpr int LineLength = 185;   // a quarter of an inch at 740 dots
// A stem's pixels stand in columns at least StemLength high. A rectangle
// of them is kept when it is at least StemHeight high and its run stands
// alone (white on both sides) on at least StemAlone rows: only there does
// it save the coder its changes, and a rectangle costs about as much as 16
// rows of them.
constexpr int StemLength = 24;
constexpr int StemHeight = 16;
constexpr int StemAlone = 16;
constexpr int StemWidth = 8;
constexpr int Band = 256;   // rows

// A run of black pixels [from, to) of one row.
struct Run {
    int from;
    int to;
};

// Words are kept in the picture's byte order; masks and tests work on the
// pixel order, the leftmost pixel in the highest bit.
std::uint64_t InPixelOrder(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(word);
    return word;
}

// The pixels [from, to) of word `index` as a mask in the byte order.
inline std::uint64_t Mask(int index, int from, int to)
{
    const int first = std::max(from - index * 64, 0);
    const int last = std::min(to - index * 64, 64);
    if (first >= last)
        return 0;
    const std::uint64_t ones = last - first == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (last - first)) - 1);
    return InPixelOrder(ones << (64 - last));
}

// The runs of `words` words of a row from word `first` on (pixels
// from first x 64), cut at the row's width; the words either side count as
// white.
void BlackRuns(const std::uint64_t* row, int first, int words, int width, std::vector<Run>& runs)
{
    runs.clear();
    std::uint64_t before = 0;   // white left of the row
    int start = -1;
    for (int i = 0; i < words; ++i) {
        const std::uint64_t word = InPixelOrder(row[i]);
        std::uint64_t turns = word ^ ((word >> 1) | (before << 63));
        before = word & 1;
        while (turns != 0) {
            const int bit = std::countl_zero(turns);
            const int x = std::min((first + i) * 64 + bit, width);
            if (start < 0) {
                start = x;
            } else {
                runs.push_back({start, x});
                start = -1;
            }
            turns &= ~(std::uint64_t(1) << (63 - bit));
        }
    }
    const int end = std::min((first + words) * 64, width);
    if (start >= 0 && start < end)
        runs.push_back({start, end});
}

// One pixel of every row: its word and its bit in the byte order. A pixel
// outside the row is white.
struct Pixel {
    Pixel(int x, int width)
        : word(x >= 0 && x < width ? x / 64 : 0), bit(x >= 0 && x < width ? Mask(x / 64, x, x + 1) : 0)
    {
    }
    bool BlackIn(const std::uint64_t* row) const { return (row[word] & bit) != 0; }

    int word;
    std::uint64_t bit;
};

// Runs stacked row on row make one rectangle. A stack goes on while each
// row has a run with the same ends; it ends at the first row without one
// and is kept when it is at least `least` rows high.
class Stacks {
public:
    explicit Stacks(int least) : least_(least) {}

    void Row(int y, const std::vector<Run>& runs, std::vector<PixelRectangle>& done)
    {
        // Most rows go on with the runs of the row above (stems, lines):
        // then every stack goes on and none starts.
        if (SameEnds(runs))
            return;
        next_.clear();
        std::size_t i = 0;
        for (const Run& run : runs) {
            while (i < open_.size() && open_[i].from < run.from)
                End(open_[i++], y, done);
            bool goesOn = false;
            for (; i < open_.size() && open_[i].from < run.to; ++i) {
                if (open_[i].from == run.from && open_[i].to == run.to) {
                    next_.push_back(open_[i]);
                    goesOn = true;
                } else {
                    End(open_[i], y, done);
                }
            }
            if (!goesOn)
                next_.push_back({run.from, run.to, y});
        }
        while (i < open_.size())
            End(open_[i++], y, done);
        std::swap(open_, next_);
    }

    void Finish(int height, std::vector<PixelRectangle>& done)
    {
        for (const Open& o : open_)
            End(o, height, done);
        open_.clear();
    }

private:
    struct Open {
        int from;
        int to;
        int top;
    };
    bool SameEnds(const std::vector<Run>& runs) const
    {
        if (runs.size() != open_.size())
            return false;
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].from != open_[i].from || runs[i].to != open_[i].to)
                return false;
        return true;
    }
    void End(const Open& o, int y, std::vector<PixelRectangle>& done) const
    {
        if (y - o.top >= least_)
            done.push_back({o.from, o.top, o.to - o.from, y - o.top});
    }

    int least_;
    std::vector<Open> open_;
    std::vector<Open> next_;
};

// The pixels of word `index` of a row in pixel order.
inline std::uint64_t PixelsOf(const std::uint64_t* row, int index) { return InPixelOrder(row[index]); }

// The runs of the pixels [lo, hi) of a row at most `widest` wide, written
// from `runs` on (room for (hi - lo + 1) / 2 of them); the pixels either
// side count as white. Returns the runs' end.
inline __attribute__((always_inline)) Run* NarrowRunsBetween(const std::uint64_t* row, int lo, int hi, int widest,
                                                            Run* runs)
{
    const int lastWord = (hi - 1) / 64;
    if (lo / 64 == lastWord) {
        // Within one word, as most stretches are: every run ends in it.
        const int at = lastWord * 64;
        std::uint64_t word = PixelsOf(row, lastWord) & (~std::uint64_t(0) >> (lo - at)) &
                             (~std::uint64_t(0) << (at + 64 - hi));
        while (word != 0) {
            const int from = std::countl_zero(word);
            const int length = std::countl_one(word << from);
            if (length <= widest)
                *runs++ = {at + from, at + from + length};
            word &= (~std::uint64_t(0) >> 1) >> (from + length - 1);
        }
        return runs;
    }
    int start = -1;   // of a run that reaches the end of the word before
    for (int i = lo / 64; i <= lastWord; ++i) {
        std::uint64_t word = PixelsOf(row, i);
        if (i * 64 < lo)
            word &= ~std::uint64_t(0) >> (lo - i * 64);
        if (i == lastWord)
            word &= ~std::uint64_t(0) << ((i + 1) * 64 - hi);
        if (start >= 0) {
            // The run goes on through the word's first black pixels.
            const int black = std::countl_one(word);
            if (black == 64)
                continue;
            if (i * 64 + black - start <= widest)
                *runs++ = {start, i * 64 + black};
            start = -1;
            word &= ~std::uint64_t(0) >> black;
        }
        // Each run of the word from its first pixel and its length.
        while (word != 0) {
            const int from = std::countl_zero(word);
            const int to = from + std::countl_one(word << from);
            if (to == 64) {
                start = i * 64 + from;
                break;
            }
            if (to - from <= widest)
                *runs++ = {i * 64 + from, i * 64 + to};
            word &= ~std::uint64_t(0) >> to;
        }
    }
    if (start >= 0 && hi - start <= widest)
        *runs++ = {start, hi};
    return runs;
}

// The stacks of the stems: the narrow runs of the standing pixels, stacked
// row on row, each kept when it is at least StemHeight high and its run
// stands alone (white on both sides) on at least StemAlone rows of the rest,
// which must not change meanwhile; rectangles come out as their stacks end,
// row by row, left to right in a row.
//
// A run whose pixels and both neighbours are as in the row above is the
// same run, and its stack goes on: a row is looked at only where it differs
// from the row above, from the first changed pixel to the last of a stretch
// of changed words, widened to the whole runs that reach into or touch
// them. Most rows change in a few pixels only.
class StemStacks {
public:
    explicit StemStacks(const StraightRuns& rest)
        : rest_(rest), top_(std::size_t(rest.width), 0), before_(std::size_t(rest.width) / 2 + 1),
          now_(std::size_t(rest.width) / 2 + 1)
    {
    }

    // Row y of the standing pixels after the row above (both `words` words
    // in the picture's byte order), the words outside [first, end) alike in
    // both. Row `height`, all white, ends every stack.
    void Row(int y, const std::uint64_t* above, const std::uint64_t* row, int first, int end,
             std::vector<PixelRectangle>& done)
    {
        int lo = 0;
        int hi = -1;   // the stretch to look at, none yet
        int i = first;
        while (true) {
            // Most words are as above: they are passed over four at a time.
            while (i + 4 <= end &&
                   ((above[i] ^ row[i]) | (above[i + 1] ^ row[i + 1]) | (above[i + 2] ^ row[i + 2]) |
                    (above[i + 3] ^ row[i + 3])) == 0)
                i += 4;
            while (i < end && above[i] == row[i])
                ++i;
            if (i == end)
                break;
            // The changed pixels, from the first to the last.
            const int changedFrom = i * 64 + std::countl_zero(PixelsOf(above, i) ^ PixelsOf(row, i));
            while (i < end && above[i] != row[i])
                ++i;
            const int changedTo = i * 64 - std::countr_zero(PixelsOf(above, i - 1) ^ PixelsOf(row, i - 1));
            const int from = RunStartLeftOf(above, changedFrom);
            const int to = RunEndFrom(above, changedTo);
            if (hi >= 0 && from <= hi) {
                hi = std::max(hi, to);
                continue;
            }
            if (hi >= 0)
                Stretch(y, above, row, lo, hi, done);
            lo = from;
            hi = to;
        }
        if (hi >= 0)
            Stretch(y, above, row, lo, hi, done);
    }

private:
    // The first pixel of the black run that ends at x - 1, x itself when
    // x - 1 is white.
    int RunStartLeftOf(const std::uint64_t* row, int x) const
    {
        while (x > 0) {
            const int i = (x - 1) / 64;
            const int bits = x - i * 64;   // pixels of word i left of x
            // The pixels of word i left of x, at the word's low end.
            const std::uint64_t word = PixelsOf(row, i) >> (64 - bits);
            const int black = std::countr_one(word);
            x -= black;
            if (black < bits)
                break;
        }
        return x;
    }
    // The pixel after the black run that starts at x, x itself when x is
    // white.
    int RunEndFrom(const std::uint64_t* row, int x) const
    {
        while (x < rest_.width) {
            const int i = x / 64;
            const int skip = x - i * 64;
            const std::uint64_t word = PixelsOf(row, i) << skip;
            const int black = std::min(std::countl_one(word), 64 - skip);
            x += black;
            if (black < 64 - skip)
                break;
        }
        return std::min(x, rest_.width);
    }
    // The pixels [lo, hi) of both rows hold whole runs: the stacks of the
    // row above's runs there that row y has not end, the new runs start.
    void Stretch(int y, const std::uint64_t* above, const std::uint64_t* row, int lo, int hi,
                 std::vector<PixelRectangle>& done)
    {
        const Run* const beforeEnd = NarrowRunsBetween(above, lo, hi, StemWidth, before_.data());
        const Run* const nowEnd = NarrowRunsBetween(row, lo, hi, StemWidth, now_.data());
        const Run* now = now_.data();
        for (const Run* run = before_.data(); run != beforeEnd; ++run) {
            for (; now != nowEnd && now->from < run->from; ++now)
                top_[std::size_t(now->from)] = y;
            if (now != nowEnd && now->from == run->from && now->to == run->to) {
                ++now;
                continue;
            }
            End(*run, top_[std::size_t(run->from)], y, done);
        }
        for (; now != nowEnd; ++now)
            top_[std::size_t(now->from)] = y;
    }
    // Whether the stack's run stands alone on at least StemAlone of its rows
    // [top, end) of the rest; the rows are looked at until it is known.
    bool StandsAlone(const Run& run, int top, int end) const
    {
        const Pixel left(run.from - 1, rest_.width);
        const Pixel right(run.to, rest_.width);
        const std::size_t w = std::size_t(rest_.words);
        const std::uint64_t* row = rest_.restAt + std::size_t(top) * w + std::size_t(left.word);
        const std::ptrdiff_t apart = right.word - left.word;
        int alone = StemAlone;                 // rows still to find alone
        int beside = end - top - StemAlone;   // rows that may have company
        for (; beside >= 0; row += w) {
            if (((row[0] & left.bit) | (row[apart] & right.bit)) == 0) {
                if (--alone == 0)
                    return true;
            } else {
                --beside;
            }
        }
        return false;
    }
    void End(const Run& run, int top, int y, std::vector<PixelRectangle>& done) const
    {
        if (y - top >= StemHeight && StandsAlone(run, top, y))
            done.push_back({run.from, top, run.to - run.from, y - top});
    }

    const StraightRuns& rest_;
    std::vector<int> top_;   // the top row of the stack whose run starts at x
    // The runs of a stretch of the row above and of the row.
    std::vector<Run> before_;
    std::vector<Run> now_;
};

// Two words side by side, combined by one instruction where the machine
// has one for them.
using WordPair = std::uint64_t __attribute__((vector_size(16)));

// Word i of a row of bytes.
inline std::uint64_t WordAt(const std::uint8_t* bytes, std::size_t i)
{
    std::uint64_t word;
    std::memcpy(&word, bytes + i * 8, 8);
    return word;
}

// row[i] = word i of the bytes ^ flip, for the n words.
void CopyFlipped(std::uint64_t* __restrict row, const std::uint8_t* __restrict bytes, std::size_t n, std::uint64_t flip)
{
    const WordPair flip2 = {flip, flip};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        WordPair a;
        std::memcpy(&a, bytes + i * 8, sizeof a);
        a ^= flip2;
        std::memcpy(row + i, &a, sizeof a);
    }
    for (; i < n; ++i)
        row[i] = WordAt(bytes, i) ^ flip;
}

// One word or a pair of them, at any place in a row.
template <typename Word>
Word LoadWord(const std::uint64_t* at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}
template <typename Word>
void StoreWord(std::uint64_t* at, Word word)
{
    std::memcpy(at, &word, sizeof word);
}
inline bool AnyBlack(std::uint64_t word) { return word != 0; }
inline bool AnyBlack(WordPair pair) { return (pair[0] | pair[1]) != 0; }

// The values in[i] .. in[i + StemLength - 1] combined by op, given to
// out(i) for each i of [0, count). Windows are taken a block of StemLength
// starts at a time: a window runs from its start in one block to its end in
// the next (or over the whole block), so it is the block's suffix from its
// start combined with the next block's prefix up to its end. A suffix and
// a prefix cost an operation a value each, whatever the length.
template <typename Word, typename Op, typename Out>
void Windows(const Word* in, int count, Word identity, Word* suffix, Op op, Out out)
{
    constexpr int Length = StemLength;
    for (int block = 0; block < count; block += Length, in += Length) {
        Word tail = identity;
#pragma GCC unroll 24
        for (int k = Length - 1; k >= 0; --k)
            suffix[k] = tail = op(in[k], tail);
        out(block, suffix[0]);
        Word head = identity;
        if (count - block >= Length) {
#pragma GCC unroll 24
            for (int k = 1; k < Length; ++k) {
                head = op(head, in[Length + k - 1]);
                out(block + k, op(suffix[k], head));
            }
            continue;
        }
        for (int k = 1; k < count - block; ++k) {
            head = op(head, in[Length + k - 1]);
            out(block + k, op(suffix[k], head));
        }
    }
}

// The standing pixels of the rows [top, bottom) in one column of words of
// the rest (rows `stride` words apart), into the same column of `standing`,
// whose first row is row top: the pixels of a column of at least
// StemLength black ones, rows outside the picture white. A pixel stands
// where one of the windows of StemLength rows that hold it (starting from
// StemLength - 1 rows above it to its own row) is all black. `scratch`
// holds 2 x (bottom - top) + 4 x StemLength words.
template <typename Word>
void StandingColumn(const std::uint64_t* rest, std::size_t stride, int height, int top, int bottom,
                    std::uint64_t* standing, Word* scratch)
{
    const int first = top - (StemLength - 1);   // the row of the first window
    const int windows = bottom - first;
    const int rows = windows + StemLength - 1;   // the rows the windows cover
    Word* const column = scratch;                // the column's words of them
    Word* const black = column + rows;           // whether each window is black
    Word* const suffix = black + windows;
    const Word white{};
    // The column read once, in a row of its own; a white column (most of
    // the width of a light page) stands nowhere.
    const int inside = std::max(first, 0);
    const int below = std::min(first + rows, height);
    std::fill(column, column + (inside - first), white);
    const std::uint64_t* at = rest + std::size_t(inside) * stride;
    Word any = white;
#pragma GCC unroll 4
    for (int i = inside - first; i < below - first; ++i, at += stride) {
        column[i] = LoadWord<Word>(at);
        any |= column[i];
    }
    std::fill(column + (below - first), column + rows, white);
    if (!AnyBlack(any)) {
        for (int y = top; y < bottom; ++y)
            StoreWord(standing + std::size_t(y - top) * stride, white);
        return;
    }
    Windows<Word>(
        column, windows, ~white, suffix, [](Word a, Word b) { return a & b; },
        [&](int i, Word word) { black[i] = word; });
    Windows<Word>(
        black, bottom - top, white, suffix, [](Word a, Word b) { return a | b; },
        [&](int i, Word word) { StoreWord(standing + std::size_t(i) * stride, word); });
}

// The lines and the stems of the rest out.restAt (out's sizes and inked
// rows set) into out.rectangles, and taken out of the rest.
void TakeRuns(StraightRuns& out)
{
    const int width = out.width;
    const int height = out.height;
    const int words = out.words;
    const std::size_t w = std::size_t(words);
    // Lines: long runs of a row, stacked; under them the row above (which
    // only ever takes black away, so the words noted still hold all of it).
    const std::vector<std::uint64_t> white(w, 0);   // above the first row
    std::vector<Run> runs;
    std::vector<Run> taken;
    Stacks lines(1);
    for (int y = 0; y < height; ++y) {
        std::uint64_t* row = out.restAt + std::size_t(y) * w;
        const auto [first, end] = out.inked[std::size_t(y)];
        taken.clear();
        // A line fills at least one whole word.
        if (std::find(row + first, row + end, ~std::uint64_t(0)) == row + end) {
            lines.Row(y, taken, out.rectangles);
            continue;
        }
        BlackRuns(row + first, first, end - first, width, runs);
        for (const Run& run : runs) {
            if (run.to - run.from < LineLength)
                continue;
            taken.push_back(run);
            // The run's whole words, then its first and last.
            const int firstWord = run.from / 64;
            const int lastWord = (run.to - 1) / 64;
            const std::uint64_t* above = y > 0 ? row - w : white.data();
            std::copy(above + firstWord + 1, above + std::max(lastWord, firstWord + 1), row + firstWord + 1);
            for (const int i : {firstWord, lastWord}) {
                const std::uint64_t mask = Mask(i, run.from, run.to);
                row[i] = (row[i] & ~mask) | (above[i] & mask);
            }
        }
        lines.Row(y, taken, out.rectangles);
    }
    lines.Finish(height, out.rectangles);

    // Stems: narrow runs of the pixels that stand in a column of at least
    // StemLength black ones, stacked. Under a stem the rest takes the colour
    // left of it: white where the stem stands alone, black where it leaves
    // the side of a note head, whose run then simply goes on. The standing
    // pixels are found a band of rows at a time, from the band's rows and a
    // stem's length either side, in the words that hold black in any of
    // them (nothing stands in a white band): a small piece of memory used
    // again and again.
    std::vector<std::uint64_t>& standing = out.standing;
    standing.resize(w * Band);
    std::vector<WordPair> pairs(2 * Band + 4 * StemLength);
    std::vector<std::uint64_t> singles(2 * Band + 4 * StemLength);
    const int margin = StemLength - 1;
    const std::size_t firstStem = out.rectangles.size();
    StemStacks stems(out);
    // The standing row above the band's first, white above the first row
    // and at the end.
    std::vector<std::uint64_t> above(w, 0);
    for (int bandTop = 0; bandTop < height; bandTop += Band) {
        const int bandEnd = std::min(bandTop + Band, height);
        const int from = std::max(bandTop - margin, 0);
        const int to = std::min(bandEnd + margin, height);
        int first = words;
        int end = 0;
        for (int y = from; y < to; ++y) {
            const auto [f, e] = out.inked[std::size_t(y)];
            if (f < e) {
                first = std::min(first, f);
                end = std::max(end, e);
            }
        }
        if (first >= end) {
            stems.Row(bandTop, above.data(), white.data(), 0, words, out.rectangles);
            std::fill(above.begin(), above.end(), 0);
            continue;
        }
        // Whole rows, the words outside [first, end) white.
        for (int y = bandTop; y < bandEnd; ++y) {
            std::uint64_t* row = standing.data() + std::size_t(y - bandTop) * w;
            std::fill(row, row + first, 0);
            std::fill(row + end, row + w, 0);
        }
        int column = first;
        for (; column + 2 <= end; column += 2)
            StandingColumn(out.restAt + column, w, height, bandTop, bandEnd, standing.data() + column,
                           pairs.data());
        if (column < end)
            StandingColumn(out.restAt + column, w, height, bandTop, bandEnd, standing.data() + column,
                           singles.data());
        const std::uint64_t* row = standing.data();
        stems.Row(bandTop, above.data(), row, 0, words, out.rectangles);
        for (int y = bandTop + 1; y < bandEnd; ++y, row += w)
            stems.Row(y, row, row + w, first, end, out.rectangles);
        std::copy(row, row + w, above.begin());
    }
    stems.Row(height, above.data(), white.data(), 0, words, out.rectangles);
    for (std::size_t k = firstStem; k < out.rectangles.size(); ++k) {
        const PixelRectangle r = out.rectangles[k];
        // A stem is at most StemWidth wide: in one word or two.
        const int i = r.x / 64;
        const std::uint64_t keep = ~Mask(i, r.x, r.x + r.width);
        const std::uint64_t keepNext = ~Mask(i + 1, r.x, r.x + r.width);
        const Pixel left(r.x - 1, width);
        std::uint64_t* row = out.restAt + std::size_t(r.y) * w;
        std::uint64_t* const below = row + std::size_t(r.height) * w;
        if (keepNext == ~std::uint64_t(0)) {
            // Two rows a step, after the first when they are odd.
            if (r.height % 2 != 0) {
                if (!left.BlackIn(row))
                    row[i] &= keep;
                row += w;
            }
            for (; row != below; row += 2 * w) {
                if (!left.BlackIn(row))
                    row[i] &= keep;
                if (!left.BlackIn(row + w))
                    row[w + i] &= keep;
            }
        } else {
            for (; row != below; row += w)
                if (!left.BlackIn(row)) {
                    row[i] &= keep;
                    row[i + 1] &= keepNext;
                }
        }
    }
}

} // namespace

void TakeStraightRuns(const OneBitRows& rows, StraightRuns& out)
{
    // Rows of the last picture that were white are still all 0 in the
    // rest: a white row again is not written again.
    const bool inRest = out.restAt != nullptr && out.restAt == out.rest.data();
    const int keptRows = inRest && rows.width > 0 && (rows.width + 63) / 64 == out.words ? out.height : 0;
    out.rectangles.clear();
    out.width = out.height = out.words = 0;
    out.restAt = nullptr;
    if (!rows.first || rows.width <= 0 || rows.height <= 0) {
        out.rest.clear();
        out.inked.clear();
        return;
    }
    const int width = rows.width;
    const int height = rows.height;
    const int words = (width + 63) / 64;
    const std::size_t w = std::size_t(words);
    out.width = width;
    out.height = height;
    out.words = words;
    // Every word is written below, or was 0 already: memory kept from the
    // last picture is not cleared first.
    out.rest.resize(w * std::size_t(height));
    out.restAt = out.rest.data();
    out.inked.resize(std::size_t(height));

    // The rest starts as the picture, black 1, nothing past the width. A
    // page is mostly white: the words of each row that hold black are
    // noted, and the search for stems leaves out what lies outside them.
    const std::size_t bytes = std::size_t(width + 7) / 8;
    const std::size_t wholeWords = bytes / 8;
    const std::uint64_t lastMask = Mask(words - 1, 0, width);
    const std::uint64_t flip = rows.whiteBit ? ~std::uint64_t(0) : 0;
    // Word i of a row of the picture, black 1, nothing past the width.
    auto wordOf = [&](const std::uint8_t* source, std::size_t i) {
        std::uint64_t word;
        if (i < wholeWords) {
            std::memcpy(&word, source + i * 8, 8);
        } else {
            std::uint8_t tail[8] = {};
            for (std::size_t k = 0; k < bytes - wholeWords * 8; ++k)
                tail[k] = source[i * 8 + k];
            std::memcpy(&word, tail, 8);
        }
        word ^= flip;
        return i == w - 1 ? word & lastMask : word;
    };
    for (int y = 0; y < height; ++y) {
        std::uint64_t* row = out.restAt + std::size_t(y) * w;
        const std::uint8_t* source = rows.first + std::ptrdiff_t(y) * rows.stride;
        std::pair<int, int>& inked = out.inked[std::size_t(y)];
        const bool wasWhite = y < keptRows && inked.first >= inked.second;
        // Most rows are white: the row is read up to its first black word,
        // and written only from there. Every word but the last is whole.
        const std::uint64_t last = wordOf(source, w - 1);
        std::size_t first = 0;
        for (; first < w - 1; ++first) {
            if (WordAt(source, first) != flip)
                break;
        }
        if (first == w - 1 && last == 0) {
            if (!wasWhite)
                std::fill(row, row + w, 0);
            inked = {words, words};
            continue;
        }
        // And from its end back to its last black word.
        std::size_t end = w;
        if (last == 0) {
            end = w - 1;
            while (end > first + 1 && WordAt(source, end - 1) == flip)
                --end;
        }
        std::fill(row, row + first, 0);
        const std::size_t copied = std::min(end, w - 1);
        CopyFlipped(row + first, source + first * 8, copied - first, flip);
        std::fill(row + copied, row + w - 1, 0);
        row[w - 1] = last;
        inked = {int(first), int(end)};
    }
    TakeRuns(out);
}

void TakeStraightRunsInPlace(std::uint64_t* picture, int width, int height, bool whiteBit, StraightRuns& out)
{
    decltype(out.rest)().swap(out.rest);
    out.rectangles.clear();
    out.width = out.height = out.words = 0;
    out.restAt = nullptr;
    if (!picture || width <= 0 || height <= 0) {
        out.inked.clear();
        return;
    }
    const int words = (width + 63) / 64;
    const std::size_t w = std::size_t(words);
    out.width = width;
    out.height = height;
    out.words = words;
    out.restAt = picture;
    out.inked.resize(std::size_t(height));
    // The picture made the rest as TakeStraightRuns starts it: black 1,
    // nothing past the width, the words of each row that hold black noted.
    const std::uint64_t lastMask = Mask(words - 1, 0, width);
    const std::uint64_t flip = whiteBit ? ~std::uint64_t(0) : 0;
    for (int y = 0; y < height; ++y) {
        std::uint64_t* row = picture + std::size_t(y) * w;
        const std::uint64_t last = (row[w - 1] ^ flip) & lastMask;
        row[w - 1] = last;
        // The white words either side of the black ones: written only
        // where white is 1.
        std::size_t first = 0;
        while (first < w - 1 && row[first] == flip)
            ++first;
        std::size_t end = w;
        if (last == 0) {
            end = w - 1;
            while (end > first + 1 && row[end - 1] == flip)
                --end;
        }
        const std::size_t flipped = std::min(end, w - 1);
        if (flip != 0) {
            std::fill(row, row + first, 0);
            for (std::size_t i = first; i < flipped; ++i)
                row[i] ^= flip;
            std::fill(row + flipped, row + w - 1, 0);
        }
        if (first == w - 1 && last == 0)
            out.inked[std::size_t(y)] = {words, words};
        else
            out.inked[std::size_t(y)] = {int(first), int(end)};
    }
    TakeRuns(out);
}

} // namespace platform
