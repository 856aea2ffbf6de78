// The tune chooser and the tune viewer of the ABC import, driven through
// their logic without being shown.

#include "dialogs/abc_choose_dialog.h"
#include "dialogs/abc_show_dialog.h"

#include "files/save_score.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "platform/paths.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Three tunes with Unix line ends; the second has a subtitle.
const char* const ThreeTunes = "X:1\nT:The Kesh\nM:6/8\nK:G\nGAG GAB|ABA ABd|\n\n"
                               "X:2\nT:Morrison's\nT:Jig\nM:6/8\nK:Edor\nEBB B2A|BAB dBA|abcd|\n\n"
                               "X:3\nT:Lost\nK:D\nd2fd|\n";

// Binary mode keeps line ends as they are on disk, so a comparison with the text written is exact.
// A file that cannot be opened yields an empty string, not an error.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stands in for the save dialog: it hands back a name fixed beforehand and keeps a copy of the
// request, which the test can inspect once the call is over. An empty answer plays a user who
// cancels.
class SaveAnswer : public FileNameChooser {
public:
    bool ChooseSaveName(const SaveDialogRequest& r, std::string& chosen, int& filterIndex) override
    {
        request = r;
        chosen = answer;
        filterIndex = 1;
        return !answer.empty();
    }
    SaveDialogRequest request;
    std::string answer;
};

class AbcImportDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // Whatever an interrupted run left behind is removed first, so that each test starts from
        // an empty folder.
        folder_ = fs::path(platform::DataFolder()) / "abc_import_dialogs";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Six inches between the margins.
        settings.DefaultPageRecord = {};
        // The width of 8.5 less two margins of 1 and a gutter of 0.5 leaves the 6 inches on which
        // the expected stave sizes rest.
        settings.DefaultPageRecord.width = 8.5;
        settings.DefaultPageRecord.height = 11;
        settings.DefaultPageRecord.leftMargin = 1;
        settings.DefaultPageRecord.rightMargin = 1;
        settings.DefaultPageRecord.gutter = 0.5;
    }
    void TearDown() override
    {
        // The chooser a test registers is a local of its body and is gone by now, so the
        // registered pointer has to be cleared before anything else asks for a name.
        SetFileNameChooser(nullptr);
        fs::remove_all(folder_);
    }

    // Writes the text byte for byte and returns the full path. The temporary stream closes at the
    // end of its statement, so the file is complete before its name is handed on.
    std::string Book(const std::string& name, const std::string& text)
    {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    fs::path folder_;
    std::string error_;
    FrameSettings settings;
    RecordingMessageBoxes boxes_;
};

TEST_F(AbcImportDialogs, TheChooserListsTheTunesAndSplitsTheChosenOne)
{
    const std::string book = Book("book.abc", ThreeTunes);
    TABCchoose chooser;
    ASSERT_TRUE(chooser.LoadTunes(book, error_));
    // Three tunes give four entries, because the subtitle of tune 2 takes a row of its own: Kesh
    // is row 0, Morrison's 1, Jig 2 and Lost 3.
    EXPECT_EQ(chooser.TuneCount(), 4);
    EXPECT_EQ(chooser.Entry(0), "1: The Kesh");
    // A subtitle is listed under its own tune's number.
    EXPECT_EQ(chooser.Entry(2), "2: Jig");
    // Listing reads the book and leaves it as it was, line ends and all.
    EXPECT_EQ(Contents(book), ThreeTunes);

    // OK with nothing selected asks for a choice and stays open.
    chooser.bbOKClick();
    EXPECT_EQ(boxes_.texts(MessageKind::Error), Lines{"Please choose a tune before selecting OK"});
    // The result of a QDialog starts at 0, which equals Rejected, so this shows that the click did
    // not accept the dialog.
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
    EXPECT_EQ(chooser.ChosenNumber(), "");
    chooser.lbtunesDblClick();
    EXPECT_EQ(chooser.result(), QDialog::Rejected);

    chooser.tuneList()->setCurrentRow(1);
    chooser.bbOKClick();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.ChosenNumber(), "2");
    // The title carries a leading blank that the T: line lacks, just like the text after the colon
    // in the entry "2: Jig".
    EXPECT_EQ(chooser.ChosenTitle(), " Morrison's");

    // Listing again forgets the choice; a double click chooses at once.
    ASSERT_TRUE(chooser.LoadTunes(book, error_));
    EXPECT_EQ(chooser.ChosenNumber(), "");
    chooser.tuneList()->setCurrentRow(3);
    chooser.lbtunesDblClick();
    EXPECT_EQ(chooser.ChosenNumber(), "3");
    EXPECT_EQ(chooser.ChosenTitle(), " Lost");
}

