/*
 * Exercises the font table of a score: which slots count as used, how a font gets its slot, how
 * one font is replaced by another throughout a score, and how glyph marks are measured and cached.
 * The table tests share a fixture that fills slots 1 to 5 of a blanked table and puts the old
 * table back afterwards. Tests that measure install a fake text metrics object whose ink rows
 * follow from the font size by plain arithmetic, so the expected numbers can be worked out by
 * hand. The tests at the end need no score, as they look up favourite fonts in a settings object
 * filled by hand.
 */
#include "model/fonts.h"

#include "model/font_text.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "model/score_window.h"

#include "score_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Draws the full stop as ink rows size .. size + size/5 and the underscore
// as rows 2 size .. 2 size + size/4 - 1, so the thickness at the threefold
// size is not three times the screen thickness. Widths: 10 per character.
class GlyphMetrics : public TextMetrics {
public:
    // Mutable because DrawGlyph is const. A query answered from the cache shows up as an unchanged
    // count.
    mutable int draws = 0;

    int TextWidth(const TFont&, std::string_view text) const override { return 10 * int(text.size()); }
    std::vector<std::uint32_t> DrawGlyph(const TFont& font, char c, int width, int height) const override
    {
        ++draws;
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xFFFFFF);
        // With last below first the drawing loop does not run, so a character other than the two
        // handled here gives an all-white bitmap.
        int first = 0, last = -1;
        if (c == '.') {
            first = font.size;
            // Size 10 gives rows 10 to 12, size 30 gives rows 30 to 36.
            last = font.size + font.size / 5;
        } else if (c == '_') {
            first = 2 * font.size;
            // Integer division makes the thickness uneven: size 10 gives rows 20 to 21, two thick,
            // but size 30 gives rows 60 to 66, seven thick and not six.
            last = 2 * font.size + font.size / 4 - 1;
        }
        // Rows beyond the bitmap are cut off. One black pixel in column 3 is enough to make a row
        // count as inked, so the bitmap has to be at least four pixels wide.
        for (int row = std::max(first, 0); row <= last && row < height; ++row)
            pixels[std::size_t(row) * std::size_t(width) + 3] = 0x000000;
        return pixels;
    }
};

// Keeps the repaint requests instead of painting. ReplaceFontInScore is never handed this window;
// it gets there through the session the window was built on.
class RedrawWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    std::vector<EditDamage> repaints;
    void Repaint(const EditDamage& damage) override { repaints.push_back(damage); }
};

class FontTableTest : public ScoreTest {
protected:
    // The table is saved before it is blanked, so TearDown can restore it. The mark cache is
    // emptied because it is kept per slot and could still hold figures for a font that was in the
    // slot before.
    void SetUp() override
    {
        ScoreTest::SetUp();
        savedFonts_ = score.FontTable;
        for (TFont& f : score.FontTable)
            f = TFont{};
        score.FontTable[1] = TFont{"Courier New", 10, fsBold, 1};
        score.FontTable[2] = TFont{"Arial", 10, 0, 1};
        score.FontTable[3] = TFont{"Times New Roman", 12, 0, 1};
        score.FontTable[4] = TFont{"Georgia", 11, 0, 1};
        score.FontTable[5] = TFont{"Verdana", 9, fsItalic, 1};
        ClearFontMarkCache();
    }
    // A test's metrics object is a local of the test body and is gone by the time this runs, so
    // the pointer to it must be dropped here.
    void TearDown() override
    {
        SetTextMetrics(nullptr);
        ClearFontMarkCache();
        score.FontTable = savedFonts_;
        ScoreTest::TearDown();
    }
    // Full text keeps its font number in another member than the other text types do, so the type
    // decides where it is stored. The number has to fit a byte, 0 to 255.
    TScoreObject& Text(int stave, TObjectType type, int font, int x = 100)
    {
        TScoreObject& o = Append(stave, type, x);
        if (type == otFulltext)
            o.fulltext.ffnt = std::uint8_t(font);
        else
            o.piece.font = std::uint8_t(font);
        return o;
    }

    std::array<TFont, FontTableSize> savedFonts_;
};

} // namespace

