// The main road through the frame: its menu with no score, opening through
// the file dialog and the history, the title, the keys of a just-opened
// score, and quitting with a modified score.

#include "gui/shown_main_form.h"
#include "gui/small_score.h"
#include "support/refused_inputs.h"

#include "app/main_form.h"
#include "dialogs/find_in_files_dialog.h"
#include "files/save_score.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/tempo.h"
#include "platform/paths.h"
#include "window/file_commands.h"
#include "window/placing.h"
#include "window/gui/score_window.h"
#include "window/gui/file_commands.h"
#include "window/gui/score_commands.h"
#include "model/score_window.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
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

std::string Contents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Save dialogs answered by the test: a name, or cancelled when empty.
class AnsweringChooser : public FileNameChooser {
public:
    bool ChooseSaveName(const SaveDialogRequest&, std::string& chosen, int& filterIndex) override
    {
        ++saveDialogs;
        if (saveAnswer.empty())
            return false;
        chosen = saveAnswer;
        filterIndex = 1;
        return true;
    }
    bool ChooseOpenName(const OpenDialogRequest&, std::string& chosen) override
    {
        if (openAnswer.empty())
            return false;
        chosen = openAnswer;
        return true;
    }
    std::string saveAnswer;
    std::string openAnswer;
    int saveDialogs = 0;
};

// The visible entries of a menu: captions, "-" for separators.
std::vector<std::string> Entries(const QMenu* menu)
{
    std::vector<std::string> entries;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return entries;
}

std::vector<std::string> VisibleMenus(QMenuBar* bar)
{
    std::vector<std::string> titles;
    for (const QAction* action : bar->actions())
        if (action->isVisible() && action->menu())
            titles.push_back(action->text().toStdString());
    return titles;
}

class FrameCommands : public testing::Test {
protected:
    void SetUp() override
    {
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        WriteSettingString("User", "Level", "2");
        // File New starts an empty score without offering the templates.
        WriteSettingBool("Options", "Templates", false);
        CloseSettings();
        SetScoreWindowHooks({});
        folder_ = fs::path(platform::DataFolder()) / "frame_commands";
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        RemoveLeftAutoSaveCopies();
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

    std::string WriteScore(const std::string& name)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 1);
        const std::string file = (folder_ / name).string();
        EXPECT_TRUE(small_score::Write(score, session, file));
        return file;
    }

    // A frame shown, active and past its first activation; the file
    // dialogs answered by the test unless the frame's own are wanted.
    TMainForm& StartFrame(bool answerDialogs = true)
    {
        frame_ = NewShownMainForm();
        if (answerDialogs)
            SetFileNameChooser(&chooser_);
        // A new score takes the default stave size without asking.
        SetStaveSizeQuestion(nullptr);
        boxes_.clear();
        return *frame_;
    }

    TMDIChild* ScoreWindow() { return frame_ ? frame_->findChild<TMDIChild*>() : nullptr; }

    // Waits until the frame's score window has loaded its score.
    TMDIChild& Loaded()
    {
        EXPECT_TRUE(WaitUntil([this] { return ScoreWindow() && ScoreWindow()->Loaded(); }));
        EXPECT_TRUE(ScoreWindow()->LoadSucceeded());
        return *ScoreWindow();
    }

    // Typed as the user types: through the frame's window, to whichever
    // widget has the keys.
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            const int key = c == ' ' ? int(Qt::Key_Space) : std::toupper(static_cast<unsigned char>(c));
            QTest::keyClick(frame_->windowHandle(), Qt::Key(key), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }

    fs::path folder_;
    RecordingMessageBoxes boxes_;
    AnsweringChooser chooser_;
    QPointer<TMainForm> frame_;
};

