// The program's own PDF files, read back by poppler (pdfinfo, pdftoppm):
// the fax-coded pictures decode to the very pixels they were made from, and
// the file's structure (cross-reference offsets, media box, page count,
// title) is what a reader needs.
#include "platform/group4_coder.h"
#include "platform/pdf_document.h"

#include "platform/paths.h"
#include "support/command_output.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// pdfinfo's fields by name, their values trimmed.
std::map<std::string, std::string> PdfInfo(const std::string& pdf, const std::string& options = "")
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(CommandOutput("pdfinfo " + options + " '" + pdf + "' 2>&1"));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-bit picture, a byte a pixel while it is made (true: black).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<bool> black;
    void Set(int x, int y, bool b = true) { black[std::size_t(y) * std::size_t(width) + std::size_t(x)] = b; }
    bool At(int x, int y) const { return black[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }

    // Packed as the coder takes it, rows padded to 4 bytes.
    std::vector<std::uint8_t> Packed(int whiteBit, std::ptrdiff_t& stride) const
    {
        stride = (width + 31) / 32 * 4;
        // The padding is the wrong colour on purpose: it must not be read.
        std::vector<std::uint8_t> bits(std::size_t(stride) * std::size_t(height), whiteBit ? 0x00 : 0xFF);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool bit = At(x, y) ? !whiteBit : whiteBit;
                std::uint8_t& byte = bits[std::size_t(y) * std::size_t(stride) + std::size_t(x / 8)];
                const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
                byte = bit ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
            }
        return bits;
    }
};

Picture Blank(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.black.assign(std::size_t(width) * std::size_t(height), false);
    return p;
}

