// The template chooser: the list it shows, deleting a template, and the
// wizard button that builds a new score's first system.

#include "dialogs/template_select_dialog.h"

#include "dialogs/system_wizard_dialog.h"
#include "files/templates.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Runs `act` on the first modal dialog of the type that opens while `open`
// runs (the chooser's own wizard, say).
template <typename Dialog>
void WhenShown(const std::function<void(Dialog&)>& act, const std::function<void()>& open)
{
    // WhenShown takes turns with a blocking call: a modal dialog opened by exec does not return to
    // its caller until it closes, so whatever is done to it has to come from a timer that runs
    // inside its own event loop. The act must close the dialog, or open never returns.
    bool done = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // Early ticks find no modal widget, or one of another type, and simply wait for the next.
        // The flag is set before act runs because act may spin an event loop itself, and a tick in
        // there must not act a second time.
        if (!dialog || done)
            return;
        done = true;
        act(*dialog);
    });
    timer.start();
    open();
    timer.stop();
    // Without this a dialog that never opened would pass unnoticed, since the checks inside act
    // would not have run.
    EXPECT_TRUE(done) << "the dialog never showed";
}

// Gives each test an empty score and a resource folder of its own, so the templates listed are
// just the ones the test writes.
class TemplateSelectDialog : public testing::Test {
protected:
    void SetUp() override
    {
        FreshScore();
        folder_ = fs::path(platform::DataFolder()) / "template_select_dialog";
        // Clears what an interrupted earlier run may have left, as a stray template would show up
        // in the list. Removing a folder that does not exist is no error.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "TEMPLATE");
        setenv("SCORVANE_RESOURCE_DIR", folder_.c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so it is reset before the folder goes;
        // later tests would otherwise be pointed at a folder that is gone.
        unsetenv("SCORVANE_RESOURCE_DIR");
        session.Window().wizard = false;
        fs::remove_all(folder_);
        FreshScore();
    }

    // The leading :: is needed: inside the class the member's name hides the free function, and
    // the call with two arguments would not compile.
    void FreshScore() { ::FreshScore(score, session); }

    // A template file of the folder with its list line.
    std::string AddTemplate(const char* file, const char* description)
    {
        const std::string path = (folder_ / "TEMPLATE" / file).string();
        // The stream is a temporary that is destroyed at the end of the statement, so the file is
        // flushed and closed before the path is returned. A file of the same name is overwritten.
        std::ofstream(path) << "SV#6C0400 data file\r\nFILEHEADER [ fileversion 601; ]\r\nSCORE [\r\ndescription \""
                            << description << "\";\r\n]\r\n";
        return path;
    }

    std::vector<std::string> Shown(const TTemplateSelect& chooser)
    {
        std::vector<std::string> shown;
        for (int row = 0; row < chooser.listBox()->count(); ++row)
            shown.push_back(chooser.listBox()->item(row)->text().toStdString());
        return shown;
    }

    Score score;
    EditSession session;
    FrameSettings settings;
    fs::path folder_;
    RecordingMessageBoxes boxes_;
};

// The files are written out of order, and sorting by file name would give Piano, String quartet,
// SATB choir. The expected order therefore shows that the descriptions are what is sorted.
TEST_F(TemplateSelectDialog, ShowsTheSortedListWithTheFirstSelected)
{
    AddTemplate("b.SVT", "String quartet");
    AddTemplate("a.SVT", "Piano");
    AddTemplate("c.SVT", "SATB choir");
    // Fills settings.TemplateList from the folder, so it has to come after the files are written
    // and before the chooser is built.
    ListTemplates(settings);
    TTemplateSelect chooser(score, session, settings);
    EXPECT_EQ(chooser.windowTitle(), "Scorvane Template Selection");
    EXPECT_EQ(chooser.minimumSize(), QSize(551, 421));
    chooser.show();
    EXPECT_EQ(Shown(chooser), (std::vector<std::string>{"Piano", "SATB choir", "String quartet"}));
    EXPECT_EQ(chooser.SelectedIndex(), 0);
    // Row 2 is "String quartet", which lives in b.SVT. The selected line and the TemplateList
    // entry of the same index must both lead there, so the rows and the list have to keep one
    // order.
    chooser.listBox()->setCurrentRow(2);
    EXPECT_EQ(TemplateLineFileName(chooser.SelectedLine()), (folder_ / "TEMPLATE" / "b.SVT").string());
    EXPECT_EQ(TemplateLineFileName(settings.TemplateList[std::size_t(chooser.SelectedIndex())]),
              (folder_ / "TEMPLATE" / "b.SVT").string());
    chooser.okButton()->click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);

    TTemplateSelect another(score, session, settings);
    another.show();
    another.findChild<QPushButton*>("bbnotemplate")->click();
    EXPECT_EQ(another.result(), TTemplateSelect::NoTemplateResult);
    // The click has already closed the dialog, so isVisible would be false for every child.
    // isVisibleTo asks instead whether the button would show if its dialog did.
    EXPECT_TRUE(another.wizardButton()->isVisibleTo(&another));
    another.SetWizardButton(false);
    EXPECT_FALSE(another.wizardButton()->isVisibleTo(&another));
    EXPECT_FALSE(another.wizardButton()->isEnabled());
}

