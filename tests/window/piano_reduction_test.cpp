/*
 * Builds small choir scores, runs AddPianoReduction on them and checks the two piano staves it
 * adds below the voices of a system. MakeChoir lays out the staves and opens the undo ring, the
 * call under test works on score and session, and Notes, Count and Clefs then read the result back
 * stave by stave. The expected numbers rest on MakeChoir's layout, where a voice's place in its
 * system is also the position of its notes, so a change there shifts them. Further tests check
 * that one undo reverts a reduction of several systems and that a refused request reports an error
 * and changes nothing.
 */
#include "window/piano_reduction.h"

#include "layout/pagination.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/notes_fixture.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What a stave holds, independent of where the page puts it: each object's
// type, x, height above the stave's middle line and data.
using ObjectImage = std::tuple<int, int, int, std::vector<std::uint8_t>>;
std::vector<ObjectImage> StaveContents(const Score& score, int stave)
{
    std::vector<ObjectImage> image;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i) {
        const TScoreObject& o = s.objects[i];
        // The height is taken relative to sy so that moving a whole stave on the page does not
        // count as a change: a text at y 120 on a stave at 80 and the same text at 140 on a stave
        // at 100 both give 40.
        image.emplace_back(o.typ, Val(o.x), o.y - s.sy, std::vector<std::uint8_t>(o.data, o.data + sizeof o.data));
    }
    return image;
}

// Systems of vocal staves, each stave with a clef, a 4/4 time signature,
// two crotchets, a lyric and a dynamic; the bar line on the system's first
// stave. Voice k's notes stand at position k (stem down, as entered).
class PianoReductionTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        // UndoDepth lives outside the fixture, so its value is kept here for TearDown to put back;
        // otherwise the raised limit would carry over into later tests.
        savedUndoDepth = UndoDepth;
        UndoDepth = INT32_MAX;
    }
    void TearDown() override
    {
        // Unwinds SetUp in reverse: the ring is closed first, then the depth goes back, then the
        // base fixture is torn down.
        UndoClose();
        UndoDepth = savedUndoDepth;
        NotesTest::TearDown();
    }

    // The clef list is indexed by place within a system and starts again for each one, so it needs
    // at least as many entries as the largest system has staves; spare entries are ignored. With
    // systems {4, 3}, stave 5 is the first of its system and takes clefs[0].
    void MakeChoir(const std::vector<int>& systems, const std::vector<int>& clefs)
    {
        MakeSystemStaves(systems, 20, 600);
        int n = 1;
        for (int size : systems) {
            for (int k = 0; k < size; ++k, ++n) {
                // Set before the objects are added, because the text and the dynamic below take
                // their y from it.
                score.Stave(n).sy = 80 * n;
                AddClef(n, 30, clefs[std::size_t(k)]);
                AddTime(n, 70, 4, 4);
                AddNote(n, 100, k + 1, durCrotchet, stemDown);
                AddNote(n, 200, k + 1, durCrotchet, stemDown);
                Append(n, otText, 100).y = score.Stave(n).sy + 40;
                Append(n, otDynamic, 100).y = score.Stave(n).sy + 30;
                if (k == 0)
                    AddBar(n, 400);
            }
        }
        for (int s = 1; s <= score.NStaves; ++s)
            StaveRefresh(score, session, s);
        PaginateSystems(score, session, window.PageImageHeight());
        session.CurStave = 1;
        // The ring is opened and the modified flag cleared once the score is built, so UndoCount
        // and Modified() in the tests reflect the reduction and not the set-up.
        UndoOpen();
        window.SetModified(false);
    }

    // The notes of the stave as (x, position, stem, rest), in object order.
    std::vector<std::tuple<int, int, int, bool>> Notes(int stave)
    {
        std::vector<std::tuple<int, int, int, bool>> notes;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
            const TScoreObject& o = score.Stave(stave).objects[i];
            if (o.typ == otNote)
                notes.emplace_back(Val(o.x), o.note.p, o.note.s, bool(o.note.rest));
        }
        // Sorts by x, then position, stem and rest, so expected lists have to be written in that
        // order whatever order the reduction stores its notes in. At x 100, position 1 comes
        // before position 2.
        std::sort(notes.begin(), notes.end());
        return notes;
    }
    int Count(int stave, int type)
    {
        int count = 0;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            count += score.Stave(stave).objects[i].typ == type ? 1 : 0;
        return count;
    }
    std::vector<int> Clefs(int stave)
    {
        std::vector<int> clefs;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otClef)
                clefs.push_back(score.Stave(stave).objects[i].clef.clef);
        return clefs;
    }

    RepaintRecorder window{session};
    // Collects the messages, so that a test can check that none appeared or compare the exact text
    // of a refusal.
    RecordingMessageBoxes boxes;
    std::int32_t savedUndoDepth = 0;
};

