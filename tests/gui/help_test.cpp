// The program's help: the balloon of popup help and where it goes, F1 in the
// dialogs, the Help menu of the frame, the help window and its pages.

#include "gui/small_score.h"

#include "app/main_form.h"
#include "dialogs/information_windows.h"
#include "dialogs/programmer_info.h"
#include "dialogs/tidy_tools_dialog.h"
#include "dialogs/tip_of_the_day.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/help.h"
#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/tempo.h"
#include "platform/paths.h"
#include "support/recording_help_viewer.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_help.h"
#include "widgets/dialog_look.h"
#include "widgets/help_window.h"
#include "widgets/popup_help.h"
#include "window/gui/keyboard_entry.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string ProgramHelp = (fs::path(platform::ResourceFolder()) / "help" / "scorvane6.chm").string();

// A router over the program's help with a recording viewer, as the frame
// sets it up.
struct RecordedHelp {
    RecordedHelp()
    {
        router.HelpType = htHTMLhelp;
        router.Helpfile = ProgramHelp;
    }
    RecordingHelpViewer viewer;
    THelpRouter router;
};

// Text of a fixed size whatever the width it may take.
MeasureHelpText FixedText(int width, int height)
{
    return [=](int) { return QSize(width, height); };
}

void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
}

void CloseBalloon()
{
    if (QWidget* balloon = HelpBalloon())
        balloon->close();
    QCoreApplication::processEvents();
}

// Settings as at a first start, and a one-stave score written in the data
// folder's `folder`; its path, empty when it could not be written.
std::string FreshSettingsAndAScore(const char* folder)
{
    EraseAllSettings(SettingsKey);
    const fs::path scores = fs::path(platform::DataFolder()) / folder;
    fs::create_directories(scores);
    const std::string file = (scores / "score.scv").string();
    Score score;
    EditSession session;
    small_score::Build(score, session, 1);
    const bool written = small_score::Write(score, session, file);
    return written ? file : std::string();
}

} // namespace

