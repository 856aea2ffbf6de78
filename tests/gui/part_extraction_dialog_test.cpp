// "Part Extraction" of the Tools menu: the wizard is led through its pages
// as a user would, writes a file per part into the folder chosen and leaves
// the score as it was; its folder button makes only a single new folder.
#include "gui/score_window_fixture.h"

#include "dialogs/bad_bars_window.h"
#include "dialogs/check_bars_dialog.h"
#include "dialogs/part_extraction_dialog.h"
#include "files/load_score.h"
#include "model/measures.h"
#include "model/frame.h"
#include "widgets/dialog_help.h"
#include "widgets/radio_group.h"
#include "playback/bar_check.h"
#include "window/gui/bar_check_commands.h"
#include "window/pointer_hits.h"
#include "window/gui/part_extraction_command.h"
#include "window/gui/score_commands.h"
#include "window/status_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>

namespace {

class PartExtractionCommandTest : public ScoreWindowFileTest {
protected:
    PartExtractionCommandTest() : ScoreWindowFileTest("part_extraction_test", 2) {}

    // Two systems of two staves, the staves of each system braced with
    // shared bar lines when asked.
    TMDIChild& Open(bool braced)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        if (braced)
            for (int s : {1, 3}) {
                score.Stave(s).brace = 1;
                score.Stave(s).bthru = 1;
            }
        return OpenScoreInMemory(score, session, "Quartet.scv");
    }

    TMDIChild& OpenQuartet(small_score::QuartetOptions options = {})
    {
        Score score;
        EditSession session;
        small_score::BuildQuartet(score, session, options);
        return OpenScoreInMemory(score, session, "Quartet.scv");
    }

    // The quartet's parts written into folder_/out by the wizard's Start;
    // the quartet's window is closed after.
    void ExtractQuartetParts()
    {
        TMDIChild& window = OpenQuartet();
        std::filesystem::create_directories(folder_ / "out");
        ExtractParts(window.Context(), [&](QDialog& dialog) {
            auto& form = static_cast<TPartExForm&>(dialog);
            form.SetFolder(QString::fromStdString((folder_ / "out").string()));
            boxes_.Answer(mrYes);
            form.bbStartClick();
            return QDialog::Rejected;
        });
        window.SetModified(false);
        delete window_.data();
    }

    std::set<std::string> Parts() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out"))
            names.insert(entry.path().filename().string());
        return names;
    }

    static QStringList Lines(const QPlainTextEdit* memo) { return memo->toPlainText().split('\n'); }
};

TEST_F(PartExtractionCommandTest, TheToolsMenuHoldsTheWizardWithItsHelpTopic)
{
    TMDIChild& window = Open(false);
    const ScoreCommand* command = window.Commands().Find("acPartExtract");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption, "Part &Extraction");
    EXPECT_EQ(command->menu, "&Tools");
    EXPECT_EQ(DialogTopicOf("TPartExForm"), 46700);
}

