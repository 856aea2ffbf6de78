#include "widgets/dialog_look.h"
#include "app/main_form.h"
#include "widgets/program_values.h"
#include "app/start_picture.h"
#include "gui/box_answerer.h"
#include "gui/small_score.h"
#include "files/binary_format.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/messages.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/settings.h"
#include "platform/paths.h"
#include "window/file_commands.h"
#include "window/gui/score_window.h"
#include "model/score_window.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

// GCC and clang each say in their own way that the address sanitizer is in.
#if defined(__SANITIZE_ADDRESS__)
#define MAIN_FORM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAIN_FORM_UNDER_ASAN 1
#endif
#endif

namespace fs = std::filesystem;

TEST(MainForm, FrameIsCaptionedAndTakesItsColourFromTheSettings)
{
    OpenSettings(SettingsKey, 0);
    WriteSettingString("Form", "Colour", "$102030");
    CloseSettings();
    {
        TMainForm frame;
        EXPECT_EQ(frame.windowTitle().toStdString(), "Scorvane 6");
        EXPECT_EQ(FrameColour, Colour(0x102030));
        EXPECT_FALSE(DialogTexture.isNull());
    }
    EraseAllSettings(SettingsKey);
}

namespace {

// small_score systems that the load lays out on three A4 pages.
constexpr int SystemsOfThreePages = 9;

const char* const Missing = "(missing)";
const char* const TutorialText =
    "To get started quickly, why not run the tutorial?\n\nSelect it from the Help menu, or press Alt+F1 to run.";
const char* const RecoverText = "A backup file exists!\n\nDo you wish to recover it?";

void Store(const std::string& section, const std::string& name, const std::string& text)
{
    OpenSettings(SettingsKey, 0);
    WriteSettingString(section, name, text);
    CloseSettings();
}

// Read once the frame has gone (it keeps the store open while it lives).
std::string Stored(const std::string& section, const std::string& name)
{
    OpenSettings(SettingsKey, 0);
    std::string text = ReadSettingString(section, name, Missing);
    CloseSettings();
    return text;
}

// Counts the times a file is written whole, from the moment it is made:
// each write puts a new file under the name (linked or renamed there), which
// the file's folder reports at once.
class FileWrites {
public:
    explicit FileWrites(const fs::path& file) : name_(file.filename().string())
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(inotify_add_watch(fd_, file.parent_path().c_str(), IN_CREATE | IN_MOVED_TO), 0) << file;
    }
    ~FileWrites() { ::close(fd_); }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    // The writes since the count was made.
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->len > 0 && name_ == e->name)
                    ++count_;
            }
        }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    int count_ = 0;
};

// Counts the ticks of a frame's settings timer. A tick is counted once the
// frame has handed its settings to the file for it.
class SettingsTicks {
public:
    explicit SettingsTicks(TMainForm& frame)
    {
        auto* timer = frame.findChild<QTimer*>("settingsTimer");
        EXPECT_NE(timer, nullptr);
        if (timer)
            connection_ = QObject::connect(timer, &QTimer::timeout, [this] { ++ticks_; });
    }
    ~SettingsTicks() { QObject::disconnect(connection_); }
    SettingsTicks(const SettingsTicks&) = delete;
    SettingsTicks& operator=(const SettingsTicks&) = delete;

    // Processes events until the timer has ticked `more` times; false when
    // it stops ticking (a minute stops a hung test).
    bool Await(int more)
    {
        const int until = ticks_ + more;
        return QTest::qWaitFor([&] { return ticks_ >= until; }, 60000);
    }

private:
    QMetaObject::Connection connection_;
    int ticks_ = 0;
};

void WriteFile(const fs::path& file, const std::string& contents)
{
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

class FrameStart : public testing::Test {
protected:
    // Closes the frame's score window as the user would, and lets it go.
    static void CloseScoreWindow(TMainForm& frame)
    {
        TMDIChild* child = frame.findChild<TMDIChild*>();
        ASSERT_NE(child, nullptr);
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frame.HasScoreWindow());
    }

    void SetUp() override
    {
        EraseAllSettings(SettingsKey);
        // Past the beginner's first runs, so the tutorial suggestion stays away.
        Store("User", "Level", "2");
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        folder_ = fs::temp_directory_path() / ("scorvane-frame-" + std::to_string(::getpid()));
        fs::create_directories(folder_, ec);
    }
    void TearDown() override
    {
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        fs::remove_all(folder_, ec);
        EraseAllSettings(SettingsKey);
    }

    // The item of the frame's menu (its object name), as the user picks it:
    // false when the menu does not offer it.
    static bool Choose(TMainForm& frame, const char* menu, const char* item)
    {
        auto* found = frame.menuBar()->findChild<QMenu*>(menu);
        if (!found || !frame.menuBar()->actions().contains(found->menuAction()))
            return false;
        for (QAction* action : found->actions())
            if (action->objectName() == item && action->isVisible() && action->isEnabled()) {
                action->trigger();
                return true;
            }
        return false;
    }

    // A file the score readers accept (a text score's signature line).
    std::string ScoreFile(const std::string& name)
    {
        fs::path file = folder_ / name;
        WriteFile(file, "SV#6C score\n");
        return file.string();
    }

    fs::path folder_;
};