// Soprano and alto keep their treble positions 1 and 2. Going from treble to bass clef at the same
// pitch adds 12 positions and dropping an octave takes off 7, so the tenor's 3 becomes 8, while
// the bass, already in bass clef, stays at 4.
TEST_F(PianoReductionTest, FourVoicesGoTwoToAPianoStaveWithTheTenorAnOctaveDown)
{
    MakeChoir({4}, {ckTreble, ckTreble, ckTreble, ckBass});
    // Marks the last vocal stave so that the checks below can see the break move to stave 6, the
    // new end of the system.
    score.Stave(4).pagebreak = 1;
    std::vector<std::vector<ObjectImage>> voices;
    for (int s = 1; s <= 4; ++s)
        voices.push_back(StaveContents(score, s));

    // The range names stave 1 alone, yet the reduction covers the whole system that stave belongs
    // to: staves 1 to 4 are read, and 5 and 6 are added after them.
    ASSERT_TRUE(AddPianoReduction(score, session, 1, 1, rtSATB));
    EXPECT_TRUE(boxes.messages().empty());
    ASSERT_EQ(score.NStaves, 6);
    EXPECT_EQ(GetStaveGroup(score, 1), (StaveRange{1, 6}));
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(StaveContents(score, s), voices[std::size_t(s - 1)]) << "vocal stave " << s << " is left as it was";

    // Upper: soprano stems up, alto stems down, the soprano's clef and time.
    using Note = std::tuple<int, int, int, bool>;
    EXPECT_EQ(Notes(5), (std::vector<Note>{{100, 1, stemUp, false},
                                           {100, 2, stemDown, false},
                                           {200, 1, stemUp, false},
                                           {200, 2, stemDown, false}}));
    EXPECT_EQ(Clefs(5), std::vector<int>{ckTreble});
    EXPECT_EQ(Count(5, otTimesig), 1);
    // Lower: the tenor in bass clef, five positions up; the bass stems down.
    EXPECT_EQ(Notes(6), (std::vector<Note>{{100, 4, stemDown, false},
                                           {100, 8, stemUp, false},
                                           {200, 4, stemDown, false},
                                           {200, 8, stemUp, false}}));
    EXPECT_EQ(Clefs(6), std::vector<int>{ckBass});
    // Lyrics, dynamics and the bar line are not carried over from the voices, and both new staves
    // take their left and right limits from the last vocal stave.
    for (int s : {5, 6}) {
        EXPECT_EQ(Count(s, otText) + Count(s, otDynamic) + Count(s, otBarline), 0) << "stave " << s;
        EXPECT_EQ(Val(score.Stave(s).minx), Val(score.Stave(4).minx));
        EXPECT_EQ(Val(score.Stave(s).maxx), Val(score.Stave(4).maxx));
        EXPECT_EQ(score.Stave(s).lines, 5);
    }
    // The system ends with the braced pair, which takes the page break.
    EXPECT_TRUE(score.Stave(4).join);
    // Stave 4 is joined to the piano staves but does not pass bthru on to them; within the piano
    // pair, stave 5 has both flags set. Stave 6 closes the group, so its join is off.
    EXPECT_FALSE(score.Stave(4).bthru);
    EXPECT_FALSE(score.Stave(4).pagebreak);
    EXPECT_TRUE(score.Stave(5).brace && score.Stave(5).join && score.Stave(5).bthru);
    EXPECT_FALSE(score.Stave(6).join);
    EXPECT_TRUE(score.Stave(6).pagebreak);
    EXPECT_TRUE(window.Modified());
    // However many staves the command adds or alters, it asks for a single repaint.
    EXPECT_EQ(window.repaints.size(), 1u);
}

// With three voices the first two share stave 4, which gives it 2 + 2 notes, and the third has
// stave 5 to itself. It gets its stems up as the upper voice of that stave, although it was
// entered with stems down.
TEST_F(PianoReductionTest, ThreeVoicesLeaveTheThirdAloneOnTheLowerStave)
{
    MakeChoir({3}, {ckTreble, ckTreble, ckBass});
    ASSERT_TRUE(AddPianoReduction(score, session, 1, 1, rtSATB));
    ASSERT_EQ(score.NStaves, 5);
    using Note = std::tuple<int, int, int, bool>;
    // The third voice is in bass clef already: it keeps its positions.
    EXPECT_EQ(Notes(5), (std::vector<Note>{{100, 3, stemUp, false}, {200, 3, stemUp, false}}));
    EXPECT_EQ(Clefs(5), std::vector<int>{ckBass});
    EXPECT_EQ(Count(4, otNote), 4);
}