TEST_F(FrameCommands, WithoutAScoreTheFrameHasItsOwnFileMenuWithTheHistory)
{
    const std::string first = WriteScore("First.scv");
    const std::string second = WriteScore("Second & Third.scv");
    OpenSettings(SettingsKey, 0);
    WriteSettingString("Files", "1", first);
    WriteSettingString("Files", "2", second);
    CloseSettings();
    TMainForm& frame = StartFrame();

    EXPECT_EQ(VisibleMenus(frame.menuBar()), (std::vector<std::string>{"&File", "F&onts", "Opt&ions", "&User", "&Help"}));
    EXPECT_EQ(Entries(frame.FileMenu()),
              (std::vector<std::string>{"&New", "&Open", "Import from scanner (Simulation only)", "Text Search", "-",
                                        "Check History List", "Delete History List", "-",
                                        "&1 " + first, "&2 " + fs::path(folder_ / "Second && Third.scv").string(),
                                        "-", "E&xit Scorvane"}));
    EXPECT_EQ(frame.FrameAction("acExit")->shortcut(), QKeySequence("Alt+F4"));
    ASSERT_NE(frame.FrameAction("acEditFonts"), nullptr);
    EXPECT_EQ(frame.FrameAction("acEditFonts")->text(), "Edit Favourites");

    // The second entry opens its score; the score window's File menu stands
    // in for the frame's, with Close and Exit.
    frame.FileMenu()->findChild<QAction*>("History2")->trigger();
    TMDIChild& window = Loaded();
    EXPECT_EQ(window.Files()->FileName(), second);
    EXPECT_EQ(frame.Settings().history, (std::vector<std::string>{second, first}));
    const std::vector<std::string> menus = VisibleMenus(frame.menuBar());
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus.front(), "&File");
    // The frame's level and help menus stay at the end.
    ASSERT_GE(menus.size(), 3u);
    EXPECT_EQ(menus[menus.size() - 2], "&User");
    EXPECT_EQ(menus.back(), "&Help");
    const std::vector<std::string> windowFile = Entries(window.Menus().WindowMenus().front());
    EXPECT_NE(std::find(windowFile.begin(), windowFile.end(), "&Close"), windowFile.end());
    EXPECT_EQ(windowFile.back(), "E&xit");
    EXPECT_FALSE(frame.menuBar()->actions().contains(frame.FileMenu()->menuAction()));

    // Close puts the frame's menu back, the history in its new order.
    window.Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VisibleMenus(frame.menuBar()), (std::vector<std::string>{"&File", "F&onts", "Opt&ions", "&User", "&Help"}));
    EXPECT_EQ(Entries(frame.FileMenu())[8], "&1 " + fs::path(folder_ / "Second && Third.scv").string());
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(FrameCommands, OpenGoesThroughTheFileDialog)
{
    const std::string score = WriteScore("Tune.scv");
    TMainForm& frame = StartFrame(false);

    QString title;
    QStringList filters;
    QString directory;
    // The frame's own dialog, answered as the user would: a file chosen,
    // or Cancel.
    auto answer = [&](bool choose) {
        QTimer::singleShot(0, [&, choose] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            if (choose) {
                dialog->selectFile(QString::fromStdString(score));
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
    };
    // With no folder remembered, the dialog starts where the user keeps
    // documents, not in the temporary or the current folder.
    answer(false);
    frame.FrameAction("acOpenFile")->trigger();
    EXPECT_EQ(title, "Scorvane Open File");
    EXPECT_EQ(filters, (QStringList{"Scorvane (*.SCV *.scv)", "SV Backup files (*.SVB *.svb)"}));
    EXPECT_EQ(directory, QDir(QString::fromStdString(platform::DocumentsFolder())).absolutePath());
    EXPECT_EQ(ScoreWindow(), nullptr);

    answer(true);
    frame.FrameAction("acOpenFile")->trigger();
    TMDIChild& window = Loaded();
    EXPECT_EQ(window.Files()->FileName(), score);
    EXPECT_EQ(frame.Settings().history, std::vector<std::string>{score});
    EXPECT_EQ(frame.windowTitle(), "Tune.scv - Scorvane 6");
    EXPECT_TRUE(boxes_.texts().empty());

    // With a score open, Open refuses before any dialog.
    frame.acOpenFileExecute();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Please close the current score before opening another one."});

    // Closed, the next Open starts in the folder of the score last opened,
    // in this run and the next.
    window.Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answer(false);
    frame.FrameAction("acOpenFile")->trigger();
    EXPECT_EQ(directory, QString::fromStdString(folder_.string()));
    frame.close();
    delete frame_.data();
    TMainForm& next = StartFrame(false);
    answer(false);
    next.FrameAction("acOpenFile")->trigger();
    EXPECT_EQ(directory, QString::fromStdString(folder_.string()));
}

// Text Search opens the score file the user loads from its list and
// enters it in the history; a window closed without a file opens nothing.
// Every kind of bad input chosen in File > Open: the load refuses it with
// one message naming it, opens no window, does not hang, and leaves
// everything in the folder as it was.
TEST_F(FrameCommands, BadInputsOpenedGiveAMessageAndChangeNothing)
{
    const fs::path bad = folder_ / "bad";
    const RefusedInputs refused(bad, ".scv", std::uint64_t(64) << 20);
    std::vector<RefusedInput> inputs = refused.inputs();
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(bad / name, std::ios::binary) << text;
        inputs.push_back({name, (bad / name).string()});
    };
    write("empty.scv", "");
    write("tunes.scv", "X:1\r\nT:Reel\r\nK:D\r\nDEFG|\r\n");
    write("other.scv", std::string(44, 'x'));
    write("noheader.scv", "SV#6C0400 data file\r\nSCORE\r\n[\r\n]\r\nend\r\n");
    write("toomany.scv", "SV#6C0400 data file\r\nFILEHEADER\r\n[\r\nfileversion 601;\r\n]\r\nSCORE 1 of 1\r\n[\r\n"
                         "staves 20000;\r\n[\r\n]\r\nend\r\n");

    // What the folder holds: names, kinds, sizes and times, links not followed.
    auto listing = [&] {
        std::vector<std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
            const fs::file_status status = entry.symlink_status();
            std::string line = entry.path().string() + " " + std::to_string(int(status.type()));
            if (status.type() == fs::file_type::regular)
                line += " " + std::to_string(entry.file_size()) + " "
                        + std::to_string(entry.last_write_time().time_since_epoch().count());
            entries.push_back(line);
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    TMainForm& frame = StartFrame();
    const std::vector<std::string> before = listing();
    for (const RefusedInput& input : inputs) {
        SCOPED_TRACE(input.what);
        boxes_.clear();
        chooser_.openAnswer = input.path;
        frame.acOpenFileExecute();
        EXPECT_TRUE(WaitUntil([this] { return !ScoreWindow() || ScoreWindow()->Loaded(); }));
        if (ScoreWindow()) {
            EXPECT_FALSE(ScoreWindow()->LoadSucceeded());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(WaitUntil([this] { return !ScoreWindow(); }));
        const std::vector<std::string> errors = boxes_.texts(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(boxes_.texts());
        EXPECT_NE(errors.front().find(input.path), std::string::npos) << errors.front();
        EXPECT_EQ(listing(), before);
    }
}

TEST_F(FrameCommands, TextSearchOpensTheFileChosenFromItsList)
{
    const std::string score = WriteScore("Found.scv");
    TMainForm& frame = StartFrame();
    std::string chosen;
    SetFindInFilesRunner([&chosen](TFormfind2& find) {
        if (!chosen.empty()) {
            find.filesFound()->addItem(QString::fromStdString(chosen));
            find.filesFound()->setCurrentRow(0);
        }
        find.LoadChosenFile();
        return find.result();
    });
    frame.FrameAction("miTextSearch")->trigger();
    EXPECT_EQ(ScoreWindow(), nullptr);
    EXPECT_TRUE(frame.Settings().history.empty());

    chosen = score;
    frame.FrameAction("miTextSearch")->trigger();
    SetFindInFilesRunner(nullptr);
    TMDIChild& window = Loaded();
    EXPECT_EQ(window.Files()->FileName(), score);
    EXPECT_EQ(frame.Settings().history, std::vector<std::string>{score});
}

TEST_F(FrameCommands, TheTitleShowsTheScoreAndItsModifiedMark)
{
    const std::string score = WriteScore("Name.scv");
    TMainForm& frame = StartFrame();
    EXPECT_EQ(frame.windowTitle(), "Scorvane 6");
    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    TMDIChild& window = Loaded();
    EXPECT_EQ(frame.windowTitle(), "Name.scv - Scorvane 6");
    Type("5c ");
    EXPECT_EQ(frame.windowTitle(), "Name.scv (modified) - Scorvane 6");
    ASSERT_TRUE(window.Commands().Run("FileSaveItem"));
    EXPECT_EQ(frame.windowTitle(), "Name.scv - Scorvane 6");
    Type("d ");
    chooser_.saveAnswer = (folder_ / "Other.scv").string();
    ASSERT_TRUE(window.Commands().Run("FileSaveAsItem"));
    EXPECT_EQ(frame.windowTitle(), "Other.scv - Scorvane 6");
    window.Commands().Run("acClose");
    EXPECT_EQ(frame.windowTitle(), "Scorvane 6");

    // A new score is NoName1 until it is saved.
    frame.acNewfileExecute();
    Loaded();
    EXPECT_EQ(frame.windowTitle(), "NoName1 - Scorvane 6");
}

// After Save As the page layout dialog names the score by its new name;
// once the score closes, the status line no longer speaks of its staves.
TEST_F(FrameCommands, TheDialogsAndTheStatusLineFollowTheScoresNameAndItsClosing)
{
    const std::string score = WriteScore("Evening.scv");
    TMainForm& frame = StartFrame();
    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    TMDIChild& window = Loaded();
    const std::string saved = (folder_ / "Night.scv").string();
    chooser_.saveAnswer = saved;
    ASSERT_TRUE(window.Commands().Run("FileSaveAsItem"));

    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            title = dialog->windowTitle();
            dialog->close();
        }
    });
    window.Commands().Run("PageLayoutitem");
    EXPECT_TRUE(title.endsWith(QString::fromStdString(saved))) << title.toStdString();
    EXPECT_FALSE(title.contains("Evening")) << title.toStdString();

    auto* info = frame.findChild<QLabel*>("LabInfo");
    auto* mode = frame.findChild<QLabel*>("defaults");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(mode, nullptr);
    window.SetModified(false);
    frame.ShowStaveInfo();
    ASSERT_TRUE(info->text().contains("System")) << info->text().toStdString();
    window.Commands().Run("acClose");
    ASSERT_TRUE(WaitUntil([this] { return ScoreWindow() == nullptr; }));
    EXPECT_EQ(info->text(), "");
    EXPECT_FALSE(mode->text().contains("mode", Qt::CaseInsensitive)) << mode->text().toStdString();
}

// Alt and a menu's letter open that menu at the first press, whatever came
// before: with no score, with a score just opened, after typing into it,
// after a dialog closed, and after the score closed again.
TEST_F(FrameCommands, AltAndAMenuLetterOpenTheMenuAtTheFirstPress)
{
    const std::string score = WriteScore("Menus.scv");
    TMainForm& frame = StartFrame();
    // The menu that Alt+F opens, closed again; nullptr when none opened.
    auto altF = [this]() -> std::string {
        QTest::keyClick(frame_->windowHandle(), Qt::Key_F, Qt::AltModifier);
        QMenu* popup = nullptr;
        WaitUntil([&popup] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
        if (!popup)
            return "none";
        const std::string name = popup->objectName().toStdString();
        popup->close();
        frame_->menuBar()->setActiveAction(nullptr);
        QCoreApplication::processEvents();
        return name;
    };
    auto closeADialog = [this] {
        QDialog dialog(frame_);
        QTimer::singleShot(50, &dialog, &QDialog::reject);
        dialog.exec();
        frame_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame_, 60000));
    };

    EXPECT_EQ(altF(), "FrameFileMenu") << "no score";
    EXPECT_EQ(altF(), "FrameFileMenu") << "no score, again";
    closeADialog();
    EXPECT_EQ(altF(), "FrameFileMenu") << "no score, after a dialog";

    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    TMDIChild& window = Loaded();
    EXPECT_EQ(altF(), "FileMenu") << "a score just opened";
    Type("5c ");
    EXPECT_EQ(altF(), "FileMenu") << "after typing";
    EXPECT_EQ(altF(), "FileMenu") << "after typing, again";
    closeADialog();
    EXPECT_EQ(altF(), "FileMenu") << "after a dialog";

    // The score closed, the frame's menus are back in their places, alone.
    boxes_.Answer(mrNo);
    window.Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.menuBar()->actions().size(), 5);
    EXPECT_EQ(frame.menuBar()->actions().front(), frame.FileMenu()->menuAction());
    EXPECT_EQ(altF(), "FrameFileMenu") << "after the score closed";
}

