/*
 * Checks the program's information dialogs: the about box, programmer information, error report,
 * tips and user level explanation. The simpler tests build a dialog from hand-filled values and
 * compare its labels and memo lines with exact text, using Text and MemoLines. The startup tests
 * go through a whole TMainForm, with the settings store as the state shared between one frame and
 * the next. There the option is stored first, then the frame is built and activated, while a
 * replaced runner counts the tips forms instead of showing them.
 */
#include "app/main_form.h"
#include "dialogs/information_windows.h"
#include "dialogs/programmer_info.h"
#include "dialogs/tip_of_the_day.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/settings.h"
#include "model/frame_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A null label yields a marker text, so a label that is not found fails the comparison with a
// readable message instead of crashing the run.
std::string Text(const QLabel* label)
{
    return label ? label->text().toStdString() : "(no label)";
}

// Splitting keeps empty lines, so an index into the result is the line's position in the memo. An
// empty memo gives one empty string, not an empty vector.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

TEST(InformationWindows, TheAboutBoxNamesTheProgramItsVersionAndTheMachine)
{
    FrameSettings settings;
    settings.VersionText = "6.01a";
    settings.InternalVersionText = "Internal version : 6.1.1.0";
    settings.EngineVersionText = "Scan Engine: information not available.";
    settings.LearnedFileText = "Scanning engine \"Learned\" file dated today";

    {
        TAboutBox box(settings, "Notation Edition", false);
        EXPECT_EQ(box.windowTitle().toStdString(), "About");
        EXPECT_EQ(Text(box.Label("ProgName")), "Scorvane 6");
        EXPECT_EQ(Text(box.Label("versionlabel")), "version 6.01a");
        EXPECT_EQ(Text(box.Label("Comments")),
                  "Please ensure that all music printed with Scorvane 6 is free of composer's or other copyright.");
        EXPECT_EQ(box.Pages()->tabText(0).toStdString(), "&Program");
        // With false as the last constructor argument the memo ends after three lines, and neither
        // the engine text nor the learned file text appears in it.
        EXPECT_EQ(MemoLines(box.InfoMemo()),
                  (std::vector<std::string>{"Scorvane 6 Notation Edition",
                                            std::string("Compiled on ") + ProgramBuildDate(),
                                            "Internal version : 6.1.1.0"}));
        EXPECT_EQ(box.InfoMemo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The system and memory texts depend on the machine running the test, so they are searched
        // for a fixed fragment and not compared whole.
        const std::string system = Text(box.Label("WinLabel"));
        EXPECT_NE(system.find("\n\nBuild "), std::string::npos) << system;
        EXPECT_NE(Text(box.Label("labPhysmem")).find(" MB"), std::string::npos);

        // A click on the version shows the file version.
        QTest::mouseClick(box.Label("versionlabel"), Qt::LeftButton);
        EXPECT_EQ(Text(box.Label("versionlabel")), "File version 601");
    }
    {
        TAboutBox box(settings, "Scanning Edition", true);
        // With true the same settings give five lines. The engine text follows the three seen
        // above, hence index 3, and the scroll bar is now always shown.
        EXPECT_EQ(box.InfoMemo()->document()->blockCount(), 5);
        EXPECT_EQ(MemoLines(box.InfoMemo())[3], "Scan Engine: information not available.");
        EXPECT_EQ(box.InfoMemo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

TEST(InformationWindows, MegabytesHaveThousandsSeparatorsAndOneDecimalAtMost)
{
    // The ull suffix keeps the products in 64 bits, since 2048 * 1048576 is already 2^31. 16318412
    // KB divided by 1024 is 15935.949, shown as 15,935.9, while whole values such as 999 carry no
    // decimal.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {2048ull * 1048576, "2,048 MB"},
        {16318412ull * 1024, "15,935.9 MB"},
        {1048576ull * 3 / 2, "1.5 MB"},
        {999ull * 1048576, "999 MB"},
        {1234567ull * 1048576, "1,234,567 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(MegabytesText(bytes), text) << bytes;
}

TEST(InformationWindows, ProgrammerInformationListsTheBuildRecordsScreenAndFrame)
{
    ProgrammerInfoValues values;
    values.versionText = "6.00 beta copy";
    values.version = {6, 0, 0, 1};
    values.buildDate = "Jan  2 2025";
    values.screenPixelsPerInch = 96;
    values.screenWidth = 1920;
    values.screenHeight = 1080;
    values.mainSize = {1024, 768};
    values.mainClientSize = {1020, 700};
    values.screenBitsPerPixel = 24;
    values.backupIntervalMs = 600000;
    Tprogrammerinfoform form(values);
    EXPECT_EQ(form.windowTitle().toStdString(), "Programmer Information");
    const std::vector<std::string> lines = MemoLines(form.Memo());
    // This has to stop the test on a wrong count, because the expected list below reads lines[7]
    // and lines[8].
    ASSERT_EQ(lines.size(), 16u);
    const std::vector<std::string> expected = {
        "Version 6.00 beta copy (6.0.0.1)",
        "File version 601",
        "Score.fileformat 601",
        "Compiled: Jan  2 2025 by " + BuildToolText(),
        "",
        "256 symbols",
        "Max Fullstring length =80",
        lines[7],
        lines[8],
        "",
        "Screen ppi=96 and is 1920x1080",
        "",
        "Main = (1024,768)",
        "Main.client = (1020,700)",
        "Bits ppx = 24",
        "Backup=600000",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines[7].rfind("Each object = ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("Each  stave = ", 0), 0u);
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn1")->text().toStdString(), "&Abort");
}

TEST(InformationWindows, TheErrorReportShowsTheMessageWithoutStoppingTheProgram)
{
    RecordingMessageBoxes boxes;
    TMainForm frame;
    // One message is shown as it came; the other is replaced by a different text before it reaches
    // Label3.
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Stave index out of range", "Stave index out of range"},
        {"The parameter is incorrect.", "Out of resources..."},
    };
    for (const Case& c : cases) {
        frame.AppException(c.message);
        TExceptionForm* form = frame.ExceptionForm();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        // A form that is visible but not modal means AppException has returned with the report
        // still open. The click below hides it, so the next round shows that a second error brings
        // it up again.
        EXPECT_FALSE(form->isModal());
        EXPECT_EQ(form->windowTitle().toStdString(), "Bad news");
        EXPECT_EQ(Text(form->Label("Label3")), c.shown);
        EXPECT_EQ(Text(form->Label("Label7")), "Program name :Scorvane 6\nVersion : " + frame.Settings().VersionText +
                                                   "\nCompilation date : " + ProgramBuildDate());
        form->findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST(InformationWindows, TheTipsDialogShowsATipAndCanLeaveOutItsStartupBox)
{
    TTipOfTheDay tips;
    tips.Tips = {"first", "second"};
    tips.ShowTipsOnStartup = false;
    // The form has no parent, so the unique_ptr is its sole owner.
    std::unique_ptr<TTipsForm> form(tips.MakeForm(nullptr));
    EXPECT_EQ(form->windowTitle().toStdString(), "Tip of the Day");
    EXPECT_EQ(form->Heading()->text().toStdString(), "Did you know...");
    EXPECT_FALSE(form->StartupBox()->isChecked());
    EXPECT_EQ(form->StartupBox()->text().toStdString(), " &Show Tips at Startup");
    EXPECT_EQ(form->NextButton()->text().toStdString(), "&Next Tip");
    // Twenty steps through two tips must run past the end of the list, whatever order the form
    // uses.
    for (int i = 0; i < 20; ++i) {
        form->NextTip();
        const std::string tip = form->Tip()->text().toStdString();
        EXPECT_TRUE(tip == "first" || tip == "second") << tip;
    }

    tips.AllowShowTipsOnStartup = false;
    std::unique_ptr<TTipsForm> cut(tips.MakeForm(nullptr));
    EXPECT_EQ(cut->maximumHeight(), 218);
    EXPECT_TRUE(cut->StartupBox()->isHidden());
    EXPECT_GE(ProgramTips().size(), 20u);
}

class TipAtStartup : public testing::Test {
protected:
    void SetUp() override
    {
        // Erasing here as well as in TearDown means each test starts without values left by an
        // earlier or aborted run.
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        WriteSettingString("User", "Level", "2");
        CloseSettings();
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("scorvane-tips-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The runner stands in for showing the form, so no test waits for a user. It counts the
        // call and either clears the startup box or leaves it as the form set it.
        previous_ = SetTipsFormRunner([this](TTipsForm& form) {
            ++shown_;
            form.StartupBox()->setChecked(untick_ ? false : form.StartupBox()->isChecked());
        });
    }
    void TearDown() override
    {
        // The runner captured this fixture, so the previous one must be back before the fixture is
        // destroyed.
        SetTipsFormRunner(previous_);
        fs::remove_all(folder_);
        EraseAllSettings(SettingsKey);
    }
    std::string StoredTips()
    {
        OpenSettings(SettingsKey, 0);
        // The fallback text tells a value that was never stored from a stored "0".
        std::string text = ReadSettingString("Options", "Tips", "(missing)");
        CloseSettings();
        return text;
    }

    fs::path folder_;
    TipsFormRunner previous_;
    int shown_ = 0;
    bool untick_ = false;
};

TEST_F(TipAtStartup, ShownOnlyWhenTipsAreOnAndNoFileIsNamed)
{
    const fs::path empty = folder_ / "Empty.scv";
    std::ofstream(empty).put('\n');
    struct Case {
        const char* what;
        const char* tips;
        bool fileNamed;
        int shown;
    } cases[] = {
        {"tips on, no file", "1", false, 1},
        {"tips off, no file", "0", false, 0},
        {"tips on, a file named", "1", true, 0},
    };
    for (const Case& c : cases) {
        OpenSettings(SettingsKey, 0);
        WriteSettingString("Options", "Tips", c.tips);
        CloseSettings();
        // The counter belongs to the fixture and outlives each frame, so it is cleared for every
        // case.
        shown_ = 0;
        RecordingMessageBoxes boxes;
        TMainForm frame;
        if (c.fileNamed)
            frame.SetCommandLine({empty.string()});
        frame.FormActivate();
        EXPECT_EQ(shown_, c.shown) << c.what;
    }
}

TEST_F(TipAtStartup, UntickingTheBoxKeepsTipsAwayAndTheMenuShowsThemAgain)
{
    {
        RecordingMessageBoxes boxes;
        TMainForm frame;
        // No Tips value has been stored at this point, yet one tip is expected: a missing value
        // counts as on.
        untick_ = true;
        frame.FormActivate();
        EXPECT_EQ(shown_, 1);
        EXPECT_FALSE(frame.Settings().TipsOn);
        frame.close();
    }
    // The value is read after the first frame has been closed and destroyed, and it is what the
    // second frame starts from.
    EXPECT_EQ(StoredTips(), "0");
    {
        RecordingMessageBoxes boxes;
        TMainForm frame;
        untick_ = false;
        frame.FormActivate();
        // The count is still the 1 from the first frame, since shown_ is not reset between the
        // two.
        EXPECT_EQ(shown_, 1) << "no tip at the next start";
        // The menu action shows the form even though tips are off. As untick_ is now false, the
        // runner keeps the box's own state, so TipsOn staying false proves the box opened
        // unticked.
        frame.FrameAction("miShowreinstatetipsonstartup")->trigger();
        EXPECT_EQ(shown_, 2);
        EXPECT_FALSE(frame.Settings().TipsOn) << "the box came up unticked";
        ASSERT_NE(frame.FrameAction("Showtipoftheday1"), nullptr);
        EXPECT_EQ(frame.FrameAction("Showtipoftheday1")->text().toStdString(), "&Tip of the day");
        EXPECT_EQ(frame.FrameAction("HelpAboutItem")->text().toStdString(), "&About");
        // An action that sits in no menu gets its shortcut only when it is added to a widget,
        // which is why the frame's own action list is checked as well as the menus.
        QAction* programmer = frame.FrameAction("miProgrammerInformation");
        EXPECT_TRUE(frame.actions().contains(programmer)) << "its key works in the frame";
        for (QAction* menu : frame.menuBar()->actions())
            EXPECT_FALSE(menu->menu()->actions().contains(programmer)) << "no menu shows it";
        EXPECT_EQ(frame.FrameAction("miProgrammerInformation")->shortcut(), QKeySequence("Ctrl+Shift+I"));
        EXPECT_EQ(frame.FrameAction("Pleaseexplainthis")->text().toStdString(), "&Please explain this!");
    }
}

TEST(InformationWindows, TheUserLevelExplanationDescribesEachLevel)
{
    TUserExplainform form;
    EXPECT_EQ(form.windowTitle().toStdString(), "User options");
    const std::string text = form.Text()->toPlainText().toStdString();
    // Looking for the level names alone leaves the wording of the explanation free to change.
    for (const char* level : {"Beginner", "Standard", "Advanced", "Advanced without tooltips"})
        EXPECT_NE(text.find(level), std::string::npos) << level;
    EXPECT_EQ(form.findChild<QPushButton*>("bbOK")->text().toStdString(), "&OK");
}

} // namespace
