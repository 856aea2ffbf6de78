// Long straight runs taken out of a one-bit picture as rectangles: lines
// and stems are found whole, short or wide marks stay pixels, and the
// rectangles over the rest always give back the picture.
#include "platform/straight_runs.h"
#include "support/one_bit_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace platform {
void PrintTo(const PixelRectangle& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
} // namespace platform

namespace {

using platform::PixelRectangle;

using test_pictures::Picture;

bool RestAt(const platform::StraightRuns& runs, int x, int y)
{
    const auto* row = reinterpret_cast<const std::uint8_t*>(runs.restAt) + std::size_t(y) * runs.words * 8;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Five stave lines two pixels thick, 300 long, 10 apart, from (20, 40).
Picture Stave(int width, int height)
{
    Picture p(width, height);
    for (int line = 0; line < 5; ++line)
        p.Fill(20, 40 + 10 * line, 300, 2);
    return p;
}

TEST(StraightRunsTest, LinesAndStemsComeOutWholeAndTheRestGivesBackThePicture)
{
    struct Case {
        const char* what;
        Picture picture;
        std::vector<PixelRectangle> expected;
    };
    // Rectangles in the order their stacks end: the lines, then the stems.
    Picture crossed = Stave(400, 140);
    crossed.Fill(100, 20, 2, 90);   // a stem through every line
    crossed.Fill(250, 30, 3, 60);   // a bar line
    Picture headed(200, 120);
    headed.Fill(60, 10, 2, 80);     // a stem up from a head on its left
    headed.Fill(48, 82, 14, 10);
    Picture shortAndWide(400, 200);
    shortAndWide.Fill(10, 10, 150, 2);   // a ledger line's length is no line
    shortAndWide.Fill(200, 10, 2, 20);   // a stem of a grace note
    shortAndWide.Fill(250, 10, 2, 40);   // a stem alone on two rows only,
    shortAndWide.Fill(240, 10, 10, 20);  // beside marks too low to stand
    shortAndWide.Fill(240, 32, 10, 18);
    shortAndWide.Fill(300, 10, 20, 120); // a block
    Picture edges(390, 60);
    edges.Fill(0, 0, 390, 1);            // from edge to edge, the width no whole word
    edges.Fill(389, 1, 1, 59);
    Picture tall(100, 700);
    tall.Fill(40, 200, 2, 120);          // across the rows taken together
    tall.Fill(70, 500, 3, 200);          // to the last row
    // Heads that join a stem for some rows, at a word's edge: the stem is
    // cut there, on both sides of the head.
    Picture wordEdges(200, 120);
    wordEdges.Fill(60, 10, 6, 90);       // across the edge of the first word
    wordEdges.Fill(40, 50, 20, 30);      // a head from its left
    wordEdges.Fill(128, 10, 2, 90);      // in the third word from its first pixel
    wordEdges.Fill(120, 40, 8, 30);      // a head ending on that word's edge
    // Mostly white, as a page is: marks far from the left edge, white
    // bands between them.
    Picture sparse(1000, 1300);
    sparse.Fill(700, 240, 2, 60);        // across two bands of rows, alone in them
    sparse.Fill(998, 520, 2, 40);        // in the last word, past a white band
    sparse.Fill(638, 800, 2, 30);        // ending on a word's edge
    sparse.Fill(200, 1100, 600, 2);      // a line, the rows above it white
    sparse.Fill(420, 1090, 2, 40);       // a stem through it
    sparse.Fill(900, 1270, 2, 30);       // down to the last row
    const Case cases[] = {
        {"stem and bar line crossing the stave",
         crossed,
         {{20, 40, 300, 2}, {20, 50, 300, 2}, {20, 60, 300, 2}, {20, 70, 300, 2}, {20, 80, 300, 2},
          {250, 30, 3, 60}, {100, 20, 2, 90}}},
        // Down into the head: there the head's run simply goes on.
        {"a stem beside its note head", headed, {{60, 10, 2, 82}}},
        {"short and wide marks", shortAndWide, {}},
        {"stems far down a tall picture", tall, {{40, 200, 2, 120}, {70, 500, 3, 200}}},
        {"heads joining stems at a word's edge",
         wordEdges,
         {{128, 10, 2, 30}, {60, 10, 6, 40}, {60, 80, 6, 20}, {128, 70, 2, 30}}},
        {"lines at the picture's edges", edges, {{0, 0, 390, 1}, {389, 1, 1, 59}}},
        {"marks on a mostly white picture",
         sparse,
         {{200, 1100, 600, 2}, {700, 240, 2, 60}, {998, 520, 2, 40}, {638, 800, 2, 30}, {420, 1090, 2, 40},
          {900, 1270, 2, 30}}},
    };
    platform::StraightRuns runs;
    for (const Case& c : cases)
        for (int whiteBit : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (whiteBit ? ", white 1" : ", white 0"));
            std::ptrdiff_t stride = 0;
            const std::vector<std::uint8_t> bits = c.picture.Packed(whiteBit, stride);
            platform::TakeStraightRuns({bits.data(), stride, c.picture.width, c.picture.height, whiteBit}, runs);
            EXPECT_EQ(runs.rectangles, c.expected);
            ASSERT_EQ(runs.width, c.picture.width);
            ASSERT_EQ(runs.height, c.picture.height);
            std::vector<bool> covered(c.picture.black.size(), false);
            for (const PixelRectangle& r : runs.rectangles)
                for (int y = r.y; y < r.y + r.height; ++y)
                    for (int x = r.x; x < r.x + r.width; ++x) {
                        EXPECT_TRUE(c.picture.At(x, y)) << "a white pixel under a rectangle at " << x << ", " << y;
                        covered[std::size_t(y) * std::size_t(c.picture.width) + std::size_t(x)] = true;
                    }
            int wrong = 0;
            for (int y = 0; y < c.picture.height; ++y)
                for (int x = 0; x < c.picture.width; ++x) {
                    const bool shown =
                        RestAt(runs, x, y) || covered[std::size_t(y) * std::size_t(c.picture.width) + std::size_t(x)];
                    wrong += shown != c.picture.At(x, y);
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST(StraightRunsTest, TheRestIsLeftWithoutTheRunsWhereItCodesCheaper)
{
    Picture p = Stave(400, 140);
    p.Fill(100, 20, 2, 90);
    p.Fill(150, 35, 12, 10);   // a head across the first line
    std::ptrdiff_t stride = 0;
    const std::vector<std::uint8_t> bits = p.Packed(1, stride);
    platform::StraightRuns runs;
    platform::TakeStraightRuns({bits.data(), stride, p.width, p.height, 1}, runs);
    // Under the lines the row above: nothing but the head is left.
    for (int x = 20; x < 320; ++x) {
        const bool head = x >= 150 && x < 162;
        EXPECT_EQ(RestAt(runs, x, 40), head) << x;
        EXPECT_EQ(RestAt(runs, x, 41), head) << x;
        EXPECT_FALSE(RestAt(runs, x, 50)) << x;
    }
    // The stem is gone from top to bottom.
    for (int y = 20; y < 110; ++y)
        EXPECT_FALSE(RestAt(runs, 100, y) || RestAt(runs, 101, y)) << y;
    EXPECT_LT(platform::EncodeGroup4(runs.Rest()).size(),
              platform::EncodeGroup4({bits.data(), stride, p.width, p.height, 1}).size() / 2);
}

TEST(StraightRunsTest, APictureTakenAfterAnotherKeepsNothingOfIt)
{
    // Of one width, so that the memory of each picture is used again by the
    // next: rows black in one are white in another, and the other way.
    Picture stave = Stave(400, 140);
    stave.Fill(100, 20, 2, 90);
    stave.Fill(30, 120, 40, 8);
    Picture taller(400, 180);
    taller.Fill(10, 5, 30, 10);
    taller.Fill(200, 130, 2, 40);
    Picture white(400, 100);
    platform::StraightRuns kept;
    for (const Picture* p : {&stave, &taller, &stave, &white, &taller, &white}) {
        std::ptrdiff_t stride = 0;
        const std::vector<std::uint8_t> bits = p->Packed(1, stride);
        const platform::OneBitRows rows{bits.data(), stride, p->width, p->height, 1};
        platform::StraightRuns fresh;
        platform::TakeStraightRuns(rows, fresh);
        platform::TakeStraightRuns(rows, kept);
        EXPECT_EQ(kept.rectangles, fresh.rectangles) << p->height;
        EXPECT_TRUE(std::equal(kept.rest.begin(), kept.rest.end(), fresh.rest.begin(), fresh.rest.end()))
            << p->height;
    }
}

} // namespace

namespace {

// The runs taken the plain way, a pixel at a time, as the rules read: the
// word-wise search, with its shortcuts over white and unchanged words, must
// give the same rectangles in the same order and the same rest.
struct PlainRuns {
    std::vector<PixelRectangle> rectangles;
    Picture rest{0, 0};
};

PlainRuns TakePlainRuns(const Picture& picture)
{
    const int width = picture.width;
    const int height = picture.height;
    PlainRuns out{{}, picture};
    Picture& rest = out.rest;
    auto black = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height && rest.At(x, y); };
    using Runs = std::vector<std::pair<int, int>>;
    auto runsOf = [width](auto blackAt) {
        Runs runs;
        for (int x = 0; x < width;) {
            const int from = x;
            while (x < width && blackAt(x))
                ++x;
            if (x > from)
                runs.push_back({from, x});
            else
                ++x;
        }
        return runs;
    };
    // Runs with the same ends on rows one after another make a stack; at the
    // first row without such a run it ends, left to right in a row, and is
    // kept if `keep` says so.
    struct Open {
        int from;
        int to;
        int top;
    };
    auto stack = [&](std::vector<Open>& open, int y, const Runs& runs, auto keep) {
        std::vector<Open> next;
        for (const Open& o : open) {
            if (std::find(runs.begin(), runs.end(), std::pair{o.from, o.to}) != runs.end())
                next.push_back(o);
            else if (keep(o, y))
                out.rectangles.push_back({o.from, o.top, o.to - o.from, y - o.top});
        }
        for (const auto& run : runs)
            if (std::none_of(open.begin(), open.end(),
                             [&](const Open& o) { return o.from == run.first && o.to == run.second; }))
                next.push_back({run.first, run.second, y});
        std::sort(next.begin(), next.end(), [](const Open& a, const Open& b) { return a.from < b.from; });
        open = next;
    };

    // Lines: runs of at least 185, under them the row above.
    std::vector<Open> lines;
    for (int y = 0; y <= height; ++y) {
        Runs long_;
        if (y < height)
            for (const auto& [from, to] : runsOf([&](int x) { return black(x, y); }))
                if (to - from >= 185) {
                    long_.push_back({from, to});
                    for (int x = from; x < to; ++x)
                        rest.Set(x, y, black(x, y - 1));
                }
        stack(lines, y, long_, [](const Open&, int) { return true; });
    }
    // Stems: runs at most 8 wide of the pixels in a column of at least 24
    // black ones, kept at least 16 high and white on both sides on 16 rows.
    Picture standing(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height;) {
            const int top = y;
            while (y < height && black(x, y))
                ++y;
            if (y - top >= 24)
                standing.Fill(x, top, 1, y - top);
            y = std::max(y, top + 1);
        }
    const std::size_t firstStem = out.rectangles.size();
    std::vector<Open> stems;
    for (int y = 0; y <= height; ++y) {
        Runs narrow;
        if (y < height)
            for (const auto& run : runsOf([&](int x) { return standing.At(x, y); }))
                if (run.second - run.first <= 8)
                    narrow.push_back(run);
        stack(stems, y, narrow, [&](const Open& o, int end) {
            int alone = 0;
            for (int row = o.top; row < end; ++row)
                alone += !black(o.from - 1, row) && !black(o.to, row);
            return end - o.top >= 16 && alone >= 16;
        });
    }
    // Under a stem white, where its left side is.
    for (std::size_t k = firstStem; k < out.rectangles.size(); ++k) {
        const PixelRectangle r = out.rectangles[k];
        for (int y = r.y; y < r.y + r.height; ++y)
            if (!black(r.x - 1, y))
                for (int x = r.x; x < r.x + r.width; ++x)
                    rest.Set(x, y, false);
    }
    return out;
}

// Marks as music has them, at random: stems, heads, lines, dots, with
// their edges drawn to the edges of words.
Picture MusicLike(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    Picture p(width, height);
    auto fill = [&](int x, int y, int w, int h) {
        const int left = std::clamp(x, 0, width);
        const int top = std::clamp(y, 0, height);
        p.Fill(left, top, std::clamp(x + w, 0, width) - left, std::clamp(y + h, 0, height) - top);
    };
    for (int mark = 0; mark < 40; ++mark) {
        int x = below(width + 8) - 4;
        const int y = below(height + 8) - 4;
        if (below(2) == 0)
            x = x / 64 * 64 + below(5) - 2;
        switch (below(5)) {
        case 0: fill(x, y, 1 + below(9), 10 + below(80)); break;     // stems, some too wide
        case 1: fill(x, y, 150 + below(500), 1 + below(3)); break;   // lines and shorter ones
        case 2: fill(x, y, 2 + below(20), 2 + below(20)); break;      // heads
        case 3: fill(0, y, width, 1 + below(3)); break;              // all-black rows
        default: fill(x, y, 1, 1); break;                            // dots
        }
    }
    return p;
}

TEST(StraightRunsTest, TheWordWiseSearchTakesWhatThePlainOneTakes)
{
    struct Case {
        const char* what;
        Picture picture;
    };
    Picture wordEdges(300, 90);
    for (int x : {0, 62, 63, 64, 127, 128, 190, 255, 298})   // stems 2 wide across and beside words' edges
        wordEdges.Fill(x, 5 + x % 7, 2, 60);
    wordEdges.Fill(60, 40, 10, 12);                           // a head joining two of them
    wordEdges.Fill(63, 80, 190, 2);                           // a line from a word's last pixel
    Picture rowEnds(129, 70);
    rowEnds.Fill(128, 0, 1, 70);   // the last pixel, the width one past a word
    rowEnds.Fill(0, 0, 1, 70);
    rowEnds.Fill(120, 10, 7, 30);  // a stem up to the pixel before the last
    Picture onePixel(200, 60);
    for (int x = 3; x < 200; x += 9)
        onePixel.Fill(x, x % 23, 1, 24 + x % 17);   // stems a pixel wide, some too short
    onePixel.Fill(100, 50, 1, 1);
    Picture allBlack(391, 120);
    allBlack.Fill(0, 20, 391, 1);    // a row black from edge to edge
    allBlack.Fill(0, 40, 391, 30);   // rows of it: standing everywhere, too wide for a stem
    allBlack.Fill(200, 10, 3, 100);  // a stem through both
    Picture bands(65, 800);
    bands.Fill(10, 230, 2, 60);    // across the rows taken together
    bands.Fill(40, 512 - 23, 1, 24);
    bands.Fill(64, 700, 1, 100);   // to the last row, in the last word's only pixel
    const Case cases[] = {
        {"runs at words' edges", wordEdges},
        {"runs at the row's ends", rowEnds},
        {"runs a pixel wide", onePixel},
        {"black from edge to edge", allBlack},
        {"across bands of rows", bands},
        {"music-like, 200 wide", MusicLike(200, 300, 1)},
        {"music-like, 391 wide", MusicLike(391, 280, 2)},
        {"music-like, 640 wide", MusicLike(640, 600, 3)},
        {"music-like, 65 wide", MusicLike(65, 400, 4)},
    };
    platform::StraightRuns runs;   // used again from one picture to the next
    for (const Case& c : cases) {
        const PlainRuns plain = TakePlainRuns(c.picture);
        for (int whiteBit : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (whiteBit ? ", white 1" : ", white 0"));
            std::ptrdiff_t stride = 0;
            const std::vector<std::uint8_t> bits = c.picture.Packed(whiteBit, stride);
            const auto expectPlain = [&](const char* how) {
                SCOPED_TRACE(how);
                EXPECT_EQ(runs.rectangles, plain.rectangles);
                int wrong = 0;
                for (int y = 0; y < c.picture.height; ++y)
                    for (int x = 0; x < c.picture.width; ++x)
                        wrong += RestAt(runs, x, y) != plain.rest.At(x, y);
                EXPECT_EQ(wrong, 0);
            };
            platform::TakeStraightRuns({bits.data(), stride, c.picture.width, c.picture.height, whiteBit}, runs);
            expectPlain("from the picture");
            const std::vector<std::uint64_t> rest(runs.rest.begin(), runs.rest.end());
            // Out of the picture's own words, which then hold the same rest
            // word for word, nothing past the width.
            std::vector<std::uint64_t> words = c.picture.PackedInWords(whiteBit);
            platform::TakeStraightRunsInPlace(words.data(), c.picture.width, c.picture.height, whiteBit, runs);
            EXPECT_EQ(runs.restAt, words.data());
            expectPlain("in place");
            EXPECT_EQ(words, rest);
        }
    }
}

} // namespace
