// A new score from each template the program ships, and from the system
// construction wizard reached through the template chooser.

#include "gui/score_window_fixture.h"

#include "dialogs/system_wizard_dialog.h"
#include "dialogs/template_select_dialog.h"
#include "files/templates.h"
#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/musical_state.h"
#include "model/stave_scans.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

namespace fs = std::filesystem;

class NewScoreTest : public ScoreWindowFileTest {
protected:
    NewScoreTest() : ScoreWindowFileTest("new_score_test", 2) {}

    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        unsetenv("SCORVANE_RESOURCE_DIR");
        settings_.TemplatesOn = true;
        ListTemplates(settings_);
    }

    bool WaitLoaded()
    {
        return WaitFor([this] { return window_.isNull() || window_->Loaded(); }) && !window_.isNull();
    }
    void CloseWindow()
    {
        window_->SetModified(false);
        window_->close();
        WaitFor([this] { return window_.isNull(); });
    }
};

// Runs `act` on the first modal dialog of the type while `open` runs.
template <typename Dialog>
void WhenShown(const std::function<void(Dialog&)>& act, const std::function<void()>& open)
{
    bool done = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || done)
            return;
        done = true;
        act(*dialog);
    });
    timer.start();
    open();
    timer.stop();
    EXPECT_TRUE(done) << "the dialog never showed";
}

TEST_F(NewScoreTest, EachShippedTemplateStartsANewScore)
{
    struct Expected {
        const char* name;
        int clef;
    };
    const std::map<std::string, std::vector<Expected>> expected = {
        {"Scottish pipes (Great Highland bagpipe)", {{"Bagpipe", ckTreble}}},
        {"Lead sheet", {{"Melody", ckTreble}}},
        {"Piano", {{"Piano R.H.", ckTreble}, {"Piano L.H.", ckBass}}},
        {"SATB choir", {{"Soprano", ckTreble}, {"Alto", ckTreble}, {"Tenor", ckTreble}, {"Bass", ckBass}}},
        {"String quartet", {{"Violin I", ckTreble}, {"Violin II", ckTreble}, {"Viola", ckAlto}, {"Cello", ckBass}}},
        {"Voice and piano", {{"Voice", ckTreble}, {"Piano R.H.", ckTreble}, {"Piano L.H.", ckBass}}},
    };
    ASSERT_EQ(settings_.TemplateList.size(), expected.size());
    std::sort(settings_.TemplateList.begin(), settings_.TemplateList.end());
    for (std::size_t index = 0; index < settings_.TemplateList.size(); ++index) {
        const std::string description = TemplateLineDescription(settings_.TemplateList[index]);
        SCOPED_TRACE(description);
        ASSERT_EQ(expected.count(description), 1u);
        const std::vector<Expected>& staves = expected.at(description);
        ScoreWindowHooks hooks;
        hooks.chooseTemplate = [index](const CommandContext&) { return int(index); };
        SetScoreWindowHooks(hooks);
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        ASSERT_TRUE(WaitLoaded());
        EXPECT_TRUE(window_->LoadSucceeded());
        const Score& score = window_->EditedScore();
        ASSERT_EQ(score.NStaves, int(staves.size()));
        for (int s = 1; s <= score.NStaves; ++s) {
            EXPECT_EQ(score.Stave(s).sname.str(), staves[std::size_t(s - 1)].name);
            EXPECT_EQ(int(GetStaveClef(score, s) & 0xFF), staves[std::size_t(s - 1)].clef) << s;
            EXPECT_EQ(bool(score.Stave(s).join), s < score.NStaves) << s;
            EXPECT_EQ(score.Stave(s).maxx, window_->PageImageWidth() - 5) << s;
            if (s > 1) {
                EXPECT_EQ(score.Stave(s).sy - score.Stave(s - 1).sy, score.Stave(s - 1).brace ? 80 : 100) << s;
            }
        }
        // The pipes' template is bagpipe music that also plays in the
        // pipes' tuning, as Format for bagpipe music makes a score.
        const bool pipes = description == "Scottish pipes (Great Highland bagpipe)";
        EXPECT_EQ(score.ScoreSettings.bagpipe, pipes);
        EXPECT_EQ(score.ScoreSettings.temperament, pipes ? BagpipeTemperament : 0);
        EXPECT_TRUE(boxes_.texts(MessageKind::Error).empty());
        CloseWindow();
        SetScoreWindowHooks({});
    }
}

