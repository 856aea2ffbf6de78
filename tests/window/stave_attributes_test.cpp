// Writing the stave attributes dialog's answers back: what each answer
// changes in the stave and the staves around it, and that one undo step
// takes all of it back byte for byte.

#include "window/stave_attributes.h"

#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/notes_fixture.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Used for the window, for paginating the test score and for applying the answers, so that a
// different page length never causes a change in layout.
constexpr int PageLength = 700;

// Gives the dialog's code the surroundings it works in: recorded message boxes and repaints, frame
// services and an open undo ring. MakeScore builds the score that the tests change.
class StaveAttributesTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        window_.SetPageImageSize(800, PageLength);
        SetFrame(&frame_);
        UndoOpen();
    }
    void TearDown() override
    {
        UndoClose();
        // The frame is reached through a pointer to a member of this fixture, so the pointer is
        // cleared before the fixture goes away.
        SetFrame(nullptr);
        NotesTest::TearDown();
    }

    // Systems of two, three and two staves, named after their part, each
    // system's first stave holding two bar lines, every stave three notes.
    void MakeScore()
    {
        // The systems are staves 1-2, 3-5, 6-7 and 8-9. The first name is a filler because staves
        // count from 1.
        MakeSystemStaves({2, 3, 2, 2}, 10, 700);
        const char* names[] = {"", "Flute", "Oboe", "Flute", "Oboe", "Horn", "Flute", "Oboe", "Flute", "Oboe"};
        int y = 100;
        for (int n = 1; n <= score.NStaves; ++n) {
            TStave& s = score.Stave(n);
            s.sname = names[n];
            s.sy = y;
            s.miny = y - 38;
            s.maxy = y + 25;
            // A joined stave has the next one 80 below it, and the last of a system leaves 120:
            // the middles start as 100, 180, 300, 380.
            y += s.join ? 80 : 120;
            // True for the first stave of a system: the one above does not join it. Stave 1 is
            // tested first so that stave 0 is not read.
            if (n == 1 || !score.Stave(n - 1).join) {
                AddBar(n, 300);
                AddBar(n, 500);
            }
            // Three notes at x 150, 250 and 350, on positions -2, 0 and 2.
            for (int k = 0; k < 3; ++k)
                AddNote(n, 150 + 100 * k, 2 * k - 2);
        }
        // As a loaded score lies: packed, paginated, its bars numbered.
        for (int n = 1; n <= score.NStaves; ++n)
            StaveRefresh(score, session, n);
        PaginateSystems(score, session, PageLength);
        RenumberAllBars(score, session, PerformanceTiming());
    }

    // Counts the bar lines of stave `n`. Objects run from 1 up to and including `nobj`.
    int Barlines(int n)
    {
        int count = 0;
        for (int i = 1; i <= score.Stave(n).nobj; ++i)
            count += score.Stave(n).objects[i].typ == otBarline;
        return count;
    }

    RecordingMessageBoxes boxes_;
    RepaintRecorder window_{session};
    FrameServices frame_;
};