// A menu opened from the keyboard and left with Esc gives the keys back to
// the score at once: what is typed next is music, and Page Down goes to
// the next stave. Only a click on a menu leaves a key to be swallowed.
TEST_F(FrameCommands, KeysAfterAMenuLeftWithEscGoToTheScore)
{
    const std::string score = WriteScore("Esc.scv");
    TMainForm& frame = StartFrame();
    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    TMDIChild& window = Loaded();
    Score& edited = window.EditedScore();
    EditSession& session = window.Session();
    const auto notes = [&edited](int stave) {
        const TStave& s = edited.Stave(stave);
        return int(std::count_if(s.objects + 1, s.objects + 1 + s.nobj,
                                 [](const TScoreObject& o) { return o.typ == otNote; }));
    };
    const auto openAndLeave = [this](Qt::Key letter) {
        QTest::keyClick(frame_->windowHandle(), letter, Qt::AltModifier);
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(frame_->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    };
    for (const Qt::Key menu : {Qt::Key_F, Qt::Key_E, Qt::Key_U}) {
        SCOPED_TRACE(QKeySequence(menu).toString().toStdString());
        session.CurStave = 1;
        window.Pointer()->SetInsertX(560);
        const int before = notes(1);
        ASSERT_NO_FATAL_FAILURE(openAndLeave(menu));
        EXPECT_FALSE(frame.menuBar()->hasFocus());
        Type("5e ");
        EXPECT_EQ(notes(1), before + 1);
        EXPECT_EQ(NoteDefaults.d, durQuaver);

        ASSERT_NO_FATAL_FAILURE(openAndLeave(menu));
        QTest::keyClick(frame_->windowHandle(), Qt::Key_PageDown);
        EXPECT_EQ(session.CurStave, 2);
        Type("3");
        EXPECT_EQ(NoteDefaults.d, durMinim);
    }
}

// The keys as a user strikes them, through the frame: the last key may
// come up after Shift and Ctrl are let go.
TEST_F(FrameCommands, KeysOpenTheStaveAttributesAndTheSystemWizard)
{
    const std::string score = WriteScore("Keys.scv");
    TMainForm& frame = StartFrame();
    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    Loaded();
    struct Case {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Qt::KeyboardModifiers atRelease;
        const char* dialog;
    };
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const Case cases[] = {
        {"Ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, Qt::ControlModifier, "Tbindform"},
        {"Shift+Ctrl+F6", Qt::Key_F6, shiftCtrl, shiftCtrl, "TSysWizform"},
        {"Shift+Ctrl+F6, F6 let go last", Qt::Key_F6, shiftCtrl, Qt::NoModifier, "TSysWizform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<std::string> shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->property("answered").toBool())
                return;
            d->setProperty("answered", true);
            shown.push_back(d->objectName().toStdString());
            d->reject();
        });
        poll.start(10);
        QTest::keyPress(frame_->windowHandle(), c.key, c.modifiers);
        QTest::keyRelease(frame_->windowHandle(), c.key, c.atRelease);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, std::vector<std::string>{c.dialog});
    }
}