TEST_F(FrameStart, WithoutAFileTheFirstActivationReadsTheSettingsOnce)
{
    Store("User", "Level", "1");
    Store("Options", "Backupinterval", "7");
    Store("Page", "Stave", "5000");
    RecordingMessageBoxes boxes;
    TMainForm frame;
    EXPECT_FALSE(frame.Activated());
    EXPECT_FALSE(frame.TerminateRequested());
    EXPECT_NE(PrinterMetrics, nullptr);
    frame.FormActivate();
    EXPECT_TRUE(frame.Activated());
    EXPECT_EQ(frame.Settings().BackupInterval, 7);
    EXPECT_DOUBLE_EQ(frame.Settings().DefaultStaveSize, 1.0);
    EXPECT_EQ(frame.Settings().UserLevel, 1);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{TutorialText}));
    EXPECT_FALSE(frame.Opened());
    EXPECT_FALSE(frame.HasScoreWindow());

    // Later activations do nothing.
    Store("Options", "Backupinterval", "8");   // not seen: the frame reads once
    frame.FormActivate();
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(FrameStart, TheFirstActivationListsTheTemplatesOfTheResourceFolder)
{
    setenv("SCORVANE_RESOURCE_DIR", folder_.c_str(), 1);
    fs::create_directories(folder_ / "TEMPLATE");
    const fs::path quartet = folder_ / "TEMPLATE" / "Quartet.SVT";
    WriteFile(quartet, "SV#6C0400 data file\r\nSCORE [\r\ndescription \"Quartet\";\r\n]\r\n");
    WriteFile(folder_ / "TEMPLATE" / "notes.txt", "not a template\n");
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.Settings().TemplateList = {"left from before"};
    frame.FormActivate();
    unsetenv("SCORVANE_RESOURCE_DIR");
    ASSERT_EQ(frame.Settings().TemplateList.size(), 1u);
    EXPECT_EQ(frame.Settings().TemplateList[0], std::string("Quartet") + std::string(73, ' ') + quartet.string());
    frame.Settings().TemplateList.clear();
}

TEST_F(FrameStart, TheFileNamedOnTheCommandLineIsOpenedAndTheBackupLeftAlone)
{
    const std::string score = ScoreFile("Tune.scv");
    AutoSaveCopy copy = MakeAutoSaveCopy("");
    const std::string copyFile = copy.FileName();
    WriteFile(copyFile, "SV#6C autosave\n");
    copy.Written();
    copy.Release();
    RecordingMessageBoxes boxes;
    BoxAnswerer answerer(ClickBoxButton(QMessageBox::No));
    TMainForm frame;
    frame.SetCommandLine({score});
    frame.FormActivate();
    ASSERT_TRUE(frame.Opened());
    EXPECT_EQ(frame.Opened()->fileName, score);
    EXPECT_EQ(frame.Opened()->caption, score);
    EXPECT_FALSE(frame.Opened()->recover);
    const TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->EditedScore().ScoreFileName, score);
    EXPECT_EQ(frame.Settings().history, (std::vector<std::string>{score}));
    EXPECT_TRUE(answerer.texts().empty());       // no backup question with a score open
    EXPECT_TRUE(fs::exists(copyFile));
    EXPECT_TRUE(boxes.texts().empty());
}

// A name that is not UTF-8 (a byte of an older system's encoding) is opened
// and remembered by the bytes it was given, not by a decoded stand-in that
// names no file.
TEST_F(FrameStart, ACommandLineNameThatIsNotUtf8IsOpenedByItsBytes)
{
    for (const char* name : {"Bad\xff.scv", "Caf\xe9 tune.scv"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        const std::string score = ScoreFile(name);
        RecordingMessageBoxes boxes;
        TMainForm frame;
        frame.SetCommandLine({score});
        frame.FormActivate();
        ASSERT_TRUE(frame.Opened());
        EXPECT_EQ(frame.Opened()->fileName, score);
        const TMDIChild* window = frame.findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->EditedScore().ScoreFileName, score);
        EXPECT_EQ(frame.Settings().history, (std::vector<std::string>{score}));
        EXPECT_TRUE(boxes.texts().empty());
    }
}

