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

bool Black(const std::uint64_t* row, int x)
{
    return (InPixelOrder(row[x / 64]) >> (63 - x % 64)) & 1;
}

// Runs stacked row on row make one rectangle. A stack goes on while each
// row has a run with the same ends; it ends at the first row without one
// and is kept when it is at least `least` rows high.
class Stacks {
public:
    explicit Stacks(int least) : least_(least) {}
    // Kept only with at least `alone` rows on which the run stands alone
    // (white on both sides) in the rest, which must not change meanwhile:
    // counted when a stack high enough ends, not row by row.
    Stacks(int least, int alone, const StraightRuns& rest) : least_(least), alone_(alone), rest_(&rest) {}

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
    // The stack's rows [top, end) whose run stands alone, counted up to
    // alone_.
    int AloneRows(const Open& o, int end) const
    {
        int count = 0;
        for (int y = o.top; y < end && count < alone_; ++y) {
            const std::uint64_t* row = rest_->rest.data() + std::size_t(y) * std::size_t(rest_->words);
            count += (o.from == 0 || !Black(row, o.from - 1)) && (o.to == rest_->width || !Black(row, o.to));
        }
        return count;
    }
    void End(const Open& o, int y, std::vector<PixelRectangle>& done) const
    {
        if (y - o.top >= least_ && (alone_ == 0 || AloneRows(o, y) >= alone_))
            done.push_back({o.from, o.top, o.to - o.from, y - o.top});
    }

    int least_;
    int alone_ = 0;
    const StraightRuns* rest_ = nullptr;
    std::vector<Open> open_;
    std::vector<Open> next_;
};

// The windows of the doubling steps that combine `length` rows: 1, 2, 4 ..
// and what is left.
template <typename F>
void DoublingSteps(int length, F combine)
{
    int window = 1;
    for (; window * 2 <= length; window *= 2)
        combine(window);
    if (window < length)
        combine(length - window);
}

// Each row made the AND (black in all) of itself and the length - 1 rows
// below it, by doubling windows; rows past the end are white. `white`
// gets, for each row, whether it ended all white: a white row is passed
// over from then on (most are, once the runs are few).
void BlackDownwards(std::uint64_t* bits, int words, int height, int length, std::vector<char>& white)
{
    const std::size_t w = std::size_t(words);
    white.resize(std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const std::uint64_t* row = bits + std::size_t(y) * w;
        white[std::size_t(y)] = std::all_of(row, row + w, [](std::uint64_t word) { return word == 0; });
    }
    DoublingSteps(length, [&](int step) {
        for (int y = 0; y < height; ++y) {
            if (white[std::size_t(y)])
                continue;
            std::uint64_t* __restrict row = bits + std::size_t(y) * w;
            if (y + step >= height || white[std::size_t(y + step)]) {
                std::fill(row, row + w, 0);
                white[std::size_t(y)] = 1;
                continue;
            }
            const std::uint64_t* __restrict below = row + std::size_t(step) * w;
            std::uint64_t any = 0;
            for (std::size_t i = 0; i < w; ++i) {
                row[i] &= below[i];
                any |= row[i];
            }
            white[std::size_t(y)] = any == 0;
        }
    });
}

// Each row made the OR (black in any) of itself and the length - 1 rows
// above it; `white` says which rows are white, and is kept so.
void AnyUpwards(std::uint64_t* bits, int words, int height, int length, std::vector<char>& white)
{
    const std::size_t w = std::size_t(words);
    DoublingSteps(length, [&](int step) {
        for (int y = height - 1; y >= step; --y) {
            if (white[std::size_t(y - step)])
                continue;
            std::uint64_t* __restrict row = bits + std::size_t(y) * w;
            const std::uint64_t* __restrict above = row - std::size_t(step) * w;
            for (std::size_t i = 0; i < w; ++i)
                row[i] |= above[i];
            white[std::size_t(y)] = 0;
        }
    });
}

} // namespace

