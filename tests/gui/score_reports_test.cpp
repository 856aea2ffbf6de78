// The checking tools' dialogs, the rich-text report window and the Style
// Check and Error Report commands: the dialogs' values and wordings, the
// report window's size and printing, and the reports reaching the user
// without changing the score.
#include "gui/score_window_fixture.h"

#include "dialogs/error_checks_dialog.h"
#include "dialogs/report_form.h"
#include "dialogs/rtf_report.h"
#include "dialogs/stave_names_dialog.h"
#include "dialogs/style_advisor_dialog.h"
#include "dialogs/title_words_dialog.h"
#include "model/frame.h"
#include "model/report_window.h"
#include "model/stave_bytes.h"
#include "model/strings.h"
#include "model/undo_ring.h"
#include "playback/style_advisor.h"
#include "render/gui/printer_metrics.h"
#include "widgets/radio_group.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/play_form.h"
#include "window/gui/reflow_command.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_reports.h"
#include "window/gui/score_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Puts a global back when the test ends.
template <typename T> class Keep {
public:
    // Holds a reference, so the variable must outlive this object. The destructor does the
    // restoring, so the old value also comes back when a failed ASSERT leaves the test early.
    explicit Keep(T& value) : value_(value), saved_(value) {}
    ~Keep() { value_ = saved_; }
    // A copy would write the saved value back a second time, at a moment of its own.
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

private:
    T& value_;
    T saved_;
};

TEST(CheckingDialogs, WordingsFollowTheUsersEnglish)
{
    struct Case {
        std::uint8_t terminology;
        const char* adviser;
        const char* barTopic;
        const char* staveRange;
        const char* staveName;
    };
    // Each row builds all three dialogs with one terminology value, 0 for the \"stave\" and
    // \"bar\" wording and 1 for \"staff\" and \"measure\". The ampersand in the range text marks
    // the shortcut letter and is part of the string compared.
    for (const Case c : {Case{0, "Style Adviser", "Bar length check", "This &stave", "Stave name"},
                         Case{1, "Style Advisor", "Measure length check", "This &staff", "Staff name"}}) {
        Tstyleadvisor advisor(c.terminology);
        EXPECT_EQ(advisor.windowTitle(), c.adviser);
        EXPECT_EQ(advisor.topicList()->item(0)->text(), c.barTopic);
        EXPECT_EQ(advisor.topicList()->count(), 6);
        TformErrors errors(c.terminology);
        EXPECT_EQ(errors.rangeGroup()->Item(0), c.staveRange);
        Score score;
        TformStaveName names(score, c.terminology);
        EXPECT_EQ(names.windowTitle(), c.staveName);
        EXPECT_EQ(names.findChild<QGroupBox*>("gbnames")->title(), QString(c.staveName) + "s");
    }
}

TEST(CheckingDialogs, StyleAdviserValuesRoundTripAndTheListButtonsActOnEveryLine)
{
    Tstyleadvisor form(0);
    EXPECT_EQ(form.GetOptions(), soAdvisoryText) << "advisory text comes checked";
    struct Case {
        std::int32_t topics;
        int range;
        int options;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1 << stBarLength, 2, soNilReports}, Case{0x2A, 3, 3}, Case{0x3F, 1, 2}}) {
        form.SetTopics(c.topics);
        form.SetRange(c.range);
        form.SetOptions(c.options);
        EXPECT_EQ(form.GetTopics(), c.topics);
        EXPECT_EQ(form.GetRange(), c.range);
        EXPECT_EQ(form.GetOptions(), c.options);
    }
    // The remembered default ($7FFFFFFF) checks the six lines there are.
    form.SetTopics(0x7FFFFFFF);
    // Bits beyond the sixth have no line to check and are dropped, so what is read back can be
    // less than what was set.
    EXPECT_EQ(form.GetTopics(), 0x3F);
    form.findChild<QPushButton*>("butNone")->click();
    EXPECT_EQ(form.GetTopics(), 0);
    form.findChild<QPushButton*>("butAll")->click();
    EXPECT_EQ(form.GetTopics(), 0x3F);
    EXPECT_EQ(form.findChild<QPushButton*>("bbOK")->text(), "Produce &Report");
}