TEST_F(FontTableTest, UsedFontsAreThoseOfTextHeadsOnEveryStave)
{
    AllocateStave(score, 0);
    MakeStaves(2);
    Text(0, otHeadertext, 7);
    Text(1, otFulltext, 3);
    Text(2, otPageText, 5);
    Text(2, otPageText, 9).piece.tatt = ContinuationFlag;   // takes the head's font
    Text(2, otFulltext, 11).fulltext.fatt = ContinuationFlag;
    // The 12 lies in the raw data of a note, not of a text, so it must not turn up as a used font.
    Append(2, otNote, 200).data[0] = 12;

    CollectUsedFonts(score);

    std::vector<int> used;
    for (int j = 0; j < FontTableSize; ++j)
        if (score.FontsInUse.test(std::size_t(j)))
            used.push_back(j);
    // Slot 0 counts as used although no text here names it. Fonts 9 and 11 are absent because they
    // belong to continuation pieces.
    EXPECT_EQ(used, (std::vector<int>{0, 3, 5, 7}));
}

TEST_F(FontTableTest, AddFontFindsAnEqualFontOrTakesTheSlotAfterTheLastUsed)
{
    MakeStaves(1);
    for (int font : {1, 2, 3, 5})
        Text(1, otFulltext, font);

    struct Case {
        const char* what;
        TFont font;
        int slot;
    };
    // Slots 1, 2, 3 and 5 are used, so a new font goes to slot 6. The cases run in order on one
    // table: Garamond lands in slot 6, but no text takes it, so the next call still finds 5 as the
    // last used slot and puts Arial 11 over it.
    const Case cases[] = {
        {"equal but for the case of its name", TFont{"times new roman", 12, 0, 1}, 3},
        {"charset 0 and 1 count as equal", TFont{"Arial", 10, 0, 0}, 2},
        {"equal to a free slot below the last", TFont{"Georgia", 11, 0, 1}, 4},
        {"a new font, though slot 4 is free", TFont{"Garamond", 14, 0, 1}, 6},
        {"another size is another font", TFont{"Arial", 11, 0, 1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AddFont(score, c.font), c.slot);
        EXPECT_TRUE(SameFont(score.FontTable[std::size_t(c.slot)], c.font));
    }
    // The slot handed out is marked as used at once, before any text refers to it.
    EXPECT_TRUE(score.FontsInUse.test(6));
}

TEST_F(FontTableTest, AFullTableWarnsAndGivesTheStandardFont)
{
    AllocateStave(score, 0);
    MakeStaves(1);
    // Together the two loops use every font number from 1 to 255, which leaves no slot after the
    // last used one.
    for (int font = 1; font <= 250; ++font)
        Text(1, otFulltext, font);
    for (int font = 251; font <= 255; ++font)
        Text(0, otHeadertext, font);
    score.FontTable[200] = TFont{"Futura", 20, 0, 1};
    RecordingMessageBoxes boxes;

    // The search for an equal font comes before the check for room, so a full table gives no
    // warning when the font is already there.
    EXPECT_EQ(AddFont(score, TFont{"Futura", 20, 0, 1}), 200);
    EXPECT_TRUE(boxes.messages().empty());

    EXPECT_EQ(AddFont(score, TFont{"Gill Sans", 20, 0, 1}), 1);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.messages()[0].text, "Too many fonts used in this document. Standard font chosen.");
    // The fallback hands out slot 1 as it stands and does not write the refused font into it.
    EXPECT_EQ(score.FontTable[1].name, "Courier New");
}

TEST(StartingFontTableTest, AScoreStartsWithTheStandardFontInSlotOne)
{
    // The standard font is the one a text falls back on when the table is
    // full: it has a name and a size from the start.
    const Score fresh;
    EXPECT_EQ(fresh.FontTable[1], (TFont{"Courier New", 8, fsBold, 1}));
    for (int slot : {0, 2, 100, FontTableSize - 1}) {
        EXPECT_TRUE(fresh.FontTable[std::size_t(slot)].name.empty()) << slot;
        EXPECT_EQ(fresh.FontTable[std::size_t(slot)].charset, 1) << slot;
    }
}