TEST_F(AbcImportDialogs, ABookWithoutTitlesIsOneTuneAndAnUnreadableOneNone)
{
    TABCchoose chooser;
    // With no T: line to list, the book itself becomes the entry, under its file name and with
    // number 0 although the text says X:1.
    ASSERT_TRUE(chooser.LoadTunes(Book("untitled.abc", "X:1\r\nK:C\r\nCDEF|\r\n"), error_));
    EXPECT_EQ(chooser.TuneCount(), 1);
    chooser.ChooseEntry(0);
    EXPECT_EQ(chooser.ChosenNumber(), "0");
    EXPECT_EQ(chooser.ChosenTitle(), "untitled.abc");

    // A missing file and a folder given in place of a file both make loading fail.
    EXPECT_FALSE(chooser.LoadTunes((folder_ / "missing.abc").string(), error_));
    EXPECT_FALSE(chooser.LoadTunes(folder_.string(), error_));
}

TEST_F(AbcImportDialogs, TheViewerLoadsTheChosenTuneAndProposesAStaveSizeInTheUsersUnits)
{
    const std::string book = Book("book.abc", ThreeTunes);
    struct Case {
        int units;
        const char* tune;
        Lines text;
        // Six inches * 32 units over the widest line's width + 5: 15 notes,
        // (15 * 15 + 50) * 5/3 = 458 units, for tune 2; 3 notes, 158
        // units, for tune 3; none for a tune that is not in the book.
        const char* size;
        const char* unitLabel;
    } cases[] = {
        {0, "2", {"X:2", "T:Morrison's", "T:Jig", "M:6/8", "K:Edor", "EBB B2A|BAB dBA|abcd|"}, "0.415", "inches"},
        {1, "2", {"X:2", "T:Morrison's", "T:Jig", "M:6/8", "K:Edor", "EBB B2A|BAB dBA|abcd|"}, "10.5", "mm"},
        {0, "3", {"X:3", "T:Lost", "K:D", "d2fd|"}, "1.178", "inches"},
        {0, "9", {}, "38.400", "inches"},
    };
    for (const Case& c : cases) {
        settings.MeasureUnits = std::uint8_t(c.units);
        Tabcshow viewer(settings);
        // LoadTuneText takes no arguments, so the number and the book must be set before it is
        // called.
        viewer.SetTuneNumber(c.tune);
        viewer.SetTunebookFile(book);
        viewer.SetTuneTitle(" A title");
        viewer.LoadTuneText();
        EXPECT_EQ(viewer.TuneLines(), c.text) << c.tune;
        EXPECT_EQ(viewer.staveSizeEdit()->text().toStdString(), c.size) << c.tune;
        EXPECT_EQ(viewer.unitsLabel()->text().toStdString(), c.unitLabel);
        EXPECT_EQ(viewer.compilationLabel()->text().toStdString(), std::string("Tunebook: book.abc tune ") + c.tune);
        EXPECT_EQ(viewer.GetTuneTitle(), " A title");
    }
}

TEST_F(AbcImportDialogs, TheStaveSizeIsReadInInchesAndAWrongTextPutsTheSizeBack)
{
    // The text is read in the user's unit and converted: 7.62 mm / 25.4 is 0.3 inches. Blanks
    // around the number do no harm, and a text that is no number, or none at all, reads as 0.
    struct Case {
        int units;
        const char* typed;
        double inches;
    } cases[] = {{0, "0.3", 0.3}, {1, "7.62", 0.3}, {0, " 1 ", 1.0}, {1, "abc", 0.0}, {0, "", 0.0}};
    for (const Case& c : cases) {
        settings.MeasureUnits = std::uint8_t(c.units);
        Tabcshow viewer(settings);
        viewer.staveSizeEdit()->setText(c.typed);
        EXPECT_DOUBLE_EQ(viewer.GetStaveSize(), c.inches) << c.typed;
    }

    settings.MeasureUnits = 1;
    Tabcshow viewer(settings);
    // A quarter of an inch is 6.35 mm, which the edit shows with one decimal as 6.3.
    viewer.SetStaveSize(0.25);
    EXPECT_EQ(viewer.staveSizeEdit()->text(), "6.3");
    QTest::keyClicks(viewer.staveSizeEdit(), "x");
    EXPECT_EQ(viewer.staveSizeEdit()->text(), "6.3");
    // An unfinished number such as "6." is left standing, unlike the letter before it, so the user
    // can go on typing.
    QTest::keyClick(viewer.staveSizeEdit(), Qt::Key_Backspace);
    EXPECT_EQ(viewer.staveSizeEdit()->text(), "6.");
}

