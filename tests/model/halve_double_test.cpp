/*
 * Checks halving and doubling of all note values, rests and time signatures over a range of
 * staves. Most tests go through HalveDouble, which asks before doubling, changes the staves that
 * can follow, reports the refused ones and leaves one undo step; a few call HalveDoubleStave for a
 * single stave. Byte snapshots from StaveBytes show whether a stave is untouched or fully
 * restored. An answer to the doubling question has to be queued before the call, because the
 * question comes up inside it.
 */
#include "model/halve_double.h"

#include "model/messages.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/stave_bytes.h"
#include "model/undo_notes_fixture.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Two staves of one system: stave 1 in 3/4 with a crotchet and two beamed
// quavers, stave 2 in common time with a minim and a crotchet rest.
class HalveDoubleTest : public UndoNotesTest {
protected:
    // Objects go in from left to right, and the numbers returned are kept so that the tests can
    // address them later.
    void BuildStaves() override
    {
        MakeSystemStaves({2}, 20, 600);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        time1 = AddTime(1, 60, 3, 4);
        crotchet = AddNote(1, 100, 0, durCrotchet);
        quaver1 = AddNote(1, 130, 1, durQuaver);
        quaver2 = AddNote(1, 150, 2, durQuaver);
        Beam(1, quaver1, quaver2);
        time2 = AddTime(2, 60, 0, 0);
        // Common time is held in spec while top and bot stay 0, so a change has to supply the
        // numerals 4/4 itself.
        score.Stave(2).objects[time2].timesig.spec = 1;
        minim = AddNote(2, 100, -1, durMinim);
        rest = AddRest(2, 150, durCrotchet);
        for (int s = 1; s <= 2; ++s)
            StaveRefresh(score, session, s);
    }
    TTimesigData& T(int stave, int i) { return score.Stave(stave).objects[i].timesig; }

    RepaintRecorder window{session};
    RecordingMessageBoxes boxes;
    int time1 = 0, crotchet = 0, quaver1 = 0, quaver2 = 0, time2 = 0, minim = 0, rest = 0;
};

TEST_F(HalveDoubleTest, HalvingShortensEveryValueAndDoublesTheDenominators)
{
    const HalveDoubleResult result = HalveDouble(score, session, 1, 2, true);
    EXPECT_EQ(result.outcome, HalveDoubleOutcome::Done);
    EXPECT_TRUE(result.refused.empty());
    EXPECT_TRUE(boxes.messages().empty()) << "halving asks nothing";
    EXPECT_EQ(T(1, time1).top, 3);
    EXPECT_EQ(T(1, time1).bot, 8);
    EXPECT_EQ(N(1, crotchet).d, durQuaver);
    EXPECT_EQ(N(1, quaver1).d, durSemiquaver);
    EXPECT_EQ(N(1, quaver1).b_rt, quaver2) << "the beam stays";
    // Common time becomes numbered 4/8.
    EXPECT_EQ(T(2, time2).spec, 0);
    EXPECT_EQ(T(2, time2).top, 4);
    EXPECT_EQ(T(2, time2).bot, 8);
    EXPECT_EQ(N(2, minim).d, durCrotchet);
    EXPECT_EQ(N(2, rest).d, durQuaver);
    EXPECT_TRUE(window.Modified());
    // Two staves changed, yet the window is repainted once.
    EXPECT_EQ(window.repaints.size(), 1u);
}

TEST_F(HalveDoubleTest, DoublingAfterYesLengthensAndUnbeamsNotesThatBecomeCrotchets)
{
    // Queued first, since HalveDouble shows its question before it changes anything.
    boxes.Answer(mrYes);
    EXPECT_EQ(HalveDouble(score, session, 1, 2, false).outcome, HalveDoubleOutcome::Done);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text, "In making notes twice the size you will lose beams on 8th notes/quavers. "
                                        "Do you wish to continue?");
    EXPECT_EQ(T(1, time1).bot, 2);
    EXPECT_EQ(N(1, crotchet).d, durMinim);
    EXPECT_EQ(N(1, quaver1).d, durCrotchet);
    // The quavers have become crotchets, which carry no beam, so the link is cleared at both ends:
    // b_rt on the left note and b_lf on the right one.
    EXPECT_EQ(N(1, quaver1).b_rt, 0);
    EXPECT_EQ(N(1, quaver2).b_lf, 0);
    // Common time becomes numbered 4/2.
    EXPECT_EQ(T(2, time2).spec, 0);
    EXPECT_EQ(T(2, time2).top, 4);
    EXPECT_EQ(T(2, time2).bot, 2);
}