TEST(CheckingDialogs, ErrorChecksStartWithBothPresetChecksThoughOnlyOneShows)
{
    TformErrors form(0);
    // The value 3 is bits 0 and 1, but box 1 is hidden: a hidden box still counts in the result.
    // Anyone who makes GetChecks skip hidden boxes turns a preset check off.
    EXPECT_EQ(form.GetChecks(), 3);
    EXPECT_FALSE(form.checkBox(0)->isHidden());
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(form.checkBox(k)->isHidden()) << k;
    // Hidden boxes must also take and give back their state: 6 is boxes 1 and 2 without the
    // visible box 0, and 15 is all four.
    for (const std::int32_t checks : {0, 1, 6, 15}) {
        form.SetChecks(checks);
        EXPECT_EQ(form.GetChecks(), checks);
    }
    for (int range = 0; range <= 3; ++range) {
        form.SetRange(range);
        EXPECT_EQ(form.GetRange(), range);
    }
}

TEST(CheckingDialogs, TitleReportSaysWhichLinesAreSelected)
{
    Ttitleerror form;
    EXPECT_EQ(form.memo()->toPlainText().toStdString(), LoadStr(3010));
    form.SetLines({"Sonata", "J. Haydn", "Copyright 1790"});
    EXPECT_EQ(form.GetLineCount(), 3);
    form.wordList()->item(1)->setSelected(true);
    EXPECT_FALSE(form.IsLineSelected(0));
    EXPECT_TRUE(form.IsLineSelected(1));
    // With three lines the valid indexes are 0 to 2. One past the end and -1 must answer false
    // rather than reach into the list.
    EXPECT_FALSE(form.IsLineSelected(3));
    EXPECT_FALSE(form.IsLineSelected(-1));
    form.findChild<QPushButton*>("bbAll")->click();
    EXPECT_TRUE(form.IsLineSelected(0) && form.IsLineSelected(1) && form.IsLineSelected(2));
    form.findChild<QPushButton*>("bbNone")->click();
    EXPECT_FALSE(form.IsLineSelected(0) || form.IsLineSelected(1) || form.IsLineSelected(2));
}

TEST(CheckingDialogs, StaveNameWindowListsEachNameOnce)
{
    Score score;
    for (const char* name : {"Flute", "Flute", ""}) {
        // Staves count from 1, so the next one goes at NStaves + 1, and the count is raised only
        // after the stave is there. FillNames below needs that count to be complete.
        TStave& s = AllocateStave(score, score.NStaves + 1);
        s.sname = name;
        score.NStaves = std::uint16_t(score.NStaves + 1);
    }
    TformStaveName form(score, 0);
    form.FillNames();
    ASSERT_EQ(form.nameList()->count(), 2);
    EXPECT_EQ(form.nameList()->item(0)->text(), "Flute");
    EXPECT_EQ(form.nameList()->item(1)->text(), "(Unnamed)");
    // The total counts the names listed, not the staves: three staves give 2, because the two
    // called Flute share a line and the empty name gets a line of its own.
    EXPECT_EQ(form.totalLabel()->text(), "2");
}

TEST(RichTextReport, NeverSmallerThanItsMinimumAndItsSizeIsReusedByTheNext)
{
    FrameSettings settings;
    settings.RtfFormWidth = 350;   // the stored default is narrower than allowed
    settings.RtfFormHeight = 450;
    {
        TRTFReport report(settings);
        EXPECT_EQ(report.size(), QSize(400, 450));
        // The window is shown first so that the resizes act on a visible window. Asking for 300 by
        // 200 is raised to 400 by 250 on both sides, while 500 by 380 is above the minimum and
        // taken as it is.
        report.show();
        report.resize(300, 200);
        EXPECT_EQ(report.size(), QSize(400, 250)) << "dragged smaller it keeps the least allowed size";
        report.resize(500, 380);
        report.reject();
    }
    // Closing the report, here with reject, is what leaves its size in the settings. The next
    // report reads it from there, so both must be given the same settings object.
    EXPECT_EQ(settings.RtfFormWidth, 500);
    EXPECT_EQ(settings.RtfFormHeight, 380);
    TRTFReport next(settings);
    EXPECT_EQ(next.size(), QSize(500, 380));
    next.adjustSize();
    EXPECT_EQ(next.size(), QSize(500, 380)) << "fitting it to its contents before showing keeps the size";
}