// A name given relative to the folder the program was started in is opened
// and remembered by its full name, so the history and the score folder
// still find it from wherever the program starts next.
TEST_F(FrameStart, ACommandLineNameRelativeToTheStartFolderIsRememberedInFull)
{
    const std::string score = ScoreFile("Tune.scv");
    RecordingMessageBoxes boxes;
    TMainForm frame;
    const fs::path startFolder = fs::current_path();
    fs::current_path(folder_.parent_path());
    frame.SetCommandLine({(folder_.filename() / "." / "Tune.scv").string()});
    frame.FormActivate();
    fs::current_path(startFolder);
    ASSERT_TRUE(frame.Opened());
    EXPECT_EQ(frame.Opened()->fileName, score);
    const TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->EditedScore().ScoreFileName, score);
    EXPECT_EQ(frame.Settings().history, (std::vector<std::string>{score}));
    EXPECT_EQ(frame.Settings().FileDirectory, folder_.string());
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(FrameStart, ACommandLineFileThatCannotBeReadIsReported)
{
    const fs::path empty = folder_ / "Empty.scv";
    WriteFile(empty, "");
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.SetCommandLine({empty.string()});
    frame.FormActivate();
    EXPECT_FALSE(frame.Opened());
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              (std::vector<std::string>{FileKindMessage(fkZeroSize, empty.string())}));
    EXPECT_NE(boxes.texts(MessageKind::Error).front().find(empty.string()), std::string::npos);
}

TEST_F(FrameStart, TheBackupQuestionRecoversOnYesDeletesOnNoAndKeepsWhenClosed)
{
    const std::string hymn = (folder_ / "Hymn.scv").string();
    struct Row {
        const char* answer;
        std::function<void(QMessageBox*)> act;
        std::string scoreName;   // the score the copy records
        bool opened;
        std::string caption;
        bool fileKept;
    };
    const Row rows[] = {
        {"Yes", ClickBoxButton(QMessageBox::Yes), hymn, true, hymn, true},
        {"Yes, a score without a name", ClickBoxButton(QMessageBox::Yes), "", true, "NoName1", true},
        {"No", ClickBoxButton(QMessageBox::No), hymn, false, "", false},
        {"closed", [](QMessageBox* box) { box->close(); }, hymn, false, "", true},
        {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, hymn, false, "", true},
    };
    // The question names the score the copy records (not the last file
    // edited, which another copy of the program may have set) and when the
    // copy was made, on a line of its own after the question.
    const auto madeAt = std::chrono::system_clock::now() - std::chrono::minutes(17);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        AutoSaveCopy copy = MakeAutoSaveCopy(row.scoreName);
        const std::string copyFile = copy.FileName();
        WriteFile(copyFile, "SV#6C autosave\n");
        copy.Written();
        fs::last_write_time(copyFile, std::chrono::file_clock::from_sys(madeAt));
        copy.Release();
        WriteProgramSetting("LastFileEdited", (folder_ / "Other.scv").string());
        RecordingMessageBoxes boxes;
        BoxAnswerer answerer(row.act);
        TMainForm frame;
        frame.FormActivate();
        const std::string question = std::string(RecoverText) + "\n\n"
                                     + AutoSaveCopyLine(row.scoreName, std::chrono::system_clock::to_time_t(madeAt));
        EXPECT_EQ(answerer.texts(), (std::vector<std::string>{question}));
        EXPECT_EQ(frame.Opened().has_value(), row.opened);
        EXPECT_EQ(fs::exists(copyFile), row.fileKept);
        if (row.opened) {
            EXPECT_EQ(frame.Opened()->caption, row.caption);
            EXPECT_EQ(frame.Opened()->fileName, row.caption);
            EXPECT_TRUE(frame.Opened()->recover);
            ASSERT_NE(frame.findChild<TMDIChild*>(), nullptr);
            EXPECT_TRUE(frame.findChild<TMDIChild*>()->Modified());
            EXPECT_EQ(frame.findChild<TMDIChild*>()->Files()->AutomaticCopy().FileName(), copyFile);
            EXPECT_TRUE(frame.Settings().history.empty());
        }
        // The recovered window, its score still unsaved, goes as the
        // closing frame takes it: the copy stays for the next start.
        delete frame.findChild<TMDIChild*>();
        EXPECT_EQ(fs::exists(copyFile), row.fileKept);
        RemoveLeftAutoSaveCopies();
    }
}