TEST_F(FrameCommands, AJustOpenedScoreTakesTheKeysWithoutAClick)
{
    const std::string score = WriteScore("Keys.scv");
    TMainForm& frame = StartFrame();
    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    TMDIChild& window = Loaded();
    EXPECT_EQ(QApplication::focusWidget(), &window);
    const int before = window.EditedScore().Stave(1).nobj;
    Type("5c ");
    EXPECT_EQ(window.EditedScore().Stave(1).nobj, before + 1);
    EXPECT_TRUE(window.Modified());

    // So does a new score.
    window.SetModified(false);
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame.acNewfileExecute();
    TMDIChild& newWindow = Loaded();
    Type("5c ");
    EXPECT_EQ(newWindow.EditedScore().Stave(1).nobj, 1);
}

// Each way of quitting with a modified score asks the close question once;
// its answer decides whether the program goes on, what is on disk and
// whether the automatic save stays.
TEST_F(FrameCommands, QuittingWithAModifiedScoreAsksTheCloseQuestion)
{
    enum class Way { Exit, CloseButton, SessionEnd };
    struct Row {
        const char* what;
        Way way;
        int answer;
        bool named;           // else a new score, whose save asks for a name
        bool quits;
        bool saved;           // the score on disk has the new note
        bool autoSaveKept;
    };
    const Row rows[] = {
        {"Exit, Cancel", Way::Exit, mrCancel, true, false, false, true},
        {"Exit, No", Way::Exit, mrNo, true, true, false, false},
        {"Exit, Yes", Way::Exit, mrYes, true, true, true, false},
        {"close button, Cancel", Way::CloseButton, mrCancel, true, false, false, true},
        {"close button, No", Way::CloseButton, mrNo, true, true, false, false},
        {"close button, Yes", Way::CloseButton, mrYes, true, true, true, false},
        {"close button, Yes, save dialog cancelled", Way::CloseButton, mrYes, false, false, false, true},
        {"session end, Cancel", Way::SessionEnd, mrCancel, true, false, false, true},
        {"session end, No", Way::SessionEnd, mrNo, true, true, false, false},
        {"session end, Yes", Way::SessionEnd, mrYes, true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string score = WriteScore("Quit.scv");
        const std::string before = Contents(score);
        TMainForm& frame = StartFrame();
        chooser_.saveAnswer.clear();
        if (row.named) {
            chooser_.openAnswer = score;
            frame.acOpenFileExecute();
        } else {
            frame.acNewfileExecute();
        }
        TMDIChild& window = Loaded();
        Type("5c ");
        ASSERT_TRUE(window.Modified());
        ASSERT_TRUE(WriteAutoSaveFile(window.EditedScore(), window.Session(), window.ChangeSettings(),
                                      window.Files()->AutomaticCopy()));
        const std::string copy = window.Files()->AutomaticCopy().FileName();
        boxes_.clear();
        boxes_.Answer(row.answer);

        bool goOn = true;
        switch (row.way) {
        case Way::Exit: frame.FrameAction("acExit")->trigger(); break;
        case Way::CloseButton: frame.close(); break;
        case Way::SessionEnd:
            goOn = frame.SessionEnding(true);
            // The session then closes what is left without asking again.
            if (goOn)
                frame.close();
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Asked once (a save may add its notice).
        ASSERT_FALSE(boxes_.messages().empty());
        EXPECT_EQ(boxes_.texts(MessageKind::Question).size(), 1u);
        EXPECT_EQ(boxes_.messages().front().caption, "Scorvane Closing Score");
        EXPECT_EQ(boxes_.messages().front().text, "Current score has not been saved.\nDo you wish to save it?");
        if (row.way == Way::SessionEnd) {
            EXPECT_EQ(goOn, row.quits);
        }
        EXPECT_EQ(frame.isVisible(), !row.quits);
        EXPECT_EQ(ScoreWindow() != nullptr, !row.quits);
        if (!row.quits) {
            EXPECT_TRUE(ScoreWindow()->Modified());
        }
        EXPECT_EQ(Contents(score) != before, row.saved);
        EXPECT_EQ(fs::exists(copy), row.autoSaveKept);

        // The frame that stayed is closed without saving for the next row.
        if (!row.quits) {
            boxes_.Answer(mrNo);
            frame.close();
            EXPECT_FALSE(frame.isVisible());
        }
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
    }
}

// The warnings Qt's object model gives while one lives (the offscreen
// platform's own notes aside).
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::Record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && text.startsWith("QObject"))
            Texts().push_back(text.toStdString());
    }
    QtMessageHandler previous_;
};