// Esc and Cancel in the chooser take back File > New: no score is made and
// the window goes; "No template" starts one empty stave.
TEST_F(NewScoreTest, EscOrCancelInTheChooserMakesNothingAndNoTemplateMakesAnEmptyStave)
{
    struct Case {
        const char* what;
        std::function<void(TTemplateSelect&)> answer;
        bool made;
    };
    const Case cases[] = {
        {"Esc", [](TTemplateSelect& chooser) { QTest::keyClick(&chooser, Qt::Key_Escape); }, false},
        {"Cancel",
         [](TTemplateSelect& chooser) {
             auto* cancel = chooser.findChild<QPushButton*>("bbCancel");
             ASSERT_NE(cancel, nullptr);
             EXPECT_EQ(cancel->text(), "Cancel");
             cancel->click();
         },
         false},
        {"the close box", [](TTemplateSelect& chooser) { chooser.close(); }, false},
        {"No template", [](TTemplateSelect& chooser) { chooser.findChild<QPushButton*>("bbnotemplate")->click(); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WhenShown<TTemplateSelect>(c.answer, [&] {
            window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        });
        if (!c.made) {
            EXPECT_TRUE(WaitFor([this] { return window_.isNull(); }));
            EXPECT_TRUE(boxes_.messages().empty());
            continue;
        }
        ASSERT_TRUE(WaitLoaded());
        EXPECT_TRUE(window_->LoadSucceeded());
        EXPECT_EQ(window_->EditedScore().NStaves, 1);
        CloseWindow();
    }
}

// The chooser opens with the first template of the sorted list chosen;
// OK at once starts an everyday score, not the specialist pipes' one.
TEST_F(NewScoreTest, OkAtOnceInTheChooserStartsAnEverydayScore)
{
    std::string chosen;
    WhenShown<TTemplateSelect>(
        [&chosen](TTemplateSelect& chooser) {
            chosen = TemplateLineDescription(chooser.SelectedLine());
            QTest::keyClick(&chooser, Qt::Key_Return);
        },
        [&] { window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true}); });
    EXPECT_EQ(chosen, "Lead sheet");
    ASSERT_TRUE(WaitLoaded());
    const Score& score = window_->EditedScore();
    EXPECT_FALSE(score.ScoreSettings.bagpipe);
    ASSERT_EQ(score.NStaves, 1);
    EXPECT_EQ(score.Stave(1).sname.str(), "Melody");
    CloseWindow();
}