// Pixels black at random, about one in three.
Picture Noise(int width, int height)
{
    Picture p = Blank(width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.Set(x, y, random() % 3 == 0);
    return p;
}

// Each row the one above with its edges moved a little (vertical modes),
// now and then a long way (horizontal modes), and spans that end or start
// under the reference (pass modes).
Picture Drifting(int width, int height)
{
    Picture p = Blank(width, height);
    std::mt19937 random(11);
    std::vector<int> edges;
    for (int x = 3; x < width; x += 9 + int(random() % 40))
        edges.push_back(x);
    for (int y = 0; y < height; ++y) {
        for (int& e : edges) {
            const int jump = random() % 10 == 0 ? int(random() % 31) - 15 : int(random() % 9) - 4;
            e = std::clamp(e + jump, 0, width);
        }
        std::sort(edges.begin(), edges.end());
        for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
            for (int x = edges[i]; x < edges[i + 1]; ++x)
                p.Set(x, y);
    }
    return p;
}

// Each row of the picture `times` times over: rows coded as repeats of the
// one above.
Picture Repeated(const Picture& picture, int times)
{
    Picture p = Blank(picture.width, picture.height * times);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.Set(x, y, picture.At(x, y / times));
    return p;
}

// Runs of every length class of both colours: short ones, make-up codes of
// multiples of 64, the long make-up codes and runs beyond 2,560 (random
// lengths up to 2,700, so that every make-up code turns up); rows all
// black and all white; ink in the first and last columns.
Picture LongRuns()
{
    Picture p = Blank(6001, 260);
    std::mt19937 random(5);
    for (int y = 0; y < 250; ++y) {
        bool black = y % 2 == 1;
        for (int x = 0; x < p.width; black = !black) {
            const int run = 1 + int(random() % 2700);
            for (int k = 0; k < run && x < p.width; ++k, ++x)
                p.Set(x, y, black);
        }
    }
    for (int x = 0; x < p.width; ++x)
        p.Set(x, 251);
    for (int y = 253; y < 260; ++y) {
        p.Set(0, y);
        p.Set(p.width - 1, y);
    }
    return p;
}

// Stave lines across, stems and bar lines down, note heads: the lines and
// stems go in as rectangles.
Picture StavesAndStems(int width, int height)
{
    Picture p = Blank(width, height);
    for (int stave = 0; 40 + stave * 140 + 70 < height; ++stave) {
        const int top = 40 + stave * 140;
        for (int line = 0; line < 5; ++line)
            for (int y = top + line * 16; y < top + line * 16 + 2; ++y)
                for (int x = 20; x < width - 20; ++x)
                    p.Set(x, y);
        for (int x = 60; x + 12 < width - 20; x += 37) {
            const int head = top + (x * 7) % 60;
            for (int y = head - 60; y < head + 4; ++y)
                for (int k = 0; k < 1 + x % 3; ++k)
                    p.Set(x + 10 + k, std::max(y, 0));
            for (int y = head; y < head + 9; ++y)
                for (int k = 0; k < 12; ++k)
                    p.Set(x + k, y);
        }
    }
    return p;
}

class PdfDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = platform::DataFolder() + "/pdf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    // Page `page` of the file drawn by pdftoppm at dpi without smoothing:
    // true where it is dark.
    Picture Rendered(const std::string& pdf, int page, int dpi) const
    {
        const std::string prefix = pdf + ".page";
        CommandOutput("pdftoppm -gray -aa no -aaVector no -singlefile -r " + std::to_string(dpi) + " -f " +
            std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" + prefix + "' 2>&1");
        std::ifstream in(prefix + ".pgm", std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        in.get();
        if (magic != "P5" || width <= 0 || height <= 0)
            return {};
        Picture p = Blank(width, height);
        std::vector<unsigned char> grey(std::size_t(width) * std::size_t(height));
        in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.Set(x, y, grey[std::size_t(y) * std::size_t(width) + std::size_t(x)] < 128);
        return p;
    }

    std::string dir_;
};

TEST_F(PdfDocumentTest, FaxCodedPicturesDecodeToTheirOwnPixels)
{
    struct Case {
        const char* what;
        Picture picture;
        int whiteBit;
        int codedWidth = 0;   // stretched to this size (0: as it is)
        int codedHeight = 0;
    };
    const Case cases[] = {
        {"noise, a width that is no whole byte", Noise(157, 23), 1},
        {"drifting spans", Drifting(803, 120), 1},
        {"drifting spans, white as 0", Drifting(803, 120), 0},
        {"runs of every length", LongRuns(), 1},
        {"white", Blank(40, 3), 1},
        {"drifting spans stretched", Drifting(803, 120), 1, 1307, 197},
        {"noise shrunk", Noise(157, 23), 1, 100, 17},
        {"staves and stems", StavesAndStems(700, 330), 1},
        {"staves and stems stretched", StavesAndStems(700, 330), 1, 1137, 536},
        {"staves and stems shrunk", StavesAndStems(700, 330), 0, 531, 250},
        {"rows repeated", Repeated(Drifting(803, 40), 3), 1},
        {"rows repeated, shrunk and stretched", Repeated(Noise(157, 23), 4), 0, 211, 57},
    };
    // One page a picture, a point a pixel, drawn back at 72 dpi.
    const std::string pdf = PathOf("pictures.pdf");
    platform::PdfDocument document;
    std::string error;
    ASSERT_TRUE(document.Start(pdf, "pictures", error)) << error;
    for (const Case& c : cases) {
        std::ptrdiff_t stride = 0;
        const std::vector<std::uint8_t> bits = c.picture.Packed(c.whiteBit, stride);
        const int width = c.codedWidth ? c.codedWidth : c.picture.width;
        const int height = c.codedHeight ? c.codedHeight : c.picture.height;
        document.BeginPage(width, height, 72);
        document.FillColour(0, 0, 0);
        platform::OneBitRows rows{bits.data(), stride, c.picture.width, c.picture.height, c.whiteBit};
        ASSERT_TRUE(document.DrawImageMask(rows, 0, 0, width, height, width, height)) << c.what;
    }
    ASSERT_TRUE(document.Finish(error)) << error;

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Picture back = Rendered(pdf, int(i) + 1, 72);
        const int width = c.codedWidth ? c.codedWidth : c.picture.width;
        const int height = c.codedHeight ? c.codedHeight : c.picture.height;
        ASSERT_EQ(back.width, width) << c.what << " (pdftoppm from poppler-utils is needed)";
        ASSERT_EQ(back.height, height) << c.what;
        // Each pixel shows the picture's pixel it falls on, as the banded
        // printer samples it.
        auto expected = [&](int x, int y) {
            return c.picture.At(int(std::int64_t(x) * c.picture.width / width),
                                int(std::int64_t(y) * c.picture.height / height));
        };
        int wrong = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x)
                if (back.At(x, y) != expected(x, y) && wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(wrong, 0) << c.what << ": first at " << firstX << ", " << firstY;
    }
}

TEST_F(PdfDocumentTest, MusicLikePagesCodeToAFractionOfTheirBits)
{
    // Stave lines across, stems down, note heads: a sparse page codes small.
    Picture page = Blank(2000, 600);
    for (int stave = 0; stave < 4; ++stave)
        for (int line = 0; line < 5; ++line)
            for (int y = 40 + stave * 140 + line * 16; y < 42 + stave * 140 + line * 16; ++y)
                for (int x = 20; x < 1980; ++x)
                    page.Set(x, y);
    for (int x = 60; x < 1960; x += 37)
        for (int y = 30 + (x % 140); y < 90 + (x % 140) && y < 600; ++y) {
            page.Set(x, y);
            page.Set(x + 1, y);
        }
    std::ptrdiff_t stride = 0;
    const std::vector<std::uint8_t> bits = page.Packed(1, stride);
    const std::string coded = platform::EncodeGroup4({bits.data(), stride, page.width, page.height, 1});
    EXPECT_LT(coded.size() * 20, bits.size());
    // The end-of-block mark: two end-of-line codes.
    ASSERT_GE(coded.size(), 3u);
    EXPECT_TRUE(platform::EncodeGroup4({bits.data(), stride, 0, page.height, 1}).empty());
}

// Occurrences of a piece of text in the file.
int Count(const std::string& bytes, const std::string& what)
{
    int n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
    return n;
}

// Glyph-like pictures for stamping: a note head, a sharp, and the head
// again under another number (the document knows pictures by their pixels).
std::vector<Picture> Glyphs()
{
    Picture head = Blank(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            head.Set(x, y, (x - 6) * (x - 6) * 9 + (y - 4) * (y - 4) * 36 <= 16 * 36);
    Picture sharp = Blank(9, 20);
    for (int y = 0; y < 20; ++y) {
        sharp.Set(2, y);
        sharp.Set(6, y);
    }
    for (int x = 0; x < 9; ++x)
        for (int y : {6, 7, 12, 13})
            sharp.Set(x, y - x / 3);
    return {head, sharp, head};
}

TEST_F(PdfDocumentTest, StampedPicturesGoInOnceAndShowWhereTheyWereStamped)
{
    // A note-head-like blob, a sharp-like cross and a slur-like arc wider
    // than 64 pixels stamped over stave lines again and again on two pages
    // (at every alignment to the words the rows are worked in); one stamp
    // half painted over in white afterwards, one reaching past the edge.
    const std::vector<Picture> glyphs = Glyphs();
    const Picture& head = glyphs[0];
    const Picture& sharp = glyphs[1];
    Picture arc = Blank(75, 12);
    for (int x = 0; x < 75; ++x)
        for (int t = 0; t < 3; ++t)
            arc.Set(x, 8 - (x * (74 - x)) / 700 + t);
    std::vector<std::vector<std::uint8_t>> stampBits;
    platform::StampedPictures stamps;
    for (const Picture* p : std::initializer_list<const Picture*>{&head, &sharp, &arc}) {
        std::ptrdiff_t stride = 0;
        stampBits.push_back(p->Packed(0, stride));
        stamps.pictures.push_back({stampBits.back().data(), stride, p->width, p->height, 0});
    }

    Picture page = StavesAndStems(700, 330);
    for (int x = 30, k = 0; x + 13 < 690; x += 23, ++k) {
        const int y = 35 + (k * 11) % 250;
        const Picture& stamp = k % 3 == 0 ? sharp : head;
        stamps.uses.push_back({k % 3 == 0 ? 1 : 0, x, y});
        for (int v = 0; v < stamp.height; ++v)
            for (int u = 0; u < stamp.width; ++u)
                if (stamp.At(u, v))
                    page.Set(x + u, y + v);
    }
    for (int x = 3, k = 0; x + 75 < 700; x += 77, ++k) {
        const int y = 290 + (k % 3) * 12;
        stamps.uses.push_back({2, x, y});
        for (int v = 0; v < arc.height; ++v)
            for (int u = 0; u < arc.width; ++u)
                if (arc.At(u, v))
                    page.Set(x + u, y + v);
    }
    // Painted over: it stays in the page's picture as it is.
    const platform::StampedPictures::Use over = stamps.uses[4];
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 13; ++u)
            page.Set(over.x + u, over.y + v, false);
    // Past the edge: what is on the page stays in the picture.
    stamps.uses.push_back({0, 695, 100});
    for (int v = 0; v < 9; ++v)
        for (int u = 0; u < 5; ++u)
            page.Set(695 + u, 100 + v, head.At(u, v));

    std::ptrdiff_t stride = 0;
    const std::vector<std::uint8_t> bits = page.Packed(1, stride);
    const platform::OneBitRows rows{bits.data(), stride, page.width, page.height, 1};
    const std::string pdf = PathOf("stamps.pdf");
    platform::PdfDocument document;
    std::string error;
    ASSERT_TRUE(document.Start(pdf, "stamps", error)) << error;
    for (int sheet = 0; sheet < 2; ++sheet) {
        document.BeginPage(page.width, page.height, 72);
        document.FillColour(0, 0, 0);
        ASSERT_TRUE(document.DrawImageMask(rows, 0, 0, page.width, page.height, page.width, page.height, stamps));
    }
    ASSERT_TRUE(document.Finish(error)) << error;
    const std::string bytes = Read(pdf);
    // Each stamped picture once in the whole file, beside each page's own.
    EXPECT_EQ(Count(bytes, "/Subtype /Form"), 3);
    EXPECT_EQ(Count(bytes, "/Subtype /Image"), 3 + 2);
    EXPECT_EQ(CommandOutput("pdfinfo '" + pdf + "' 2>&1 >/dev/null"), "");

    // Drawn back a pixel a point: the page's pixels exactly.
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const Picture back = Rendered(pdf, sheet, 72);
        ASSERT_EQ(back.width, page.width) << "pdftoppm from poppler-utils is needed";
        ASSERT_EQ(back.height, page.height);
        int wrong = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                wrong += back.At(x, y) != page.At(x, y);
        EXPECT_EQ(wrong, 0) << "page " << sheet;
    }
}


