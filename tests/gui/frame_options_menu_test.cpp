// The Options menu of the program with a score open: the options dialog on
// the score's own page and its page layout applied to the score, and the
// frame's own items (settings, warnings, zoom, other monitor) still offered
// beside the score window's.

#include "gui/shown_main_form.h"
#include "gui/small_score.h"

#include "app/main_form.h"
#include "dialogs/options_dialog.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/settings.h"
#include "platform/paths.h"
#include "window/gui/options_command.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "model/score_window.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool WaitUntil(const std::function<bool()>& condition, int ms = 60000)
{
    for (int waited = 0; waited < ms && !condition(); waited += 10)
        QTest::qWait(10);
    return condition();
}

// The captions of the items a menu shows.
std::vector<std::string> Items(const QMenu* menu)
{
    std::vector<std::string> items;
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            items.push_back(action->text().toStdString());
    return items;
}

bool Holds(const QMenu* menu, const char* item)
{
    for (const QAction* action : menu->actions())
        if (action->objectName() == item)
            return true;
    return false;
}

// The menu of the bar with that title, as the user sees the bar.
QMenu* BarMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* entry : bar->actions())
        if (entry->isVisible() && entry->menu() && entry->text() == title)
            return entry->menu();
    return nullptr;
}

// Picks the item of that name from the menu, as the user does.
bool Choose(QMenu* menu, const char* item)
{
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->objectName() == item && action->isVisible() && action->isEnabled()) {
            action->trigger();
            return true;
        }
    return false;
}

class FrameOptionsMenu : public testing::Test {
protected:
    void SetUp() override
    {
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        WriteSettingString("User", "Level", "2");
        WriteSettingBool("Options", "Templates", false);
        CloseSettings();
        SetScoreWindowHooks({});
        folder_ = fs::path(platform::DataFolder()) / "frame_options_menu";
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetScoreWindowHooks({});
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        fs::remove_all(folder_, ec);
        EraseAllSettings(SettingsKey);
    }

    // The frame, shown and active, with a small score open and loaded.
    TMDIChild& OpenScore()
    {
        const std::string file = (folder_ / "Tune.scv").string();
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, 2);
            EXPECT_TRUE(small_score::Write(score, session, file));
        }
        frame_ = NewShownMainForm();
        boxes_.clear();
        EXPECT_TRUE(frame_->OpenScore(file));
        TMDIChild* window = frame_->findChild<TMDIChild*>();
        EXPECT_TRUE(WaitUntil([&] { return window && window->Loaded(); }));
        EXPECT_TRUE(window->LoadSucceeded());
        return *window;
    }

    QMenu* OptionsMenu() { return BarMenu(frame_->menuBar(), "Opt&ions"); }

    fs::path folder_;
    RecordingMessageBoxes boxes_;
    QPointer<TMainForm> frame_;
};

// "Global Options" opens the options on the score's page; its "This page
// layout" asks for the score's page and, after OK, the score takes it.
TEST_F(FrameOptionsMenu, GlobalOptionsOpenOnTheScorePageWhoseLayoutTheScoreTakes)
{
    TMDIChild& window = OpenScore();
    Score& score = window.EditedScore();
    TPageRecord chosen = score.PageLayout;
    chosen.topMargin += 0.5;
    chosen.footerMargin += 0.25;

    int shownPage = -1;
    std::vector<std::string> asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TOptionForm2*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        shownPage = dialog->pages()->currentIndex();
        OptionsDialogServices services;
        services.pageLayout = [&](const std::string& caption, bool scoreLoaded, TPageRecord& page, double&, int&) {
            asked.push_back(caption + (scoreLoaded ? " (score)" : ""));
            EXPECT_EQ(page, score.PageLayout);
            page = chosen;
            return true;
        };
        dialog->SetServices(services);
        auto* thisPage = dialog->findChild<QPushButton*>("bbThispagesetup");
        ASSERT_NE(thisPage, nullptr);
        QTest::mouseClick(thisPage, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>("bbOK"), Qt::LeftButton);
    });
    poll.start(10);
    ASSERT_TRUE(Choose(OptionsMenu(), "Properties9"));
    poll.stop();

    EXPECT_EQ(shownPage, int(TOptionForm2::tsDocument));
    EXPECT_EQ(asked, std::vector<std::string>{"Layout setup  for Tune.scv (score)"});
    EXPECT_EQ(score.PageLayout, chosen);
    EXPECT_TRUE(window.Modified());
}