TEST_F(StaveAttributesTest, EachAnswerReachesTheScoreAndOneUndoTakesItBack)
{
    // `answer` changes the dialog's values as a user would, and `check` looks at the score once
    // they have been applied.
    struct Case {
        const char* name;
        int stave;
        std::function<void(StaveAttributes&)> answer;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"the stave's own values", 3,
         [](StaveAttributes& a) {
             a.name = "Cor anglais";
             a.transpose = -7;
             a.instrumentUp = 70;
             a.instrumentDown = 69;
             a.uniformVolume = true;
             a.invisible = true;
             a.lines = 1;
             a.barNumbers = true;
         },
         [this] {
             const TStave& s = score.Stave(3);
             EXPECT_EQ(s.sname.str(), "Cor anglais");
             EXPECT_EQ(s.xpose, -7);
             EXPECT_EQ(s.midiU, 70);
             EXPECT_EQ(s.midiD, 69);
             EXPECT_TRUE(s.uvol && s.invisible && s.showbn);
             EXPECT_EQ(s.lines, 1);
             // Stave 6 is a Flute like stave 3 was, so it would be the one to change if the
             // answers spread without being asked to.
             EXPECT_EQ(score.Stave(6).sname.str(), "Flute");   // no replicate
             EXPECT_EQ(score.Stave(6).midiU, 0);
         }},
        {"joining two systems moves the lower bar lines up", 2,
         [](StaveAttributes& a) {
             a.join = true;
             a.brace = true;
             a.squareBrace = true;
         },
         [this] {
             EXPECT_TRUE(score.Stave(2).join && score.Stave(2).brace && score.Stave(2).sqbrace);
             // Staves 1-2 and 3-5 have become one system of five.
             EXPECT_EQ(GetStaveGroup(score, 1).last, 5);
             EXPECT_EQ(Barlines(3), 0);
             // Two and not four: both systems had bar lines at 300 and 500, and the joined system
             // must not hold them twice.
             EXPECT_EQ(Barlines(1), 2);
         }},
        {"separating hands the bar lines to the stave below", 1,
         [](StaveAttributes& a) { a.join = false; },
         [this] {
             EXPECT_FALSE(score.Stave(1).join);
             // Stave 2 had no bar lines of its own while stave 1 headed the system. Now it heads
             // one itself and needs them.
             EXPECT_EQ(Barlines(2), 2);
         }},
        {"a square brace needs a brace", 1,
         [](StaveAttributes& a) {
             a.squareBrace = true;
             a.barlineThrough = true;
         },
         [this] {
             // The square brace is dropped because `brace` was not answered as well, while bar
             // lines drawn through need no brace.
             EXPECT_FALSE(score.Stave(1).sqbrace);
             EXPECT_TRUE(score.Stave(1).bthru);
         }},
        {"a small ossia stave moves its notes to the small gap", 4,
         [](StaveAttributes& a) { a.sizeItem = 2; },
         [this] {
             // Item 2 of the size list stands for two fields together, the small size and the
             // ossia flag.
             EXPECT_EQ(score.Stave(4).size, 1);
             EXPECT_TRUE(score.Stave(4).ossia);
             // Position 2 lies one small gap (5) above the centre.
             EXPECT_EQ(Val(score.Stave(4).objects[score.Stave(4).nobj].y), score.Stave(4).sy - 5);
         }},
        {"a page break puts the next system on a new page", 2,
         [](StaveAttributes& a) { a.pageBreak = true; },
         [this] {
             // Stave 2 ends its system, so stave 3 is the first one the break can move.
             EXPECT_TRUE(score.Stave(2).pagebreak);
             EXPECT_EQ(Val(score.Stave(3).pagen), score.Stave(2).pagen + 1);
         }},
        {"replicated to the same place of later systems of the same size", 2,
         [](StaveAttributes& a) {
             a.replicate = true;
             a.bracket = true;
             a.barNumbers = true;
             a.transpose = 2;
             a.instrumentUp = a.instrumentDown = 74;
         },
         [this] {
             // Binding, bar numbers and name to the second stave of the
             // two-stave systems only.
             for (int n : {7, 9}) {
                 EXPECT_TRUE(score.Stave(n).bracket) << n;
                 EXPECT_TRUE(score.Stave(n).showbn) << n;
                 EXPECT_EQ(score.Stave(n).sname.str(), "Oboe") << n;
             }
             // Stave 4 is also the second of its system, but that system has three staves, so
             // bindings and bar numbers pass it by.
             EXPECT_FALSE(score.Stave(4).bracket || score.Stave(4).showbn);
             // The sound to every later stave of the same name.
             for (int n : {4, 7, 9}) {
                 EXPECT_EQ(score.Stave(n).xpose, 2) << n;
                 EXPECT_EQ(score.Stave(n).midiU, 74) << n;
             }
             // A Flute keeps its own sound, although it stands in a system that was replicated to.
             EXPECT_EQ(score.Stave(8).xpose, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new score and a reopened undo ring, so the count at the end speaks for
        // this case alone.
        FreshScore();
        UndoOpen();
        MakeScore();
        const auto before = StaveBytes(score);
        // The answers start as the stave's present values, so just the fields a case sets differ
        // from what is there.
        StaveAttributes answers = StaveAttributesOf(score, c.stave);
        c.answer(answers);
        {
            // The transaction lives in a block of its own so that it has ended before the checks
            // and the undo below.
            EditTransaction edit(score, session, UndoScope::None());
            ApplyStaveAttributes(score, session, edit, c.stave, answers, PageLength);
        }
        c.check();
        // Without a change to the score, the comparison after the undo would pass and prove
        // nothing.
        ASSERT_NE(StaveBytes(score), before);
        int stave = 0;
        bool restored = false;
        // Called once only: joins, moved bar lines, replicated staves and new pages must all come
        // back in this single step.
        UndoStep(score, session, stave, restored, true, {});
        EXPECT_TRUE(StaveBytes(score) == before);
        // Nothing may be left over, or the answers would have been recorded as more than one step.
        EXPECT_EQ(UndoCount, 0);
    }
}

TEST_F(StaveAttributesTest, AnUnjoinedStaveOpensWithoutTheBindingsOfAJoin)
{
    MakeScore();
    TStave& s = score.Stave(2);   // the last stave of its system
    // These flags are set in the record although the stave has no join, so reading them straight
    // into the dialog would show bindings to a stave that is not bound.
    s.brace = s.bthru = s.brackdown = 1;
    s.ossia = 1;
    s.size = 1;
    const StaveAttributes a = StaveAttributesOf(score, 2);
    EXPECT_FALSE(a.join || a.brace || a.barlineThrough || a.bracketWithNext);
    // The way back of the size answer: small and ossia together read as item 2.
    EXPECT_EQ(a.sizeItem, 2);
    EXPECT_EQ(a.name, "Oboe");
}

} // namespace