// The cases share the folder and the template list and run in order. The successful deletion comes
// last because it takes Piano out of the list that the others need.
TEST_F(TemplateSelectDialog, DeletingAsksFirstAndRebuildsTheList)
{
    const std::string piano = AddTemplate("a.SVT", "Piano");
    AddTemplate("b.SVT", "String quartet");
    ListTemplates(settings);
    struct Case {
        const char* name;
        int answer;
        bool fileGoneBefore;
        std::vector<std::string> shown;
        const char* message;
    };
    const std::string cannot = "File \"" + piano
                               + " cannot be deleted. Maybe it is marked Read Only or in use by another user?";
    const Case cases[] = {
        {"No keeps it", mrNo, false, {"Piano", "String quartet"}, nullptr},
        {"a file that cannot be deleted stays listed", mrYes, true, {"Piano", "String quartet"}, cannot.c_str()},
        {"Yes deletes it", mrYes, false, {"String quartet"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        // Taking the file away beforehand is what makes the deletion fail. The third case then
        // finds it missing and writes it again.
        if (c.fileGoneBefore)
            fs::remove(piano);
        else if (!fs::exists(piano))
            AddTemplate("a.SVT", "Piano");
        // ListTemplates is not called again, so the second case still lists Piano although its
        // file is gone.
        TTemplateSelect chooser(score, session, settings);
        chooser.show();
        // The answer is queued before the click, because the question is asked and answered while
        // click runs.
        boxes_.Answer(c.answer);
        chooser.findChild<QPushButton*>("bbdelete")->click();
        const auto questions = boxes_.texts(MessageKind::Question);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "About to delete template \"Piano\". Are you sure?");
        EXPECT_EQ(Shown(chooser), c.shown);
        // Only No leaves the file there: the second case removed it beforehand and the third
        // deletes it through the dialog.
        EXPECT_EQ(fs::exists(piano), c.answer == mrNo);
        const auto plain = boxes_.texts(MessageKind::Plain);
        if (c.message) {
            ASSERT_EQ(plain.size(), 1u);
            EXPECT_EQ(plain[0], c.message);
        } else {
            EXPECT_TRUE(plain.empty());
        }
    }
}

TEST_F(TemplateSelectDialog, TheWizardBuildsTheNewScoresFirstSystem)
{
    settings.DefaultPageRecord = TPageRecord{8.268, 11.693, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0};
    settings.DefaultStaveSize = 0.27;
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "cancelled");
        FreshScore();
        // Both flags start opposite to what a finished wizard leaves, so finishing must change
        // both and cancelling neither.
        session.Window().newScore = true;
        session.Window().wizard = false;
        TTemplateSelect chooser(score, session, settings);
        chooser.show();
        WhenShown<TSysWizform>(
            [&](TSysWizform& wizard) {
                EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
                EXPECT_EQ(wizard.StaveCount(), 1);
                EXPECT_EQ(wizard.GetStaveName(1), "Stave 1");
                EXPECT_TRUE(wizard.GetBarNumbers(1));
                // Stave 2 exists only after this insertion, so its name and clef are set
                // afterwards. Both runs make the same changes and differ only in how the wizard is
                // left.
                wizard.InsertStaveAfter(1);
                wizard.SetStaveName(2, "Cello");
                wizard.SetClef(2, ckBass);
                if (finished)
                    wizard.nextButton()->click();
                else
                    wizard.bbcancelClick();
            },
            [&] { chooser.wizardButton()->click(); });
        EXPECT_EQ(session.Window().wizard, finished);
        EXPECT_EQ(session.Window().newScore, !finished);
        // A cancelled wizard leaves the chooser open for another choice; a finished one closes it
        // as well.
        EXPECT_EQ(chooser.isVisible(), !finished);
        if (finished) {
            EXPECT_EQ(chooser.result(), TTemplateSelect::NoTemplateResult) << "no template";
            ASSERT_EQ(score.NStaves, 2);
            EXPECT_EQ(score.Stave(1).sname.str(), "Stave 1");
            EXPECT_TRUE(score.Stave(1).join);
            EXPECT_EQ(score.Stave(2).sname.str(), "Cello");
            // Objects are counted from 1, so the single object of the new stave is objects[1], and
            // it is the clef chosen in the wizard.
            ASSERT_EQ(score.Stave(2).nobj, 1);
            EXPECT_EQ(score.Stave(2).objects[1].clef.clef, ckBass);
        } else {
            // The stave inserted before the cancel must not reach the score.
            EXPECT_EQ(score.NStaves, 0);
        }
    }
}

TEST_F(TemplateSelectDialog, ThePictureHasAQuestionOfItsOwn)
{
    TTemplateSelect chooser(score, session, settings);
    // The handler is called directly, without a real double click. Its text is recorded as a plain
    // message, not as a question that waits for a decision.
    chooser.Image2DblClick();
    EXPECT_EQ(boxes_.texts(MessageKind::Plain),
              (std::vector<std::string>{"Milk chocolate or plain, filled or empty?"}));
}

} // namespace