// A start with a file (a desktop's double-click) asks about the copies
// that a program killed while it edited that file left: Yes recovers the
// copy in the file's place, No removes it and opens the file, and a box
// closed keeps it and opens the file. Copies of other scores wait for a
// start without a file.
TEST_F(FrameStart, AStartWithAFileOffersThatFilesLeftCopyFirst)
{
    const std::string score = ScoreFile("Tune.scv");
    struct Row {
        const char* answer;
        std::function<void(QMessageBox*)> act;
        bool recovered;
        bool copyKept;
    };
    const Row rows[] = {
        {"Yes", ClickBoxButton(QMessageBox::Yes), true, true},
        {"No", ClickBoxButton(QMessageBox::No), false, false},
        {"closed", [](QMessageBox* box) { box->close(); }, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        AutoSaveCopy own = MakeAutoSaveCopy(score, platform::VersionOf(score));
        const std::string copyFile = own.FileName();
        WriteFile(copyFile, "SV#6C autosave\n");
        own.Written();
        own.Release();
        AutoSaveCopy other = MakeAutoSaveCopy((folder_ / "Other.scv").string());
        const std::string otherFile = other.FileName();
        WriteFile(otherFile, "SV#6C autosave\n");
        other.Written();
        other.Release();

        RecordingMessageBoxes boxes;
        BoxAnswerer answerer(row.act);
        TMainForm frame;
        frame.SetCommandLine({score});
        frame.FormActivate();
        ASSERT_EQ(answerer.texts().size(), 1u);
        EXPECT_NE(answerer.texts().front().find(score), std::string::npos) << answerer.texts().front();
        ASSERT_TRUE(frame.Opened());
        EXPECT_EQ(frame.Opened()->fileName, score);
        EXPECT_EQ(frame.Opened()->recover, row.recovered);
        TMDIChild* window = frame.findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Modified(), row.recovered);
        EXPECT_EQ(window->Files()->AutomaticCopy().FileName(), row.recovered ? copyFile : std::string());
        EXPECT_EQ(fs::exists(copyFile), row.copyKept);
        EXPECT_TRUE(fs::exists(otherFile));
        delete frame.findChild<TMDIChild*>();
        RemoveLeftAutoSaveCopies();
    }
}

TEST_F(FrameStart, OnlyTheExactAutomaticSaveNameIsCaptionedNoName)
{
    TMainForm frame;
    frame.CreateMDIChild((folder_ / "autosave.scv").string(), {});
    EXPECT_EQ(frame.Opened()->caption, (folder_ / "autosave.scv").string());
    ASSERT_NE(frame.findChild<TMDIChild*>(), nullptr);
    EXPECT_FALSE(frame.findChild<TMDIChild*>()->Modified());
}

TEST_F(FrameStart, ASecondScoreIsRefused)
{
    const std::string first = ScoreFile("First.scv");
    const std::string second = ScoreFile("Second.scv");
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.FormActivate();
    EXPECT_TRUE(frame.OpenScore(first));
    EXPECT_FALSE(frame.OpenScore(second));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Please close the current score before opening another one."}));
    EXPECT_EQ(frame.Opened()->fileName, first);
    CloseScoreWindow(frame);
    EXPECT_TRUE(frame.OpenScore(second));
    EXPECT_EQ(frame.Settings().history, (std::vector<std::string>{second, first}));
}

