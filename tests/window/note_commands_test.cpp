/*
 * Exercises three groups of commands: beaming the two selected notes, turning stems, and nudging
 * the angle of a curve. A test adds notes, calls Settle to pack them and clear the recorder, and
 * then sets the selection or the focus in the session, where the commands look for it. Results are
 * read from the link and stem fields of the notes, the undo count, the repaints and the status
 * texts. Settle has to come before the byte snapshot, so that packing done by a command does not
 * show up as a difference.
 */
#include "window/note_commands.h"

#include "model/frame.h"
#include "model/notes_fixture.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace notecmd;

namespace {

class StatusRecorder : public FrameServices {
public:
    // Keeps the texts in order of arrival; the curve test reads the last one.
    void SetStatusDefaults(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Two joined staves of one system.
class NoteCommands : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        // The commands reach the recorder through this frame pointer, which TearDown sets back to
        // null before the frame member is destroyed.
        SetFrame(&frame);
        UndoDepth = INT32_MAX;
        MakeSystemStaves({2}, 0, 1000);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        session.CurStave = 1;
        UndoOpen();
    }
    void TearDown() override
    {
        UndoClose();
        SetFrame(nullptr);
        NotesTest::TearDown();
    }
    void Select(std::vector<std::pair<int, int>> entries)
    {
        // Entry 0 is a filler: the selected notes start at index 1, and SelectionCount leaves the
        // filler out.
        session.Selection.assign(1, TSelectionEntry{});
        for (auto [s, i] : entries)
            session.Selection.push_back({std::uint16_t(s), std::uint8_t(i)});
        session.SelectionCount = std::int32_t(entries.size());
    }
    // Brings the score to the state a command expects, packed and with stave extents worked out,
    // and then forgets the repaints and the mark that belong to the preparation.
    void Settle()
    {
        for (int n = 1; n <= score.NStaves; ++n) {
            PackStave(score, session, n, true);
            RecalcStaveExtents(score, score.Stave(n));
        }
        window.repaints.clear();
        window.SetModified(false);
    }
    void Focus(int stave, int object)
    {
        session.FocusStave = stave;
        session.FocusObject = object;
    }
    // The modified mark and one repaint; undone, every byte is back.
    void ExpectOneUndoableEdit(const std::vector<std::vector<std::uint8_t>>& before, int undoBefore)
    {
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.repaints.size(), 1u);
        EXPECT_NE(StaveBytes(score), before);
        // Goes back record by record to the starting count, so the helper also serves commands
        // that write more than one.
        while (UndoCount > undoBefore)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before);
    }

    RepaintRecorder window{session};
    StatusRecorder frame;
};

// The beam links of a note: b_lf, b_rt and the four cross-stave flags.
struct Links {
    int lf, rt, bup, bdn, oup, odn;
    bool operator==(const Links&) const = default;
};
Links LinksOf(const TNoteData& n) { return {n.b_lf, n.b_rt, n.b_bup, n.b_bdn, n.boup, n.bodn}; }

} // namespace

// ---------------------------------------------------------------------------
// Beams between the two selected notes