TEST_F(PartExtractionCommandTest, TheWizardLedThroughItsPagesWritesEveryPart)
{
    TMDIChild& window = Open(true);
    Score& score = window.EditedScore();
    // The status line, as the frame shows it each time it is asked to.
    struct StatusLine : FrameServices {
        const TMDIChild* window = nullptr;
        std::string shown;
        void ShowStaveInfo() override
        {
            const EditSession& session = window->Session();
            shown = StaveInfoText(window->EditedScore(), session.CurStave, session.EditMode).value_or(shown);
        }
    } status;
    status.window = &window;
    SetFrame(&status);
    std::filesystem::create_directories(folder_ / "out");
    std::vector<std::string> objectsBefore;
    for (int s = 1; s <= score.NStaves; ++s)
        objectsBefore.emplace_back(reinterpret_cast<const char*>(score.Stave(s).objects), sizeof score.Stave(s).objects);
    ExtractParts(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TPartExForm&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Part Extraction Wizard");
        EXPECT_EQ(form.PageIndex(), TPartExForm::IntroPage);
        EXPECT_FALSE(form.backButton()->isVisibleTo(&form));
        form.nextButton()->click();
        EXPECT_EQ(form.PageIndex(), TPartExForm::ChecksPage);
        EXPECT_FALSE(form.printButton()->isEnabled());
        form.bbstavecheckClick();
        const QStringList names = Lines(form.staveNameMemo());
        EXPECT_EQ(names.mid(0, 3), (QStringList{"The stave names used are:", "Stave 1", "Stave 2"}));
        EXPECT_TRUE(names.contains("WARNING: Some or all staves have not been named."));
        EXPECT_TRUE(form.printButton()->isEnabled());

        form.nextButton()->click();
        EXPECT_EQ(Lines(form.summaryMemo()),
                  (QStringList{"Staves 1-2 will be called \"Stave 1\"", "    and will be extracted together."}));
        // The braced pair goes apart: two parts.
        EXPECT_TRUE(form.withNextBox()->isChecked());
        form.withNextBox()->click();
        EXPECT_EQ(Lines(form.summaryMemo()),
                  (QStringList{"Stave 1 will be called \"Stave 1\":", "     Extract as one part",
                               "Stave 2 will be called \"Stave 2\":", "     Extract as one part"}));
        EXPECT_EQ(form.staveLabel()->text(), "Stave 1 of 2");
        EXPECT_EQ(form.nameLabel()->text(), " \"Stave 1\" ");

        form.nextButton()->click();
        EXPECT_EQ(form.PageIndex(), TPartExForm::LocationPage);
        form.SetFolder(QString::fromStdString((folder_ / "out").string() + "/"));
        EXPECT_EQ(form.Folder().toStdString(), (folder_ / "out").string());
        EXPECT_TRUE(form.freeSpaceLabel()->text().contains(" bytes free on drive "));

        form.nextButton()->click();
        EXPECT_EQ(form.separationBox()->value(), 30);
        boxes_.Answer(mrYes);   // no Global object on stave 1: go on all the same
        form.bbStartClick();
        EXPECT_EQ(Lines(form.progressMemo()),
                  (QStringList{"Preparing extraction", "Extracting \"Stave 1\" part", "  ... completed",
                               "Extracting \"Stave 2\" part", "  ... completed"}));
        EXPECT_EQ(form.gauge()->value(), 100);
        // While the wizard shows its last pages, the status line speaks of
        // the score put back, not of the last part built.
        EXPECT_NE(status.shown.find(" of 4"), std::string::npos) << status.shown;
        EXPECT_TRUE(form.finishedButton()->isVisibleTo(&form));
        form.finishedButton()->click();
        EXPECT_EQ(form.PageIndex(), TPartExForm::FinishedPage);
        EXPECT_FALSE(form.nextButton()->isVisibleTo(&form));
        return QDialog::Rejected;
    });
    EXPECT_EQ(Parts(), (std::set<std::string>{"Quartet (Stave 1).SCV", "Quartet (Stave 2).SCV"}));
    ASSERT_EQ(score.NStaves, 4);
    for (int s = 1; s <= score.NStaves; ++s)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(score.Stave(s).objects), sizeof score.Stave(s).objects),
                  objectsBefore[std::size_t(s - 1)])
            << s;
    EXPECT_EQ(score.ScoreSettings.xtst, 1);
    EXPECT_TRUE(window.Modified());   // the default names and the choices
    // The status line speaks of the score again, not of the last part built.
    EXPECT_EQ(status.shown, StaveInfoText(score, window.Session().CurStave, emMusic));
    EXPECT_NE(status.shown.find(" of 4"), std::string::npos) << status.shown;
    SetFrame(nullptr);
}

// Enter, where a user first meets the wizard, leads on to its next page:
// the way forward is the wizard's default, never Cancel.
TEST_F(PartExtractionCommandTest, EnterLeadsOnThroughTheWizard)
{
    TMDIChild& window = Open(false);
    std::vector<int> pages;
    ExtractParts(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TPartExForm&>(dialog);
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == &form, 60000);
            for (int press = 0; press < 2 && form.isVisible(); ++press) {
                // The widget of the wizard that holds the focus while it is the active window.
                QWidget* focus = form.focusWidget();
                QTest::keyClick(focus ? focus : &form, Qt::Key_Return);
                pages.push_back(form.isVisible() ? form.PageIndex() : -1);
            }
            if (form.isVisible())
                form.done(QDialog::Rejected);
        });
        return form.exec();
    });
    EXPECT_EQ(pages, (std::vector<int>{TPartExForm::ChecksPage, TPartExForm::PartsPage})) << "-1: Enter closed the wizard";
}