// Sheets of music-like pictures with glyphs stamped on them, drawn into the
// document from one buffer that is drawn over as soon as each picture is
// handed over, as a print run draws the next page into its print image.
// Sheet by sheet: no stamps, stretched, two stamped pictures side by side.
// The pictures of each sheet, a point a pixel from (10, 5).
std::vector<std::vector<Picture>> DrawSheets(platform::PdfDocument& document, int sheets)
{
    std::vector<std::vector<Picture>> drawn(static_cast<std::size_t>(sheets));
    const std::vector<Picture> glyphs = Glyphs();
    std::vector<std::vector<std::uint8_t>> glyphBits;
    platform::StampedPictures stamps;
    for (const Picture& glyph : glyphs) {
        std::ptrdiff_t stride = 0;
        glyphBits.push_back(glyph.Packed(0, stride));
        stamps.pictures.push_back({glyphBits.back().data(), stride, glyph.width, glyph.height, 0});
    }
    const Picture staves = StavesAndStems(700, 330);
    std::vector<std::uint8_t> bits;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        document.BeginPage(1400, 700, 72);
        document.FillColour(0, 0, 0);
        const int pictures = sheet % 4 == 1 ? 2 : 1;
        for (int part = 0; part < pictures; ++part) {
            Picture page = staves;
            stamps.uses.clear();
            for (int x = 30 + sheet + part * 5, k = 0; x + 13 < 690; x += 23, ++k) {
                const int glyph = (k + sheet + part) % 3;
                const int y = 35 + (k * 11 + sheet * 7) % 250;
                stamps.uses.push_back({glyph, x, y});
                for (int v = 0; v < glyphs[std::size_t(glyph)].height; ++v)
                    for (int u = 0; u < glyphs[std::size_t(glyph)].width; ++u)
                        if (glyphs[std::size_t(glyph)].At(u, v))
                            page.Set(x + u, y + v);
            }
            std::ptrdiff_t stride = 0;
            bits = page.Packed(1, stride);
            const platform::OneBitRows rows{bits.data(), stride, page.width, page.height, 1};
            const int scale = sheet % 3 == 2 ? 2 : 1;
            const double left = 10.0 + part * 700;
            if (sheet % 5 == 3)
                EXPECT_TRUE(document.DrawImageMask(rows, left, 5, 700, 330));
            else
                EXPECT_TRUE(document.DrawImageMask(rows, left, 5, 700, 330, page.width * scale, page.height * scale,
                                                   stamps));
            drawn[std::size_t(sheet)].push_back(page);
            std::fill(bits.begin(), bits.end(), std::uint8_t(sheet));
            for (std::vector<std::uint8_t>& glyph : glyphBits)
                std::fill(glyph.begin(), glyph.end(), std::uint8_t(0xFF));
            glyphBits.clear();
            for (const Picture& glyph : glyphs) {
                std::ptrdiff_t glyphStride = 0;
                glyphBits.push_back(glyph.Packed(0, glyphStride));
                stamps.pictures[glyphBits.size() - 1].first = glyphBits.back().data();
            }
        }
        document.MoveTo(20, 400 + sheet);
        document.LineTo(1300, 420);
        document.PaintPath(platform::PdfDocument::Paint::Stroke);
    }
    return drawn;
}

