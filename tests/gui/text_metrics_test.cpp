/*
 * Checks how score text is measured and drawn through Qt, and that measuring from the font files
 * gives the same numbers. Each test builds a TFont with the small helper and hands it to a metrics
 * object; the expected value comes from the QFont of ToQFont measured directly, from a second
 * measurement, or from a known pixel size. One test installs its metrics object globally so that
 * the model's measuring functions reach it, and must take it out again before the object dies.
 */
#include "render/gui/text_metrics.h"
#include "render/text_measures.h"

#include "model/frame.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

namespace {

// Sets name, size and style only; anything else in TFont keeps its default.
TFont Font(const char* name, int size, std::uint8_t style = 0)
{
    TFont f;
    f.name = name;
    f.size = size;
    f.style = style;
    return f;
}

} // namespace

TEST(QtTextMetricsTest, ScoreFontsResolveToTheirMetricCompatibleFaces)
{
    struct Row {
        const char* name;
        const char* face;
    };
    const Row rows[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    QtTextMetrics metrics;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // QFontInfo reports the font Qt really found rather than the one requested, so the
        // Liberation faces have to be installed for this to hold.
        EXPECT_EQ(QFontInfo(QtTextMetrics::ToQFont(Font(row.name, 12))).family(), QString(row.face));
        // Same measures as the face itself.
        EXPECT_EQ(metrics.TextWidth(Font(row.name, 12), "Scorvane 123"),
                  metrics.TextWidth(Font(row.face, 12), "Scorvane 123"));
    }
}

TEST(QtTextMetricsTest, MeasuresByNameSizeAndStyle)
{
    QtTextMetrics metrics;
    const TFont plain = Font("Times New Roman", 12);
    const int width = metrics.TextWidth(plain, "Allegro moderato");
    EXPECT_GT(width, 0);
    EXPECT_EQ(metrics.TextWidth(plain, "Allegro moderato"), width);   // cached
    // 24 points are 32 pixels, twice the 16 of the plain font. The 4 pixels of slack leave room
    // for rounding in the glyph advances.
    EXPECT_GT(metrics.TextWidth(Font("Times New Roman", 24), "Allegro moderato"), 2 * width - 4);
    EXPECT_GT(metrics.TextWidth(Font("Times New Roman", 12, fsBold), "Allegro moderato"), width);
    EXPECT_EQ(metrics.TextWidth(plain, ""), 0);

    // 12 points on a 96 dpi page image are 16 pixels.
    const QFont q = QtTextMetrics::ToQFont(plain);
    EXPECT_EQ(q.pixelSize(), 16);
    // A negative size is already a height in pixels: -20 gives 20, without the 96/72 scaling that
    // points get.
    EXPECT_EQ(QtTextMetrics::ToQFont(Font("Arial", -20)).pixelSize(), 20);
    EXPECT_TRUE(QtTextMetrics::ToQFont(Font("Arial", 10, fsItalic | fsUnderline)).italic());
    EXPECT_EQ(metrics.TextHeight(plain, "Mg"), QFontMetrics(q).height());
    EXPECT_GT(metrics.TextHeight(Font("Times New Roman", 24), "Mg"), metrics.TextHeight(plain, "Mg"));
}

TEST(QtTextMetricsTest, ReadsScoreTextsAsWindows1252)
{
    QtTextMetrics metrics;
    const TFont font = Font("Arial", 12);
    const QFontMetrics q(QtTextMetrics::ToQFont(font));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this case
    // tells the two encodings apart.
    EXPECT_EQ(metrics.TextWidth(font, "\x80"), q.horizontalAdvance(QString(QChar(0x20AC))));
    EXPECT_EQ(metrics.TextWidth(font, "\xE9t\xE9"), q.horizontalAdvance(QString::fromUtf8("été")));
}

TEST(QtTextMetricsTest, ServesTheModelOnceInstalled)
{
    QtTextMetrics metrics;
    // The model now measures through a local object. The checks below are EXPECTs, which don't
    // return early, so the reset to nullptr is reached before the object is destroyed.
    SetTextMetrics(&metrics);
    const TFont font = Font("Arial", 10);
    EXPECT_EQ(ScoreTextWidth(font, "d"), metrics.TextWidth(font, "d"));
    EXPECT_EQ(TextHeightIn(font, "Mg"), metrics.TextHeight(font, "Mg"));
    SetTextMetrics(nullptr);
}

TEST(QtTextMetricsTest, DrawsOneCharacterAtTheTopLeft)
{
    QtTextMetrics metrics;
    const TFont font = Font("Arial", 12);
    // Lists, from top to bottom, the rows holding at least one pixel that isn't white. Pixels lie
    // row by row, so (x, y) is at y * 32 + x, and the break enters a row once however many of its
    // pixels are inked. front() and back() are thus the top and bottom of the ink.
    auto inkRows = [&](char c) {
        const std::vector<std::uint32_t> pixels = metrics.DrawGlyph(font, c, 32, 64);
        EXPECT_EQ(pixels.size(), 32u * 64u);
        std::vector<int> rows;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x)
                if (pixels[std::size_t(y * 32 + x)] != 0xFFFFFF) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    EXPECT_TRUE(inkRows(' ').empty());
    const std::vector<int> dot = inkRows('.');
    const std::vector<int> underscore = inkRows('_');
    ASSERT_FALSE(dot.empty());
    ASSERT_FALSE(underscore.empty());
    EXPECT_LE(dot.back(), 20);                     // on the line, within 16-pixel type
    EXPECT_GT(underscore.back(), dot.back());      // the underscore hangs below it
    EXPECT_LE(underscore.size(), 3u);              // a thin rule
    // A width of zero yields an empty vector, not an error.
    EXPECT_TRUE(metrics.DrawGlyph(font, 'x', 0, 10).empty());
}

// The engines measure texts from the font files without Qt, to the pixel of
// what the page image's canvas measures: widths and line heights in the
// faces of the score's usual fonts, plain, bold and italic, at the sizes of
// bar numbers, chord names, composers and titles, with letters beyond ASCII.
TEST(QtTextMetricsTest, TheFontFilesMeasureAsTheCanvasDoes)
{
    const QtTextMetrics canvas;
    const FontFileTextMetrics files;
    const char* const texts[] = {"The Kesh Jig", "Trad., arr. Hamish", "Am", "D7", "W", "iiii", "Cmaj7(b5)",
                                 "Roaring Jelly (arr. J. Smith)", "W\xE4r \xBD \xE9t\xE9", "-"};
    // 3 faces, 4 styles and 8 sizes make 96 fonts, each measured with 10 texts. The -21 covers
    // sizes given in pixels, and the trace names the font that failed.
    for (const char* name : {"Times New Roman", "Arial", "Courier New"})
        for (std::uint8_t style : {std::uint8_t(0), std::uint8_t(fsBold), std::uint8_t(fsItalic),
                                   std::uint8_t(fsBold | fsItalic)})
            for (int size : {8, 10, 12, 14, 16, 24, 30, -21}) {
                const TFont font = Font(name, size, style);
                SCOPED_TRACE(std::string(name) + " " + std::to_string(size) + " style " + std::to_string(style));
                EXPECT_EQ(files.TextHeight(font, "x"), canvas.TextHeight(font, "x"));
                for (const char* text : texts) {
                    EXPECT_EQ(files.TextWidth(font, text), canvas.TextWidth(font, text)) << text;
                }
            }
    EXPECT_GT(files.TextWidth(Font("Arial", 12), "Scorvane"), 0);
    EXPECT_EQ(files.TextWidth(Font("Arial", 12), ""), 0);
}