TEST_F(PartExtractionCommandTest, CreateNewFolderMakesOnlyASingleNamedFolder)
{
    TMDIChild& window = Open(false);
    ExtractParts(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TPartExForm&>(dialog);
        form.SetFolder(QString::fromStdString(folder_.string()));
        const auto entries = [&] {
            return std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator());
        };
        const auto before = entries();
        boxes_.Answer(mrCancel);
        form.labCreateClick();
        EXPECT_EQ(entries(), before) << "Cancel makes nothing";
        EXPECT_EQ(boxes_.messages().back().caption, "Create new folder in " + folder_.string());
        boxes_.AnswerText("../escape");
        form.labCreateClick();
        EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "escape"));
        EXPECT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
        EXPECT_EQ(form.Folder().toStdString(), folder_.string());
        boxes_.AnswerText("Parts");
        form.labCreateClick();
        EXPECT_TRUE(std::filesystem::is_directory(folder_ / "Parts"));
        EXPECT_EQ(form.Folder().toStdString(), (folder_ / "Parts").string());
        return QDialog::Rejected;
    });
}

// The wizard's bar-length check lists what Tools > Check bar lengths lists
// for the whole score, with its part choice as the dialog offers it: a
// string quartet (bar lines drawn through, no brace) is four parts.
TEST_F(PartExtractionCommandTest, TheWizardsBarCheckFindsWhatTheToolsCheckFinds)
{
    const struct {
        bool longViolaBar;
        std::string bars;   // the list of both, one line a bar
    } cases[] = {
        {false, ""},
        {true, "Stave 3 bar 2 (page 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longViolaBar ? "a long viola bar" : "every bar right");
        TMDIChild& window = OpenQuartet({.longViolaBar = c.longViolaBar});
        ASSERT_TRUE(BarCheckCommand(window.Context(), [](QDialog& d) {
            auto& form = dynamic_cast<Tformcheckbars&>(d);
            form.extentGroup()->Button(1)->click();   // Whole Score
            return int(QDialog::Accepted);
        }));
        const std::string tools =
            BadBarCount() > 0 ? BadBarWindow(window.Context()).barList()->toPlainText().toStdString() : "";
        EXPECT_EQ(tools, c.bars);

        QStringList wizard;
        ExtractParts(window.Context(), [&](QDialog& dialog) {
            auto& form = static_cast<TPartExForm&>(dialog);
            form.bbbarchkClick();
            wizard = Lines(form.barLengthMemo());
            return QDialog::Rejected;
        });
        if (c.bars.empty()) {
            EXPECT_EQ(wizard.join('\n').toStdString(), "Congratulations! No bar length errors found.");
        } else {
            EXPECT_EQ(wizard.mid(0, 3).join('\n').toStdString(), c.bars + "\n\n1 errors found.");
        }
        delete window_.data();
    }
}

// What the players need to play their parts right stands on the top stave
// of each system, placed from the menus and never made Global: the first-
// and second-time bars with their numbers, the tempo marks and the boxed
// rehearsal letter reach every part; the first violin's "pizz." stays in
// its own part.
TEST_F(PartExtractionCommandTest, EndingsTempoMarksAndRehearsalLettersReachEveryPart)
{
    ExtractQuartetParts();
    // Per system of a part: the tempo, the ending's number and its bracket
    // (or none), and the texts.
    struct System {
        int tempo;
        bool ending;
        std::vector<std::string> texts;
    };
    for (const char* part : {"Violin I", "Violin II", "Viola", "Cello"}) {
        SCOPED_TRACE(part);
        Score score;
        EditSession session;
        AllocateStave(score, 0);
        ASSERT_TRUE(LoadScoreFile(score, session, settings_, (folder_ / "out" / ("Quartet (" + std::string(part) + ").SCV")).string()).ok);
        ASSERT_EQ(score.NStaves, 2);
        const bool first = std::string(part) == "Violin I";
        const System expected[] = {
            {96, true, first ? std::vector<std::string>{"1", "pizz."} : std::vector<std::string>{"1"}},
            {132, true, {"2", "A"}},
        };
        for (int s = 1; s <= 2; ++s) {
            const TStave& st = score.Stave(s);
            System found{0, false, {}};
            for (int i = 1; i <= st.nobj; ++i) {
                const TScoreObject& o = st.objects[i];
                if (o.typ == otTempo)
                    found.tempo = o.tempo.tbpm;
                else if (VoltaBracketX(o) >= 0)
                    found.ending = true;
                else if (o.typ == otFulltext)
                    found.texts.push_back(o.fulltext.fstr.str());
            }
            std::sort(found.texts.begin(), found.texts.end());
            EXPECT_EQ(found.tempo, expected[s - 1].tempo) << "system " << s;
            EXPECT_EQ(found.ending, expected[s - 1].ending) << "system " << s;
            EXPECT_EQ(found.texts, expected[s - 1].texts) << "system " << s;
        }
    }
}

// The name check says which texts only their own stave's part will show:
// a text on a system's top stave that is neither Global nor one that parts
// carry by themselves, and one that looks meant for every part but stands
// below the top stave.
TEST_F(PartExtractionCommandTest, TheNameCheckSaysWhichTextsStayInTheirOwnPart)
{
    Score score;
    EditSession session;
    small_score::BuildQuartet(score, session);
    small_score::AddText(score, 8, 500, "D.C. al Fine");
    TMDIChild& window = OpenScoreInMemory(score, session, "Quartet.scv");
    QStringList lines;
    ExtractParts(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TPartExForm&>(dialog);
        form.nextButton()->click();
        form.bbstavecheckClick();
        lines = Lines(form.staveNameMemo());
        return QDialog::Rejected;
    });
    const std::string report = lines.join('\n').toStdString();
    EXPECT_NE(report.find("These texts will appear only in the part of their own stave:\n"
                          "    \"pizz.\" (stave 1, page 1)\n"
                          "    \"D.C. al Fine\" (stave 8, page 1, below the top stave of its system)\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("no objects with a global attribute"), std::string::npos) << report;
    for (const char* carried : {"\"A\"", "\"1\"", "\"2\""})
        EXPECT_EQ(report.find(carried), std::string::npos) << carried;
}

// In a part, the cello's two whole-bar rests shift-clicked as the user
// clicks them are merged into a multi-bar rest of two bars, as the wizard's
// last page asks the user to do.
TEST_F(PartExtractionCommandTest, TwoWholeBarRestsOfAPartMergeIntoAMultiBarRest)
{
    ExtractQuartetParts();
    const std::string file = (folder_ / "out" / "Quartet (Cello).SCV").string();
    window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    ASSERT_FALSE(window_.isNull());
    TMDIChild& window = *window_;
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    QWidget* image = window.Pointer()->MainImage();
    std::vector<int> rests;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otNote && score.Stave(1).objects[i].note.rest)
            rests.push_back(i);
    ASSERT_EQ(rests.size(), 2u);
    for (const int rest : rests) {
        // A point of the page at which the pointer finds the rest.
        const TScoreObject& o = score.Stave(1).objects[rest];
        QPoint point(-1, -1);
        for (int d = 0; d <= 20 && point.x() < 0; ++d)
            for (int dy = -d; dy <= d && point.x() < 0; ++dy)
                for (int dx = -d; dx <= d; ++dx) {
                    const ObjectHit hit = ObjectAtPoint(score, 1, Point{o.x + dx, int(o.y) + dy}, session.EditMode);
                    if (hit.found && hit.stave == 1 && hit.object == rest) {
                        point = QPoint(o.x + dx, int(o.y) + dy);
                        break;
                    }
                }
        ASSERT_GE(point.x(), 0) << rest;
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(image->mapToGlobal(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(point), QPointF(image->mapToGlobal(point)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
            QApplication::sendEvent(image, &click);
        }
    }
    ASSERT_EQ(session.SelectionCount, 2);
    EXPECT_TRUE(window.Commands().IsEnabled("acmultbarcompress"));
    ASSERT_TRUE(window.Commands().Run("acmultbarcompress"));
    int merged = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (IsMultiBarRest(score.Stave(1).objects[i])) {
            EXPECT_EQ(MultiRestBarCount(score, 1, i), 2);
            ++merged;
        }
    EXPECT_EQ(merged, 1);
    EXPECT_TRUE(boxes_.texts(MessageKind::Error).empty());
}

} // namespace