// Chooses an entry of a menu as the user does: the menu pops up and the
// entry is clicked.
void ClickMenuEntry(QMenu* menu, const char* entry)
{
    ASSERT_NE(menu, nullptr);
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == entry)
            action = a;
    ASSERT_NE(action, nullptr) << entry;
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Quitting and closing from the menus, or by the window's close button,
// leaves Qt nothing to warn about (a menu deleted while it handled the
// click that closed its window was one).
TEST_F(FrameCommands, ClosingAndQuittingFromTheMenusGivesNoWarning)
{
    const std::string score = WriteScore("Quiet.scv");
    struct Row {
        const char* what;
        std::vector<const char*> entries;   // the score window's File menu, then the frame's
        bool byCloseButton;
    };
    const Row rows[] = {
        {"Exit", {"FileExitItem"}, false},
        {"Close, then Exit", {"acClose", "acExit"}, false},
        {"the close button", {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TMainForm& frame = StartFrame();
        chooser_.openAnswer = score;
        frame.acOpenFileExecute();
        TMDIChild& window = Loaded();
        QtWarnings warnings;
        QtWarnings::Texts().clear();
        for (std::size_t i = 0; i < row.entries.size(); ++i)
            ClickMenuEntry(i == 0 ? window.Menus().WindowMenus().front().data() : frame.FileMenu(), row.entries[i]);
        if (row.byCloseButton)
            frame.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(ScoreWindow(), nullptr);
        EXPECT_EQ(QtWarnings::Texts(), std::vector<std::string>{});
        delete frame_.data();
    }
}

TEST_F(FrameCommands, ASessionThatCannotAskKeepsTheScoreInTheAutomaticSave)
{
    const std::string score = WriteScore("Late.scv");
    TMainForm& frame = StartFrame();
    chooser_.openAnswer = score;
    frame.acOpenFileExecute();
    Loaded();
    Type("5c ");
    EXPECT_TRUE(frame.SessionEnding(false));
    EXPECT_TRUE(boxes_.messages().empty());
    ASSERT_NE(ScoreWindow(), nullptr);
    const std::string copy = ScoreWindow()->Files()->AutomaticCopy().FileName();
    ASSERT_TRUE(fs::exists(copy));
    // Nothing asks as the program goes down; the copy stays for recovery.
    delete frame_.data();
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_NE(Contents(copy), Contents(score));
}

TEST_F(FrameCommands, TheHistoryIsCheckedAndClearedOnRequest)
{
    const std::string kept = WriteScore("Kept.scv");
    const std::string gone1 = (folder_ / "Gone1.scv").string();
    const std::string gone2 = (folder_ / "Gone2.scv").string();
    TMainForm& frame = StartFrame();

    frame.miCheckHistoryListClick();
    frame.miPurgeHistoryListClick();
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>(2, "There are no files in the history list.\n\nNo action taken.")));

    frame.Settings().history = {gone1, kept, gone2};
    frame.RebuildFileMenu();
    boxes_.clear();
    // A missing entry chosen from the menu is reported.
    frame.HistoryItemClick(0);
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              std::vector<std::string>{"File cannot be found: " + gone1 + "\n\nI suggest you do a File, Check History List\n"});
    EXPECT_EQ(ScoreWindow(), nullptr);

    boxes_.clear();
    boxes_.Answer(mrNo).Answer(mrYes);
    frame.miCheckHistoryListClick();
    EXPECT_EQ(frame.Settings().history.size(), 3u);
    frame.miCheckHistoryListClick();
    EXPECT_EQ(boxes_.texts().back(), "The following files on the history list have been moved or deleted:\n\n" + gone1
                                         + "\r" + gone2 + "\r\n\nShall I delete these file(s) from the list?");
    EXPECT_EQ(frame.Settings().history, std::vector<std::string>{kept});
    EXPECT_EQ(Entries(frame.FileMenu())[8], "&1 " + kept);

    boxes_.clear();
    frame.miCheckHistoryListClick();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"All files on the history list are still available.\n\nNo action taken"});

    boxes_.Answer(mrCancel);
    frame.miPurgeHistoryListClick();
    EXPECT_EQ(frame.Settings().history.size(), 1u);
    boxes_.Answer(mrOK);
    frame.miPurgeHistoryListClick();
    EXPECT_TRUE(frame.Settings().history.empty());
    EXPECT_EQ(Entries(frame.FileMenu()).back(), "E&xit Scorvane");
    EXPECT_EQ(Entries(frame.FileMenu())[7], "-");
    EXPECT_EQ(Entries(frame.FileMenu()).size(), 9u);
}

