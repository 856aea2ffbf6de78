// Compacting and merging the font table.
#include "files/font_compaction.h"

#include "model/fonts.h"
#include "model/score.h"

#include <gtest/gtest.h>

namespace {

// Gives each font slot from 1 up a name made from its own number, so that after compaction the
// name in a slot shows where the font came from.
class FontCompaction : public testing::Test {
protected:
    void SetUp() override
    {
        ResetScore(score);
        score.FontTable.fill(TFont{"", 8, 0, 1});
        for (int i = 1; i < FontTableSize; ++i)
            score.FontTable[i] = TFont{"Font" + std::to_string(i), 10, 0, 1};
        AllocateStave(score, 0);
        AllocateStave(score, 1);
        score.NStaves = 1;
    }
    void TearDown() override { ResetScore(score); }

    // Appends an object and returns it for further changes. Objects are numbered from 1, hence the
    // increment before use. Full texts keep their font and attributes in other fields than the
    // remaining text types; bit 0x80 marks a continuation in both.
    TScoreObject& Text(int stave, int type, int font, bool continuation = false)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = std::uint8_t(type);
        if (type == otFulltext) {
            o.fulltext.ffnt = std::uint8_t(font);
            o.fulltext.fatt = continuation ? 0x80 : 0;
        } else {
            o.piece.font = std::uint8_t(font);
            o.piece.tatt = continuation ? 0x80 : 0;
        }
        return o;
    }

    Score score;
};

TEST_F(FontCompaction, UsedSlotsAreNumberedWithoutGaps)
{
    Text(0, otHeadertext, 3);
    Text(1, otFulltext, 7);
    Text(1, otPageText, 0);
    TScoreObject& piece = Text(1, otPageText, 9, true);   // its font comes from its head
    // This entry describes Font3, which moves to slot 1. It must be cleared, or whatever font
    // takes slot 3 later would inherit its marks.
    FontMarkCache[3].dotCentre1 = 5;
    int count = -1;
    CompactFontTable(score, count);
    // Slots 3 and 7 become 1 and 2. Slot 0 stays where it is and is not counted, and neither is
    // the continuation's 9, which is set to 0.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(score.Stave(0).objects[1].piece.font, 1);
    EXPECT_EQ(score.Stave(1).objects[1].fulltext.ffnt, 2);
    EXPECT_EQ(score.Stave(1).objects[2].piece.font, 0);
    EXPECT_EQ(piece.piece.font, 0);
    EXPECT_EQ(score.FontTable[1].name, "Font3");
    EXPECT_EQ(score.FontTable[2].name, "Font7");
    EXPECT_TRUE(score.FontsInUse.test(1) && score.FontsInUse.test(2));
    EXPECT_FALSE(score.FontsInUse.test(0) || score.FontsInUse.test(3));
    EXPECT_EQ(FontMarkCache[3], TFontMarks{});
}

TEST_F(FontCompaction, ScoreWithoutStavesIsLeftAlone)
{
    Text(0, otHeadertext, 3);
    score.NStaves = 0;
    int count = 17;
    CompactFontTable(score, count);
    // The odd starting value shows that the count is not even written when there are no staves.
    EXPECT_EQ(count, 17);
    EXPECT_EQ(score.Stave(0).objects[1].piece.font, 3);
}

TEST_F(FontCompaction, EqualFontsAreMerged)
{
    score.FontTable[4] = TFont{"Arial", 12, fsBold, 1};
    // Differs from slot 4 in letter case and in the last field, yet counts as the same font; slot
    // 8 differs in size and stays separate.
    score.FontTable[6] = TFont{"ARIAL", 12, fsBold, 0};
    score.FontTable[8] = TFont{"Arial", 14, fsBold, 1};
    Text(1, otFulltext, 4);
    Text(1, otFulltext, 6);
    Text(1, otPageText, 8);
    int count = 0;
    MergeDuplicateFonts(score, count);
    // Merging also closes the gaps: slots 4 and 6 both become 1, and slot 8 becomes 2.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(score.Stave(1).objects[1].fulltext.ffnt, 1);
    EXPECT_EQ(score.Stave(1).objects[2].fulltext.ffnt, 1);
    EXPECT_EQ(score.Stave(1).objects[3].piece.font, 2);
    EXPECT_EQ(score.FontTable[2].size, 14);
}

} // namespace
