// A command that fails part way: whatever it changed is taken back to the
// score as it stood before the command, the modified flag is as it was, and
// the user hears of it in an error box.
#include "gui/score_window_fixture.h"

#include "model/edit_transaction.h"
#include "model/primitives.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "window/gui/score_commands.h"

#include <QAction>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs commands that throw on purpose through the command list of a loaded score window, then
// compares the score, the modified flag, the undo count and the error boxes with what they were
// before. Open supplies the window, Disturb stands for the half-done edit, and the bodies differ
// in how they save undo before they throw. The second test turns undo off, so there is no saved
// state to go back to. UndoCount and UndoDepth are not part of the window, so the tests note their
// values first.
class CommandBoundaryTest : public ScoreWindowFileTest {
protected:
    CommandBoundaryTest() : ScoreWindowFileTest("command_boundary_test", 2) {}

    TMDIChild& Open()
    {
        const std::string file = WriteScore("boundary.scv", 2);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        // Messages shown while loading must not count in the checks on error boxes that follow.
        boxes_.clear();
        return *window_;
    }
};

// Moves every object of the stave down a little, as a half-done edit would.
void Disturb(TStave& record)
{
    // Objects are numbered from 1 to nobj, so slot 0 is left alone.
    for (int i = 1; i <= record.nobj; ++i)
        record.objects[i].y += 8;
    record.miny -= 3;
}

struct FailingCommand {
    const char* what;
    std::function<void(CommandContext& context)> run;
};

TEST_F(CommandBoundaryTest, AFailedCommandLeavesTheScoreAsItWas)
{
    const std::vector<FailingCommand> commands = {
        {"saves one stave itself",
         [](CommandContext& context) {
             Score& score = context.score;
             EditSession& session = context.session;
             // The save has to come before Disturb, or the undo step would hold the stave already
             // moved.
             UndoSaveStave(score, session, 1, ukStave);
             Disturb(score.Stave(1));
             throw std::runtime_error("broken");
         }},
        {"saves two staves in two steps",
         [](CommandContext& context) {
             Score& score = context.score;
             EditSession& session = context.session;
             UndoSaveStave(score, session, 1, ukStave);
             Disturb(score.Stave(1));
             // By now stave 1 has changed, so one command leaves two undo steps and both must be
             // taken back.
             UndoSaveStave(score, session, 2, ukStave);
             Disturb(score.Stave(2));
             throw std::runtime_error("broken");
         }},
        {"runs an edit transaction",
         [](CommandContext& context) {
             Score& score = context.score;
             EditSession& session = context.session;
             EditTransaction edit(score, session, UndoScope::Staves(1, 2));
             Disturb(score.Stave(1));
             Disturb(score.Stave(2));
             edit.Changed(1, 2);
             // The throw leaves while the transaction is still in scope, so its destructor runs
             // during unwinding.
             throw std::out_of_range("broken");
         }},
        {"fails after a committed edit",
         [](CommandContext& context) {
             Score& score = context.score;
             EditSession& session = context.session;
             {
                 // The inner block ends this transaction normally before the next save. The later
                 // failure must still take back stave 2 along with stave 1.
                 EditTransaction edit(score, session, UndoScope::Stave(2));
                 Disturb(score.Stave(2));
                 edit.Changed(2);
             }
             UndoSaveStave(score, session, 1, ukStave);
             Disturb(score.Stave(1));
             throw std::logic_error("broken");
         }},
    };
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    ASSERT_GE(score.NStaves, 2);
    // Starting from false shows that a failed edit does not leave the flag set, starting from true
    // that taking it back does not clear it.
    for (const bool modified : {false, true}) {
        for (const FailingCommand& command : commands) {
            SCOPED_TRACE(std::string(command.what) + (modified ? ", modified" : ", not modified"));
            window.SetModified(modified);
            const ScoreImage before = TakeScoreImage(window.EditedScore());
            const int undoBefore = UndoCount;
            boxes_.clear();
            window.Commands().Add(MakeScoreCommand("testFailing", "Failing", "", "", [&](CommandContext& context) {
                command.run(context);
            }));
            // Triggering a disabled QAction does nothing, so the command would never run.
            window.Commands().SetEnabled("testFailing", true);
            window.Commands().Action("testFailing")->trigger();
            EXPECT_EQ(TakeScoreImage(window.EditedScore()), before);
            EXPECT_EQ(window.Modified(), modified);
            EXPECT_EQ(UndoCount, undoBefore);
            ASSERT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
            EXPECT_NE(boxes_.texts(MessageKind::Error)[0].find("broken"), std::string::npos);
        }
    }
}

TEST_F(CommandBoundaryTest, WithUndoOffTheFailureIsToldAndTheScoreCountsAsChanged)
{
    TMDIChild& window = Open();
    const std::int32_t depth = UndoDepth;
    UndoDepth = 0;
    window.SetModified(false);
    window.Commands().Add(MakeScoreCommand("testFailing", "Failing", "", "", [](CommandContext& context) {
        Disturb(context.score.Stave(1));
        throw std::runtime_error("broken");
    }));
    window.Commands().SetEnabled("testFailing", true);
    // Run returns true even though the body throws: the exception stops inside it and reaches the
    // user as a box.
    EXPECT_TRUE(window.Commands().Run("testFailing"));
    // The depth is put back before the checks, as a failing ASSERT returns at once and would leave
    // undo off for later tests.
    UndoDepth = depth;
    EXPECT_TRUE(window.Modified());
    ASSERT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(boxes_.texts(MessageKind::Error)[0], "The command could not be completed.\n\nbroken\n");
}

} // namespace