// Page numbers past 255 reach the score window whole.
class PageRecorder : public ::ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void GotoPage(int page, bool) override { pages.push_back(page); }
    std::vector<int> pages;
};

TEST_F(FrameCommands, PageTabsGoToTheirPagePast255)
{
    const std::string score = WriteScore("Pages.scv");
    TMainForm& frame = StartFrame();
    frame.CreateMDIChild(score, {});
    TMDIChild& window = Loaded();
    // The tabs number the pages of the window's score; the page asked for
    // goes to the recorder in the window's place.
    PageRecorder recorder{window.Session()};
    window.EditedScore().ScoreSettings.startpage = 1;
    frame.PageShown(300, 300);
    ASSERT_EQ(frame.PageTabs()->count(), 300);
    frame.PageTabs()->setCurrentIndex(256);
    window.EditedScore().ScoreSettings.startpage = 5;
    frame.RecaptionPageTabs();
    frame.PageTabs()->setCurrentIndex(299);
    EXPECT_EQ(frame.PageTabs()->tabText(299), "304");
    EXPECT_EQ(recorder.pages, (std::vector<int>{257, 300}));
}

// The first activation's boxes run their own event loop, in which the frame
// can be activated again: the first-run box comes once.
class ReenteringBoxes : public RecordingMessageBoxes {
public:
    void Show(MessageKind kind, const std::string& caption, const std::string& text) override
    {
        RecordingMessageBoxes::Show(kind, caption, text);
        if (frame)
            frame->FormActivate();
    }
    TMainForm* frame = nullptr;
};

TEST_F(FrameCommands, TheFirstRunBoxIsShownOnceEvenWhenActivatedAgainUnderIt)
{
    OpenSettings(SettingsKey, 0);
    WriteSettingString("User", "Level", "1");
    CloseSettings();
    ReenteringBoxes boxes;
    TMainForm frame;
    boxes.frame = &frame;
    frame.FormActivate();
    boxes.frame = nullptr;
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(frame.Activated());
}

} // namespace