TEST(PopupHelp, TheBalloonTakesTheFirstPlaceThatFitsTheScreen)
{
    // 100 x 40 of text: the balloon is 118 x 68, its arrow 14 in.
    struct Case {
        const char* what;
        QRect anchor;
        int code;
        QRect window;
        QRect anchorUsed;
    };
    const Case cases[] = {
        {"room everywhere: above, to the left", {400, 400, 50, 20}, 1, {299, 337, 118, 68}, {400, 400, 50, 20}},
        {"top left corner: below, to the right", {5, 5, 20, 10}, 3, {11, 17, 118, 68}, {5, 5, 20, 10}},
        {"top right corner: below, to the left", {950, 5, 40, 10}, 2, {849, 17, 118, 68}, {950, 5, 40, 10}},
        {"bottom left corner: above, to the right", {5, 770, 20, 20}, 0, {11, 707, 118, 68}, {5, 770, 20, 20}},
        {"a list filling the screen: its top left quarter", {0, 0, 1000, 800}, 3, {236, 202, 118, 68},
         {0, 0, 250, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PopupLayout layout = LayOutPopup(PopupLook{}, c.anchor, QSize(1000, 800), FixedText(100, 40));
        EXPECT_EQ(layout.code, c.code);
        EXPECT_EQ(layout.window, c.window);
        EXPECT_EQ(layout.anchor, c.anchorUsed);
    }
}

TEST(PopupHelp, TextTooBigIsNarrowedAndWhatFitsNowhereStaysOnTheScreen)
{
    // Text that grows taller as it narrows, on a screen too narrow for 300.
    const PopupLayout narrowed = LayOutPopup(PopupLook{}, {10, 10, 20, 20}, QSize(200, 600),
                                             [](int limit) { return QSize(limit, 6000 / limit); });
    EXPECT_GE(narrowed.code, 0);
    EXPECT_LT(narrowed.text.width(), 200);
    EXPECT_TRUE(QRect(1, 1, 198, 598).contains(narrowed.window));

    // Nothing fits at any width: no arrow, and still within the screen.
    const PopupLayout nowhere = LayOutPopup(PopupLook{}, {10, 10, 20, 20}, QSize(100, 60), FixedText(400, 900));
    EXPECT_EQ(nowhere.code, -1);
    EXPECT_TRUE(QRect(0, 0, 100, 60).contains(nowhere.window));
}

TEST(PopupHelp, RedirectionsLeadToTheNamedControlsExplanation)
{
    QDialog dialog;
    auto make = [&](const char* name, const char* text) {
        auto* box = new QCheckBox(name, &dialog);
        box->setObjectName(name);
        box->setWhatsThis(text);
        return box;
    };
    struct Case {
        QWidget* control;
        QString text;
    };
    const Case cases[] = {
        {make("cb1", "Shows the tool bar."), "Shows the tool bar."},
        {make("cb2", "->cb1"), "Shows the tool bar."},
        {make("cb3", "->CB2"), "Shows the tool bar."},
        {make("cb4", "->missing"), ""},
        {make("cb5", "->cb6"), ""},
        {make("cb6", "->cb5"), ""},
        {make("cb7", ""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(ResolvedHelpText(c.control), c.text);
    }
}

TEST(PopupHelp, AClickInHelpModeExplainsTheControlOrItsParentAndF1OpensTheTopic)
{
    RecordedHelp help;
    QDialog dialog;
    auto* group = new QGroupBox("Sound", &dialog);
    group->setWhatsThis("How the score sounds.");
    auto* plain = new QLineEdit(group);
    auto* bagpipe = new QCheckBox("Bagpipe music", group);
    bagpipe->setWhatsThis("Pipe notation and the pipe's sound.");
    bagpipe->setProperty("helpContext", 70000);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(plain);
    inner->addWidget(bagpipe);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    ShowActive(dialog);

    struct Case {
        QWidget* clicked;
        QString shown;
    };
    const Case cases[] = {{plain, "How the score sounds."}, {bagpipe, "Pipe notation and the pipe's sound."}};
    for (const Case& c : cases) {
        StartHelpMode(&dialog);
        QTest::mouseClick(c.clicked, Qt::LeftButton);
        QWidget* balloon = HelpBalloon();
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->accessibleDescription(), c.shown);
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
        if (c.clicked == plain)
            CloseBalloon();
    }
    // The bagpipe box has a topic: F1 in its balloon opens it and closes
    // the balloon.
    QTest::keyClick(HelpBalloon(), Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(HelpBalloon(), nullptr);
    EXPECT_EQ(help.viewer.calls, std::vector<std::string>{"topic " + ProgramHelp + " 70000"});
}

// Explain pressed, then another program takes the focus: the mode ends
// there, and the next click back in the dialog acts instead of explaining.
TEST(PopupHelp, HelpModeEndsWhenAnotherProgramTakesTheFocus)
{
    QDialog dialog;
    const DialogButtonRow buttons = MakeDialogButtonRow(
        &dialog, {.ok = {"bbOK", "O&K"}, .cancel = {"bbCancel", "&Cancel"}, .explain = {"bbExplain", "Explain"}});
    buttons.ok->setWhatsThis("Keeps the choices.");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(buttons.layout);
    ShowActive(dialog);
    QTest::mouseClick(buttons.explain, Qt::LeftButton);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    for (const Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationActive}) {
        QApplicationStateChangeEvent change(state);
        QCoreApplication::sendEvent(qApp, &change);
    }
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(buttons.ok, Qt::LeftButton);
    EXPECT_EQ(HelpBalloon(), nullptr);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    CloseBalloon();
}

TEST(PopupHelp, AnExplanationLargerThanTheScreenIsShownAndPaintedWithoutError)
{
    QDialog dialog;
    auto* box = new QCheckBox("Long", &dialog);
    box->setWhatsThis(QString("A long explanation. ").repeated(2000));
    ShowActive(dialog);
    ASSERT_TRUE(ShowHelpFor(box));
    QWidget* balloon = HelpBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_NO_THROW(balloon->grab());
    const QRect screen = balloon->screen()->geometry();
    EXPECT_TRUE(screen.contains(balloon->geometry()));
    CloseBalloon();
}

TEST(DialogHelp, F1InADialogOpensItsTopicOrTheTopicOfTheControlWithTheFocus)
{
    struct Case {
        const char* dialog;
        int controlContext;
        std::string call;
    };
    const Case cases[] = {
        {"TKeysigDialog", 0, "topic " + ProgramHelp + " 41400"},
        {"TSymbolForm", 0, "topic " + ProgramHelp + " 22000"},
        {"TKeysigDialog", 37180, "topic " + ProgramHelp + " 37180"},
        {"NoSuchDialog", 0, "contents " + ProgramHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.controlContext));
        RecordedHelp help;
        QDialog dialog;
        dialog.setObjectName(c.dialog);
        auto* edit = new QLineEdit(&dialog);
        if (c.controlContext)
            edit->setProperty("helpContext", c.controlContext);
        ApplyDialogLook(&dialog);
        ApplyDialogLook(&dialog);   // a second look adds no second key
        ShowActive(dialog);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        EXPECT_EQ(help.viewer.calls, std::vector<std::string>{c.call});
    }
}

TEST(DialogHelp, TheGuideButtonOpensTheGuideAtItsKind)
{
    RecordingHelpViewer viewer;
    viewer.notationGuide = true;
    QDialog dialog;
    const DialogButtonRow row =
        MakeDialogButtonRow(&dialog, {.ok = {"OK", "OK"}, .guide = {"bbGuide", "Guide"}, .guideType = otClef});
    dialog.setLayout(row.layout);
    row.guide->click();
    EXPECT_EQ(viewer.calls, std::vector<std::string>{"topic " + NotationGuideFile() + " 5000"});
}

TEST(HelpPages, EveryTopicTheProgramOpensHasItsPageAndEveryLinkLeadsToAPage)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    std::vector<std::int32_t> topics = {1000, 900, 2000, 3, 3000, 37180, 80000, 200, 10515, 70000,
                                        10901, 10902, 10903, 10904, 10905, 10906};
    for (const DialogTopic& topic : DialogTopics())
        topics.push_back(topic.context);
    std::set<std::int32_t> distinct;
    for (std::int32_t topic : topics) {
        SCOPED_TRACE(topic);
        EXPECT_TRUE(distinct.insert(topic).second);
        EXPECT_TRUE(fs::is_regular_file(folder / (std::to_string(topic) + ".html")));
    }
    // Every page's links lead to pages that are there.
    const QRegularExpression link("href=\"([^\"#:]+)");
    int pages = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        std::ifstream in(entry.path());
        const QString text = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const std::string target = match.next().captured(1).toStdString();
            SCOPED_TRACE(entry.path().filename().string() + " -> " + target);
            EXPECT_TRUE(fs::is_regular_file(folder / target));
        }
    }
    EXPECT_GE(pages, int(topics.size()) + 2);
}

