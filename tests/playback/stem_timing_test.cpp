#include "playback/stem_timing.h"

#include "model/notes_fixture.h"

#include <functional>
#include <vector>

namespace {

class StemTiming : public NotesTest {
protected:
    std::vector<int> Marked(const std::function<ByteSet(const TStave&)>& notes = playback::TwoVoiceNotes)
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
    EXPECT_EQ(Marked([](const TStave& stave) { return playback::LowerVoiceNotes(stave); }), (std::vector<int>{3}));
}

// The upper voice falls a crotchet short of its bar: it waits for the
// lower at the bar line, and the next bar's voices start afresh there, so
// the lower voice's second crotchet there is its own, not the upper's.
TEST_F(StemTiming, AVoiceShortOfItsBarWaitsForTheOtherAtTheBarLine)
{
    MakeStaves(2);
    // Stave 1 with its bar line, stave 2 (a lower stave of the system) the
    // same notes without one.
    for (int s : {1, 2}) {
        AddNote(s, 10, 4, durCrotchet, stemUp);        // 1
        AddNote(s, 10, -4, durMinim, stemDown);        // 2
        N(s, 2).dots = 1;
        AddNote(s, 20, 4, durCrotchet, stemUp);        // 3: the bar's last note above
        AddNote(s, 40, 4, durMinim, stemUp);           // 4
        AddNote(s, 40, -4, durCrotchet, stemDown);     // 5
        AddNote(s, 50, -4, durCrotchet, stemDown);     // 6
        AddNote(s, 60, 4, durCrotchet, stemUp);        // 7: a chord of both
        AddNote(s, 60, -4, durCrotchet, stemDown);     // 8
    }
    AddBar(1, 35);
    EXPECT_EQ(Marked([](const TStave& stave) { return playback::LowerVoiceNotes(stave); }),
              (std::vector<int>{2, 5, 6}));
    // A lower stave takes the bar lines of its system's top stave; without
    // them the voices seem to meet after the minim at 40.
    const ByteSet lower = playback::LowerVoiceNotes(score.Stave(2), &score.Stave(1));
    EXPECT_TRUE(lower.test(6));
    EXPECT_FALSE(playback::LowerVoiceNotes(score.Stave(2)).test(6));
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
