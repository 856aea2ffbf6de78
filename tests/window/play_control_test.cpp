// The play dialog's choice turned into the builder's arguments.
#include "model/score_fixture.h"

#include "window/play_control.h"

namespace {

class PlayControlTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        saved_ = ScoreSettings;
        // Two pages: systems of 1 and 3 staves on page 1, of 2 on page 2;
        // staves 2 and 3 braced.
        MakeSystemStaves({1, 3, 2}, 10, 2000);
        for (int n = 1; n <= NStaves; ++n)
            Stave(n).pagen = n <= 4 ? 1 : 2;
    }
    void TearDown() override
    {
        ScoreSettings = saved_;
        ScoreTest::TearDown();
    }
    TScoreSettings saved_;
};

TEST_F(PlayControlTest, RangesOfTheCurrentStave)
{
    const struct {
        int range;
        bool andOn, repeats;
        int curStave, page;
        int first, last;
        bool toEnd, repeatsHeard, wholePiece;
    } cases[] = {
        {0, false, true, 3, 1, 3, 3, false, false, false},
        {2, false, false, 3, 1, 2, 4, false, false, false},
        {2, true, false, 3, 1, 2, 4, true, false, true},
        {0, true, false, 3, 1, 3, 3, true, false, false},
        {3, false, true, 6, 2, 5, 6, false, true, false},
        {3, false, true, 1, 1, 1, 1, false, true, false},
        {4, false, true, 5, 2, 1, 1, true, true, true},
        {4, true, false, 5, 2, 1, 1, true, false, true},
    };
    for (const auto& c : cases) {
        const PlayChoice choice{c.range, c.andOn, c.repeats, true, 7};
        const PerformanceOptions o = PlayOptions(choice, c.curStave, std::uint16_t(c.page), "x.mid", false);
        const std::string what = "range " + std::to_string(c.range) + " stave " + std::to_string(c.curStave);
        EXPECT_EQ(o.firstStave, c.first) << what;
        EXPECT_EQ(o.lastStave, c.last) << what;
        EXPECT_EQ(o.extent, c.range) << what;
        EXPECT_EQ(o.continueToEnd, c.toEnd) << what;
        EXPECT_EQ(o.repeats, c.repeatsHeard) << what;
        EXPECT_EQ(SavesWholePiece(choice), c.wholePiece) << what;
        EXPECT_TRUE(o.graceNotes);
        EXPECT_EQ(o.proximity, 7);
        EXPECT_EQ(o.fileName, "x.mid");
    }
}

TEST_F(PlayControlTest, AScoreWithoutATempoPlaysItsMarksAsWritten)
{
    for (const auto& [setting, tempo] : {std::pair{0, -120}, {90, 90}, {-60, -60}}) {
        ScoreSettings.tempo = std::int16_t(setting);
        EXPECT_EQ(PlayOptions({}, 1, 1, "", true).tempo, tempo) << setting;
    }
}

} // namespace