TEST_F(NoteCommands, CrossStaveBeamJoinsFromTheLeftNote)
{
    // Links are listed as left, right, then the flags b_bup, b_bdn, boup, bodn. With the upper
    // note on the left, a points right to object 1 of stave 2 and carries bodn, while b points
    // back and carries b_bup. With the lower note on the left the roles swap: b carries boup and a
    // carries b_bdn.
    struct Case {
        const char* what;
        int staveA, xA, staveB, xB;
        Links a, b;   // after the command
    } const cases[] = {
        {"one stave", 1, 100, 1, 200, {0, 2, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {"upper note left", 1, 100, 2, 200, {0, 1, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 0}},
        {"lower note left", 1, 200, 2, 100, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // A fresh score for each row. The calls stay balanced, since the last SetUp is closed by
        // the TearDown that runs after the test.
        TearDown();
        SetUp();
        const int a = AddNote(c.staveA, c.xA, 0);
        const int b = AddNote(c.staveB, c.xB, 0);
        Settle();
        Select({{c.staveA, a}, {c.staveB, b}});
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        ASSERT_TRUE(CrossStaveBeamSelected(score, session)) << c.what;
        EXPECT_EQ(LinksOf(N(c.staveA, a)), c.a) << c.what;
        EXPECT_EQ(LinksOf(N(c.staveB, b)), c.b) << c.what;
        const auto joined = StaveBytes(score);
        const int undoJoined = UndoCount;
        // The same command again breaks the beam.
        ASSERT_TRUE(CrossStaveBeamSelected(score, session)) << c.what;
        EXPECT_EQ(LinksOf(N(c.staveA, a)), (Links{})) << c.what;
        EXPECT_EQ(LinksOf(N(c.staveB, b)), (Links{})) << c.what;
        EXPECT_TRUE(window.Modified()) << c.what;
        EXPECT_EQ(window.repaints.size(), 2u) << c.what;
        // Undone in two stages: first back to the joined beam, then to the score without it, so
        // that breaking and joining are each shown to be undoable.
        while (UndoCount > undoJoined)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == joined) << c.what;
        while (UndoCount > undoBefore)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before) << c.what;
    }
}

TEST_F(NoteCommands, CrossStaveBeamRefusesCloseNotesAndOtherSelections)
{
    // The first selection is refused although it holds two notes, because 100 and 110 are only 10
    // apart. The other two fail by their number of notes, one and three.
    const int a = AddNote(1, 100, 0);
    const int b = AddNote(2, 110, 0);
    const int c = AddNote(1, 300, 0);
    AddNote(2, 300, 0);
    Settle();
    const auto before = StaveBytes(score);
    for (const std::vector<std::pair<int, int>>& selection :
         std::vector<std::vector<std::pair<int, int>>>{{{1, a}, {2, b}}, {{1, a}}, {{1, a}, {1, c}, {2, b}}}) {
        Select(selection);
        EXPECT_FALSE(CrossStaveBeamSelected(score, session)) << selection.size();
    }
    EXPECT_TRUE(StaveBytes(score) == before);
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(UndoCount, 0);
}

TEST_F(NoteCommands, ANewBeamLetsGoOfTheOldPartners)
{
    // a beams on to c; beaming a to b instead leaves c beamed to nothing,
    // and b's old partner d lets go of b.
    const int a = AddNote(1, 100, 0);
    const int b = AddNote(1, 200, 0);
    const int c = AddNote(1, 300, 0);
    const int d = AddNote(2, 150, 0);
    Beam(1, a, c);
    // Beam links notes of one stave, so the beam from d up to b is written by hand: d points right
    // with boup, b points left with b_bdn.
    N(2, d).b_rt = std::uint8_t(b);
    N(2, d).boup = 1;
    N(1, b).b_lf = std::uint8_t(d);
    N(1, b).b_bdn = 1;
    Settle();
    // a already beams on: the command breaks that beam.
    Select({{1, a}, {1, b}});
    // Although b is selected, a's existing beam decides: the command takes away the link between a
    // and c and leaves b with its partner d.
    ASSERT_TRUE(CrossStaveBeamSelected(score, session));
    EXPECT_EQ(LinksOf(N(1, a)), (Links{}));
    EXPECT_EQ(LinksOf(N(1, c)), (Links{}));
    EXPECT_EQ(N(1, b).b_lf, d);
    // Now a beams to b; d no longer names b.
    ASSERT_TRUE(CrossStaveBeamSelected(score, session));
    EXPECT_EQ(LinksOf(N(1, a)), (Links{0, b, 0, 0, 0, 0}));
    // Here a and d both have index 1 on their own staves, so b_lf alone cannot tell them apart.
    // The cleared b_bdn flag shows that b now points to a on its own stave.
    EXPECT_EQ(LinksOf(N(1, b)), (Links{a, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LinksOf(N(2, d)), (Links{}));
}

// ---------------------------------------------------------------------------
// Stems

TEST_F(NoteCommands, OptimisedStemsAreOneUndoableEdit)
{
    // The beamed pair at pitches 5 and 4 has its stems up and the note at -3 has its stem down.
    // The command turns all three, which gives the count of 3.
    const int a = AddNote(1, 100, 5, durQuaver, stemUp);
    const int b = AddNote(1, 130, 4, durQuaver, stemUp);
    AddNote(1, 200, -3, durCrotchet, stemDown);
    Beam(1, a, b);
    Settle();
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    EXPECT_EQ(OptimiseStaveStems(score, session, 1), 3);
    EXPECT_EQ(N(1, 1).s, stemDown);
    EXPECT_EQ(N(1, 2).s, stemDown);
    EXPECT_EQ(N(1, 3).s, stemUp);
    ExpectOneUndoableEdit(before, undoBefore);

    // Nothing to change: no undo record, no mark.
    N(1, 1).s = N(1, 2).s = stemDown;
    // The undo above brought the wrong stems back, so the right ones are set by hand before the
    // command is tried again.
    N(1, 3).s = stemUp;
    Settle();
    const int undoNow = UndoCount;
    EXPECT_EQ(OptimiseStaveStems(score, session, 1), 0);
    EXPECT_EQ(UndoCount, undoNow);
    EXPECT_FALSE(window.Modified());
}

TEST_F(NoteCommands, ReversedStemTakesItsBeamGroupAlong)
{
    // Each note starts with its stem up. In the stems column 0 means still up and 1 means turned
    // down; the columns are the notes at 100, 130, 160 and 300, then the second note of the chord
    // at 130. The focus is a position in that same order, counted from 1.
    struct Case {
        const char* what;
        bool crossStave;    // the group's last note beams on to stave 2
        int focus;
        std::vector<int> stems;
    } const cases[] = {
        {"a group on one stave turns as one, its chords too", false, 2, {1, 1, 1, 0, 1}},
        {"a group across staves: the note alone", true, 2, {0, 1, 0, 0, 0}},
        {"a chord member without links goes over alone", false, 5, {0, 0, 0, 0, 1}},
        {"a note without a beam", false, 4, {0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const int a = AddNote(1, 100, -4, durQuaver, stemUp);
        const int b = AddNote(1, 130, -2, durQuaver, stemUp);
        const int d = AddNote(1, 160, 0, durQuaver, stemUp);
        AddNote(1, 300, 0, durCrotchet, stemUp);
        AddNote(1, 130, 3, durQuaver, stemUp);   // in b's chord
        Beam(1, a, b);
        Beam(1, b, d);
        if (c.crossStave) {
            // This note on stave 2 continues the beam of the group's last note. That link is
            // enough to make the command turn the focused note alone.
            const int e = AddNote(2, 190, 0, durQuaver, stemUp);
            N(1, d).b_rt = std::uint8_t(e);
            N(1, d).bodn = 1;
            N(2, e).b_lf = std::uint8_t(d);
            N(2, e).b_bup = 1;
        }
        Settle();
        // Packing orders the chord at 130 by pitch: find the notes again.
        std::vector<int> order;
        // The chord member at pitch 3 is left out here and added last, so the order matches the
        // columns of the table.
        for (int x : {100, 130, 160, 300})
            for (int i = 1; i <= score.Stave(1).nobj; ++i)
                if (score.Stave(1).objects[i].x == x && (x != 130 || N(1, i).p == -2))
                    order.push_back(i);
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (score.Stave(1).objects[i].x == 130 && N(1, i).p == 3)
                order.push_back(i);
        Focus(1, order[std::size_t(c.focus - 1)]);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        ASSERT_TRUE(ReverseFocusStem(score, session)) << c.what;
        std::vector<int> stems;
        for (int i : order)
            stems.push_back(N(1, i).s);
        EXPECT_EQ(stems, c.stems) << c.what;
        ExpectOneUndoableEdit(before, undoBefore);
    }
}

// ---------------------------------------------------------------------------
// Curves

TEST_F(NoteCommands, CurveAngleNudgeShowsTheAngle)
{
    int first = 0;
    for (int k = 0; k < 3; ++k) {
        TScoreObject& o = Append(1, otCurve, 100 + 20 * k);
        o.curve.cgrad = 90;
        // The append has already counted the new object, so nobj is its own index and the
        // neighbours are nobj - 1 and nobj + 1. A 0 marks the ends of the chain.
        o.curve.c_lf = std::uint8_t(k == 0 ? 0 : score.Stave(1).nobj - 1);
        o.curve.c_rt = std::uint8_t(k == 2 ? 0 : score.Stave(1).nobj + 1);
        first = first ? first : score.Stave(1).nobj;
    }
    Settle();
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    Focus(1, first);
    // From 90 the nudge goes on to -90, so the angle wraps round instead of stopping.
    EXPECT_TRUE(NudgeFocusCurveAngle(score, session, false));
    EXPECT_EQ(score.Stave(1).objects[first].curve.cgrad, -90);
    EXPECT_EQ(frame.texts.back(), "-90");
    ExpectOneUndoableEdit(before, undoBefore);

    // A middle point: nothing changes, the score is marked all the same.
    window.SetModified(false);
    Focus(1, first + 1);
    // The return value reports whether the angle changed. The status text and the modified mark
    // come even when it did not, but no undo record does.
    EXPECT_FALSE(NudgeFocusCurveAngle(score, session, true));
    EXPECT_EQ(score.Stave(1).objects[first + 1].curve.cgrad, 90);
    EXPECT_EQ(frame.texts.back(), "90");
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(UndoCount, undoBefore);
}