TEST_F(FontTableTest, ReplacingAFontSwitchesEveryTextAndRedrawsThePageShown)
{
    AllocateStave(score, 0);
    MakeStaves(2);
    Pages({1, 2});
    TScoreObject& onPage2 = Text(2, otFulltext, 3);
    TScoreObject& piece = Text(2, otFulltext, 3);
    // A continuation piece is ignored when used fonts are collected, but its own font number must
    // still be switched with the rest.
    piece.fulltext.fatt = ContinuationFlag;
    TScoreObject& other = Text(2, otPageText, 2);
    RedrawWindow window{session};
    FrameServices frame;   // shows page 1
    SetFrame(&frame);
    FrameSettings settings;

    ReplaceFontInScore(score, session, settings, score.FontTable[3], score.FontTable[2]);
    EXPECT_EQ(onPage2.fulltext.ffnt, 3) << "no score window: nothing changes";

    settings.ScoreWindowExists = true;
    // The font to replace is matched by its properties, with the case of the name ignored, so this
    // finds slot 3.
    ReplaceFontInScore(score, session, settings, TFont{"TIMES NEW ROMAN", 12, 0, 1}, score.FontTable[2]);
    EXPECT_EQ(onPage2.fulltext.ffnt, 2);
    EXPECT_EQ(piece.fulltext.ffnt, 2);
    EXPECT_EQ(other.piece.font, 2);
    EXPECT_TRUE(window.repaints.empty()) << "page 1 is shown";

    // A text on stave 0 is what makes the difference to the redraw: the earlier replacement
    // touched only stave 2, on page 2, and asked for none.
    TScoreObject& header = Text(0, otHeadertext, 2);
    ReplaceFontInScore(score, session, settings, score.FontTable[2], TFont{"Optima", 13, 0, 1});
    EXPECT_EQ(header.piece.font, 3);   // slot 3 fell out of use and is reused
    EXPECT_EQ(onPage2.fulltext.ffnt, 3);
    EXPECT_EQ(score.FontTable[3].name, "Optima");
    // Several texts changed, yet the page is repainted just once.
    EXPECT_EQ(window.repaints, std::vector<EditDamage>{EditDamage::Page()});
    // The frame is a local, so it must be unset before it goes out of scope.
    SetFrame(nullptr);
}

TEST_F(FontTableTest, FontMarksAreMeasuredOncePerSlotAndSize)
{
    GlyphMetrics metrics;
    SetTextMetrics(&metrics);
    score.FontTable[2].size = 10;

    // Screen: dot rows 10..12, rule rows 20..21. Print: dot rows 30..36,
    // rule rows 60..66, measured on the threefold font.
    EXPECT_EQ(FontDotCentre(score, 2, 1), 11);
    const int drawsForOneFont = metrics.draws;
    EXPECT_EQ(drawsForOneFont, 4);   // two characters at two scales
    EXPECT_EQ(FontRuleThickness(score, 2, 1), 2);
    EXPECT_EQ(FontDotCentre(score, 2, 3), 33);
    EXPECT_EQ(FontRuleThickness(score, 2, 3), 7);
    EXPECT_EQ(metrics.draws, drawsForOneFont);

    ClearFontMarkCache();
    EXPECT_EQ(FontRuleThickness(score, 2, 3), 7);
    EXPECT_EQ(metrics.draws, 2 * drawsForOneFont);
}

TEST_F(FontTableTest, ASlotTakenByANewFontIsMeasuredAgain)
{
    GlyphMetrics metrics;
    SetTextMetrics(&metrics);
    MakeStaves(1);
    Text(1, otFulltext, 1);
    score.FontTable[2] = TFont{"Arial", 10, 0, 1};   // no longer used
    // This puts slot 2 into the cache at size 10, so that an outdated figure could show up below.
    EXPECT_EQ(FontRuleThickness(score, 2, 1), 2);

    // Slot 1 is the last used, so the new font overwrites slot 2. At size 20 the rule is 20 / 4 =
    // 5 rows thick; a 2 here would mean the old marks were kept.
    ASSERT_EQ(AddFont(score, TFont{"Arial", 20, 0, 1}), 2);
    EXPECT_EQ(FontRuleThickness(score, 2, 1), 5);
}

TEST_F(FontTableTest, GlyphRowsOfNothingDrawnAreMinusOne)
{
    GlyphMetrics metrics;
    SetTextMetrics(&metrics);
    // The four numbers are the first and last inked row at screen size, then the same at the
    // threefold size. Without any metrics installed they are -1 as well.
    EXPECT_EQ(MeasureGlyphRows(score.FontTable[2], 'x'), (TGlyphRows{-1, -1, -1, -1}));
    EXPECT_EQ(MeasureGlyphRows(score.FontTable[2], '.'), (TGlyphRows{10, 12, 30, 36}));
    SetTextMetrics(nullptr);
    EXPECT_EQ(MeasureGlyphRows(score.FontTable[2], '.'), (TGlyphRows{-1, -1, -1, -1}));
}

TEST_F(FontTableTest, MeasuringWithoutUnderscoresKeepsTheWholeWidth)
{
    GlyphMetrics metrics;
    SetTextMetrics(&metrics);
    struct Case {
        std::string text, shortened;
        int width;
    };
    // The width covers the text with its underscores, 10 per character, while the shortened text
    // loses the trailing ones. A text of nothing but underscores keeps one of them.
    const Case cases[] = {{"___", "_", 30}, {"la__", "la", 40}, {"la", "la", 20}, {"", "", 0}};
    for (const Case& c : cases) {
        // Starting from -1 shows that the width is really set, even to 0 for an empty text.
        int width = -1;
        std::string shortened;
        MeasureTextWithoutUnderscores(score.FontTable[2], c.text, width, shortened);
        EXPECT_EQ(shortened, c.shortened) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
    }
}