// A link to a place on a page (the index's "2000.html#voices") finds that
// place there.
TEST(HelpPages, EveryLinkToAPlaceOnAPageFindsIt)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    const auto read = [](const fs::path& page) {
        std::ifstream in(page);
        return QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    const QRegularExpression link("href=\"([^\"#:]*)#([^\"]+)\"");
    int places = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".html")
            continue;
        const QString text = read(entry.path());
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            const fs::path target = m.captured(1).isEmpty() ? entry.path() : folder / m.captured(1).toStdString();
            ++places;
            EXPECT_TRUE(read(target).contains("id=\"" + m.captured(2) + "\""))
                << entry.path().filename().string() << " -> " << m.captured(0).toStdString();
        }
    }
    EXPECT_GT(places, 0);
}

TEST(HelpWindow, ShowsTheTopicOrTheContentsAndFindsAKeyword)
{
    const fs::path folder = fs::path(platform::DataFolder()) / "help_window" / "guide";
    fs::create_directories(folder);
    auto write = [&](const char* name, const char* body) { std::ofstream(folder / name) << body; };
    write("index.html", "<html><head><title>Contents</title></head><body>Contents</body></html>");
    write("5.html", "<html><head><title>Five</title></head><body>Topic five</body></html>");
    write("keywords.html", "<html><body>accidentals<br>beams<br>clefs</body></html>");
    const std::string file = folder.string() + ".chm";

    QtHelpViewer viewer;
    struct Case {
        const char* what;
        std::function<bool()> request;
        const char* page;
        QString selected;
    };
    const Case cases[] = {
        {"a topic", [&] { return viewer.ShowTopic(file, 5); }, "5.html", ""},
        {"a topic without a page", [&] { return viewer.ShowTopic(file, 6); }, "index.html", ""},
        {"the contents", [&] { return viewer.ShowContents(file); }, "index.html", ""},
        {"the index at a keyword", [&] { return viewer.ShowIndex(file, "beams"); }, "keywords.html", "beams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.request());
        THelpWindow* window = viewer.Window(file);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(fs::path(window->PageShown().toStdString()).filename(), c.page);
        EXPECT_EQ(window->Browser()->textCursor().selectedText(), c.selected);
    }
    EXPECT_TRUE(viewer.CloseAll());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.Window(file), nullptr);
    EXPECT_FALSE(viewer.ShowContents((folder.parent_path() / "missing.chm").string()));
    fs::remove_all(folder.parent_path());
}

TEST(FrameHelp, EachHelpMenuItemReachesItsPage)
{
    EraseAllSettings(SettingsKey);
    RecordingMessageBoxes boxes;
    RecordingHelpViewer viewer;
    {
        TMainForm frame;
        EXPECT_EQ(frame.HelpRouter().HelpType, htHTMLhelp);
        viewer.notationGuide = false;
        struct Case {
            const char* item;
            std::vector<std::string> calls;
        };
        const Case cases[] = {
            {"HelpContents1", {"contents " + ProgramHelp}},
            {"HelpIndex", {"index " + ProgramHelp + " []"}},
            {"Keyboardshortcuts", {"topic " + ProgramHelp + " 1000"}},
            {"Gettingstarted", {"topic " + ProgramHelp + " 900"}},
            {"HowdoI1", {"topic " + ProgramHelp + " 2000"}},
            {"Additionstotheprintedmanual1", {"topic " + ProgramHelp + " 3"}},
            {"miUpgrading", {"topic " + ProgramHelp + " 3000"}},
            {"miProblemswithplayback", {"topic " + ProgramHelp + " 37180"}},
            {"miNotationhelp", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item);
            viewer.calls.clear();
            QAction* action = nullptr;
            for (QAction* a : frame.HelpMenu()->actions())
                if (a->objectName() == c.item)
                    action = a;
            ASSERT_NE(action, nullptr);
            action->trigger();
            EXPECT_EQ(viewer.calls, c.calls);
        }
        // Without the guide its item says so.
        ASSERT_FALSE(boxes.messages().empty());
        EXPECT_EQ(boxes.messages().back().text, "The guide to good notation is not found on your computer.");
    }
    EraseAllSettings(SettingsKey);
}

