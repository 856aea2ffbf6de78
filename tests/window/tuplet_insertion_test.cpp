/*
 * Exercises inserting a tuplet between two selected notes of one stave and checks the stave, the
 * message boxes, the modified flag and the undo ring afterwards. The fixture builds and packs a
 * small stave, then the selection is made and TupletEnds turns it into a pair of object indices,
 * which InsertTuplet or TupletBeamAllowed takes with the user's answers. Selections hold indices,
 * so they have to be made once the stave is complete. Successful edits are compared note by note
 * and then undone; refused ones must leave the stave record's bytes unchanged.
 */
#include "window/tuplet_insertion.h"

#include "model/measures.h"
#include "model/object_creation.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/stave_bytes.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tuplets;

namespace {

// The defaulted comparison covers every field, so comparing two vectors of these fails on a
// missing, extra or displaced note as well as on a wrong value.
struct NoteSeen {
    int x;
    int p;
    int d;
    int stem;
    std::uint16_t dm;
    bool operator==(const NoteSeen&) const = default;
};

// A stave of quavers: the two ends at 100 and 220 (positions 0 and -1), one
// note between them at 150 (position 3) and one beyond at 300 (position 8).
class TupletInsertionTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // The depth has to be set before UndoOpen, since a depth of 0 left in this global would
        // open no ring and the undo checks would have nothing to work on.
        UndoDepth = INT32_MAX;
        MakeOneStave(100, 0, 1000);
        UndoOpen();
    }
    void TearDown() override
    {
        UndoClose();
        ScoreTest::TearDown();
    }

    // A secondStem of -1 gives the second end the same stem as the others. A secondX of 130 puts
    // the note at 150 outside the pair instead of between its ends.
    void Build(int stem, int secondX = 220, int secondStem = -1)
    {
        AddNote(100, 0, stem);
        AddNote(150, 3, stem);
        AddNote(secondX, -1, secondStem < 0 ? stem : secondStem);
        AddNote(300, 8, stem);
        PackStave(score, session, 1, true);
        // Cleared last, so that a modified flag seen later comes from the edit under test and not
        // from building the stave.
        window.SetModified(false);
    }
    void AddNote(int x, int p, int stem)
    {
        TScoreObject& o = Append(1, otNote, x);
        o.note.d = durQuaver;
        o.note.p = std::int8_t(p);
        o.note.s = std::uint8_t(stem);
        // A starting value unlike the ratios the tests expect: a note that still holds 257
        // afterwards was left out of the tuplet.
        o.note.dm = 257;
    }
    // Objects count from 1, which leaves 0 free to mean that no object stands at x. The first
    // match wins, whatever its type.
    int IndexAt(int x)
    {
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (score.Stave(1).objects[i].x == x)
                return i;
        return 0;
    }
    // The selection: the notes at x1 and x2, in that order.
    void Select(int x1, int x2)
    {
        // Slot 0 is a filler: the two chosen notes go into slots 1 and 2, and SelectionCount
        // leaves the filler out.
        session.Selection.assign(1, TSelectionEntry{});
        session.Selection.push_back({1, std::uint8_t(IndexAt(x1))});
        session.Selection.push_back({1, std::uint8_t(IndexAt(x2))});
        session.SelectionCount = 2;
    }
    // Objects of other types are skipped, so a tuplet number added to the stave doesn't disturb
    // the comparison. The notes come in stave order.
    std::vector<NoteSeen> Notes()
    {
        std::vector<NoteSeen> notes;
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            const TScoreObject& o = score.Stave(1).objects[i];
            if (o.typ == otNote)
                notes.push_back({o.x, o.note.p, o.note.d, o.note.s, o.note.dm});
        }
        return notes;
    }
    // The x of each note of the beam chain that starts at x.
    std::vector<int> BeamChainFrom(int x)
    {
        std::vector<int> chain;
        // A link of 0 ends the chain. The limit of 10 stops the walk if damaged links form a loop;
        // the longest chain expected here has 4 notes.
        for (int i = IndexAt(x); i != 0 && chain.size() < 10; i = score.Stave(1).objects[i].note.b_rt)
            chain.push_back(score.Stave(1).objects[i].x);
        return chain;
    }

    ScoreWindow window{session};
};