TEST_F(FontTableTest, FormatMeasurement)
{
    struct Case {
        double length;
        int terminology;
        std::string text;
    };
    // A length close to a whole number or a quarter is written as such: 4.7501 becomes 4 and three
    // quarters, 2.00005 becomes 2. 1.52 is too far from a half and gets three decimals. Below 1
    // the fraction sign stands without a leading 0. The fraction signs are single bytes, not
    // UTF-8.
    const Case cases[] = {
        {3.5, 0, "3\xBD crotchets"},
        {2, 0, "2 crotchets"},
        {1.3, 0, "1.300 crotchets"},
        {0.25, 0, "\xBC crotchets"},
        {0.5, 0, "\xBD crotchets"},
        {4.7501, 0, "4\xBE crotchets"},
        {2.00005, 0, "2 crotchets"},
        {1.52, 0, "1.520 crotchets"},
        {3.5, 1, "3\xBD quarter notes"},
        {2, 1, "2 quarter notes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMeasurement(c.length, std::uint8_t(c.terminology)), c.text) << c.length;
    }
}

namespace {

class FavouriteFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every slot gets a neutral use first, so only the slots set below can match a search.
        // Array index 2 is slot 3 in the comments of the tests.
        for (TFavouriteFont& f : settings.FavouriteFonts)
            f = TFavouriteFont{TFont{"Times New Roman", 12, 0, 1}, "Spare"};
        settings.FavouriteFonts[2] = {TFont{"Arial", 14, fsBold, 1}, "Chord Symbols"};
        settings.FavouriteFonts[4] = {TFont{"Georgia", 11, 0, 1}, "Lyrics"};
        settings.FavouriteFonts[6] = {TFont{"Verdana", 20, 0, 1}, "chords again"};
        // Size 0 marks a slot without a font. It stands before the real title font, so a search
        // that did not skip it would return Palatino.
        settings.FavouriteFonts[8] = {TFont{"Palatino", 0, 0, 1}, "TITLE"};
        settings.FavouriteFonts[9] = {TFont{"Garamond", 28, fsItalic, 1}, "title"};
        settings.FavouriteFonts[11] = {TFont{"Futura", 13, 0, 1}, "Composer and arranger"};
    }

    FrameSettings settings;
};

} // namespace

TEST_F(FavouriteFontTest, AWordFindsTheFirstSlotWhoseUseContainsIt)
{
    struct Case {
        const char* word;
        bool found;
        const char* name;   // the font afterwards
    };
    const Case cases[] = {
        {"chord", true, "Arial"},         // slot 3 before slot 7
        {"LYRIC", true, "Georgia"},       // case does not matter
        {"title", true, "Garamond"},      // slot 9 has no font
        {"piano", false, "Untouched"},
    };
    for (const Case& c : cases) {
        // A failed search must leave the caller's font as it was, which the name shows.
        TFont font{"Untouched", 9, 0, 1};
        EXPECT_EQ(FindFavouriteFont(settings, c.word, font), c.found) << c.word;
        EXPECT_EQ(font.name, c.name) << c.word;
    }
}

TEST_F(FavouriteFontTest, ImportedTitleAndComposerTakeTheFavouritesNamedSoOrTheirDefaults)
{
    const TFont title = ImportTitleFont(settings);
    EXPECT_EQ(title.name, "Garamond");
    EXPECT_EQ(title.size, 28);
    EXPECT_EQ(title.style, fsItalic);
    // "Composer and arranger" only contains the name: the default stands.
    const TFont composer = ImportComposerFont(settings);
    EXPECT_EQ(composer.name, "Times New Roman");
    EXPECT_EQ(composer.size, 12);
    EXPECT_EQ(composer.style, 0);

    // "Sub-title" contains the word but is not equal to it, so the title falls back to its default
    // of size 24. Importing compares the whole use, ignoring case, where FindFavouriteFont accepts
    // a part of it.
    settings.FavouriteFonts[9].usedFor = "Sub-title";
    settings.FavouriteFonts[11].usedFor = "composer";
    EXPECT_EQ(ImportTitleFont(settings).name, "Times New Roman");
    EXPECT_EQ(ImportTitleFont(settings).size, 24);
    EXPECT_EQ(ImportComposerFont(settings).name, "Futura");
}