TEST_F(PdfDocumentTest, PagesCodedOnSeveralThreadsAreTheBytesOfPagesCodedOneByOne)
{
    std::string oneByOne;
    for (int workers : {0, 1, 3, 8}) {
        const std::string pdf = PathOf("sheets" + std::to_string(workers) + ".pdf");
        platform::PdfDocument document(workers);
        std::string error;
        ASSERT_TRUE(document.Start(pdf, "sheets", error)) << error;
        const std::vector<std::vector<Picture>> drawn = DrawSheets(document, 14);
        ASSERT_TRUE(document.Finish(error)) << error;
        const std::string bytes = Read(pdf);
        if (workers == 0) {
            oneByOne = bytes;
            EXPECT_EQ(CommandOutput("pdfinfo '" + pdf + "' 2>&1 >/dev/null"), "");
            EXPECT_EQ(PdfInfo(pdf)["Pages"], "14");
            // The three glyphs are two pictures, each drawn at two sizes.
            EXPECT_EQ(Count(bytes, "/Subtype /Form"), 4);
            // Drawn back: the pictures as they were handed over, the
            // stamps of both on the second sheet each where it belongs.
            for (int sheet : {1, 2}) {
                const Picture back = Rendered(pdf, sheet, 72);
                ASSERT_EQ(back.width, 1400) << "pdftoppm from poppler-utils is needed";
                int wrong = 0;
                for (std::size_t part = 0; part < drawn[std::size_t(sheet - 1)].size(); ++part) {
                    const Picture& picture = drawn[std::size_t(sheet - 1)][part];
                    for (int y = 0; y < picture.height; ++y)
                        for (int x = 0; x < picture.width; ++x)
                            wrong += back.At(10 + int(part) * 700 + x, 5 + y) != picture.At(x, y);
                }
                EXPECT_EQ(wrong, 0) << "sheet " << sheet;
            }
        } else {
            EXPECT_TRUE(bytes == oneByOne) << workers << " workers";
        }
    }
}