TEST_F(TupletInsertionTest, NewNotesFillTheGapEvenlyBeyondTheNotesBetweenAndUndoRestoresTheStave)
{
    struct Case {
        const char* what;
        int stem;
        TTupletAnswers answers;
        std::vector<NoteSeen> notes;   // in x order, after the edit
        std::vector<int> chain;        // beamed from the first end
    };
    // The first argument is the number of notes and the second the number whose time they take, in
    // the same order as the first two answers.
    const std::uint16_t r32 = std::uint16_t(MakeTimeSig(3, 2));
    const std::uint16_t r43 = std::uint16_t(MakeTimeSig(4, 3));
    const std::uint16_t r54 = std::uint16_t(MakeTimeSig(5, 4));
    // The answers end with whether to beam and whether the last note belongs to the tuplet.
    // Without the last note the gap is divided by the count: 120 / 3 = 40 gives 140 and 180, and
    // 120 / 5 = 24 gives 124 to 196. With it, one interval fewer is needed: 120 / (4 - 1) = 40.
    // Stems up place new notes 2 above the highest of 0, 3 and -1, at 5; stems down 2 below the
    // lowest, at -3. The note at 300 has position 8 but lies outside the ends, so it doesn't
    // count.
    const Case cases[] = {
        {"3 in 2, stems up, beamed: two new notes above the highest",
         stemUp,
         {3, 2, true, false},
         {{100, 0, durQuaver, stemUp, r32},
          {140, 5, durQuaver, stemUp, r32},
          {150, 3, durQuaver, stemUp, 257},
          {180, 5, durQuaver, stemUp, r32},
          {220, -1, durQuaver, stemUp, 257},
          {300, 8, durQuaver, stemUp, 257}},
         {100, 140, 180}},
        {"4 in 3 with the last note: it takes the ratio and the beam",
         stemUp,
         {4, 3, true, true},
         {{100, 0, durQuaver, stemUp, r43},
          {140, 5, durQuaver, stemUp, r43},
          {150, 3, durQuaver, stemUp, 257},
          {180, 5, durQuaver, stemUp, r43},
          {220, -1, durQuaver, stemUp, r43},
          {300, 8, durQuaver, stemUp, 257}},
         {100, 140, 180, 220}},
        {"5 in 4, stems down, not beamed: four notes below the lowest",
         stemDown,
         {5, 4, false, false},
         {{100, 0, durQuaver, stemDown, r54},
          {124, -3, durQuaver, stemDown, r54},
          {148, -3, durQuaver, stemDown, r54},
          {150, 3, durQuaver, stemDown, 257},
          {172, -3, durQuaver, stemDown, r54},
          {196, -3, durQuaver, stemDown, r54},
          {220, -1, durQuaver, stemDown, 257},
          {300, 8, durQuaver, stemDown, 257}},
         {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeOneStave(100, 0, 1000);
        Build(c.stem);
        // The whole record is kept because Notes() shows only some fields; beam links and objects
        // other than notes must come back too.
        const auto before = StaveRecordBytes(score, 1);
        const int undoBefore = UndoCount;
        Select(220, 100);   // right note first: the ends come in x order
        const auto ends = TupletEnds(score, session);
        ASSERT_TRUE(ends);
        EXPECT_EQ(Val(score.Stave(1).objects[ends->first].x), 100);
        EXPECT_EQ(Val(score.Stave(1).objects[ends->second].x), 220);
        ASSERT_TRUE(InsertTuplet(score, session, *ends, c.answers));
        EXPECT_EQ(Notes(), c.notes);
        EXPECT_EQ(BeamChainFrom(100), c.chain);
        EXPECT_TRUE(window.Modified());
        // The whole insertion has to fit in one record, as the single Undo below must take back
        // new notes, ratios and beams together.
        EXPECT_EQ(UndoCount, undoBefore + 1);
        Undo(score, session);
        EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
    }
}

TEST_F(TupletInsertionTest, RefusalsWriteNothingAndNoUndoRecord)
{
    struct Case {
        const char* what;
        int secondX;
        int secondStem;
        int fill;           // objects added beyond the four notes
        bool endsFound;
        std::string message;
    };
    // Every insertion tried here is 3 in the time of 2 without the last note, so it would put in 2
    // notes. The room needed is 12 pixels for each of the 3 notes, 36 in all, and ends at 100 and
    // 130 leave 30. The full stave holds 4 + 245 = 249 added objects before the insertion.
    const Case cases[] = {
        {"stems differ", 220, stemDown, 0, false, "Stems must be in the same direction to operate this function"},
        {"30 pixels for 3 notes (36 needed)", 130, stemUp, 0, true, "Not enough room to put in 2 notes."},
        {"a stave that cannot take two more", 220, stemUp, 245, true, "Too many objects on stave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeOneStave(100, 0, 1000);
        Build(stemUp, c.secondX, c.secondStem);
        // The fill starts at x 400, right of all the notes, so it uses up slots without coming
        // between the ends.
        for (int i = 0; i < c.fill; ++i)
            Append(1, otAccidental, 400 + i);
        RecordingMessageBoxes boxes;
        // Taken after the fill, which would otherwise count as a change made by the refused
        // insertion.
        const auto before = StaveRecordBytes(score, 1);
        const int undoBefore = UndoCount;
        Select(100, c.secondX);
        const auto ends = TupletEnds(score, session);
        EXPECT_EQ(bool(ends), c.endsFound);
        // Differing stems are already refused by TupletEnds; the other cases get their ends and
        // are turned down by InsertTuplet. Either way exactly one message is expected.
        if (ends) {
            EXPECT_FALSE(InsertTuplet(score, session, *ends, {3, 2, true, false}));
        }
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(StaveRecordBytes(score, 1) == before);
        EXPECT_EQ(UndoCount, undoBefore);
        EXPECT_FALSE(window.Modified());
    }
}

// Two notes in all with the last included: nothing to put in, however close
// they stand; the two become the tuplet (a duplet in 6/8) and its number
// prints over them, as over the notes of every inserted tuplet.
TEST_F(TupletInsertionTest, TheTwoNotesAloneBecomeTheTupletWithItsNumber)
{
    struct Case {
        const char* what;
        int secondX;
        TTupletAnswers answers;
        int number;
        int notes;
    };
    // With the last note included, count - 2 notes are put in: none for a count of 2, which leaves
    // the 4 built notes, and one for a count of 3, which makes 5. In the cases with an end at 220
    // the note at 150 stays and is part of that total.
    const Case cases[] = {
        {"2 in the time of 3, ends 30 apart", 130, {2, 3, false, true}, 2, 4},
        {"2 in the time of 3, ends 120 apart", 220, {2, 3, true, true}, 2, 4},
        {"3 in the time of 2 puts one note in", 220, {3, 2, true, true}, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeOneStave(100, 0, 1000);
        Build(stemUp, c.secondX);
        RecordingMessageBoxes boxes;
        Select(100, c.secondX);
        const auto ends = TupletEnds(score, session);
        ASSERT_TRUE(ends);
        ASSERT_TRUE(InsertTuplet(score, session, *ends, c.answers));
        EXPECT_TRUE(boxes.texts().empty());
        const std::uint16_t ratio = std::uint16_t(MakeTimeSig(c.answers.count, c.answers.timeOf));
        // The indices are looked up again by x, because an insertion can shift the objects and
        // make those in ends out of date.
        EXPECT_EQ(Val(score.Stave(1).objects[IndexAt(100)].note.dm), ratio);
        EXPECT_EQ(Val(score.Stave(1).objects[IndexAt(c.secondX)].note.dm), ratio);
        EXPECT_EQ(int(Notes().size()), c.notes);
        int numbers = 0;
        // Each comparison adds 0 or 1, so the total also catches a number printed twice.
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            numbers += score.Stave(1).objects[i].typ == otSymbolRow && score.Stave(1).objects[i].sy == TupletDigitCode(c.number);
        EXPECT_EQ(numbers, 1);
    }
}

TEST_F(TupletInsertionTest, BeamsAreOfferedForNotesShorterThanACrotchet)
{
    Build(stemUp);
    Select(100, 220);
    const TTupletEnds ends = *TupletEnds(score, session);
    // The last argument tells whether the last note joins the tuplet; its duration matters only
    // then. A crotchet as second end therefore rules out the beam with true but not with false,
    // while a crotchet as first end rules it out even with false.
    EXPECT_TRUE(TupletBeamAllowed(score, ends, false));
    EXPECT_TRUE(TupletBeamAllowed(score, ends, true));
    // Changing a duration in place moves no object, so the indices in ends stay valid for the
    // checks that follow.
    score.Stave(1).objects[ends.second].note.d = durCrotchet;
    EXPECT_TRUE(TupletBeamAllowed(score, ends, false));
    EXPECT_FALSE(TupletBeamAllowed(score, ends, true));
    score.Stave(1).objects[ends.first].note.d = durCrotchet;
    EXPECT_FALSE(TupletBeamAllowed(score, ends, false));
}

} // namespace