// A report's caption names the score's file: a long path makes a long
// title, which the title bar shortens rather than the window growing for
// it. The window's least size stays 400 by 250.
TEST(RichTextReport, ALongCaptionNeitherWidensTheWindowNorRaisesItsLeastSize)
{
    FrameSettings settings;
    settings.RtfFormWidth = 500;
    settings.RtfFormHeight = 380;
    // Each folder name is 50 characters long with its slash and digit, so six of them make a path
    // of 300, far wider than the 500 pixel window.
    std::string path;
    for (int i = 0; i < 6; ++i)
        path += "/a_rather_long_folder_name_for_the_report_window_" + std::to_string(i);
    const std::string caption = "Style checking for " + path + "/score.scv";
    {
        TRTFReport report(settings);
        report.SetCaption(caption);
        // The same long text also goes into the body, so neither the title nor a line of the
        // report may push the window wider.
        report.AddLine(caption);
        report.show();
        // Lets the layout work that show has queued run first; otherwise the sizes could be read
        // before anything had a chance to change them.
        QCoreApplication::processEvents();
        EXPECT_EQ(report.minimumSize(), QSize(400, 250));
        EXPECT_EQ(report.size(), QSize(500, 380));
        report.resize(420, 260);
        EXPECT_EQ(report.size(), QSize(420, 260)) << "it can still be made as small as any report";
        report.reject();
    }
}

