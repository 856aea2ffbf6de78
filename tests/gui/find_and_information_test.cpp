// The score window's information and find commands: the information window
// opens on the tab it was closed on, and the find window is made once and
// reset each time the command shows it.
#include "gui/score_window_fixture.h"

#include "dialogs/find_in_files_dialog.h"
#include "dialogs/find_text_dialog.h"
#include "dialogs/score_information_dialog.h"
#include "window/gui/find_and_information.h"
#include "window/gui/score_commands.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class FindAndInformationTest : public ScoreWindowFileTest {
protected:
    FindAndInformationTest() : ScoreWindowFileTest("find_and_information_test", 3) {}

    TMDIChild& Open()
    {
        const std::string file = WriteScore("two.scv", 2);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        return *window_;
    }
};

TEST_F(FindAndInformationTest, InformationOpensOnTheTabLastShown)
{
    TMDIChild& window = Open();
    std::vector<int> opened;
    // This function takes the place of the dialog's modal loop, and its return value counts as the
    // dialog's result. The cast to a reference throws if some other dialog arrives, so a wrong one
    // fails the test.
    const DialogExec chooseSettings = [&](QDialog& d) {
        auto& info = dynamic_cast<TInfoForm&>(d);
        // The tab is recorded before it is changed, so the second entry shows what the first run
        // left: tabSettings.
        opened.push_back(info.pages()->currentIndex());
        info.pages()->setCurrentIndex(TInfoForm::tabSettings);
        return int(QDialog::Accepted);
    };
    // Accepting without changing any information returns false, and the score must not count as
    // modified afterwards.
    EXPECT_FALSE(ShowScoreInformation(window.Context(), chooseSettings));
    EXPECT_FALSE(ShowScoreInformation(window.Context(), [&](QDialog& d) {
        auto& info = dynamic_cast<TInfoForm&>(d);
        opened.push_back(info.pages()->currentIndex());
        info.pages()->setCurrentIndex(TInfoForm::tabDocument);
        return int(QDialog::Accepted);
    }));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], TInfoForm::tabSettings);
    EXPECT_FALSE(window.Modified());
    for (const char* name : {"acInfoScore", "acFindhere", "acFindAll"})
        EXPECT_NE(window.Commands().Find(name), nullptr) << name;
}

TEST_F(FindAndInformationTest, FindHereKeepsOneWindowAndStartsItAfresh)
{
    TMDIChild& window = Open();
    Tformfind1& find = FindHere(window.Context());
    EXPECT_TRUE(find.isVisible());
    // The text and the search state are changed here so that the second call has something to
    // reset. The reference from the first call stays good because the window is reused, which the
    // address comparison checks.
    find.edText()->setText("x");
    find.SetFirstSearch(false);
    Tformfind1& again = FindHere(window.Context());
    EXPECT_EQ(&again, &find);
    EXPECT_TRUE(again.edText()->text().isEmpty());
    EXPECT_TRUE(again.FirstSearch());
    EXPECT_EQ(again.butFind()->text(), "&Find first");
    find.close();
}

TEST_F(FindAndInformationTest, FindInFilesRunsModallyAndOpensNothing)
{
    TMDIChild& window = Open();
    std::string shown;
    // The function only notes the title and accepts with no file chosen. The title is the proof
    // that the dialog was run.
    FindInFiles(window.Context(), [&](QDialog& d) {
        shown = d.windowTitle().toStdString();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(shown, "Find Text in Files");
}

} // namespace