// A setting changed in a session is on disk by the next tick of the
// frame's settings timer (once a second), so a crash does not lose it: an
// option, the history, a "don't show again" tick. Once the changes are
// written, neither a tick nor closing writes the file again.
TEST_F(FrameStart, ChangedSettingsReachTheFileWhileTheProgramRuns)
{
    const fs::path file = fs::path(platform::ConfigFolder()) / "Scorvane 6.ini";
    const auto onDisk = [&file] {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    RecordingMessageBoxes boxes;
    TMainForm frame;
    const std::string score = ScoreFile("Crash.scv");
    frame.FormActivate();
    ASSERT_TRUE(frame.Activated());
    SettingsTicks ticks(frame);

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* written;
    };
    const Case cases[] = {
        {"an option", [&] { frame.Settings().BackupInterval = 23; }, "Backupinterval=23"},
        {"the history", [&] { AddToHistory(frame.Settings(), score); }, score.c_str()},
        {"a tick", [&] { frame.Settings().CancelledWarnings.set(0x719); }, "719"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(ticks.Await(1));
        EXPECT_NE(onDisk().find(c.written), std::string::npos);
    }

    FileWrites writes(file);
    ASSERT_TRUE(ticks.Await(2));
    frame.close();
    EXPECT_EQ(writes.Count(), 0);
}

TEST_F(FrameStart, ClosingWritesTheSettingsBackButOnlyOnceTheyWereRead)
{
    const fs::path file = fs::path(platform::ConfigFolder()) / "Scorvane 6.ini";
    Store("Options", "Backupinterval", "7");
    {
        RecordingMessageBoxes boxes;
        TMainForm frame;
        frame.close();
    }
    EXPECT_EQ(Stored("User", "Runs"), Missing);
    EXPECT_EQ(Stored("Options", "Backupinterval"), "7");
    const std::string score = ScoreFile("Kept.scv");
    FileWrites writes(file);
    int before = 0;
    {
        RecordingMessageBoxes boxes;
        TMainForm frame;
        frame.SetCommandLine({score});
        frame.FormActivate();
        frame.Settings().BackupInterval = 12;
        before = writes.Count();
        frame.close();
    }
    // The settings go to disk in one write, not one per value.
    EXPECT_EQ(writes.Count() - before, 1);
    EXPECT_EQ(Stored("User", "Runs"), "1");
    EXPECT_EQ(Stored("Options", "Backupinterval"), "12");
    EXPECT_EQ(Stored("Page", "Stave"), "270");
    EXPECT_EQ(Stored("Files", "1"), score);
    EXPECT_EQ(Stored("Form", "Maximised"), "1");
}

TEST_F(FrameStart, WithoutAnyPrinterTheProgramRefusesToRun)
{
    setenv("SCORVANE_NO_PRINTERS", "1", 1);
    RecordingMessageBoxes boxes;
    {
        TMainForm frame;
        EXPECT_TRUE(frame.TerminateRequested());
        EXPECT_EQ(PrinterMetrics->Metrics().dpiX, 300);
    }
    unsetenv("SCORVANE_NO_PRINTERS");
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(boxes.texts(MessageKind::Error).front().rfind("This program cannot run without a printer installed", 0),
              0u);
    TMainForm frame;
    EXPECT_FALSE(frame.TerminateRequested());
}

TEST_F(FrameStart, EraseAllSettingsLeavesNothingBehind)
{
    Store("Options", "Backupinterval", "7");
    {
        RecordingMessageBoxes boxes;
        TMainForm frame;
        frame.FormActivate();
        frame.Settings().CancelledWarnings.set(713);
        boxes.Answer(mrNo);
        ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "miEraseallsavedsettings"));   // not confirmed
        boxes.Answer(mrYes).Answer(mrCancel);
        ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "miEraseallsavedsettings"));   // the second box aborts
        EXPECT_EQ(boxes.texts().size(), 3u);
        EXPECT_EQ(ReadSettingInteger("Options", "Backupinterval", 0), 7);
        boxes.Answer(mrYes).Answer(mrOK);
        ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "miEraseallsavedsettings"));
    }
    EXPECT_EQ(Stored("Options", "Backupinterval"), Missing);
    EXPECT_EQ(Stored("User", "Boring1"), Missing);
    EXPECT_EQ(Stored("User", "Level"), Missing);
}

TEST_F(FrameStart, AFactoryResetStoresTheDefaults)
{
    Store("Options", "Backupinterval", "3");
    Store("Form", "Maximised", "0");
    {
        RecordingMessageBoxes boxes;
        TMainForm frame;
        frame.FormActivate();
        EXPECT_EQ(frame.Settings().BackupInterval, 3);
        EXPECT_EQ(frame.Settings().UserLevel, 2);
        frame.OpenScore(ScoreFile("Open.scv"));
        // Not offered while a score is open, and refused if its item is
        // triggered all the same.
        EXPECT_FALSE(Choose(frame, "FrameOptionsMenu", "miResettoFactorydefaults"));
        auto* reset = frame.findChild<QAction*>("miResettoFactorydefaults");
        ASSERT_NE(reset, nullptr);
        reset->trigger();
        EXPECT_EQ(boxes.texts(MessageKind::Error), (std::vector<std::string>{"Please close active score first."}));
        EXPECT_EQ(frame.Settings().BackupInterval, 3);
        CloseScoreWindow(frame);
        boxes.clear();
        boxes.Answer(mrYes);
        ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "miResettoFactorydefaults"));
        EXPECT_EQ(frame.Settings().BackupInterval, 10);
        EXPECT_EQ(frame.Settings().UserLevel, 1);
        EXPECT_EQ(boxes.texts(MessageKind::Information),
                  (std::vector<std::string>{"Defaults have been reset to original.\r\rThe program will now close."}));
    }
    EXPECT_EQ(Stored("Options", "Backupinterval"), "10");
    EXPECT_EQ(Stored("User", "Level"), "1");
    EXPECT_EQ(Stored("User", "Runs"), "1");
    EXPECT_EQ(Stored("Form", "Maximised"), "1");
}