// For this choir type the two treble voices are the ones that change clef, an octave down:
// positions 1 and 2 become 6 and 7 by the same shift of five. The two bass voices keep 3 and 4.
TEST_F(PianoReductionTest, TenorsAndBassesBothReadInBassClef)
{
    MakeChoir({4}, {ckTreble, ckTreble, ckBass, ckBass});
    ASSERT_TRUE(AddPianoReduction(score, session, 1, 1, rtTTBB));
    using Note = std::tuple<int, int, int, bool>;
    EXPECT_EQ(Clefs(5), std::vector<int>{ckBass});
    EXPECT_EQ(Clefs(6), std::vector<int>{ckBass});
    EXPECT_EQ(Notes(5), (std::vector<Note>{{100, 6, stemUp, false},
                                           {100, 7, stemDown, false},
                                           {200, 6, stemUp, false},
                                           {200, 7, stemDown, false}}));
    EXPECT_EQ(Notes(6), (std::vector<Note>{{100, 3, stemUp, false},
                                           {100, 4, stemDown, false},
                                           {200, 3, stemUp, false},
                                           {200, 4, stemDown, false}}));
}

TEST_F(PianoReductionTest, OtherChoirsKeepTheirClefs)
{
    MakeChoir({4}, {ckTreble, ckTreble, ckTreble, ckBass});
    ASSERT_TRUE(AddPianoReduction(score, session, 1, 1, rtOther));
    EXPECT_EQ(Clefs(6), std::vector<int>{ckTreble});
    // Element 0 is the lowest position at x 100, so the third voice still stands at 3, without the
    // shift of five it gets under rtSATB.
    EXPECT_EQ(std::get<1>(Notes(6)[0]), 3);
}

// Rests of one value at one place merge on the middle line; rests of other
// values keep to their voice's side. A tied note bends its tie away from
// the other voice, or away from its stem when alone.
TEST_F(PianoReductionTest, RestsMergeAndTiesBendAwayFromTheOtherVoice)
{
    MakeChoir({4}, {ckTreble, ckTreble, ckBass, ckBass});
    // Voices 1 and 2 get equal rests, which can merge into one, while voices 3 and 4 get a minim
    // against a crotchet, which have to stay apart.
    AddRest(1, 300, durCrotchet);
    AddRest(2, 300, durCrotchet);
    AddRest(3, 300, durMinim);
    AddRest(4, 300, durCrotchet);
    for (int s = 1; s <= 4; ++s) {
        const int first = AddNote(s, 340, s, durCrotchet, stemDown);
        const int second = AddNote(s, 380, s, durCrotchet, stemDown);
        // A tie is stored as a pair of object indices within the stave: t_rt of the first note
        // names the second, and t_lf of the second names the first. Both ends must be set.
        N(s, first).t_rt = std::uint8_t(second);
        N(s, second).t_lf = std::uint8_t(first);
    }
    // Entered with the stem up on purpose: as the lower voice of its piano stave it is turned stem
    // down even where no other voice sounds, and the tie has to follow the new stem.
    const int lone = AddNote(4, 480, 4, durCrotchet, stemUp);
    const int loneTied = AddNote(4, 520, 4, durCrotchet, stemUp);
    N(4, lone).t_rt = std::uint8_t(loneTied);
    N(4, loneTied).t_lf = std::uint8_t(lone);
    // MakeChoir refreshed the staves before these rests and ties existed, so they are refreshed
    // again ahead of the reduction.
    for (int s = 1; s <= 4; ++s)
        StaveRefresh(score, session, s);

    ASSERT_TRUE(AddPianoReduction(score, session, 1, 1, rtOther));
    using Note = std::tuple<int, int, int, bool>;
    std::vector<Note> upperRests, lowerRests;
    for (const Note& n : Notes(5))
        if (std::get<3>(n))
            upperRests.push_back(n);
    for (const Note& n : Notes(6))
        if (std::get<3>(n))
            lowerRests.push_back(n);
    EXPECT_EQ(upperRests, (std::vector<Note>{{300, 0, stemUp, true}}));
    // The upper voice's minim is moved to 5 and the lower voice's crotchet to -5, while the merged
    // rest in the upper stave sits at 0.
    EXPECT_EQ(lowerRests, (std::vector<Note>{{300, -5, stemDown, true}, {300, 5, stemUp, true}}));
    for (int i = 1; i <= score.Stave(5).nobj; ++i) {
        const TScoreObject& o = score.Stave(5).objects[i];
        if (o.typ == otNote && o.x == 380) {
            EXPECT_EQ(bool(o.note.t_ov), o.note.s == stemUp) << "stem " << int(o.note.s);
        }
    }
    int loneTies = 0;
    for (int i = 1; i <= score.Stave(6).nobj; ++i) {
        const TScoreObject& o = score.Stave(6).objects[i];
        if (o.typ == otNote && o.x == 520) {
            ++loneTies;
            EXPECT_TRUE(o.note.t_ov) << "alone with its stem down, the tie is over";
        }
    }
    // Guards the loop above, which would pass without checking anything if no note were found at x
    // 520.
    EXPECT_EQ(loneTies, 1);
}