TEST_F(HalveDoubleTest, TimeSignatureFormsFollowTheChange)
{
    struct Case {
        int top, bot, onefig, spec;
        bool halve;
        int wantTop, wantBot;
    };
    // Top stays and only the denominator moves: 6/8 doubled is 6/4. With spec 2 the sign counts as
    // 2/2, giving 2/4 or 2/1. A single number ignores the stored bottom figure: 5 with bot 9
    // halves to 5/2, as if it were 5/1. The last row reaches 128, the largest denominator produced
    // here.
    const Case cases[] = {
        {3, 4, 0, 0, true, 3, 8},   {3, 4, 0, 0, false, 3, 2},   {6, 8, 0, 0, false, 6, 4},
        {0, 0, 0, 1, true, 4, 8},   {0, 0, 0, 1, false, 4, 2},   {0, 0, 0, 2, true, 2, 4},
        {0, 0, 0, 2, false, 2, 1},  {5, 9, 1, 0, true, 5, 2},    {3, 64, 0, 0, true, 3, 128},
    };
    for (const Case& c : cases) {
        TTimesigData t{std::uint8_t(c.top), std::uint8_t(c.bot), std::uint8_t(c.onefig), std::uint8_t(c.spec)};
        T(1, time1) = t;
        // Works on one stave without a session, so no question is asked. The result tells whether
        // the stave could follow.
        ASSERT_TRUE(HalveDoubleStave(score, 1, c.halve));
        EXPECT_EQ(T(1, time1).top, c.wantTop) << c.top << "/" << c.bot << " spec " << c.spec;
        EXPECT_EQ(T(1, time1).bot, c.wantBot) << c.top << "/" << c.bot << " spec " << c.spec;
        EXPECT_EQ(T(1, time1).spec, 0);
        EXPECT_EQ(T(1, time1).onefig, 0);
    }
}

TEST_F(HalveDoubleTest, ValuesAtTheEndsOfTheScaleStay)
{
    // The shortest value cannot be halved nor the breve doubled. Such notes keep their value and
    // the call still succeeds, unlike a time signature at its limit, which makes the whole stave
    // refuse.
    N(1, crotchet).d = durHemidemisemiquaver;
    N(2, minim).d = durBreve;
    ASSERT_TRUE(HalveDoubleStave(score, 1, true));
    EXPECT_EQ(N(1, crotchet).d, durHemidemisemiquaver);
    ASSERT_TRUE(HalveDoubleStave(score, 2, false));
    EXPECT_EQ(N(2, minim).d, durBreve);
}

// Common time comes back as numbered 4/4; every other byte as it was.
TEST_F(HalveDoubleTest, HalvingThenDoublingGivesTheScoreBack)
{
    // Numbered 4/4 replaces the common-time sign, which would not return as a sign. It goes to 4/8
    // and back. The beamed quavers pass through semiquavers, so they are quavers again after the
    // doubling and keep their beam.
    T(2, time2) = TTimesigData{4, 4, 0, 0};
    const std::vector<std::vector<std::uint8_t>> before = StaveBytes(score);
    ASSERT_EQ(HalveDouble(score, session, 1, 2, true).outcome, HalveDoubleOutcome::Done);
    boxes.Answer(mrYes);
    ASSERT_EQ(HalveDouble(score, session, 1, 2, false).outcome, HalveDoubleOutcome::Done);
    EXPECT_TRUE(StaveBytes(score) == before);
}

TEST_F(HalveDoubleTest, DecliningTheDoublingQuestionChangesNothing)
{
    const std::vector<std::vector<std::uint8_t>> before = StaveBytes(score);
    // The count is compared with its earlier value, since the test only needs to know that
    // declining adds no step.
    const int undoBefore = UndoCount;
    boxes.Answer(mrNo);
    EXPECT_EQ(HalveDouble(score, session, 1, 2, false).outcome, HalveDoubleOutcome::Declined);
    EXPECT_TRUE(StaveBytes(score) == before);
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window.Modified());
}

TEST_F(HalveDoubleTest, OneUndoStepTakesTheChangeBack)
{
    const std::vector<std::vector<std::uint8_t>> before = StaveBytes(score);
    HalveDouble(score, session, 1, 2, true);
    EXPECT_NE(StaveBytes(score), before);
    // A single Undo has to restore both staves of the range.
    Undo(score, session);
    EXPECT_TRUE(StaveBytes(score) == before);
}