TEST_F(FrameStart, ReinstatingCancelledWarnings)
{
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.FormActivate();
    frame.Settings().CancelledWarnings.set(713);
    boxes.Answer(mrNo);
    ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "miReinstatecancelledwarnings"));
    EXPECT_TRUE(frame.Settings().CancelledWarnings.test(713));
    boxes.Answer(mrYes);
    ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "miReinstatecancelledwarnings"));
    EXPECT_TRUE(frame.Settings().CancelledWarnings.members().empty());
}

// A data folder the program cannot write to is told once, naming the
// folder and the cause (never the folder the program runs from), and
// automatic save is off while it lasts: every start says so in the status
// line, with the cause, the starts after the first too.
TEST_F(FrameStart, AnUnwritableDataFolderIsToldOnceWithItsCause)
{
    const std::string data = std::getenv("SCORVANE_DATA_DIR");
    const std::string start = "The program's own folder, ";
    const fs::path file = folder_ / "a file";
    WriteFile(file, "not a folder");
    const fs::path open = folder_ / "open to all";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    struct Case {
        const char* what;
        std::string folder;
        std::string cause;
    };
    const Case cases[] = {
        {"a folder that cannot be made", "/proc/scorvane-cannot-be-made", "No such file or directory"},
        {"a file in place of the folder", (file / "data").string(), "Not a directory"},
        {"a folder others may write to", (open / "data").string(),
         "other users may write to the folder " + open.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("SCORVANE_DATA_DIR", c.folder.c_str(), 1);
        for (int run = 0; run < 2; ++run) {
            RecordingMessageBoxes boxes;
            TMainForm frame;
            frame.FormActivate();
            EXPECT_TRUE(frame.Settings().FolderNotWritable);
            std::vector<std::string> told;
            for (const std::string& text : boxes.texts(MessageKind::Warning))
                if (text.rfind(start, 0) == 0)
                    told.push_back(text);
            ASSERT_EQ(told.size(), run == 0 ? 1u : 0u) << "run " << run;
            if (run == 0) {
                EXPECT_EQ(told[0].rfind(start + c.folder + ", cannot be written to: " + c.cause + ".", 0), 0u)
                    << told[0];
                EXPECT_EQ(told[0].find("run the program from"), std::string::npos) << told[0];
            }
            EXPECT_TRUE(frame.Settings().CancelledWarnings.test(1067));
            const std::string status = frame.StatusLine()->currentMessage().toStdString();
            EXPECT_EQ(status.rfind("Automatic save is off", 0), 0u) << "run " << run << ": " << status;
            EXPECT_NE(status.find(c.folder), std::string::npos) << status;
            EXPECT_NE(status.find(c.cause), std::string::npos) << status;
            frame.close();
        }
        // Once the folder can be written to, the warning is ready again.
        setenv("SCORVANE_DATA_DIR", data.c_str(), 1);
        RecordingMessageBoxes boxes;
        TMainForm frame;
        frame.FormActivate();
        EXPECT_FALSE(frame.Settings().FolderNotWritable);
        EXPECT_FALSE(frame.Settings().CancelledWarnings.test(1067));
        frame.close();
    }
}

TEST_F(FrameStart, ADifferentPreviousVersionIsTold)
{
    Store("User", "Version", "0");
    Store("User", "Version1", "327680");   // 5.0.0.0
    RecordingMessageBoxes boxes;
    TMainForm frame;
    EXPECT_EQ(boxes.texts(MessageKind::Information),
              (std::vector<std::string>{"You are running a different version of the program.\n\nPrevious "
                                        "5.0.0.0\nCurrent  6.0.0.1"}));
    EXPECT_EQ(frame.Settings().VersionText, "6.00 beta copy");
    EXPECT_EQ(frame.Settings().InternalVersionText, "Internal version : 6.0.0.1");
    EXPECT_EQ(frame.Settings().EngineVersionText, "Varnix files not found.");
}

TEST_F(FrameStart, TheStartPictureFollowsTheFrameSizeAndColour)
{
    Store("Form", "Colour", "$2060C0");
    {
        TMainForm frame;
        ASSERT_NE(frame.StartPicture(), nullptr);
        EXPECT_EQ(frame.StartPicture()->Mode(), 1);
        EXPECT_EQ(frame.Settings().StartPictureMode, 1);
        // The picture is made as the area is first painted, centred on it.
        frame.StartPicture()->resize(1000, 700);
        const QImage shown = frame.StartPicture()->grab().toImage();
        const QPoint at = TStartPictureArea::CentredPosition(shown.size(), {340, 270});
        EXPECT_EQ(shown.pixel(at + QPoint(5, 5)), frame.StartPicture()->Picture().pixel(5, 5));
        EXPECT_EQ(shown.pixel(at + QPoint(170, 180)), frame.StartPicture()->Picture().pixel(170, 180));
        EXPECT_EQ(QColor(shown.pixel(2, 2)), ToQColor(FrameColour));
        EXPECT_EQ(frame.StartPicture()->Picture().size(), QSize(340, 270));
        // The picture takes the colour's hue.
        const HLS240 wanted = RGBToHLS240(0x2060C0);
        const HLS240 sky = RGBToHLS240(FromQColor(QColor(frame.StartPicture()->Picture().pixel(5, 5))));
        EXPECT_NEAR(sky.hue, wanted.hue, 2);
        EXPECT_EQ(TStartPictureArea::CentredPosition({1000, 700}, {340, 270}), QPoint(330, 190));
    }
    Store("Form", "Maximised", "0");
    Store("Form", "Width", "600");
    {
        TMainForm frame;
        EXPECT_EQ(frame.StartPicture()->Mode(), 3);
        EXPECT_EQ(frame.StartPicture()->Picture().size(), QSize(64, 64));
    }
    Store("Form", "Randomcolour", "1");
    {
        TMainForm frame;
        const QImage& picture = frame.StartPicture()->Picture();
        EXPECT_EQ(FrameColour, LightenColour(FromQColor(QColor(picture.pixel(63, 63))), 0.3));
    }
}

// A message for the status line stands in the place of the stave
// information until an empty one takes it away. The hint of a menu item
// the pointer passes over takes its place only while the pointer is there
// (a mode entered from a menu says how it works after the menu closes).
TEST_F(FrameStart, AStatusMessageStandsInThePlaceOfTheStaveInformation)
{
    TMainForm frame;
    frame.show();
    auto* info = frame.findChild<QLabel*>("LabInfo");
    ASSERT_NE(info, nullptr);
    frame.ShowStatusMessage("No room left at the end of this stave");
    EXPECT_EQ(frame.StatusLine()->currentMessage(), "No room left at the end of this stave");
    EXPECT_FALSE(info->isVisible());
    for (const char* tip : {"Close this score", ""}) {
        QStatusTipEvent passing(tip);
        QApplication::sendEvent(&frame, &passing);
    }
    EXPECT_EQ(frame.StatusLine()->currentMessage(), "No room left at the end of this stave");
    frame.ShowStatusMessage("");
    EXPECT_EQ(frame.StatusLine()->currentMessage(), "");
    EXPECT_TRUE(info->isVisible());
}

TEST_F(FrameStart, PageTabsCarryThePrintedPageNumbers)
{
    // A score of three pages whose first is numbered 5.
    const std::string file = (folder_ / "Pages.scv").string();
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, SystemsOfThreePages);
        score.ScoreSettings.startpage = 5;
        ASSERT_TRUE(small_score::Write(score, session, file));
    }
    TMainForm frame;
    frame.CreateMDIChild(file, {});
    TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    for (int waited = 0; waited < 3000 && !window->Loaded(); waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(window->LoadSucceeded());
    ASSERT_EQ(window->EditedScore().PageCount, 3);
    // The tabs follow the page the window shows.
    window->GotoPage(3, true);
    QTabBar* tabs = frame.PageTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "5");
    EXPECT_EQ(tabs->tabText(2), "7");
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(tabs->isVisibleTo(&frame));
    EXPECT_EQ(window->Session().CurrentPage(), 3);
    window->GotoPage(2, true);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 1);
    window->Session().SetCurrentPage(0);
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_FALSE(tabs->isVisibleTo(&frame));
}

} // namespace