TEST_F(PdfDocumentTest, APictureThatCannotBeCodedFailsTheDocument)
{
    Picture small = StavesAndStems(200, 100);
    Picture large = StavesAndStems(700, 330);
    std::ptrdiff_t smallStride = 0;
    std::ptrdiff_t largeStride = 0;
    const std::vector<std::uint8_t> smallBits = small.Packed(1, smallStride);
    const std::vector<std::uint8_t> largeBits = large.Packed(1, largeStride);
    const platform::OneBitRows smallRows{smallBits.data(), smallStride, small.width, small.height, 1};
    const platform::OneBitRows largeRows{largeBits.data(), largeStride, large.width, large.height, 1};
    for (int workers : {0, 3}) {
        const std::string pdf = PathOf("short.pdf");
        std::ofstream(pdf) << "old";
        platform::PdfDocument document(workers);
        std::string error;
        ASSERT_TRUE(document.Start(pdf, "", error)) << error;
        document.SetCodingLimit(std::int64_t(small.width) * small.height);
        // Sheet 3 runs out of memory while it is coded.
        for (int sheet = 1; sheet <= 6; ++sheet) {
            document.BeginPage(700, 330, 72);
            const platform::OneBitRows& rows = sheet == 3 ? largeRows : smallRows;
            EXPECT_TRUE(document.DrawImageMask(rows, 0, 0, rows.width, rows.height));
        }
        EXPECT_FALSE(document.Finish(error)) << workers << " workers";
        EXPECT_NE(error.find("page 3 "), std::string::npos) << error;
        EXPECT_EQ(Read(pdf), "old") << workers << " workers";
    }
}