TEST_F(NewScoreTest, ANewScoreHasTheStandardFontInSlotOne)
{
    // Slot 1 holds the standard font, which a text falls back on when the
    // font table is full: Courier New, bold, 8 points in a blank score. A
    // score read from a template keeps its name; the reader sets the size
    // and style of the slots the file does not name (8 points, regular).
    struct Case {
        int chosen;   // the template, -1 none
        std::uint8_t style;
    };
    std::vector<Case> cases{{-1, fsBold}};
    for (int t = 0; t < int(settings_.TemplateList.size()); ++t)
        cases.push_back({t, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScoreWindowHooks hooks;
        hooks.chooseTemplate = [c](const CommandContext&) { return c.chosen; };
        SetScoreWindowHooks(hooks);
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        ASSERT_TRUE(WaitLoaded());
        const TFont& standard = window_->EditedScore().FontTable[1];
        EXPECT_EQ(standard.name, "Courier New");
        EXPECT_EQ(standard.size, 8);
        EXPECT_EQ(standard.style, c.style);
        CloseWindow();
        SetScoreWindowHooks({});
    }
}

TEST_F(NewScoreTest, TheWizardBuildsTheFirstSystemThroughTheChooser)
{
    WhenShown<TTemplateSelect>(
        [](TTemplateSelect& chooser) {
            WhenShown<TSysWizform>(
                [](TSysWizform& wizard) {
                    wizard.SetStaveName(1, "Flute");
                    wizard.SetClef(1, ckTreble);
                    wizard.InsertStaveAfter(1);
                    wizard.SetStaveName(2, "Piano R.H.");
                    wizard.SetClef(2, ckTreble);
                    wizard.SetBrace(2, true);
                    wizard.InsertStaveAfter(2);
                    wizard.SetStaveName(3, "Piano L.H.");
                    wizard.SetClef(3, ckBass);
                    wizard.nextButton()->click();
                },
                [&] { chooser.wizardButton()->click(); });
        },
        [&] { window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true}); });
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window_->LoadSucceeded());
    EXPECT_FALSE(window_->wizard);
    const Score& score = window_->EditedScore();
    ASSERT_EQ(score.NStaves, 3);
    const char* names[] = {"Flute", "Piano R.H.", "Piano L.H."};
    const int clefs[] = {ckTreble, ckTreble, ckBass};
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(score.Stave(s).sname.str(), names[s - 1]);
        EXPECT_EQ(int(GetStaveClef(score, s) & 0xFF), clefs[s - 1]);
        EXPECT_EQ(score.Stave(s).minx, 25);
        EXPECT_EQ(score.Stave(s).maxx, window_->PageImageWidth() - 5);
    }
    // The staves spread out as a new score's are: 100 pixels apart, 80
    // below a braced stave.
    EXPECT_EQ(score.Stave(2).sy - score.Stave(1).sy, 100);
    EXPECT_EQ(score.Stave(3).sy - score.Stave(2).sy, 80);
    EXPECT_TRUE(score.Stave(2).brace);
    EXPECT_FALSE(window_->Modified());
    CloseWindow();
}

// A system the wizard builds, in place of the current one or after the
// last, is typed into as a new score's first system is: the insertion
// point stands after its clef, so a time signature added there is seen.
TEST_F(NewScoreTest, TypingStartsAfterTheClefOfTheSystemTheWizardBuilds)
{
    struct Case {
        const char* what;
        QPushButton* (TSysWizform::*button)() const;
        int stave;   // the current stave afterwards
    };
    const Case cases[] = {
        {"Replace the current system", &TSysWizform::replaceButton, 1},
        {"Append", &TSysWizform::appendButton, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new score of one stave without a clef.
        WhenShown<TTemplateSelect>(
            [](TTemplateSelect& chooser) {
                WhenShown<TSysWizform>([](TSysWizform& wizard) { wizard.nextButton()->click(); },
                                       [&] { chooser.wizardButton()->click(); });
            },
            [&] { window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true}); });
        ASSERT_TRUE(WaitLoaded());
        Score& score = window_->EditedScore();
        EditSession& session = window_->Session();
        ASSERT_EQ(score.NStaves, 1);

        WhenShown<TSysWizform>(
            [&c](TSysWizform& wizard) {
                wizard.SetClef(1, ckTreble);
                QTest::mouseClick((wizard.*c.button)(), Qt::LeftButton);
            },
            [&] { QTest::keyClick(window_.data(), Qt::Key_F6, Qt::ShiftModifier | Qt::ControlModifier); });
        ASSERT_EQ(session.CurStave, c.stave);
        const TStave& stave = score.Stave(c.stave);
        ASSERT_EQ(stave.nobj, 1);
        ASSERT_EQ(stave.objects[1].typ, otClef);
        const int clefEnd = ObjectRightEdge(score, c.stave, 1, false);
        EXPECT_EQ(session.InsertX, TypingStartX(score, c.stave));
        EXPECT_GT(session.InsertX, clefEnd);

        // Add > Time signature, placed with Space, stands clear of the clef.
        WhenShown<QDialog>([](QDialog& dialog) { dialog.accept(); },
                           [&] { window_->Commands().Action("PlaceTimeSignature")->trigger(); });
        ASSERT_TRUE(session.ObjectPending);
        QTest::keyClick(window_.data(), Qt::Key_Space);
        ASSERT_FALSE(session.ObjectPending);
        int time = 0;
        for (int i = 1; i <= stave.nobj; ++i)
            if (stave.objects[i].typ == otTimesig)
                time = i;
        ASSERT_GT(time, 0);
        EXPECT_GT(int(stave.objects[time].x), clefEnd);
        CloseWindow();
    }
}

} // namespace