TEST_F(AbcImportDialogs, TheOptionsAreReadFromTheirGroups)
{
    Tabcshow viewer(settings);
    EXPECT_TRUE(viewer.GetDensityHigh());
    EXPECT_FALSE(viewer.GetTildeIsRoll());
    EXPECT_EQ(viewer.GetChordChar(), '[');
    EXPECT_EQ(viewer.GetEndLineChar(), '*');
    viewer.densityGroup()->SetItemIndex(1);
    viewer.tildeGroup()->SetItemIndex(1);
    viewer.chordGroup()->SetItemIndex(1);
    viewer.endLineGroup()->SetItemIndex(1);
    EXPECT_FALSE(viewer.GetDensityHigh());
    EXPECT_TRUE(viewer.GetTildeIsRoll());
    EXPECT_EQ(viewer.GetChordChar(), '+');
    EXPECT_EQ(viewer.GetEndLineChar(), '!');
}

TEST_F(AbcImportDialogs, TheFontOfTheTextStopsAtFiveAndTwentyFivePoints)
{
    Tabcshow viewer(settings);
    // One click moves the size by one point, so thirty clicks are more than the 20 steps from 25
    // down to 5 and reach the limit from any size in between.
    for (int i = 0; i < 30; ++i)
        viewer.tssmallerClick();
    EXPECT_EQ(viewer.FontSize(), Tabcshow::SmallestFont);
    viewer.tslargerClick();
    EXPECT_EQ(viewer.FontSize(), 6);
    for (int i = 0; i < 30; ++i)
        viewer.tslargerClick();
    EXPECT_EQ(viewer.FontSize(), Tabcshow::LargestFont);
}

TEST_F(AbcImportDialogs, ReflowReBreaksTheTextAtTheSizeChosenAndKeepsIt)
{
    std::string tune = "X:1\nT:Long\nK:C\n";
    for (int bar = 0; bar < 12; ++bar)
        tune += "abcd|";
    const std::string book = Book("long.abc", tune + "\n");
    Tabcshow viewer(settings);
    viewer.SetTuneNumber("1");
    viewer.SetTunebookFile(book);
    viewer.LoadTuneText();
    // Three header lines and one long line of music; the blank line that ends the tune is not part
    // of it.
    EXPECT_EQ(viewer.TuneLines().size(), 4u);
    // Five bars of four notes fit six inches at 0.3 inches.
    viewer.staveSizeEdit()->setText("0.300");
    // At 0.3 inches the line has 192 / 0.3 = 640 units. By the width rule of the viewer test, five
    // bars (20 notes) need 583 + 5 and fit, while six (24 notes) need 683 + 5 and do not. Twelve
    // bars therefore break into 5, 5 and 2.
    viewer.butReflowClick();
    EXPECT_EQ(viewer.TuneLines(), (Lines{"X:1", "T:Long", "K:C", "abcd|abcd|abcd|abcd|abcd|",
                                         "abcd|abcd|abcd|abcd|abcd|", "abcd|abcd|"}));
    // The size typed survives the reflow; a fresh proposal for the new widest line would be about
    // 0.327.
    EXPECT_EQ(viewer.staveSizeEdit()->text(), "0.300");
    EXPECT_DOUBLE_EQ(viewer.GetStaveSize(), 0.3);
    EXPECT_EQ(Contents(book), tune + "\n");

    // A change of the text proposes a size again.
    viewer.SetTuneLines({"K:C", "abcd|"});
    EXPECT_NE(viewer.staveSizeEdit()->text(), "0.300");
}

TEST_F(AbcImportDialogs, SaveAsWritesTheTextUnderTheNameChosen)
{
    const std::string book = Book("book.abc", ThreeTunes);
    SaveAnswer chooser;
    SetFileNameChooser(&chooser);
    Tabcshow viewer(settings);
    viewer.SetTuneNumber("3");
    viewer.SetTunebookFile(book);
    viewer.SetTuneTitle(" Lost");
    viewer.LoadTuneText();
    viewer.SetTuneLines({"X:3", "T:Found", "K:D", "d2fd|"});

    EXPECT_FALSE(viewer.bbSaveClick());   // cancelled
    // The proposed name comes from the title set on the viewer, without its leading blank, and not
    // from the edited T: line, which now says Found.
    EXPECT_EQ(chooser.request.fileName, "Lost");
    EXPECT_EQ(chooser.request.filter, "ABC files|*.abc");
    EXPECT_EQ(chooser.request.defaultExtension, "abc");
    EXPECT_TRUE(chooser.request.overwritePrompt);

    chooser.answer = (folder_ / "found.abc").string();
    EXPECT_TRUE(viewer.bbSaveClick());
    // Every line ends in a bare newline, the last one included.
    EXPECT_EQ(Contents(chooser.answer), "X:3\nT:Found\nK:D\nd2fd|\n");
    EXPECT_EQ(Contents(book), ThreeTunes);

    // A file that cannot be written is reported.
    chooser.answer = (folder_ / "no such folder" / "x.abc").string();
    EXPECT_FALSE(viewer.bbSaveClick());
    // A count of one also shows that neither the cancelled save nor the successful one reported an
    // error.
    EXPECT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
}

} // namespace
