/*
 * Checks which staves a neaten extent covers, and that neatening and note alignment change just
 * those staves as an edit that undo takes back. The commands read the current stave and page from
 * the session. Their effects are seen in byte snapshots of the staves, in the undo count, in the
 * repaints and modified mark kept by the recorder on the session, and in the recorded warnings.
 * The recorder is cleared before each pass of a loop, because it goes on collecting repaints.
 */
#include "window/neaten_commands.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/notes_fixture.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Three systems: staves 1 and 2 on page 1, staves 3 and 4 on page 1, stave
// 5 alone on page 2; every stave with a bar of crotchets at uneven places.
class NeatenCommands : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        // Warnings go to the recorder from here on. TearDown takes the pointer back while the
        // boxes member still exists, so no pointer to a destroyed object remains.
        SetMessageBoxes(&boxes);
        UndoDepth = INT32_MAX;
        MakeSystemStaves({2, 2, 1}, 20, 600);
        const int pages[] = {1, 1, 1, 1, 2};
        for (int n = 1; n <= 5; ++n) {
            score.Stave(n).sy = 100 * n;
            score.Stave(n).pagen = std::uint16_t(pages[n - 1]);
            // The clef becomes object 1, the four notes objects 2 to 5 and the bar line object 6.
            // The tests below use these numbers directly: objects[3] is the note at 110.
            AddClef(n, 40, ckTreble);
            AddNote(n, 90, 0, durCrotchet);
            AddNote(n, 110, 0, durCrotchet);
            AddNote(n, 300, 0, durCrotchet);
            AddNote(n, 320, 0, durCrotchet);
            AddBar(n, 560);
        }
        session.CurStave = 1;
        UndoOpen();
        window.SetModified(false);
    }
    void TearDown() override
    {
        UndoClose();
        SetMessageBoxes(nullptr);
        NotesTest::TearDown();
    }

    // The modified mark and one repaint; undone, every byte is back.
    void ExpectOneUndoableEdit(const std::vector<std::vector<std::uint8_t>>& before, int undoBefore)
    {
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.repaints.size(), 1u);
        EXPECT_NE(StaveBytes(score), before);
        // An edit with justification may take several records, so undoing goes on until the count
        // is back where it stood.
        while (UndoCount > undoBefore)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before);
    }

    RepaintRecorder window{session};
    RecordingMessageBoxes boxes;
    PerformanceTiming timing;
};

TEST_F(NeatenCommands, ExtentsCoverTheirStaves)
{
    struct Case {
        int extent;
        int curStave;
        int page;
        int first, last;
    };
    // From stave 4 the system is staves 3 and 4; page 1 holds staves 1 to 4 and page 2 stave 5
    // alone. The extent neAllButLast leaves out stave 5, which here is the last system and the
    // last page at once.
    const Case cases[] = {
        {neThisSystem, 1, 1, 1, 2},  {neThisSystem, 4, 1, 3, 4}, {neThisPage, 1, 1, 1, 4},
        {neThisPage, 5, 2, 5, 5},    {neAllButLast, 1, 1, 1, 4}, {neWholeScore, 3, 1, 1, 5},
    };
    for (const Case& c : cases) {
        // Stave and page are set together, so that each row describes one consistent place in the
        // score.
        session.CurStave = std::uint16_t(c.curStave);
        session.SetCurrentPage(std::uint16_t(c.page));
        const StaveRange r = NeatenRange(score, session, c.extent);
        EXPECT_EQ(r.first, c.first) << c.extent << " from stave " << c.curStave;
        EXPECT_EQ(r.last, c.last) << c.extent << " from stave " << c.curStave;
    }
}

// Each extent neatens its own systems and no other, as one edit that undo
// takes back byte for byte; with right justify first as well.
TEST_F(NeatenCommands, NeatenIsOneUndoableEditOfItsRange)
{
    struct Case {
        int extent;
        bool justify;
        int lastChanged;
    };
    // The current stave is 1 throughout, so neThisSystem may change staves 1 and 2 and must leave
    // 3 to 5 alone.
    const Case cases[] = {
        {neThisSystem, false, 2},
        {neThisSystem, true, 2},
        {neAllButLast, false, 4},
        {neWholeScore, true, 5},
    };
    for (const Case& c : cases) {
        // Extent and justify are folded into one number for the trace: extent 2 with justify would
        // read 21.
        SCOPED_TRACE(c.extent * 10 + c.justify);
        session.SetCurrentPage(1);
        window.repaints.clear();
        window.SetModified(false);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        EXPECT_TRUE(NeatenNotes(score, session, timing, c.extent, c.justify, 0.5));
        const auto after = StaveBytes(score);
        // Both directions are checked: a stave up to lastChanged must differ from its snapshot and
        // a later one must not.
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(after[std::size_t(n - 1)] != before[std::size_t(n - 1)], n <= c.lastChanged) << "stave " << n;
        if (c.justify) {
            ExpectOneUndoableEdit(before, undoBefore);   // each justification is a step of its own
        } else {
            EXPECT_TRUE(window.Modified());
            EXPECT_EQ(window.repaints.size(), 1u);
            Undo(score, session);
            EXPECT_TRUE(StaveBytes(score) == before) << "one step takes it back";
        }
    }
    EXPECT_TRUE(boxes.messages().empty());
}

// A range without notes gets the warning, once, and nothing else happens.
TEST_F(NeatenCommands, NoNotesToNeaten)
{
    // The slots are blanked as well as cut off by nobj. The clef in slot 1 stays, so the stave
    // still has an object but no notes.
    for (int i = 2; i <= score.Stave(5).nobj; ++i)
        score.Stave(5).objects[i].typ = otNothing;
    score.Stave(5).nobj = 1;
    session.CurStave = 5;
    // Stave 5 is alone on page 2, so the range has nothing to neaten although the other four
    // staves still have their notes.
    session.SetCurrentPage(2);
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    EXPECT_FALSE(NeatenNotes(score, session, timing, neThisPage, false, 0.5));
    EXPECT_EQ(boxes.texts(MessageKind::Warning), (std::vector<std::string>{"No notes to neaten on these staves!"}));
    EXPECT_EQ(StaveBytes(score), before);
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.repaints.empty());
}

TEST_F(NeatenCommands, NoteAlignmentOverEachExtent)
{
    // Stave 2 and stave 4 each have their second note 3 pixels out.
    for (int n : {2, 4})
        score.Stave(n).objects[3].x = 113;
    struct Case {
        int extent;
        int moved;
        std::vector<int> staves;   // whose notes at 110..113 end on one x
    };
    // The count of moved notes covers the ones at 113 alone, since those at 110 are already
    // leftmost. Within a single stave there is no other stave to align with, so nothing moves, yet
    // the mark and the repaint are expected there too.
    const Case cases[] = {
        {aeThisStave, 0, {}},
        {aeThisSystem, 1, {1, 2}},
        {aeWholeScore, 2, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        window.repaints.clear();
        window.SetModified(false);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        // The notes at 113 go to the leftmost x of their system, 110, and not to a point between
        // 110 and 113.
        EXPECT_EQ(AlignNotes(score, session, c.extent, 5, false, false), c.moved);
        for (int n : c.staves)
            EXPECT_EQ(Val(score.Stave(n).objects[3].x), 110) << "stave " << n << " to the leftmost";
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.repaints.size(), 1u);
        Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before) << "one step takes it back";
        EXPECT_EQ(UndoCount, undoBefore);
    }
}

} // namespace