// Two systems of four become two of six, so the second system starts at stave 7 instead of 5, with
// its voices on 7 to 10 and its piano staves on 11 and 12. A piano stave holds two notes from each
// of its two voices, hence 4 against 2 on a vocal stave.
TEST_F(PianoReductionTest, TheWholeScoreReducesEverySystemOnceAndOneUndoTakesItAllBack)
{
    MakeChoir({4, 4}, {ckTreble, ckTreble, ckTreble, ckBass});
    const ScoreImage before = TakeScoreImage(score);
    const int undoBefore = UndoCount;
    ASSERT_TRUE(AddPianoReduction(score, session, 1, score.NStaves, rtSATB));
    ASSERT_EQ(score.NStaves, 12);
    EXPECT_EQ(GetStaveGroup(score, 1), (StaveRange{1, 6}));
    EXPECT_EQ(GetStaveGroup(score, 7), (StaveRange{7, 12}));
    for (int s : {5, 6, 11, 12})
        EXPECT_EQ(Count(s, otNote), 4) << "piano stave " << s;
    for (int s : {7, 8, 9, 10})
        EXPECT_EQ(Count(s, otNote), 2) << "vocal stave " << s;
    Undo(score, session);
    // A single Undo brings the count back to where it was, so the changes to both systems must
    // form one undo step.
    EXPECT_EQ(UndoCount, undoBefore);
    const ScoreImage after = TakeScoreImage(score);
    ASSERT_EQ(after.count, before.count);
    for (int s = 0; s < after.count; ++s) {
        if (after.bytes[s] != before.bytes[s]) {
            for (std::size_t b = 0; b < after.bytes[s].size(); ++b)
                if (after.bytes[s][b] != before.bytes[s][b]) {
                    ADD_FAILURE() << "stave " << s + 1 << " byte " << b;
                    break;
                }
        }
    }
}

// Stave 5 selects the second system, staves 5 to 7. Its two piano staves become 8 and 9, and the
// first system keeps its four staves.
TEST_F(PianoReductionTest, TheCurrentSystemAloneGainsItsPianoStaves)
{
    MakeChoir({4, 3}, {ckTreble, ckTreble, ckTreble, ckBass});
    ASSERT_TRUE(AddPianoReduction(score, session, 5, 5, rtSATB));
    ASSERT_EQ(score.NStaves, 9);
    EXPECT_EQ(GetStaveGroup(score, 1), (StaveRange{1, 4}));
    EXPECT_EQ(GetStaveGroup(score, 5), (StaveRange{5, 9}));
}

// Every refusal comes before anything changes: the score, its stave count
// and the undo ring stay as they were.
TEST_F(PianoReductionTest, RefusalsLeaveTheScoreUntouched)
{
    struct Case {
        const char* what;
        std::vector<int> systems;
        int extraNotes;   // on the first two staves of the last system
        const char* message;
    };
    const Case cases[] = {
        {"a system of two staves", {4, 2}, 0, "There must be 3 or 4 staves in all systems"},
        {"a system of five staves", {5}, 0, "There must be 3 or 4 staves in all systems"},
        {"too many objects for the upper piano stave of the second system", {4, 4}, 123,
         "The piano stave for staves 5 to 6 would hold more than 251 objects.\nNo piano reduction was made."},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeChoir(c.systems, {ckTreble, ckTreble, ckTreble, ckBass, ckBass});
        // First stave of the last system: with systems {4, 4} it is 8 - 4 + 1 = 5.
        const int top = score.NStaves - c.systems.back() + 1;
        for (int k = 0; k < c.extraNotes; ++k)
            for (int s : {top, top + 1})
                AddNote(s, 250 + k, 0, durQuaver);
        const ScoreImage before = TakeScoreImage(score);
        const int undoBefore = UndoCount;
        boxes.clear();
        window.SetModified(false);
        EXPECT_FALSE(AddPianoReduction(score, session, 1, score.NStaves, rtSATB)) << c.what;
        EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(TakeScoreImage(score), before) << c.what;
        EXPECT_EQ(UndoCount, undoBefore) << c.what;
        EXPECT_FALSE(window.Modified()) << c.what;
        // Pairs with the UndoOpen in MakeChoir, which runs again for the next case.
        UndoClose();
    }
}

} // namespace
