// A score command works on what it is handed: a score, an editing session
// and a view. Here the view only records what the command asked of it, and
// no score window exists.
#include "gui/small_score.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/records.h"
#include "window/gui/bar_commands.h"
#include "window/gui/command_list.h"
#include "window/gui/score_commands.h"
#include "window/edit_state.h"
#include "window/text_entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

class RecordingView : public ScoreView {
public:
    explicit RecordingView(EditSession& session) : ScoreView(session) {}
    std::vector<std::string> asked;
    ScoreCommands* commands = nullptr;

    void Repaint(const EditDamage& damage) override
    {
        asked.push_back(damage.page ? "repaint page"
                                    : "repaint staves " + std::to_string(damage.first) + "-" + std::to_string(damage.last));
    }
    void GotoStave(int stave, bool) override { asked.push_back("go to stave " + std::to_string(stave)); }
    void GotoPage(int page, bool) override { asked.push_back("go to page " + std::to_string(page)); }
    void SetCurrentStave(int stave, bool) override { asked.push_back("current stave " + std::to_string(stave)); }
    void PointAtObject(int stave, int object) override
    {
        asked.push_back("point at " + std::to_string(stave) + ":" + std::to_string(object));
    }
    void MovePointerTo(int x, int y) override { asked.push_back("pointer " + std::to_string(x) + "," + std::to_string(y)); }
    void ShowStaveCursor(bool show) override { asked.push_back(show ? "show cursor" : "hide cursor"); }
    void SetImageCursor(int cursor) override { asked.push_back("cursor " + std::to_string(cursor)); }
    void FlashMessage(const std::string& text) override { asked.push_back("status " + text); }
    QWidget* DialogParent() override { return &widget; }
    void SetMode(std::uint8_t mode) override { asked.push_back("mode " + std::to_string(mode)); }
    void UpdateMenus() override { asked.push_back("menus"); }
    void UpdateActionStates() override { asked.push_back("action states"); }
    ScoreCommands& Commands() override { return *commands; }
    bool IsEditable() const override { return true; }
    void SetEditUnlocked(bool unlocked) override { asked.push_back(unlocked ? "unlock" : "lock"); }
    TextEntryView& TextEntry() override { return textEntry; }
    TEditState& Edit() override { return edit; }
    bool ChooseShape() override { return false; }
    bool HasOptions() const override { return false; }
    bool EditOptions(int) override { return false; }
    // None of the window's parts.
    PageView* Pages() override { return nullptr; }
    ViewRulers* Rulers() override { return nullptr; }
    FileActions* Files() override { return nullptr; }
    PointerArea* Pointer() override { return nullptr; }
    ViewToolBars* ToolBars() override { return nullptr; }
    const FrameSettings& Settings() const override { return settings; }
    FrameSettings& ChangeSettings() override { return settings; }

    FrameSettings settings;
    // The parent of the dialogs and menus commands open.
    QWidget widget;
    // The view's own editing state, which its text entry shares.
    TEditState edit;

    struct TextView : TextEntryView {
        explicit TextView(TEditState& state) : state_(state) {}
        void TypedTextChanged() override {}
        void FollowCaret(const Point&) override {}
        Rect TextArea() const override { return {0, 0, 600, 800}; }
        TEditState& Edit() override { return state_; }
        TEditState& state_;
    } textEntry{edit};
};

std::vector<int> BarlinesOf(const Score& score, int stave)
{
    std::vector<int> xs;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i)
        if (s.objects[i].typ == otBarline)
            xs.push_back(s.objects[i].x);
    return xs;
}

// Moving a bar between the two systems changes the score and asks the view
// (the session's window) only to repaint the page once, bring the actions in
// line and show the insertion point again; a facility of the window the view
// does not have is never reached for.
TEST(CommandContextTest, ABarMoveRunsOnARecordingViewWithoutAWindow)
{
    struct Case {
        const char* command;
        int stave;
        std::size_t barlinesOnFirst, barlinesOnSecond;
    };
    const Case cases[] = {{"acMoveLastDown", 2, 1, 3}, {"acMoveFirstUp", 3, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        RecordingMessageBoxes boxes;
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        session.CurStave = c.stave;
        QObject actionOwner;
        RecordingView view(session);
        ScoreCommands commands(view, actionOwner, score, session);
        view.commands = &commands;
        InstallBarCommands(commands);

        ASSERT_TRUE(commands.Run(c.command));
        EXPECT_EQ(BarlinesOf(score, 1).size(), c.barlinesOnFirst);
        EXPECT_EQ(BarlinesOf(score, 3).size(), c.barlinesOnSecond);
        EXPECT_EQ(view.asked, (std::vector<std::string>{"repaint page", "action states", "show cursor"}));
        EXPECT_TRUE(boxes.texts().empty());
    }
}

// Every command of the window runs on a view that has none of the window's
// parts (page image, rulers, file actions, pointer area, tool bars): the
// commands that need one are disabled there, and every command still
// enabled runs to its end without failing. Dialogs and menus a command
// opens are closed unanswered.
TEST(CommandContextTest, EveryCommandAViewWithoutTheWindowsPartsEnablesRuns)
{
    RecordingMessageBoxes boxes;
    Score score;
    EditSession session;
    small_score::Build(score, session, 2);
    QObject actionOwner;
    RecordingView view(session);
    ScoreCommands commands(view, actionOwner, score, session);
    view.commands = &commands;
    InstallWindowCommands(commands);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(0);

    const std::vector<std::string> needParts = {"acRedraw", "miRuler", "acSave", "acClose", "acPrint", "acPreview"};
    for (const std::string& name : needParts) {
        commands.SetEnabled(name, true);
        EXPECT_FALSE(commands.IsEnabled(name)) << name;
    }
    std::size_t seen = 0;
    for (const std::string& name : commands.Names()) {
        commands.SetEnabled(name, true);
        if (!commands.IsEnabled(name) || !commands.Find(name)->run)
            continue;
        SCOPED_TRACE(name);
        // Questions and queries are cancelled.
        boxes.Answer(mrCancel);
        session.CurStave = 1;
        session.EditMode = emMusic;
        EXPECT_TRUE(commands.Run(name));
        for (; seen < boxes.messages().size(); ++seen) {
            const RecordedMessage& message = boxes.messages()[seen];
            EXPECT_EQ(message.text.find("The command could not be completed"), std::string::npos)
                << message.text << " " << message.detail;
        }
    }
}

} // namespace
