// The score window's "Reflow Music" on the offscreen platform: one undo
// step that gives the staves back byte for byte, no automatic save while
// the reflow asks its questions, and a declined reflow that leaves the
// score, its undo ring and its modified flag alone.
#include "gui/score_window_fixture.h"

#include "dialogs/reflow_dialog.h"
#include "model/groups.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "window/file_commands.h"
#include "window/gui/reflow_choice.h"
#include "window/gui/reflow_command.h"
#include "window/gui/score_commands.h"

#include <QLabel>

#include <string>
#include <vector>

namespace {

class ReflowCommandTest : public ScoreWindowFileTest {
protected:
    ReflowCommandTest() : ScoreWindowFileTest("reflow_command_test", 2) {}

    TMDIChild& Open(int systems)
    {
        const std::string file = WriteScore("reflow.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    static int Systems(const Score& score)
    {
        int count = 0;
        for (int s = 1; s <= score.NStaves; s = GetStaveGroup(score, s).last + 1)
            ++count;
        return count;
    }

    struct Image {
        int count;
        std::vector<std::vector<std::uint8_t>> bytes;
        bool operator==(const Image&) const = default;
    };
    static Image Take(const Score& score) { return {score.NStaves, StaveBytes(score)}; }
};

TEST_F(ReflowCommandTest, TheCommandIsRegisteredWithItsKey)
{
    TMDIChild& window = Open(3);
    const ScoreCommand* command = window.Commands().Find("acReflow");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption, "Reflow Music");
    EXPECT_EQ(command->shortcut, "Ctrl+F7");
    EXPECT_EQ(command->menu, "&Tools");
}

TEST_F(ReflowCommandTest, AReflowIsOneUndoStep)
{
    TMDIChild& window = Open(4);
    const Image before = Take(window.EditedScore());
    const int systems = Systems(window.EditedScore());
    window.SetModified(false);
    ReflowChoiceRequest shown;
    bool editOpenWhileChoosing = false;
    WindowReflowQuestions questions(&window, [&](const ReflowChoiceRequest& request) {
        shown = request;
        // The bars lie cut up meanwhile: an automatic save now would keep
        // them so.
        editOpenWhileChoosing = CurrentAutoSaveState(window.Session()).changing;
        // The densest layout: the fewest systems.
        return int(request.rows.size());
    });
    boxes_.Answer(mrYes);   // should the count stay the same
    ASSERT_TRUE(ReflowMusic(window.Context(), questions));
    EXPECT_EQ(shown.info, "Currently there are " + std::to_string(systems) + " systems");
    EXPECT_TRUE(editOpenWhileChoosing);
    EXPECT_TRUE(window.Modified());
    EXPECT_LT(Systems(window.EditedScore()), systems);
    EXPECT_NE(Take(window.EditedScore()), before);

    boxes_.Answer(mrOK);
    window.acUndoExecute();
    EXPECT_EQ(Take(window.EditedScore()), before);
}

// The dialog shows the systems' mean height and the mean gap between the
// systems that share a page, as the score stands before the reflow.
TEST_F(ReflowCommandTest, TheDialogShowsTheSystemAverages)
{
    TMDIChild& window = Open(3);
    Score& score = window.EditedScore();
    ASSERT_EQ(score.NStaves, 6);
    // Three systems alike, 'room' apart; the second moved 30 down, the
    // third on a page of its own: one gap, of room + 30.
    const int height = score.Stave(2).maxy - score.Stave(1).miny;
    const int room = score.Stave(3).miny - score.Stave(2).maxy;
    ASSERT_GT(height, 0);
    for (int s : {3, 4}) {
        TStave& st = score.Stave(s);
        st.sy += 30;
        st.miny += 30;
        st.maxy += 30;
        for (int i = 1; i <= st.nobj; ++i)
            st.objects[i].y += 30;
    }
    score.Stave(5).pagen = score.Stave(6).pagen = 2;
    std::string shownHeight, shownGap;
    WindowReflowQuestions questions(&window, [&](const ReflowChoiceRequest& request) {
        return ChooseReflowRow(request, &window, [&](QDialog& d) {
            auto& dialog = dynamic_cast<TReflow&>(d);
            shownHeight = dialog.systemHeightLabel()->text().toStdString();
            shownGap = dialog.systemGapLabel()->text().toStdString();
            return int(QDialog::Rejected);
        });
    });
    EXPECT_FALSE(ReflowMusic(window.Context(), questions));
    EXPECT_EQ(shownHeight, std::to_string(height));
    EXPECT_EQ(shownGap, std::to_string(room + 30));
}

TEST_F(ReflowCommandTest, AbortAndRefusalLeaveTheScoreAsItWas)
{
    struct Case {
        const char* what;
        bool uneven;             // the second system gets a stave of the third
        const char* error;       // the error box shown, or ""
    };
    const Case cases[] = {
        {"Abort", false, ""},
        {"systems of different sizes", true,
         "I cannot reflow in this case. All the systems must contain the same number of staves."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = Open(4);
        if (c.uneven)
            window.EditedScore().Stave(4).join = 1;
        const Image before = Take(window.EditedScore());
        const int undoCount = UndoCount;
        window.SetModified(false);
        int offered = 0;
        WindowReflowQuestions questions(&window, [&](const ReflowChoiceRequest&) {
            ++offered;
            return 0;
        });
        EXPECT_FALSE(ReflowMusic(window.Context(), questions));
        EXPECT_EQ(offered, c.uneven ? 0 : 1);
        EXPECT_EQ(boxes_.texts(MessageKind::Error), c.uneven ? std::vector<std::string>{c.error}
                                                              : std::vector<std::string>{});
        EXPECT_EQ(Take(window.EditedScore()), before);
        EXPECT_EQ(UndoCount, undoCount);
        EXPECT_FALSE(window.Modified());
        delete window_.data();
    }
}

// Each question the reflow asks before it starts is a question: the user
// answers it, so its box is never captioned as an error.
TEST_F(ReflowCommandTest, TheQuestionsAreCaptionedAsQuestions)
{
    struct Case {
        ReflowQuestion question;
        const char* caption;
    };
    const Case cases[] = {
        {ReflowQuestion::OutsideObjects, "Confirm"},  {ReflowQuestion::StaveNames, "Warning"},
        {ReflowQuestion::RaggedLeftEdges, "Confirm"}, {ReflowQuestion::SameSystemCount, "Confirm"},
        {ReflowQuestion::ImmobileText, "Warning"},    {ReflowQuestion::SystemChanges, "Confirm"},
    };
    TMDIChild& window = Open(2);
    WindowReflowQuestions questions(&window, [](const ReflowChoiceRequest&) { return 0; });
    for (const Case& c : cases) {
        boxes_.clear();
        boxes_.Answer(mrNo);
        EXPECT_FALSE(questions.Ask(c.question, "text"));
        ASSERT_EQ(boxes_.messages().size(), 1u);
        EXPECT_EQ(boxes_.messages()[0].caption, c.caption) << int(c.question);
        EXPECT_EQ(boxes_.buttonsAsked(), std::vector<QuestionButtons>{QuestionButtons::YesNo});
    }
}

} // namespace