// A stave whose time signature cannot follow is left alone, named in a
// message; the others change. No denominator ever becomes 0 or wraps.
TEST_F(HalveDoubleTest, StavesWhoseTimeSignaturesCannotFollowAreRefused)
{
    struct Case {
        int bot, onefig;
        bool halve;
        const char* message;
    };
    // Halving 128 would give 256, which a byte stores as 0, and doubling a denominator of 1 would
    // leave 0 after whole-number division. A single number is refused for doubling even with 4
    // stored below it.
    const Case cases[] = {
        {128, 0, true, "Stave 1 was left as it was: a time signature with a denominator of 128 or more cannot "
                       "be halved."},
        {1, 0, false, "Stave 1 was left as it was: a time signature with a denominator of 1, or a single number, "
                      "cannot be doubled."},
        {4, 1, false, "Stave 1 was left as it was: a time signature with a denominator of 1, or a single number, "
                      "cannot be doubled."},
    };
    for (const Case& c : cases) {
        // The score carries over from round to round. Stave 1 is refused each time and gets its
        // next signature here, while the minim on stave 2 becomes a crotchet, then a minim again,
        // then a semibreve, so it differs from its previous value in every round.
        T(1, time1).bot = std::uint8_t(c.bot);
        T(1, time1).onefig = std::uint8_t(c.onefig);
        const std::vector<std::uint8_t> stave1 = StaveBytes(score)[0];
        const int stave2Value = N(2, minim).d;
        // Drops the last round's messages, so that the error list below holds this round's text
        // alone.
        boxes.clear();
        if (!c.halve)
            boxes.Answer(mrYes);
        const HalveDoubleResult result = HalveDouble(score, session, 1, 2, c.halve);
        // One refused stave does not turn the outcome into a failure as long as another stave
        // changed.
        EXPECT_EQ(result.outcome, HalveDoubleOutcome::Done);
        EXPECT_EQ(result.refused, std::vector<int>{1});
        EXPECT_TRUE(StaveBytes(score)[0] == stave1) << c.bot;
        EXPECT_NE(N(2, minim).d, stave2Value) << "the other stave changes";
        EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{c.message});
    }
}

TEST_F(HalveDoubleTest, ARangeOfOnlyRefusedStavesLeavesNoUndoStep)
{
    T(1, time1).bot = 128;
    const int undoBefore = UndoCount;
    const HalveDoubleResult result = HalveDouble(score, session, 1, 1, true);
    // With no stave left to change, the outcome is Nothing, and neither the undo ring nor the
    // modified mark is touched.
    EXPECT_EQ(result.outcome, HalveDoubleOutcome::Nothing);
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(HalveDoubleRefusalText({2, 5, 9}, true, 0),
              "Staves 2, 5 and 9 were left as they were: a time signature with a denominator of 128 or more "
              "cannot be halved.");
}

// A beam to the stave below is cut on both staves when only the upper one
// is doubled; undo gives both back.
TEST_F(HalveDoubleTest, DoublingCutsBeamsToOtherStavesAndUndoesThemToo)
{
    // The beam from quaver2 is extended by hand to a note on stave 2. Each end stores the other's
    // object number, and bodn and b_bup mark that the partner lies on the stave below or above.
    const int lower = AddNote(2, 170, 0, durQuaver);
    N(1, quaver2).b_rt = std::uint8_t(lower);
    N(1, quaver2).bodn = 1;
    N(2, lower).b_lf = std::uint8_t(quaver2);
    N(2, lower).b_bup = 1;
    StaveRefresh(score, session, 2);
    const std::vector<std::vector<std::uint8_t>> before = StaveBytes(score);
    boxes.Answer(mrYes);
    HalveDouble(score, session, 1, 1, false);
    EXPECT_EQ(N(1, quaver2).b_rt, 0);
    const TScoreObject* partner = nullptr;
    // The partner is found by its x position, so the check does not rely on its object number
    // staying the same after the edit.
    for (int i = 1; i <= score.Stave(2).nobj; ++i)
        if (score.Stave(2).objects[i].typ == otNote && score.Stave(2).objects[i].x == 170)
            partner = &score.Stave(2).objects[i];
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->note.b_lf, 0);
    EXPECT_EQ(partner->note.b_bup, 0);
    Undo(score, session);
    // Only stave 1 was in the range, but stave 2 lost a beam end as well, so the undo step has to
    // cover both.
    EXPECT_TRUE(StaveBytes(score) == before);
}

} // namespace