void TakeStraightRuns(const OneBitRows& rows, StraightRuns& out)
{
    // Rows of the last picture that were white are still all 0 in the
    // rest: a white row again is not written again.
    const int keptRows = rows.width > 0 && (rows.width + 63) / 64 == out.words ? out.height : 0;
    out.rectangles.clear();
    out.width = out.height = out.words = 0;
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
        std::uint64_t* row = out.rest.data() + std::size_t(y) * w;
        const std::uint8_t* source = rows.first + std::ptrdiff_t(y) * rows.stride;
        std::pair<int, int>& inked = out.inked[std::size_t(y)];
        const bool wasWhite = y < keptRows && inked.first >= inked.second;
        // Most rows are white: a row is first swept whole for black (a
        // padding pixel past the width may count here, not below).
        std::uint64_t any = 0;
        for (std::size_t i = 0; i < wholeWords; ++i) {
            std::uint64_t word;
            std::memcpy(&word, source + i * 8, 8);
            any |= word ^ flip;
        }
        if (wholeWords < w)
            any |= wordOf(source, wholeWords);
        int first = any == 0 ? words : 0;
        while (first < words && wordOf(source, std::size_t(first)) == 0)
            ++first;
        if (first == words) {
            if (!wasWhite)
                std::fill(row, row + w, 0);
            inked = {words, words};
            continue;
        }
        int end = words;
        while (wordOf(source, std::size_t(end - 1)) == 0)
            --end;
        for (int i = 0; i < words; ++i)
            row[i] = i >= first && i < end ? wordOf(source, std::size_t(i)) : 0;
        inked = {first, end};
    }

    // Lines: long runs of a row, stacked; under them the row above (which
    // only ever takes black away, so the words noted still hold all of it).
    std::vector<Run> runs;
    std::vector<Run> taken;
    Stacks lines(1);
    for (int y = 0; y < height; ++y) {
        std::uint64_t* row = out.rest.data() + std::size_t(y) * w;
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
            for (int i = run.from / 64; i * 64 < run.to; ++i) {
                const std::uint64_t mask = Mask(i, run.from, run.to);
                const std::uint64_t above = y > 0 ? row[i - int(w)] : 0;
                row[i] = (row[i] & ~mask) | (above & mask);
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
    std::vector<char> whiteRows;
    const int margin = StemLength - 1;
    const std::size_t firstStem = out.rectangles.size();
    Stacks stems(StemHeight, StemAlone, out);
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
        taken.clear();
        if (first >= end) {
            for (int y = bandTop; y < bandEnd; ++y)
                stems.Row(y, taken, out.rectangles);
            continue;
        }
        const int span = end - first;
        const std::size_t s = std::size_t(span);
        standing.resize(s * std::size_t(to - from));
        for (int y = from; y < to; ++y)
            std::copy_n(out.rest.data() + std::size_t(y) * w + std::size_t(first), s,
                        standing.data() + std::size_t(y - from) * s);
        BlackDownwards(standing.data(), span, to - from, StemLength, whiteRows);
        AnyUpwards(standing.data(), span, to - from, StemLength, whiteRows);
        for (int y = bandTop; y < bandEnd; ++y) {
            const std::uint64_t* standingRow = standing.data() + std::size_t(y - from) * s;
            // A row that stands as the one above has its runs.
            const bool asAbove = y > bandTop && std::equal(standingRow, standingRow + s, standingRow - s);
            if (!asAbove) {
                if (whiteRows[std::size_t(y - from)])
                    runs.clear();
                else
                    BlackRuns(standingRow, first, span, width, runs);
                taken.clear();
                for (const Run& run : runs)
                    if (run.to - run.from <= StemWidth)
                        taken.push_back(run);
            }
            stems.Row(y, taken, out.rectangles);
        }
    }
    stems.Finish(height, out.rectangles);
    for (std::size_t k = firstStem; k < out.rectangles.size(); ++k) {
        const PixelRectangle& r = out.rectangles[k];
        // A stem is at most StemWidth wide: in one word or two.
        const int i = r.x / 64;
        const std::uint64_t keep = ~Mask(i, r.x, r.x + r.width);
        const bool two = (r.x + r.width - 1) / 64 > i;
        const std::uint64_t keepNext = two ? ~Mask(i + 1, r.x, r.x + r.width) : ~std::uint64_t(0);
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::uint64_t* row = out.rest.data() + std::size_t(y) * w;
            if (r.x > 0 && Black(row, r.x - 1))
                continue;
            row[i] &= keep;
            if (two)
                row[i + 1] &= keepNext;
        }
    }
}

} // namespace platform