TEST_F(PdfDocumentTest, TheFileIsWhatAReaderNeeds)
{
    const std::string pdf = PathOf("sheets.pdf");
    platform::PdfDocument document;
    std::string error;
    ASSERT_TRUE(document.Start(pdf, "VU6:Bach (à 4) \\ Partita.scv", error)) << error;
    // An A4 sheet at 1200 dots an inch, then US letter, then A4 across.
    const int sheets[][2] = {{9921, 14032}, {10200, 13200}, {14032, 9921}};
    for (const auto& sheet : sheets) {
        document.BeginPage(sheet[0], sheet[1], 1200);
        document.LineStyle(60, platform::PdfDocument::LineEnd::Round, platform::PdfDocument::LineJoin::Round);
        document.MoveTo(600, 600);
        document.LineTo(3000, 1800.5);
        document.PaintPath(platform::PdfDocument::Paint::Stroke);
    }
    // Nothing reaches the file before the end.
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_TRUE(document.Finish(error)) << error;
    const std::string bytes = Read(pdf);
    EXPECT_EQ(bytes, document.Bytes());

    // Every object the cross-reference table lists starts where it says.
    const std::size_t start = bytes.rfind("startxref\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t table = std::stoul(bytes.substr(start + 10));
    ASSERT_EQ(bytes.compare(table, 7, "xref\n0 "), 0);
    std::istringstream xref(bytes.substr(table + 7));
    int count = 0;
    xref >> count;
    xref.get();
    ASSERT_GT(count, 3);
    std::string entry(20, ' ');
    xref.read(entry.data(), 20);
    EXPECT_EQ(entry, "0000000000 65535 f \n");
    for (int object = 1; object < count; ++object) {
        xref.read(entry.data(), 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n") << object;
        const std::size_t at = std::stoul(entry.substr(0, 10));
        const std::string head = std::to_string(object) + " 0 obj\n";
        EXPECT_EQ(bytes.compare(at, head.size(), head), 0) << "object " << object << " at " << at;
    }
    EXPECT_NE(bytes.find("/Size " + std::to_string(count) + " "), std::string::npos);

    // The reader agrees, without repairing anything.
    EXPECT_EQ(CommandOutput("pdfinfo '" + pdf + "' 2>&1 >/dev/null"), "");
    std::map<std::string, std::string> info = PdfInfo(pdf, "-f 1 -l 3");
    EXPECT_EQ(info["Pages"], "3");
    EXPECT_EQ(info["Title"], "VU6:Bach (à 4) \\ Partita.scv");
    // The sheets rounded up to whole points.
    EXPECT_EQ(info["Page    1 size"].substr(0, 15), "596 x 842 pts (");
    EXPECT_EQ(info["Page    2 size"], "612 x 792 pts (letter)");
    EXPECT_EQ(info["Page    3 size"].substr(0, 15), "842 x 596 pts (");

    // The line is where its dots say from the top-left corner: from (600,
    // 600) at 1200 dpi, (30, 30) at 60 dpi, to (150, 90).
    const Picture page = Rendered(pdf, 1, 60);
    ASSERT_GT(page.width, 0);
    EXPECT_TRUE(page.At(30, 30));
    EXPECT_TRUE(page.At(90, 60));
    EXPECT_TRUE(page.At(150, 90));
    EXPECT_FALSE(page.At(30, 90));
    EXPECT_FALSE(page.At(160, 90));
}

TEST_F(PdfDocumentTest, ADocumentThatCannotBeWrittenIsRefusedAtTheStart)
{
    fs::create_directory(PathOf("folder"));
    platform::PdfDocument document;
    std::string error;
    EXPECT_FALSE(document.Start(PathOf("missing/score.pdf"), "", error));
    EXPECT_NE(error.find("missing/score.pdf"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(document.Start(PathOf("folder"), "", error));
    EXPECT_NE(error.find("not an ordinary file"), std::string::npos) << error;

    // A file already there is replaced only when the document is finished;
    // a document without a page still has one.
    const std::string pdf = PathOf("old.pdf");
    std::ofstream(pdf) << "old";
    ASSERT_TRUE(document.Start(pdf, "", error)) << error;
    EXPECT_EQ(Read(pdf), "old");
    ASSERT_TRUE(document.Finish(error)) << error;
    EXPECT_EQ(PdfInfo(pdf)["Pages"], "1");

    // A folder that goes away before the end: the reason, naming the file.
    ASSERT_TRUE(document.Start(PathOf("folder/score.pdf"), "", error));
    fs::remove(PathOf("folder"));
    EXPECT_FALSE(document.Finish(error));
    EXPECT_NE(error.find("folder/score.pdf"), std::string::npos) << error;
}

} // namespace