namespace {

// The rows of a help page's tables: the text of their first two cells.
std::set<std::pair<std::string, std::string>> PageRows(const fs::path& page)
{
    std::ifstream in(page);
    const QString html = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    const QRegularExpression row("<tr><td>(.*?)</td><td>(.*?)</td>");
    std::set<std::pair<std::string, std::string>> rows;
    auto plain = [](const QString& cell) { return QTextDocumentFragment::fromHtml(cell).toPlainText().toStdString(); };
    for (auto match = row.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        rows.insert({plain(m.captured(1)), plain(m.captured(2))});
    }
    return rows;
}

// What a menu item's row on the menu page says: its caption without the
// accelerator mark, and its key.
std::pair<std::string, std::string> MenuRow(const QAction* action)
{
    QString caption = action->text();
    caption.replace(QRegularExpression("&(.)"), "\\1");
    return {caption.toStdString(), action->shortcut().toString(QKeySequence::PortableText).toStdString()};
}

// The items of the menu and its submenus that have no row on the page; the
// entries that change with the user's files (the history) are left out.
void MissingMenuRows(const QMenu* menu, const std::set<std::pair<std::string, std::string>>& rows,
                     std::set<std::string>& missing)
{
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || action->text().isEmpty() || action->objectName().startsWith("History"))
            continue;
        if (action->menu()) {
            MissingMenuRows(action->menu(), rows, missing);
            continue;
        }
        const std::pair<std::string, std::string> row = MenuRow(action);
        if (!rows.count(row))
            missing.insert(menu->title().toStdString() + ": <tr><td>" + row.first + "</td><td>" + row.second
                           + "</td><td>" + action->statusTip().toStdString() + "</td></tr>");
    }
}

} // namespace

