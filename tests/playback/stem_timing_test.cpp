#include "playback/stem_timing.h"

#include "model/notes_fixture.h"

#include <vector>

namespace {

class StemTiming : public NotesTest {
protected:
    std::vector<int> Marked(ByteSet (*notes)(const TStave&) = playback::TwoVoiceNotes)
    {
        const ByteSet set = notes(score.Stave(1));
        std::vector<int> out;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (set.test(std::size_t(i)))
                out.push_back(i);
        return out;
    }
};

} // namespace

TEST_F(StemTiming, TwoVoicesRunFromWhereTheyMeetUntilTheyMeetAgain)
{
    MakeStaves(1);
    AddNote(1, 10, 4, durCrotchet, stemUp);       // 1: one voice
    AddNote(1, 20, 4, durCrotchet, stemUp);       // 2: both voices start
    AddNote(1, 20, -4, durMinim, stemDown);       // 3
    AddNote(1, 30, 5, durCrotchet, stemUp);       // 4: both have used a minim
    AddNote(1, 40, 3, durCrotchet, stemUp);       // 5: a new passage
    AddNote(1, 40, -3, durCrotchet, stemDown);    // 6
    AddNote(1, 50, 0, durCrotchet, stemAuto);     // 7: one voice again
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4, 5, 6}));
    // The lower voice moves in a rhythm of its own over the first passage
    // only: the second, of one x, is a chord of both voices.
    EXPECT_EQ(Marked(playback::LowerVoiceNotes), (std::vector<int>{3}));
}

TEST_F(StemTiming, NotesOfTwoVoicesKeepTheirStems)
{
    MakeStaves(1);
    AddNote(1, 10, 2, durCrotchet, stemUp);
    AddNote(1, 10, -4, durCrotchet, stemDown);
    AddNote(1, 20, -3, durCrotchet, stemDown);
    ByteSet all;
    for (int i = 1; i <= 3; ++i)
        all.set(std::size_t(i));
    EXPECT_EQ(playback::AutoStemsOfStave(score, 1, all), 1);
    EXPECT_EQ(N(1, 1).s, stemUp);
    EXPECT_EQ(N(1, 2).s, stemDown);
    EXPECT_EQ(N(1, 3).s, stemUp);
    EXPECT_EQ(playback::AutoStemDirectionsRange(score, 1, 1), 0);
}
