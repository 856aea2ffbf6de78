#include "playback/hunt_the_piano.h"

#include "model/score_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HuntThePianoTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        score.FontTable[0].size = 10;
        score.FontTable[1].size = 24;
    }
    void TearDown() override
    {
        score.FontTable[0].size = 0;
        score.FontTable[1].size = 0;
        ScoreTest::TearDown();
    }
    // Systems of the given sizes, staves 100 units apart, each with a
    // treble clef.
    void Systems(const std::vector<int>& sizes)
    {
        MakeSystemStaves(sizes, 20, 700);
        for (int n = 1; n <= score.NStaves; ++n) {
            score.Stave(n).sy = 100 * n;
            SetClef(n, ckTreble);
        }
    }
    void SetClef(int n, int kind)
    {
        TScoreObject& clef = score.Stave(n).nobj ? score.Stave(n).objects[1] : Append(n, otClef, 30);
        clef.clef.clef = std::uint8_t(kind);
    }
    // A text of the font (0: 10 points, 1: 24 points) three stave spaces
    // below the stave's middle line.
    void TextBelow(int n, int font)
    {
        TScoreObject& text = Append(n, otPageText, 200);
        text.y = score.Stave(n).sy + 24;
        text.piece.font = std::uint8_t(font);
    }
    std::vector<int> Braced()
    {
        std::vector<int> braced;
        for (int n = 1; n <= score.NStaves; ++n)
            if (score.Stave(n).brace)
                braced.push_back(n);
        return braced;
    }
};

TEST_F(HuntThePianoTest, ScoresItCannotWorkOnChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<int> systems;
        int braced;   // 0: none
        int result;
    };
    const Case cases[] = {
        {"one system", {3}, 1, hrOneSystem},
        {"no brace in the first system", {3, 3}, 0, hrNoBraceInFirstSystem},
        {"only the first system's last stave braced", {3, 3}, 3, hrNoBraceInFirstSystem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        Systems(c.systems);
        if (c.braced)
            score.Stave(c.braced).brace = true;
        const std::vector<int> before = Braced();
        EXPECT_EQ(HuntThePiano(score, 1, score.NStaves), c.result);
        EXPECT_EQ(Braced(), before);
    }
}

TEST_F(HuntThePianoTest, TheClefsOfThePairWinOverAStaveWithLyrics)
{
    // System 1: voice, piano upper (treble), piano lower (bass). System 2:
    // voice with lyrics, then the piano pair without braces, then a cello.
    Systems({3, 4});
    score.Stave(2).brace = true;
    SetClef(3, ckBass);
    SetClef(6, ckBass);
    SetClef(7, ckBass);
    TextBelow(4, 0);
    TextBelow(4, 0);
    TextBelow(4, 1);   // a large text is no lyric
    ASSERT_EQ(HuntThePiano(score, 1, score.NStaves), hrDone);
    EXPECT_EQ(Braced(), (std::vector<int>{2, 5}));
    EXPECT_TRUE(score.Stave(5).bthru);
    EXPECT_TRUE(score.Stave(2).bthru);
}

TEST_F(HuntThePianoTest, ABracedStaveWithoutContinuingClefsStillWinsOverNothing)
{
    Systems({2, 3, 3});
    score.Stave(1).brace = true;
    score.Stave(4).brace = true;   // braced, though the pair's clefs do not continue
    SetClef(4, ckBass);
    ASSERT_EQ(HuntThePiano(score, 1, score.NStaves), hrDone);
    // System 3 is all treble and unbraced: no pair continues bass over
    // treble, and the first candidate wins the tie.
    EXPECT_EQ(Braced(), (std::vector<int>{1, 4, 6}));
}

TEST_F(HuntThePianoTest, ASystemOfOneStaveLosesTheTrackAndKeepsWhatWasDone)
{
    Systems({2, 3, 1, 2});
    score.Stave(1).brace = true;
    score.Stave(3).brace = true;
    score.Stave(4).brace = true;
    SetClef(3, ckBass);   // stave 3 over 4 breaks the treble-treble pair
    EXPECT_EQ(HuntThePiano(score, 1, score.NStaves), hrTrackLost);
    EXPECT_EQ(Braced(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(score.Stave(4).bthru);
    EXPECT_FALSE(score.Stave(7).bthru) << "the systems after the lost track are left alone";
}

// A piano duet: each system holds two keyboard parts, the Primo's pair above
// the Secondo's. Each pair of the first system is followed through the
// systems, and neither loses its brace to the other.
TEST_F(HuntThePianoTest, EveryBracedPairOfTheFirstSystemIsFollowed)
{
    struct Case {
        const char* name;
        std::vector<int> laterBraces;   // the second system's braced staves before the hunt
    };
    const Case cases[] = {
        {"both pairs braced already", {5, 7}},
        {"the second system unbraced", {}},
        {"only the upper pair of the second system braced", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        Systems({4, 4});
        for (int n : {2, 4, 6, 8})
            SetClef(n, ckBass);
        score.Stave(1).brace = true;
        score.Stave(3).brace = true;
        for (int n : c.laterBraces)
            score.Stave(n).brace = true;
        ASSERT_EQ(HuntThePiano(score, 1, score.NStaves), hrDone);
        EXPECT_EQ(Braced(), (std::vector<int>{1, 3, 5, 7}));
        for (int n : {1, 3, 5, 7})
            EXPECT_TRUE(score.Stave(n).bthru) << "stave " << n;
    }
}

} // namespace
