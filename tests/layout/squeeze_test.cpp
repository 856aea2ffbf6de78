#include "layout/squeeze.h"

#include "layout/windowed_notes_fixture.h"
#include "model/services.h"
#include "model/stave_bytes.h"
#include "model/text_objects.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(SqueezeColumnsTest, OccupiedColumnsKeepTheirWidthAndFreeOnesShrinkEvenly)
{
    // 300 occupied columns (320..619) of 0..1000, squeezed to 800 from a left
    // end of 0: the free columns shrink by (800 - 300) / (1000 - 300).
    SqueezeColumns columns(1000);
    columns.MarkSqueezeColumns(340, 639);
    ASSERT_EQ(columns.Occupied(), 300);
    columns.Map(0, (800.0 - 300) / (1000.0 - 300));

    EXPECT_EQ(columns.MapColumn(320), 229);                       // 320 x 5/7, rounded
    EXPECT_EQ(columns.MapColumn(620) - columns.MapColumn(320), 300);
    EXPECT_EQ(columns.MapColumn(1000), 800);
    EXPECT_EQ(columns.MapColumn(0), 0);                           // outside 1..b: kept
    EXPECT_EQ(columns.MapColumn(1001), 1001);
    EXPECT_EQ(columns.MapColumn(-5), -5);
}

TEST(SqueezeColumnsTest, MarksAreClippedToTheColumns)
{
    SqueezeColumns columns(100);
    columns.MarkSqueezeColumns(5, 30);      // columns 0..10
    columns.MarkSqueezeColumns(110, 500);   // columns 90..100
    EXPECT_EQ(columns.Occupied(), 22);
    EXPECT_TRUE(columns.IsOccupied(0));
    EXPECT_FALSE(columns.IsOccupied(11));
    EXPECT_TRUE(columns.IsOccupied(100));
}

class Squeezing : public WindowedNotesTest {
protected:
};

// Texts 7 pixels a character wide.
class SevenPixelMetrics : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return 7 * int(text.size()); }
};

// Lyrics keep their width through a squeeze while the glyphs and the words
// fit: squeezing the notes closer than the words are wide would push each
// word into the next.
TEST_F(Squeezing, LyricsKeepTheirWidthWhileTheyFit)
{
    SevenPixelMetrics metrics;
    SetTextMetrics(&metrics);
    MakeOneStave(200, 30, 780);
    std::vector<int> notes, words;
    for (int k = 0; k < 8; ++k) {
        const int x = 100 + 60 * k;
        notes.push_back(AddNote(1, x, 0, durCrotchet));
        TScoreObject& word = Append(1, otFulltext, x + 5 - 24);   // "morning", 49 wide, centred under the head
        word.y = 244;
        word.fulltext.fstr = "morning";
        word.role = trLyrics;
        word.align = taCentre;
        words.push_back(score.Stave(1).nobj);
    }
    ASSERT_TRUE(SqueezeStaves(score, 1, 1, 560, 432));
    const TStave& s = score.Stave(1);
    for (std::size_t k = 0; k < words.size(); ++k) {
        const int x = s.objects[words[k]].x;
        if (k > 0) {
            EXPECT_LE(s.objects[words[k - 1]].x + 49, x) << k;
        }
        EXPECT_EQ(x, s.objects[notes[k]].x + 5 - 24) << "the word stays under its note";
    }
    EXPECT_LE(Val(s.objects[notes.back()].x), 432);
    SetTextMetrics(nullptr);
}

TEST_F(Squeezing, TheMusicNarrowsBetweenItsGlyphs)
{
    MakeSystemStaves({2}, 30, 780);
    const int a = AddNote(1, 100, 0, durCrotchet);
    const int b = AddNote(1, 300, 0, durCrotchet);
    const int c = AddNote(1, 500, 0, durCrotchet);
    TScoreObject& line = Append(1, otLine, 300);
    line.line.relx = 200;
    const int lineIndex = score.Stave(1).nobj;
    TScoreObject& fixed = Append(2, otPageText, 400);
    fixed.piece.tatt = 1 << tfImmobile;
    const int lower = AddNote(2, 300, 0, durCrotchet);

    ASSERT_TRUE(SqueezeStaves(score, 1, 2, 600, 400));

    const TStave& s = score.Stave(1);
    const int na = s.objects[a].x;
    const int nb = s.objects[b].x;
    const int nc = s.objects[c].x;
    EXPECT_LT(na, 100);
    EXPECT_GT(na, 30);
    EXPECT_LE(nc, 400);
    // Equal bars of equal glyphs stay equal, up to the rounding of the
    // positions.
    EXPECT_NEAR(nc - nb, nb - na, 1);
    EXPECT_LT(nc - nb, 200);
    // The line still runs from the second note to the third.
    EXPECT_EQ(s.objects[lineIndex].x, nb);
    EXPECT_EQ(Val(s.objects[lineIndex].line.relx), nc - nb);
    // The lower stave moves through the same map; immobile texts stay.
    EXPECT_EQ(score.Stave(2).objects[lower].x, nb);
    EXPECT_EQ(score.Stave(2).objects[1].typ, otPageText);
    EXPECT_EQ(Val(score.Stave(2).objects[1].x), 400);
}

TEST_F(Squeezing, WithoutAFreeColumnNothingMoves)
{
    struct Case {
        const char* name;
        int b;
        int c;
    };
    // Crotchets every 4 pixels from 10 to 130 leave no column free.
    const Case cases[] = {
        {"every column occupied", 120, 100},
        {"old right end at the left end", 30, 20},
        {"old right end left of the left end", 10, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FreshScore();
        MakeOneStave(200, 30, 780);
        for (int x = 10; x <= 130; x += 4)
            AddNote(1, x, 0, durCrotchet);
        const auto before = StaveBytes(score);

        EXPECT_FALSE(SqueezeStaves(score, 1, 1, k.b, k.c));

        EXPECT_EQ(StaveBytes(score), before);
    }
}

} // namespace