// With a score open the score window's Options menu stands in the frame's:
// it still offers the frame's own items, all but the factory reset, which
// waits for the score to close.
TEST_F(FrameOptionsMenu, WithAScoreOpenTheFramesItemsStayButTheFactoryReset)
{
    TMDIChild& window = OpenScore();
    QMenu* options = OptionsMenu();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Items(options), (std::vector<std::string>{"Options", "Global Options", "Erase all saved settings",
                                                        "Reinstate cancelled warnings", "&Zoom"}));
    // Shown with a second monitor only.
    EXPECT_TRUE(Holds(options, "miOtherMonitor"));

    frame_->Settings().CancelledWarnings.set(713);
    boxes_.Answer(mrYes);
    ASSERT_TRUE(Choose(options, "miReinstatecancelledwarnings"));
    EXPECT_TRUE(frame_->Settings().CancelledWarnings.members().empty());

    window.Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame_->findChild<TMDIChild*>(), nullptr);
    EXPECT_EQ(Items(OptionsMenu()), (std::vector<std::string>{"&Configure", "&Reset to Factory defaults",
                                                              "Erase all saved settings", "Reinstate cancelled warnings",
                                                              "&Zoom"}));
}

// The wording chosen in the options shows in the open tutorial as soon as
// OK applies it, with a score open (the score window's Options) or without
// one (the frame's Configure), and going back to British brings the
// British wording back. The frame's own dialog is filled, clicked and
// applied as the command does around showing it.
TEST_F(FrameOptionsMenu, TheWordingChosenInTheOptionsShowsInTheTutorialAtOnce)
{
    for (const bool withScore : {false, true}) {
        SCOPED_TRACE(withScore ? "with a score open" : "without a score");
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMDIChild* window = nullptr;
        if (withScore)
            window = &OpenScore();
        else
            frame_ = NewShownMainForm();
        ASSERT_TRUE(frame_);
        ASSERT_EQ(frame_->Settings().Terminology, 0);
        ASSERT_TRUE(frame_->TutorialPane()->toPlainText().contains("crotchet"));

        struct Step {
            const char* button;
            const char* shown;
            const char* gone;
        };
        for (const Step& step : {Step{"rbUS", "quarter note", "crotchet"}, Step{"rbUK", "crotchet", "quarter note"}}) {
            SCOPED_TRACE(step.button);
            Score noScore;
            EditSession noSession;
            Score& score = window ? window->EditedScore() : noScore;
            EditSession& session = window ? window->Session() : noSession;
            TOptionForm2& dialog = frame_->OptionForm(score, session);
            const std::uint8_t before = frame_->Settings().Terminology;
            FillOptionsDialog(score, dialog, frame_->Settings(), window);
            dialog.Prepare();
            auto* wording = dialog.findChild<QRadioButton*>(step.button);
            ASSERT_NE(wording, nullptr);
            wording->click();
            ApplyOptionsDialog(score, session, dialog, *frame_, window, before);
            const QString tutorial = frame_->TutorialPane()->toPlainText();
            EXPECT_TRUE(tutorial.contains(step.shown)) << tutorial.left(200).toStdString();
            EXPECT_FALSE(tutorial.contains(step.gone));
        }
    }
}

// Zoom (Shift+F3) runs the first screen magnifier it finds and waits until
// it is closed; without any it says so.
TEST_F(FrameOptionsMenu, ZoomRunsTheFirstMagnifierFoundAndWaitsForIt)
{
    OpenScore();
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    struct Case {
        std::vector<std::string> installed;
        std::string ran;
    };
    const Case cases[] = {{{}, ""}, {{"xmag"}, "xmag"}, {{"magnus", "xmag"}, "magnus"}, {{"xzoom", "kmag"}, "kmag"}};
    int n = 0;
    for (const Case& c : cases) {
        const fs::path bin = folder_ / ("bin" + std::to_string(++n));
        fs::create_directories(bin);
        const fs::path log = folder_ / ("ran" + std::to_string(n));
        // Each writes its name as it ends: the log holds it only when Zoom
        // waited.
        for (const std::string& name : c.installed) {
            const fs::path script = bin / name;
            std::ofstream(script) << "#!/bin/sh\n/bin/sleep 0.3\necho " << name << " >> '" << log.string() << "'\n";
            fs::permissions(script, fs::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
        boxes_.clear();
        QTest::keyClick(frame_->windowHandle(), Qt::Key_F3, Qt::ShiftModifier);
        setenv("PATH", path.c_str(), 1);
        std::ostringstream ran;
        ran << std::ifstream(log).rdbuf();
        EXPECT_EQ(ran.str(), c.ran.empty() ? "" : c.ran + "\n") << n;
        EXPECT_EQ(boxes_.texts(MessageKind::Error).size(), c.ran.empty() ? 1u : 0u) << n;
    }
}

} // namespace

