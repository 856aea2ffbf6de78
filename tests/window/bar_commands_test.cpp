/*
 * Builds a small two-system score for each test and checks three bar commands on it: finding the
 * place of a bar number, asking for the length of a multi-bar rest, and changing the rest that has
 * the focus. Only the first bar number is written by hand; the fixture renumbers from it, and the
 * lookup and change tests read the result. Questions to the user are answered through
 * RecordingMessageBoxes, so an answer must be queued before the command that asks runs.
 */
#include "window/bar_commands.h"

#include "layout/bar_numbers.h"
#include "layout/x_to_time.h"
#include "model/notes_fixture.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/symbols.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using barcmd::BarTarget;

namespace {

// Renumbering takes an XToTimeQuery; answering 0 to each query keeps upbeat times out of the
// expected bar numbers.
class NoUpbeats : public XToTimeQuery {
public:
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
};

// Two one-stave systems named alike. The first: notes at 60 and 160, bar
// lines at 100, 200 and 300, a multi-bar rest of 10 bars at 250 (bars 3 to
// 12). The second: notes at 50 and 150, a bar line at 100.
class BarCommandsTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        MakeSystemStaves({1, 1}, 20, 500);
        for (int n = 1; n <= 2; ++n) {
            score.Stave(n).sy = 100 * n;
            Name(n, "Flute");
        }
        AddNote(1, 60, 0, durCrotchet);
        AddBar(1, 100);
        AddNote(1, 160, 0, durCrotchet);
        AddBar(1, 200);
        // Appended fifth, so it is object 5 and the bar line after it object 6, the indices
        // ChangingTheMultiBarRestValue uses.
        TScoreObject& rest = Append(1, otSymbolRow, 250);
        rest.sy = SymMultiBarRest;
        rest.row.spare = 10;
        AddBar(1, 300);
        AddNote(2, 50, 0, durCrotchet);
        AddBar(2, 100);
        AddNote(2, 150, 0, durCrotchet);
        for (int n = 1; n <= 2; ++n)
            StaveRefresh(score, session, n);
        // Counting on from 1, the bar lines at 100, 200 and 300 get 2, 3 and, past the ten rest
        // bars, 13.
        score.Stave(1).sbarn = 1;
        RenumberAllBars(score, session, times_);
    }
    void TearDown() override
    {
        UndoClose();
        NotesTest::TearDown();
    }

    RepaintRecorder window_{session};
    NoUpbeats times_;
};

TEST_F(BarCommandsTest, FindBar)
{
    // The last bar line ends its system, so stave 2 starts at the number that line carries, and
    // its own bar line at 100 gets 14.
    ASSERT_EQ(Val(score.Stave(2).sbarn), 13);
    struct Case {
        int bar;
        std::optional<BarTarget> target;
    };
    const Case cases[] = {
        {2, BarTarget{1, 160}},    // the first note after its bar line
        {3, BarTarget{1, 200}},    // a bar holding no note: the bar line
        {7, BarTarget{1, 250}},    // inside the multi-bar rest
        {13, BarTarget{2, 50}},    // at the last bar line: the next system's music start
        {14, BarTarget{2, 150}},
        {1, std::nullopt},         // no bar line carries it
        {40, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barcmd::FindBar(score, c.bar), c.target) << c.bar;
}

TEST_F(BarCommandsTest, MultiBarRestLengthAnswers)
{
    struct Case {
        const char* typed;
        bool cancelled;
        int result;
        bool refused;
    };
    // Cancel and a refused entry both give 0; only the error box tells them apart. The 5 of the
    // cancelled case is never queued and serves as its label.
    const Case cases[] = {
        {"12", false, 12, false},   {"32767", false, 32767, false}, {"0", false, 0, true},
        {"40000", false, 0, true},  {"12a", false, 0, true},        {"", false, 0, true},
        {"5", true, 0, false},
    };
    for (const Case& c : cases) {
        RecordingMessageBoxes boxes;
        if (c.cancelled)
            boxes.Answer(mrCancel);
        else
            boxes.AnswerText(c.typed);
        EXPECT_EQ(barcmd::AskMultibarRestLength(4, 0), c.result) << c.typed;
        const std::vector<std::string> errors = boxes.texts(MessageKind::Error);
        EXPECT_EQ(errors, c.refused ? std::vector<std::string>{"Bad number format."} : std::vector<std::string>{})
            << c.typed;
    }
}

TEST_F(BarCommandsTest, MultiBarRestLengthWording)
{
    for (int terminology : {0, 1}) {
        RecordingMessageBoxes boxes;
        boxes.Answer(mrCancel);
        barcmd::AskMultibarRestLength(4, std::uint8_t(terminology));
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].caption, terminology ? "Multi-measure rest" : "Multi-bar rest");
        EXPECT_EQ(boxes.messages()[0].text, terminology ? "Number of measures" : "Number of bars");
        EXPECT_EQ(boxes.messages()[0].detail, "4");
    }
}

// A new value renumbers the bars after the rest, in one undo step.
TEST_F(BarCommandsTest, ChangingTheMultiBarRestValue)
{
    UndoOpen();
    const auto before = StaveBytes(score);
    session.FocusStave = 1;
    session.FocusObject = 5;
    ASSERT_EQ(score.Stave(1).objects[5].sy, SymMultiBarRest);
    {
        RecordingMessageBoxes boxes;
        boxes.AnswerText("4");
        ASSERT_TRUE(barcmd::ChangeFocusMultiRestValue(score, session, times_));
    }
    EXPECT_EQ(Val(score.Stave(1).objects[5].row.spare), 4);
    EXPECT_EQ(Val(session.PendingObject.row.spare), 4);
    // The rest now fills bars 3 to 6, so the line after it carries 3 + 4 = 7 and stave 2 begins
    // there.
    EXPECT_EQ(Val(score.Stave(1).objects[6].barline.bn), 7);
    EXPECT_EQ(Val(score.Stave(2).sbarn), 7);
    EXPECT_TRUE(window_.Modified());
    {
        RecordingMessageBoxes boxes;
        boxes.AnswerText("4");
        EXPECT_FALSE(barcmd::ChangeFocusMultiRestValue(score, session, times_));   // unchanged
    }
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    // The snapshot holds the numbers SetUp computed, so they are computed again before the bytes
    // are compared.
    RenumberAllBars(score, session, times_);
    EXPECT_EQ(StaveBytes(score), before);
    // Nothing is left after one step, so the repeated 4 recorded no edit of its own.
    EXPECT_FALSE(UndoAvailable());
}

} // namespace