TEST(MenuHelp, EveryItemOfTheFramesAndTheScoreWindowsMenusIsOnTheMenuPageWithItsKey)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    const std::set<std::pair<std::string, std::string>> rows = PageRows(folder / "6000.html");
    EXPECT_FALSE(rows.empty());

    const std::string file = FreshSettingsAndAScore("menu_help");
    ASSERT_FALSE(file.empty());
    RecordingMessageBoxes boxes;
    std::set<std::string> missing;
    {
        TMainForm frame;
        frame.FormActivate();
        // The frame's own menus, then those of a score window.
        for (const QAction* menu : frame.menuBar()->actions())
            if (menu->menu())
                MissingMenuRows(menu->menu(), rows, missing);
        ASSERT_TRUE(frame.OpenScore(file));
        TMDIChild* window = frame.findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        for (int waited = 0; waited < 3000 && !window->Loaded(); waited += 10)
            QTest::qWait(10);
        for (const QAction* menu : frame.menuBar()->actions())
            if (menu->menu())
                MissingMenuRows(menu->menu(), rows, missing);
        window->SetModified(false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::string list;
    for (const std::string& row : missing)
        list += row + "\n";
    EXPECT_TRUE(missing.empty()) << list;
    std::error_code ec;
    fs::remove_all(fs::path(file).parent_path(), ec);
    EraseAllSettings(SettingsKey);
}

namespace {

// The places of a help page that may name a key: each table row, and each
// sentence of its paragraphs and list items, as plain text, with the
// heading they stand under.
struct HelpPlace {
    std::string heading;
    QString text;
};

std::vector<HelpPlace> HelpPlaces(const fs::path& page)
{
    std::ifstream in(page);
    const QString html = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    auto plain = [](const QString& part) { return QTextDocumentFragment::fromHtml(part).toPlainText().simplified(); };
    std::vector<HelpPlace> places;
    const QRegularExpression part("<h[1-3]>(.*?)</h[1-3]>|<tr>(.*?)</tr>|<(p|li)>(.*?)</\\3>",
                                  QRegularExpression::DotMatchesEverythingOption);
    std::string heading;
    for (auto match = part.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (!m.captured(1).isEmpty()) {
            heading = plain(m.captured(1)).toStdString();
        } else if (!m.captured(2).isEmpty()) {
            places.push_back({heading, plain(m.captured(2))});
        } else {
            for (const QString& sentence : plain(m.captured(4)).split(QRegularExpression("(?<=[.!?;:])\\s+")))
                places.push_back({heading, sentence});
        }
    }
    return places;
}

// What a caption says without its marked letter and its trailing dots.
QString PlainCaption(QString caption)
{
    caption.remove(QRegularExpression("&(?=.)"));
    caption.remove(QRegularExpression("\\.\\.\\.$"));
    return caption.simplified();
}

// Whether a help text names a command: its caption, or a word of four
// letters or more of its caption or hint (a word may end differently:
// "Reflow" in "reflows", "Lock" in "locks").
bool NamesCommand(const QString& text, const QString& caption, const QString& hint)
{
    if (text.contains(caption, Qt::CaseInsensitive))
        return true;
    static const QStringList common = {"with", "this", "that", "from", "into", "page", "score", "music", "your"};
    for (const QString& word : (caption + " " + hint).split(QRegularExpression("[^A-Za-z]+"), Qt::SkipEmptyParts)) {
        if (word.size() < 4 || common.contains(word, Qt::CaseInsensitive))
            continue;
        const QString stem = word.left(std::max<qsizetype>(4, word.size() - 1));
        if (QRegularExpression("\\b" + stem, QRegularExpression::CaseInsensitiveOption).match(text).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// Every key with Shift, Ctrl or Alt and every function key that a help page
// names does what the page says: a key that runs a command (by the
// shortcut of the frame's or the score window's command) comes with that
// command, in the same table row or sentence; any other key is one the
// score window takes itself. (Keys of text entry act only while text is
// typed and are left to the text entry tests.)
TEST(HelpPages, EveryKeyAPageNamesRunsWhatThePageSays)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    const std::string file = FreshSettingsAndAScore("help_keys");
    ASSERT_FALSE(file.empty());
    RecordingMessageBoxes boxes;
    // The commands of each key, caption and hint: the frame's and a score
    // window's.
    std::map<QString, std::vector<std::pair<QString, QString>>> commands;
    {
        TMainForm frame;
        frame.FormActivate();
        ASSERT_TRUE(frame.OpenScore(file));
        TMDIChild* window = frame.findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        for (int waited = 0; waited < 3000 && !window->Loaded(); waited += 10)
            QTest::qWait(10);
        for (const QAction* action : frame.findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts())
                if (!key.isEmpty() && !PlainCaption(action->text()).isEmpty())
                    commands[key.toString(QKeySequence::PortableText)].emplace_back(PlainCaption(action->text()),
                                                                                    action->toolTip());
        window->SetModified(false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(commands.empty());

    const QRegularExpression keyName(
        "\\b((?:(?:Shift|Ctrl|Alt)\\+)+(?:F1[0-2]|F[1-9]|Page Up|Page Down|PgUp|PgDown|Home|End|Enter|Backspace|Tab|"
        "Left|Right|Up|Down|Delete|Space|[A-Z0-9](?![A-Za-z])|\\[|\\])|(?<![+\\w])F(?:1[0-2]|[1-9])\\b)");
    std::string wrong;
    // A dialog's own keys: F1 opens the page of the dialog shown, F5 draws
    // the page layout dialog's picture again.
    const auto dialogKey = [](const fs::path& page, const QString& text, const QString& key) {
        return (key == "F1" && text.contains("dialog")) || (key == "F5" && page.filename() == "42100.html");
    };
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The index names keys as words to look up.
        if (entry.path().extension() != ".html" || entry.path().filename() == "keywords.html")
            continue;
        for (const HelpPlace& place : HelpPlaces(entry.path())) {
            if (place.heading.find("Text mode") != std::string::npos)
                continue;
            for (auto match = keyName.globalMatch(place.text); match.hasNext();) {
                QString name = match.next().captured(1);
                name.replace("Page Up", "PgUp").replace("Page Down", "PgDown");
                if (dialogKey(entry.path(), place.text, name))
                    continue;
                const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
                const QString key = sequence.toString(QKeySequence::PortableText);
                const std::string where = entry.path().filename().string() + ": " + name.toStdString();
                const auto found = commands.find(key);
                if (found == commands.end()) {
                    if (sequence.isEmpty() || !ScoreWindowKeyActs(sequence[0]))
                        wrong += where + " does nothing, but the help says: " + place.text.toStdString() + "\n";
                    continue;
                }
                const bool says = std::any_of(found->second.begin(), found->second.end(), [&](const auto& command) {
                    return NamesCommand(place.text, command.first, command.second);
                });
                if (!says) {
                    QStringList captions;
                    for (const auto& command : found->second)
                        captions << command.first;
                    wrong += where + " runs \"" + captions.join("\" or \"").toStdString()
                             + "\", but the help says: " + place.text.toStdString() + "\n";
                }
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong;
    std::error_code ec;
    fs::remove_all(fs::path(file).parent_path(), ec);
    EraseAllSettings(SettingsKey);
}

namespace {

// The captions of each menu and submenu of the frame, without a score and
// with one open, under their paths in lower case ("tools", "tools - transpose").
using MenuCaptions = std::map<QString, QStringList>;

void CollectMenu(const QString& path, const QMenu* menu, MenuCaptions& menus)
{
    for (const QAction* action : menu->actions()) {
        const QString caption = PlainCaption(action->text());
        if (action->isSeparator() || caption.isEmpty())
            continue;
        menus[path].append(caption);
        if (action->menu())
            CollectMenu(path + " - " + caption.toLower(), action->menu(), menus);
    }
}

void CollectMenuBar(const QMenuBar* bar, MenuCaptions& menus)
{
    for (const QAction* title : bar->actions())
        if (title->menu())
            CollectMenu(PlainCaption(title->text()).toLower(), title->menu(), menus);
}

// The longest caption of the menu at `path` that `text` starts with as whole
// words, or that starts with the words of `text` up to its first stop (a
// caption named short: "Set User Competence Level 1"); empty when none does.
QString LeadingCaption(const MenuCaptions& menus, const QString& path, const QString& text)
{
    QString best;
    const auto found = menus.find(path);
    if (found == menus.end())
        return best;
    const QString words = text.section(QRegularExpression("[,;.()]"), 0, 0).trimmed();
    auto wholeWordPrefix = [](const QString& whole, const QString& start) {
        return !start.isEmpty() && whole.startsWith(start, Qt::CaseInsensitive)
               && (whole.size() == start.size() || !whole[start.size()].isLetterOrNumber());
    };
    for (const QString& caption : found->second)
        if (caption.size() > best.size() && (wholeWordPrefix(text, caption) || wholeWordPrefix(caption, words)))
            best = caption;
    return best;
}

// Whether `text` ends with a caption of the menu at `path`, perhaps quoted.
bool EndsWithCaption(const MenuCaptions& menus, const QString& path, QString text)
{
    text = text.trimmed();
    text.remove(QRegularExpression("[\"'\\x201d]$"));
    const auto found = menus.find(path);
    if (found == menus.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](const QString& caption) {
        return text.endsWith(caption, Qt::CaseInsensitive)
               && (text.size() == caption.size() || !text[text.size() - caption.size() - 1].isLetterOrNumber());
    });
}

} // namespace

// Every menu a help page, the tutorial or a text of the program names is
// there, and so is every item it names with its menu: "Tools - Transpose", "Add, Clef", "the Add
// menu and then Clef", "Find Text on the Tools menu".
// The help's page of an arpeggio's attributes says how to add one, with
// the key the keyboard page gives for it (the key that makes one, as the
// keyboard tests show).
TEST(HelpPages, TheArpeggioIsAddedWithTheKeyTheKeyboardPageGives)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    QString key;
    for (const HelpPlace& place : HelpPlaces(folder / "1000.html"))
        if (place.heading == "Music mode" && place.text.contains("arpeggio"))
            key = place.text.section(' ', 0, 0);
    EXPECT_EQ(key, "~");
    bool told = false;
    for (const HelpPlace& place : HelpPlaces(folder / "40200.html"))
        told = told || (place.text.contains("type " + key) && place.text.contains("chord"));
    EXPECT_TRUE(told);
}

// Stave names are not printed: the help says so where a name is given,
// and How do I tells how to print instrument names instead.
TEST(HelpPages, PrintedInstrumentNamesAreExplained)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    for (const char* page : {"10100.html", "42900.html"}) {
        bool told = false;
        for (const HelpPlace& place : HelpPlaces(folder / page))
            told = told || (place.text.contains("name") && place.text.contains("screen only"));
        EXPECT_TRUE(told) << page;
    }
    std::ifstream in(folder / "2000.html");
    const std::string howTo(std::istreambuf_iterator<char>(in), {});
    const std::size_t at = howTo.find("id=\"instrumentnames\"");
    ASSERT_NE(at, std::string::npos);
    const std::string place = howTo.substr(at, howTo.find("</li>", at) - at);
    for (const char* step : {"Cut stave left at the cursor", "press R", "New System"})
        EXPECT_NE(place.find(step), std::string::npos) << step;
}

// How a percussion stave sounds: on the stave's own instruments (there is
// no drum kit), its cross-headed notes silent.
TEST(HelpPages, HowAPercussionStaveSoundsIsExplained)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    std::ifstream in(folder / "2000.html");
    const std::string howTo(std::istreambuf_iterator<char>(in), {});
    const std::size_t at = howTo.find("id=\"drums\"");
    ASSERT_NE(at, std::string::npos);
    const std::string place = howTo.substr(at, howTo.find("</li>", at) - at);
    for (const char* said : {"no drum kit", "own two instruments", "cross heads", "silent"})
        EXPECT_NE(place.find(said), std::string::npos) << said;
}

// The keyboard page says which key gives flats and which sharps, with
// examples (the keyboard tests type them).
TEST(HelpPages, TheKeysPageSaysWhichKeyGivesFlatsAndWhichSharps)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    QString row;
    for (const HelpPlace& place : HelpPlaces(folder / "1000.html"))
        if (place.heading == "Music mode" && place.text.startsWith("K, Shift+K"))
            row = place.text;
    for (const char* said : {"K gives one flat", "Shift+K one sharp", "K twice gives two flats",
                             "Shift+K three times three sharps"})
        EXPECT_TRUE(row.contains(said)) << said << " in " << row.toStdString();
}

TEST(HelpPages, EveryMenuItemAPageNamesIsThere)
{
    const std::string file = FreshSettingsAndAScore("help_menus");
    ASSERT_FALSE(file.empty());
    RecordingMessageBoxes boxes;
    MenuCaptions menus;
    {
        TMainForm frame;
        frame.FormActivate();
        CollectMenuBar(frame.menuBar(), menus);
        ASSERT_TRUE(frame.OpenScore(file));
        TMDIChild* window = frame.findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        for (int waited = 0; waited < 3000 && !window->Loaded(); waited += 10)
            QTest::qWait(10);
        CollectMenuBar(frame.menuBar(), menus);
        window->SetModified(false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(menus.count("file") && menus.count("help"));
    for (auto& [path, captions] : menus)
        captions.removeDuplicates();

    QStringList titles;
    for (const auto& [path, captions] : menus)
        if (!path.contains(" - "))
            titles << QRegularExpression::escape(path.left(1).toUpper() + path.mid(1));
    const QString title = "\\b(" + titles.join('|') + ")";
    // "Title - Item", "Title > Item", "Title>Item" and, in running text,
    // "Title, Item". The item is looked ahead at, so that every such path in
    // one place is checked, not only the first.
    const QRegularExpression path(title + "(?: - | ?> ?|, )(?=[A-Z])(?=(.*))");
    // "the Title menu" with the item after it, or before it.
    const QRegularExpression named("\\bthe ([A-Z][a-z]+) menu(?:(?:,? and then | then |: )(.*))?");
    const QRegularExpression before("(.*)\\b(?:on|in) the ([A-Z][a-z]+) menu");

    std::vector<fs::path> pages;
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html" && entry.path().filename() != "keywords.html")
            pages.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator(fs::path(platform::ResourceFolder()) / "TUTORIAL"))
        pages.push_back(entry.path());
    ASSERT_GT(pages.size(), 2u);

    // Every place to look: the pages, and the program's own texts (messages,
    // hints and the wizards' explanations send the user to menus too).
    std::vector<std::pair<std::string, HelpPlace>> places;
    for (const fs::path& page : pages)
        for (const HelpPlace& place : HelpPlaces(page))
            places.push_back({page.filename().string(), place});
    for (int id = 1; id < 20000; ++id)
        if (const std::string text = LoadStr(id); !text.empty())
            places.push_back({"text " + std::to_string(id), {"", QString::fromStdString(text).simplified()}});
    // A word the user is told to look up in the index is there.
    std::ifstream indexFile(folder / "keywords.html");
    const QString index = QString::fromStdString(std::string(std::istreambuf_iterator<char>(indexFile), {}));
    const QRegularExpression lookUp("\\btype \"([^\"]+)\"");

    std::string wrong;
    for (const auto& [source, place] : places) {
        {
            const std::string where = source + ": ";
            for (auto match = lookUp.globalMatch(place.text); match.hasNext();) {
                const QString word = match.next().captured(1);
                if (!index.contains("<li>" + word, Qt::CaseInsensitive))
                    wrong += where + "the index has no \"" + word.toStdString() + "\": " + place.text.toStdString() + "\n";
            }
            for (auto match = path.globalMatch(place.text); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                const QString menu = m.captured(1).toLower();
                const QString rest = m.captured(2);
                // A comma between two menu titles lists menus.
                if (m.captured(0).startsWith(m.captured(1) + ", ") && LeadingCaption(menus, menu, rest).isEmpty())
                    continue;
                if (LeadingCaption(menus, menu, rest).isEmpty())
                    wrong += where + "no item of the " + m.captured(1).toStdString() + " menu begins \""
                             + rest.left(30).toStdString() + "\": " + place.text.toStdString() + "\n";
            }
            for (auto match = named.globalMatch(place.text); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                const QString menu = m.captured(1).toLower();
                if (!menus.count(menu))
                    wrong += where + "there is no " + m.captured(1).toStdString() + " menu: " + place.text.toStdString()
                             + "\n";
                else if (m.hasCaptured(2) && LeadingCaption(menus, menu, m.captured(2)).isEmpty())
                    wrong += where + "no item of the " + m.captured(1).toStdString() + " menu begins \""
                             + m.captured(2).left(30).toStdString() + "\": " + place.text.toStdString() + "\n";
            }
            for (auto match = before.globalMatch(place.text); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                const QString menu = m.captured(2).toLower();
                const QString item = m.captured(1).trimmed();
                // Only a capitalised or quoted word just before names an item.
                const QString last = item.section(' ', -1);
                if (last.isEmpty() || !(last[0].isUpper() || last.endsWith('"')))
                    continue;
                if (!EndsWithCaption(menus, menu, item))
                    wrong += where + "no item of the " + m.captured(2).toStdString() + " menu ends \""
                             + item.right(30).toStdString() + "\": " + place.text.toStdString() + "\n";
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong;
    std::error_code ec;
    fs::remove_all(fs::path(file).parent_path(), ec);
    EraseAllSettings(SettingsKey);
}

TEST(HelpPages, TheTipsAndHintsPagesHoldEveryTipAndEveryHintTheWindowShows)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    auto pageText = [&](const char* page) {
        std::ifstream in(folder / page);
        const QString html = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
        return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    };
    auto simplified = [](const std::string& text) { return QString::fromStdString(text).simplified(); };
    const QString tips = pageText("6100.html");
    for (const std::string& tip : ProgramTips())
        EXPECT_TRUE(tips.contains(simplified(tip))) << tip;
    // The mode hints with their second parts, and the beginner's hints.
    const QString hints = pageText("6300.html");
    const int modeHints[] = {504, 530, 540, 550, 552, 554, 556, 558, 562, 564, 566, 568, 570, 576};
    for (int id : modeHints)
        for (int part : {id, id + 1})
            EXPECT_TRUE(hints.contains(simplified(LoadStr(part)))) << part;
    for (int id : {506, 508, 514, 516, 518, 522, 524, 526, 560})
        EXPECT_TRUE(hints.contains(simplified(LoadStr(id)))) << id;
}

// The part extraction page says exactly which texts of a system's top stave
// go into every part: it names every tempo word the program knows (a text
// that is one of them goes by itself) and how any other text is marked to
// go, by its role or as Global.
TEST(HelpPages, ThePartExtractionPageNamesEveryTempoWordThatGoesIntoEveryPart)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    std::ifstream in(folder / "46700.html");
    const QString html = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    // Accents as the program reads a tempo word: folded to plain letters.
    QString page;
    for (QChar c : QTextDocumentFragment::fromHtml(html).toPlainText().simplified().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            page += c;
    for (const std::string& entry : TempoWords()) {
        const QString word = QString::fromStdString(entry.substr(0, entry.find('='))).simplified();
        EXPECT_TRUE(page.contains(word, Qt::CaseInsensitive)) << entry;
        TScoreObject text{};
        text.typ = otFulltext;
        text.fulltext.fstr = word.toStdString();
        EXPECT_TRUE(CarriedIntoParts(text)) << entry;
    }
    EXPECT_TRUE(page.contains("role is Tempo word")) << page.toStdString();
    EXPECT_TRUE(page.contains("Global (press Global on the text tool bar")) << page.toStdString();
}

// The symbol tool hints by the symbol chosen; on the Editing modes and Hints
// pages, each symbol hint stands in a row of its own that names the symbols
// it is shown for.
TEST(HelpPages, EachSymbolHintIsGivenForTheSymbolsItIsShownFor)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    auto rows = [&](const char* page) {
        std::ifstream in(folder / page);
        const QString html = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
        QStringList found;
        for (const QString& row : html.split("<tr>").mid(1))
            found << QTextDocumentFragment::fromHtml(row).toPlainText().simplified();
        return found;
    };
    // A hint's first sentence, which says what to click.
    auto text = [](int id) { return QString::fromStdString(LoadStr(id)).section(". ", 0, 0); };
    struct Case {
        const char* symbol;   // as the help names it
        int hint;             // the hint the tool shows for it
    };
    const Case cases[] = {
        {"multi-bar rest", 556}, {"bar repeat", 556}, {"trill extension", 558}, {"dynamic", 562},
    };
    const int symbolHints[] = {556, 558, 562};
    for (const char* page : {"5000.html", "6300.html"}) {
        const QStringList pageRows = rows(page);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(page) + ", " + c.symbol);
            const auto row = std::find_if(pageRows.begin(), pageRows.end(),
                                          [&](const QString& r) { return r.contains(text(c.hint)); });
            ASSERT_NE(row, pageRows.end()) << "no row holds hint " << c.hint;
            EXPECT_TRUE(row->contains(c.symbol, Qt::CaseInsensitive)) << row->toStdString();
            for (int other : symbolHints) {
                if (other != c.hint) {
                    EXPECT_FALSE(row->contains(text(other))) << row->toStdString();
                }
            }
        }
    }
}

TEST(DialogHelp, TheInformationTipsLevelsAndTidyWindowsOpenTheirOwnPages)
{
    const fs::path folder = fs::path(ChangeFileExt(ProgramHelp, ""));
    struct Case {
        std::function<QDialog*()> make;
        std::int32_t context;
    };
    const FrameSettings settings{};
    const Case cases[] = {
        {[&settings] { return new TAboutBox(settings, "", false); }, 44400},
        {[&settings] { return new TExceptionForm(settings); }, 44500},
        {[] { return new Tprogrammerinfoform(ProgrammerInfoValues{}); }, 44600},
        {[] { return new TformTidy(0); }, 44700},
        {[] { return new TTipsForm; }, 6100},
        {[] { return new TUserExplainform; }, 6200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        RecordedHelp help;
        std::unique_ptr<QDialog> dialog(c.make());
        ShowActive(*dialog);
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        EXPECT_EQ(help.viewer.calls, std::vector<std::string>{"topic " + ProgramHelp + " " + std::to_string(c.context)});
        EXPECT_TRUE(fs::is_regular_file(folder / (std::to_string(c.context) + ".html")));
    }
}