// However long the report and wherever the last line was written, it
// opens at its top.
TEST(RichTextReport, OpensAtItsTop)
{
    FrameSettings settings;
    TRTFReport report(settings);
    for (int i = 0; i < 300; ++i)
        report.AddLine("Line " + std::to_string(i));
    report.show();
    QCoreApplication::processEvents();
    // Without this the next check would prove nothing: a report that fits its window has its
    // scroll bar at 0 wherever the last line was written.
    ASSERT_GT(report.richEdit()->verticalScrollBar()->maximum(), 0) << "the report is longer than its window";
    EXPECT_EQ(report.richEdit()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(report.richEdit()->textCursor().position(), 0);
    report.reject();
}

TEST(RichTextReport, ShowsEachParagraphInItsOwnLook)
{
    FrameSettings settings;
    TRTFReport report(settings);
    report.SetDefaultFont({"Georgia", 12, 0, 0});
    // Alignment, font and indents are settings for the lines added after them, so the order of
    // these calls decides each paragraph's look. The title is added before the later calls and
    // must keep its own.
    report.SetAlignment(raCentre);
    report.SetSelFont({"Arial", 15, 0, rsBold});
    report.AddLine("Title");
    report.SetAlignment(raLeft);
    report.SetSelFont({"Arial", 12, RGBOf(0, 0, 255), rsBold | rsItalic});
    report.SetIndents(50, 25);
    // The carriage return splits one AddLine into two paragraphs. With the title and the blank
    // line at the end this gives the 4 blocks expected below.
    report.AddLine("one\rtwo");
    report.AddBlankLines(1);
    report.SetCaption("Style checking for x.scv");

    EXPECT_EQ(report.windowTitle(), "Style checking for x.scv");
    const QTextDocument* doc = report.richEdit()->document();
    ASSERT_EQ(doc->blockCount(), 4);
    EXPECT_EQ(doc->toPlainText(), "Title\none\ntwo\n");
    const QTextBlock title = doc->firstBlock();
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(title.charFormat().fontPointSize(), 15);
    EXPECT_EQ(title.charFormat().fontWeight(), QFont::Bold);
    // This is the paragraph after the carriage return. Checking it rather than \"one\" shows that
    // the look carries over to every paragraph of the same AddLine.
    const QTextBlock two = title.next().next();
    EXPECT_EQ(two.blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(two.blockFormat().textIndent(), 50);
    EXPECT_EQ(two.blockFormat().rightMargin(), 25);
    EXPECT_TRUE(two.begin().fragment().charFormat().fontItalic());
    EXPECT_EQ(two.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
    report.Clear();
    EXPECT_TRUE(doc->toPlainText().isEmpty());
}

TEST(RichTextReport, PrintingTitlesTheJobWithTheCaptionAndTheTime)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtPrinterDriver printers;
    ASSERT_TRUE(printers.SelectPrinter(QtPrinterDriver::PdfPrinterName()));
    const QString pdf = folder.filePath("report.pdf");
    printers.Printer()->setOutputFileName(pdf);
    FrameSettings settings;
    TRTFReport report(settings);
    report.SetCaption("Style checking for tune.scv");
    report.AddLine("No problems to report.");

    // Without printers there is nothing to print on; a cancelled dialog
    // prints nothing.
    {
        RecordingMessageBoxes boxes;
        // No printers have been set on the report yet, so Print fails with a single error box and
        // never gets as far as a print dialog.
        EXPECT_FALSE(report.Print());
        EXPECT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    }
    report.SetPrinters(&printers);
    int dialogs = 0;
    // The runner is static, so it serves all reports, and it captures locals of this test by
    // reference. It has to be taken out again before they go, as is done after the second Print.
    TRTFReport::SetPrintDialogRunner([&](QPrinter& printer) {
        ++dialogs;
        EXPECT_EQ(&printer, printers.Printer());
        // The first call answers false, as a cancelled dialog, and the second true. One runner so
        // covers both the refused print, which must leave no file, and the real one.
        return dialogs > 1;
    });
    EXPECT_FALSE(report.Print());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(report.Print());
    TRTFReport::SetPrintDialogRunner({});

    EXPECT_TRUE(std::regex_match(printers.Printer()->docName().toStdString(),
                                 std::regex("Style checking for tune\\.scv on [A-Z][a-z]{2} \\d\\d [A-Z][a-z]{2} "
                                            "\\d{4} \\d\\d:\\d\\d:\\d\\d")))
        << printers.Printer()->docName().toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // The job title is put together from a caption and a time passed as text, so its exact wording
    // can be checked without the clock.
    EXPECT_EQ(TRTFReport::JobTitle("Report", "Mon 14 Dec 2026 00:30:00"), "Report on Mon 14 Dec 2026 00:30:00");
}

class ScoreReportsTest : public ScoreWindowFileTest {
protected:
    ScoreReportsTest() : ScoreWindowFileTest("score_reports_test", 2) {}

    // Writes a score file, opens it in a window without a parent and waits for the load. The
    // modified flag and the recorded boxes are cleared afterwards, so what a test finds in them
    // comes from the command it runs and not from opening the score.
    TMDIChild& Open(int systems)
    {
        const std::string file = WriteScore("reports.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        // The wait also ends when the window is gone, so a window that closes itself does not use
        // up the whole waiting time.
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        window_->SetModified(false);
        boxes_.clear();
        return *window_;
    }
};

TEST_F(ScoreReportsTest, StyleCheckRemembersTheChoiceAndShowsTheReportWithoutTouchingTheScore)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    FrameSettings& settings = window.ChangeSettings();
    Keep<std::uint8_t> range(settings.StyleAdvisorRange);
    Keep<std::int32_t> topics(settings.StyleAdvisorActions);
    Keep<std::uint8_t> options(settings.StyleAdvisorOptions);
    settings.StyleAdvisorRange = 1;
    settings.StyleAdvisorActions = 0x7FFFFFFF;
    settings.StyleAdvisorOptions = 3;
    score.Stave(3).bracket = 1;   // a bracket on the second system's top stave alone
    // The image and the undo count are taken after the bracket is set, so the comparison at the
    // end covers only what the style check itself does.
    const ScoreImage before = TakeScoreImage(score);
    const int undo = UndoCount;

    // Aborted: the dialog came preset, nothing is remembered.
    EXPECT_FALSE(WriteStyleReport(window.Context(), [](QDialog& dialog) {
        auto& form = dynamic_cast<Tstyleadvisor&>(dialog);
        EXPECT_EQ(form.GetRange(), 1);
        // The stored 0x7FFFFFFF comes back as 0x3F, since the dialog has six topics.
        EXPECT_EQ(form.GetTopics(), 0x3F);
        EXPECT_EQ(form.GetOptions(), 3);
        return int(QDialog::Rejected);
    }));

    // No topic: the user is told and no report is shown.
    int reports = 0;
    // The same runner is called for the choice dialog and for the report, and the cast tells them
    // apart. A dialog that is not the adviser would be the report, so reports must stay 0 here.
    EXPECT_FALSE(WriteStyleReport(window.Context(), [&](QDialog& dialog) {
        if (auto* form = dynamic_cast<Tstyleadvisor*>(&dialog)) {
            form->SetTopics(0);
            return int(QDialog::Accepted);
        }
        ++reports;
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(boxes_.texts(MessageKind::Information), (std::vector<std::string>{"No options chosen!"}));
    // The empty choice is remembered although no report came of it: accepting the dialog stores
    // the topics before they are found to be none.
    EXPECT_EQ(settings.StyleAdvisorActions, 0);

    QString text;
    QString caption;
    EXPECT_TRUE(WriteStyleReport(window.Context(), [&](QDialog& dialog) {
        if (auto* form = dynamic_cast<Tstyleadvisor*>(&dialog)) {
            form->SetTopics(1 << stBarlines);
            form->SetRange(3);
            form->SetOptions(soNilReports);
            return int(QDialog::Accepted);
        }
        auto& report = dynamic_cast<TRTFReport&>(dialog);
        text = report.richEdit()->toPlainText();
        caption = report.windowTitle();
        // The report is closed with Rejected, yet the command returns true: its result goes by the
        // choice dialog, not by how the report was closed.
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(settings.StyleAdvisorRange, 3);
    EXPECT_EQ(settings.StyleAdvisorActions, 1 << stBarlines);
    EXPECT_EQ(settings.StyleAdvisorOptions, soNilReports);
    const std::string shown = text.toStdString();
    EXPECT_EQ(caption.toStdString(), "Style checking for " + score.ScoreFileName);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the report begins with these two lines. The date after them changes and is left out.
    EXPECT_EQ(shown.rfind("Style checking for " + score.ScoreFileName + "\nProduced on ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\nby Scorvane 6 version "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Single bracket stave\n\nWarning: the following staves have a single bracket at the left: "
                         "stave(s) 3\n"),
              std::string::npos)
        << shown;
    // A topic without findings is listed only because soNilReports was chosen.
    EXPECT_NE(shown.find("Empty bars\nNo problems to report."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("CHANGE"), std::string::npos);

    EXPECT_EQ(TakeScoreImage(score), before);
    EXPECT_EQ(UndoCount, undo);
    EXPECT_FALSE(window.Modified());
}

// Whatever modal window closes over the score (the style report with the
// window it shows, the report window, a dialog shown with exec of its own,
// a message box), the keys come back to the score: F2 plays at once,
// without a click on the page first.
TEST_F(ScoreReportsTest, EveryModalWindowGivesTheKeysBackToTheScore)
{
    TMDIChild& window = Open(2);
    FrameSettings& settings = window.ChangeSettings();
    Keep<std::uint8_t> range(settings.StyleAdvisorRange);
    Keep<std::int32_t> topics(settings.StyleAdvisorActions);
    Keep<std::uint8_t> options(settings.StyleAdvisorOptions);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    // The focus may sit on a child of the window rather than on the window itself, and either will
    // do for the keys to reach the score.
    const auto scoreHasKeys = [&window] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == &window || window.isAncestorOf(focus));
    };
    // The timer is started before the dialog runs and fires inside its event loop, which closes it
    // without a user. The dialog is also the timer's context, so nothing is called if it is
    // destroyed earlier.
    const auto closeSoon = [](QDialog& dialog) { QTimer::singleShot(100, &dialog, [&dialog] { dialog.reject(); }); };
    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"the style report",
         [&] {
             bool shown = false;
             EXPECT_TRUE(WriteStyleReport(window.Context(), [&](QDialog& dialog) {
                 if (auto* form = dynamic_cast<Tstyleadvisor*>(&dialog)) {
                     form->SetTopics(1 << stBarlines);
                     return int(QDialog::Accepted);
                 }
                 // Visibility is noted from inside the running dialog, as it is hidden again once
                 // ExecModal returns. The check on shown then proves that the report really was on
                 // screen.
                 QTimer::singleShot(100, &dialog, [&] {
                     shown = dialog.isVisible();
                     dialog.reject();
                 });
                 return ExecModal(dialog);
             }));
             EXPECT_TRUE(shown);
         }},
        {"the report window",
         [&] {
             TReportform report(&window);
             report.AddLine("No errors found.");
             closeSoon(report);
             report.ShowModal();
         }},
        {"a dialog of its own",
         [&] {
             QDialog dialog(&window);
             closeSoon(dialog);
             dialog.exec();
         }},
        {"a message box",
         [&] {
             QMessageBox box(QMessageBox::Information, "Scorvane", "Done.", QMessageBox::Ok, &window);
             closeSoon(box);
             box.exec();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.setFocus();
        ASSERT_TRUE(scoreHasKeys());
        c.show();
        // Activation and focus come back through the event loop after the modal window has closed,
        // so this has to wait instead of looking once.
        EXPECT_TRUE(QTest::qWaitFor(scoreHasKeys, 60000));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // The key goes to whichever widget has the focus, as a real key press would, so F2 opens
        // the play form only if the focus went back to the right place.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        TPlayForm* play = FindPlayForm(window.Context());
        ASSERT_NE(play, nullptr);
        EXPECT_TRUE(play->isVisible());
        // The play form may have taken the activation, so it is hidden and the score window made
        // active again before the next case starts.
        play->hide();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }
}

TEST_F(ScoreReportsTest, ErrorReportChecksTheWholeScoreAndListsWhatItFound)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    // The report window is a local that gets registered globally, so it must be unregistered
    // before the test returns. It records the lines and how often it was shown instead of opening
    // anything.
    ReportWindow report;
    SetReportWindow(&report);
    // Stave 2's lowest object reaches into stave 3 on the same page.
    score.Stave(2).maxy = score.Stave(3).miny + 10;

    EXPECT_FALSE(ErrorReport(window.Context(), [](QDialog& dialog) {
        auto& form = dynamic_cast<TformErrors&>(dialog);
        EXPECT_EQ(form.GetRange(), trWholeScore);
        EXPECT_EQ(form.GetChecks(), 3);
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(report.shown(), 0);

    // Accepted with the dialog untouched, so the two preset checks run, and the overlap set up
    // above is the only finding.
    EXPECT_TRUE(ErrorReport(window.Context(), [](QDialog&) { return int(QDialog::Accepted); }));
    EXPECT_EQ(report.shown(), 1);
    EXPECT_EQ(report.lines(), (std::vector<std::string>{"Staves 2 and 3 are too close: their contents overlap."}));

    EXPECT_TRUE(ErrorReport(window.Context(), [](QDialog& dialog) {
        // The value 1 keeps only the first check. The score still has its overlap, yet nothing is
        // reported, so the overlap belongs to the second check, whose box is hidden. The lines
        // also show that a new report replaces the old one.
        dynamic_cast<TformErrors&>(dialog).SetChecks(1);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(report.lines(), (std::vector<std::string>{"No errors found."}));
    SetReportWindow(nullptr);
}

TEST_F(ScoreReportsTest, TheReflowsTitleQuestionMarksTheLinesTheUserSelects)
{
    TMDIChild& window = Open(1);
    std::vector<std::string> shown;
    WindowReflowQuestions questions(&window, {}, [&](QDialog& dialog) {
        auto& form = dynamic_cast<Ttitleerror&>(dialog);
        for (int k = 0; k < form.GetLineCount(); ++k)
            shown.push_back(form.wordList()->item(k)->text().toStdString());
        form.wordList()->item(0)->setSelected(true);
        form.wordList()->item(2)->setSelected(true);
        return int(QDialog::Accepted);
    });
    const std::vector<std::string> lines = {"Sonata", "J. Haydn", "(c) 1790"};
    // The answer holds the indexes of the selected lines, counted from 0: the first and third of
    // the three give 0 and 2.
    EXPECT_EQ(questions.ChooseTitlesToFix(lines), (std::vector<int>{0, 2}));
    EXPECT_EQ(shown, lines);
    WindowReflowQuestions declined(&window, {}, [](QDialog& dialog) {
        // Every line is selected before the dialog is declined, so the empty answer comes from the
        // rejection and not from an empty selection.
        dynamic_cast<Ttitleerror&>(dialog).wordList()->selectAll();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(declined.ChooseTitlesToFix(lines).empty());
}

} // namespace