namespace {

TEST(FrameWindowCommands, OtherMonitorGoesToTheNextScreenAfterTheOneHoldingTheCorner)
{
    const std::vector<QRect> two = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    const std::vector<QRect> three = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024),
                                      QRect(-1024, 0, 1024, 768)};
    struct Case {
        const char* what;
        std::vector<QRect> screens;
        QPoint corner;
        std::optional<QPoint> origin;
    };
    const Case cases[] = {
        {"one screen: nowhere to go", {QRect(0, 0, 1600, 1000)}, QPoint(10, 10), std::nullopt},
        {"first to second", two, QPoint(10, 10), QPoint(1600, 0)},
        {"last back to first", two, QPoint(1700, 30), QPoint(0, 0)},
        {"the right and bottom edges belong to the screen", two, QPoint(1599, 999), QPoint(1600, 0)},
        {"three in screen order", three, QPoint(2000, 5), QPoint(-1024, 0)},
        {"a corner on no screen stays", two, QPoint(5000, 5000), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NextScreenOrigin(c.screens, c.corner), c.origin);
    }
}

TEST(FrameWindowCommands, TheMemoryCaptionNamesTheBlocksAndBytes)
{
    EXPECT_EQ(MemoryCaption("Scorvane 6", 12, 34567), "Scorvane 6  (blocks=12 bytes=34567)");
}

} // namespace

namespace {

// The frame's tool bar offers the commands that need no score, and gives
// way to the score window's bar while a score is open; the window items
// of debug options '3' and '9' come only with them.
TEST_F(FrameStart, TheFramesToolBarShowsOnlyWithoutAScore)
{
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.show();
    frame.FormActivate();
    auto* bar = frame.findChild<QToolBar*>("ToolBar1", Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    for (const char* button : {"tcnewfile", "tbEditFont", "tbExplain", "tbImport", "tbloadsamplefile"})
        EXPECT_NE(bar->findChild<QWidget*>(button), nullptr) << button;
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->findChild<QToolButton*>("tcnewfile")->defaultAction(), frame.FrameAction("acNewfile"));
    frame.OpenScore(ScoreFile("Open.scv"));
    ASSERT_TRUE(frame.HasScoreWindow());
    EXPECT_FALSE(bar->isVisible());
    CloseScoreWindow(frame);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(Choose(frame, "FrameOptionsMenu", "mi800x600"));
}

TEST_F(FrameStart, TheDebugOptionsBringTheSmallWindowAndTheMemoryDisplay)
{
    Store("Debug", "Options", "39");
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.show();
    frame.FormActivate();
    ASSERT_TRUE(Choose(frame, "FrameOptionsMenu", "mi800x600"));
    EXPECT_EQ(frame.size(), QSize(800, 550));
    auto* timer = frame.findChild<QTimer*>("TimerMem");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.windowTitle().contains("bytes="); }, 60000));
#ifdef MAIN_FORM_UNDER_ASAN
    // The address sanitizer's allocator keeps the C library's heap figures at 0.
    const char* inUse = "\\d+";
#else
    const char* inUse = "[1-9]\\d*";
#endif
    EXPECT_TRUE(frame.windowTitle().contains(QRegularExpression(QString("  \\(blocks=\\d+ bytes=%1\\)$").arg(inUse))))
        << frame.windowTitle().toStdString();
}

} // namespace

// A modal box stays in front while it is up. When the window manager hands
// the keys to the window the box blocks (a box mapped behind the frame, a
// click on the frame), the box comes forward again and takes them: Ctrl+Z
// asks its question, the frame is activated over it, and Return still
// answers the question.
TEST_F(FrameStart, AModalBoxTakesTheKeysBackFromTheWindowItBlocks)
{
    const fs::path file = folder_ / "Undo.scv";
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 1);
        ASSERT_TRUE(small_score::Write(score, session, file.string()));
    }
    TMainForm frame;
    frame.resize(900, 700);
    frame.show();
    frame.FormActivate();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, 60000));
    ASSERT_TRUE(frame.OpenScore(file.string()));
    TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    for (int waited = 0; waited < 3000 && !window->Loaded(); waited += 10)
        QTest::qWait(10);
    const int objects = window->EditedScore().Stave(1).nobj;
    QTest::keyClick(frame.windowHandle(), Qt::Key_C);
    QTest::keyClick(frame.windowHandle(), Qt::Key_Space);
    ASSERT_EQ(window->EditedScore().Stave(1).nobj, objects + 1);

    QWidget* box = nullptr;
    QWidget* activeOverFrame = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || box)
            return;
        box = modal;
        frame.activateWindow();
        QTest::qWait(100);
        activeOverFrame = QApplication::activeWindow();
        // The keys go to the window that is active, as a user's do.
        QTest::keyClick(activeOverFrame->windowHandle(), Qt::Key_Return);
        // Never left hanging on a box the keys did not reach.
        QTimer::singleShot(500, modal, [modal] { modal->close(); });
    });
    poll.start(10);
    QTest::keyClick(frame.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    poll.stop();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(activeOverFrame, box);
    EXPECT_EQ(window->EditedScore().Stave(1).nobj, objects) << "the question was answered OK";
    window->SetModified(false);
}
