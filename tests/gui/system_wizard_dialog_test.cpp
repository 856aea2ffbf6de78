// The system construction wizard's dialog: what its controls write into the
// definitions, what showing a stave loads into them, the pages and the
// results of its choices, and its preview.

#include "dialogs/system_wizard_dialog.h"

#include "dialogs/template_select_dialog.h"
#include "files/templates.h"

#include "files/save_score.h"
#include "files/score_writer.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_fixture.h"
#include "platform/paths.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Works the wizard through its real buttons, boxes, tabs and keys, and compares what they leave in
// the stave definitions, captions and results. A test builds its own TSysWizform on the fixture's
// score, session and settings, so a score needed as the current system is made before the wizard.
// Most checks follow one path: ShowStave picks the stave, a control edits it, and the getters read
// its definition back. Message boxes and the file dialog are replaced by recorders with prepared
// answers, which must be in place before the click that asks for them.
class SystemWizardDialog : public testing::Test {
protected:
    void SetUp() override
    {
        FreshScore();
    }
    void TearDown() override
    {
        // A test's chooser is a local object, so the global pointer to it is dropped here even
        // when a failed assertion left the test early.
        SetFileNameChooser(nullptr);
        FreshScore();
    }

    // The leading :: is needed, as the member hides the free function of the same name.
    void FreshScore() { ::FreshScore(score, session); }

    // A score of the given systems' stave counts, the current stave in the
    // first system.
    void MakeSystems(std::initializer_list<int> sizes)
    {
        // Staves are numbered on through the systems, and each but the last of a system is joined
        // to the next. For {3, 2} that gives staves 1 to 5 with join true, true, false, true,
        // false and sy from 100 to 500. The false joins are what part the systems.
        int s = 0;
        for (int size : sizes)
            for (int k = 1; k <= size; ++k) {
                TStave& stave = AllocateStave(score, ++s);
                stave.sy = 100 * s;
                stave.lines = 5;
                stave.join = k < size;
            }
        score.NStaves = std::uint16_t(s);
        session.CurStave = 1;
    }

    Score score;
    EditSession session;
    FrameSettings settings;
    // Takes the place of the real message boxes for the length of a test, so that a question is
    // answered from the prepared answers and does not wait for a user.
    RecordingMessageBoxes boxes_;
};

TEST_F(SystemWizardDialog, CaptionsFollowTheUsersWording)
{
    struct Case {
        std::uint8_t terminology;
        const char* count;
        const char* lines;
        const char* transposition;
        const char* number;
        const char* title;
        const char* name;
    };
    for (const Case& c : {Case{0, "1 stave in system", " Stave lines ", "semitone", "T&his stave", "Stave 1 of 1",
                               "Stave 1"},
                          Case{1, "1 staff in system", " Staff lines ", "half step", "T&his staff", "Staff 1 of 1",
                               "Staff 1"}}) {
        SCOPED_TRACE(c.count);
        settings.Terminology = c.terminology;
        TSysWizform wizard(score, session, settings);
        wizard.ShowStave(1);
        EXPECT_EQ(wizard.windowTitle(), "System Construction Wizard");
        EXPECT_EQ(wizard.staveCountLabel()->text(), c.count);
        EXPECT_EQ(wizard.linesGroup()->title(), c.lines);
        EXPECT_NE(wizard.findChild<QLabel*>(), nullptr);
        bool found = false;
        // The transposition caption is looked for by its text among the dialog's labels, so this
        // check does not depend on which label holds it.
        for (QLabel* label : wizard.findChildren<QLabel*>())
            found = found || label->text() == c.transposition;
        EXPECT_TRUE(found) << c.transposition;
        EXPECT_EQ(wizard.numberBox()->text(), c.number);
        EXPECT_EQ(wizard.titleLabel()->text(), c.title);
        EXPECT_EQ(wizard.nameEdit()->text(), c.name);
        // One stave and several are worded differently, so the count is raised to see the plural
        // as well. The tab of stave 3 has index 2, as tabs count from 0 and staves from 1.
        wizard.SetStaveCount(3);
        EXPECT_EQ(wizard.staveCountLabel()->text(), "3 staves in system");
        EXPECT_EQ(wizard.staveTabs()->tabText(2), "&3");
    }
}

TEST_F(SystemWizardDialog, EachClefItemGivesItsClefAndShowsAgain)
{
    struct Case {
        const char* item;
        int clef;
        bool octave;
    };
    // The position in this table is the item's index in the clef group. Treble and Treble+8 give
    // the same clef and differ only in the octave flag, so finding the item again takes both
    // values.
    const Case cases[] = {
        {"N&one", ckNone, false},        {"&Treble", ckTreble, false},       {"Bas&s", ckBass, false},
        {"Treble+&8", ckTreble, true},   {"A&lto", ckAlto, false},           {"T&enor", ckTenor, false},
        {"Ne&utral 1", ckPercussion1, false}, {"Neutral &2", ckPercussion2, false},
    };
    TSysWizform wizard(score, session, settings);
    wizard.SetStaveCount(2);
    for (int item = 0; item < int(std::size(cases)); ++item) {
        const Case& c = cases[item];
        SCOPED_TRACE(c.item);
        wizard.ShowStave(1);
        ASSERT_EQ(wizard.clefGroup()->Item(item), c.item);
        wizard.clefGroup()->Button(item)->click();
        EXPECT_EQ(wizard.GetClef(1), c.clef);
        EXPECT_EQ(wizard.GetClefOctave(1), c.octave);
        EXPECT_EQ(wizard.GetClef(2), ckNone) << "only the stave shown";
        // Another stave shown between leaves the item to be found again.
        wizard.ShowStave(2);
        wizard.ShowStave(1);
        EXPECT_EQ(wizard.clefGroup()->ItemIndex(), item);
    }
}

TEST_F(SystemWizardDialog, TheControlsEditTheStaveShown)
{
    TSysWizform wizard(score, session, settings);
    wizard.SetStaveCount(3);
    // The middle stave of three is used because it has a next stave: on the last one the boxes
    // that carry something on to the next are disabled.
    wizard.ShowStave(2);
    wizard.nameEdit()->setText("Viola");
    wizard.bracketDownBox()->click();
    wizard.barlineBox()->click();
    wizard.numberBox()->click();
    wizard.braceBox()->click();
    // The square brace can be chosen only once there is a brace, so the order of these clicks
    // matters.
    ASSERT_TRUE(wizard.squareBraceBox()->isEnabled());
    wizard.squareBraceBox()->click();
    wizard.linesGroup()->Button(0)->click();
    wizard.transpositionEdit()->setValue(-7);

    // The expected value starts from the reset definition and the whole definition is compared, so
    // a control that also changed some other field would fail the test.
    TStaveDefinition expected = SystemWizard::ResetDefinition(2, settings.Terminology);
    expected.name = "Viola";
    expected.bracket = expected.bracketToNext = true;
    expected.barlinesThrough = expected.barNumbers = true;
    expected.brace = expected.squareBrace = true;
    expected.lines = 1;
    expected.transposition = -7;
    EXPECT_EQ(wizard.GetDefinition(2), expected);
    EXPECT_TRUE(wizard.GetBracket(3)) << "bracketing to the next brackets the next";
    EXPECT_TRUE(wizard.bracketBox()->isChecked());
    EXPECT_EQ(wizard.GetDefinition(1), SystemWizard::ResetDefinition(1, settings.Terminology));

    // Taking the brace away has to clear the square brace too, in the definition as well as in the
    // box, since the second has no meaning without the first.
    wizard.braceBox()->click();   // off again
    EXPECT_FALSE(wizard.GetSquareBrace(2));
    EXPECT_FALSE(wizard.squareBraceBox()->isChecked());
    EXPECT_FALSE(wizard.squareBraceBox()->isEnabled());

    wizard.bracketBox()->click();   // no bracket: no bracketing on
    EXPECT_FALSE(wizard.GetBracketToNext(2));
    EXPECT_FALSE(wizard.bracketDownBox()->isChecked());
}

TEST_F(SystemWizardDialog, TheLastStaveCarriesNothingOnAndItsBoxesRest)
{
    TSysWizform wizard(score, session, settings);
    wizard.SetStaveCount(2);
    // The flags are put in as data, not through the boxes, which are disabled on the last stave.
    // Bracket, brace and bar line connections to a next stave must be gone afterwards, while the
    // stave's own bracket stays.
    TStaveDefinition last = wizard.GetDefinition(2);
    last.bracket = last.bracketToNext = last.brace = last.barlinesThrough = true;
    wizard.PutDefinition(2, last);
    wizard.ShowStave(2);
    EXPECT_FALSE(wizard.GetBracketToNext(2));
    EXPECT_FALSE(wizard.GetBrace(2));
    EXPECT_FALSE(wizard.GetBarlinesThrough(2));
    EXPECT_TRUE(wizard.GetBracket(2));
    for (QCheckBox* box : {wizard.bracketDownBox(), wizard.braceBox(), wizard.barlineBox()})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    wizard.ShowStave(1);
    for (QCheckBox* box : {wizard.bracketDownBox(), wizard.braceBox(), wizard.barlineBox()})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
}

TEST_F(SystemWizardDialog, InstrumentsForAllNotesAndForStemsDown)
{
    TSysWizform wizard(score, session, settings);
    wizard.SetStaveCount(2);
    std::vector<int> presets;
    int answer = 0;
    // Stands in for the instrument dialog. It notes the patch offered as the current one and, as
    // long as answer is 0, returns false as a cancelled dialog would.
    wizard.pickInstrument = [&](int& patch) {
        presets.push_back(patch);
        if (answer == 0)
            return false;
        patch = answer;
        return true;
    };
    wizard.ShowStave(1);
    EXPECT_EQ(wizard.midiUpButton()->text(), "(Not allocated)");
    answer = 41;
    wizard.midiUpButton()->click();
    // The upper button sets the instrument for both stem directions; the lower one afterwards
    // changes only the notes with stems down.
    EXPECT_EQ(wizard.GetPatchUp(1), 41);
    EXPECT_EQ(wizard.GetPatchDown(1), 41);
    answer = 43;
    wizard.midiDownButton()->click();
    EXPECT_EQ(wizard.GetPatchUp(1), 41);
    EXPECT_EQ(wizard.GetPatchDown(1), 43);
    answer = 0;   // cancelled
    wizard.midiUpButton()->click();
    EXPECT_EQ(wizard.GetPatchUp(1), 41);
    // The first click is offered 0, as nothing is allocated. The second, for stems down, is
    // offered the 41 that the first choice gave to both, and the third the 41 that stems up still
    // have.
    EXPECT_EQ(presets, (std::vector<int>{0, 41, 41}));

    wizard.ShowStave(2);
    EXPECT_EQ(wizard.midiUpButton()->text(), "(Not allocated)");
    // The captions belong to the stave shown, so turning to the unallocated stave 2 and back
    // proves that they are loaded afresh. The patches count from 1 as in General MIDI, where 41 is
    // Violin and 43 is Cello.
    wizard.ShowStave(1);
    EXPECT_EQ(wizard.midiUpButton()->text(), "Violin");
    EXPECT_EQ(wizard.midiDownButton()->text(), "Cello");
}

TEST_F(SystemWizardDialog, StavesAreAddedAndDeletedAroundTheOneShown)
{
    TSysWizform wizard(score, session, settings);
    wizard.ShowStave(1);
    EXPECT_FALSE(wizard.deleteButton()->isEnabled());
    // The stave inserted becomes the one shown. The number in its name counts the insertions made
    // and is not its position, so the second one, put in at the top, is called Insertion 2.
    wizard.findChild<QPushButton*>("bbInsertAfter")->click();
    EXPECT_EQ(wizard.StaveCount(), 2);
    EXPECT_EQ(wizard.CurrentStave(), 2);
    EXPECT_EQ(wizard.GetStaveName(2), "Insertion 1");
    EXPECT_TRUE(wizard.deleteButton()->isEnabled());
    wizard.ShowStave(1);
    wizard.findChild<QPushButton*>("bbInsertabove")->click();
    EXPECT_EQ(wizard.CurrentStave(), 1);
    EXPECT_EQ(wizard.GetStaveName(1), "Insertion 2");
    EXPECT_TRUE(wizard.GetBarNumbers(1));
    EXPECT_EQ(wizard.staveTabs()->count(), 3);

    // The order is now Insertion 2, the original stave, Insertion 1. Deleting the middle one moves
    // Insertion 1 up to 2, and the stave shown keeps its number, so the second delete removes
    // Insertion 1.
    wizard.ShowStave(2);
    wizard.deleteButton()->click();
    EXPECT_EQ(wizard.StaveCount(), 2);
    EXPECT_EQ(wizard.GetStaveName(2), "Insertion 1");
    EXPECT_EQ(wizard.CurrentStave(), 2);
    EXPECT_EQ(wizard.staveTabs()->count(), 2);
    wizard.deleteButton()->click();
    EXPECT_EQ(wizard.StaveCount(), 1);
    // A system keeps at least one stave, so the button is disabled again as soon as only one is
    // left.
    EXPECT_FALSE(wizard.deleteButton()->isEnabled());
}

TEST_F(SystemWizardDialog, AClickInTheStaveBandOrAKeyShowsAnotherStave)
{
    TSysWizform wizard(score, session, settings);
    wizard.SetStaveCount(3);
    wizard.ShowStave(1);
    // Ten pixels below the top of stave 3 lies within its band. Five above the top of stave 2
    // falls in the gap between two bands, and such a click changes nothing.
    wizard.imageMouseUp(PreviewStaveTop(3) + 10);
    EXPECT_EQ(wizard.CurrentStave(), 3);
    wizard.imageMouseUp(PreviewStaveTop(2) - 5);   // between bands
    EXPECT_EQ(wizard.CurrentStave(), 3);
    QTest::keyRelease(&wizard, Qt::Key_PageUp);
    EXPECT_EQ(wizard.CurrentStave(), 2);
    // From stave 2 the first Right goes to 3; the second finds no further stave and stays there.
    QTest::keyRelease(&wizard, Qt::Key_Right);
    QTest::keyRelease(&wizard, Qt::Key_Right);
    EXPECT_EQ(wizard.CurrentStave(), 3);
}

TEST_F(SystemWizardDialog, ThePreviewShowsTheStaveInRedAndTheOthersInInk)
{
    TSysWizform wizard(score, session, settings);
    wizard.SetStaveCount(2);
    wizard.ShowStave(2);
    const QImage& picture = wizard.PreviewImage();
    ASSERT_GE(picture.height(), 144);
    // The top byte of a QRgb is alpha, so it is masked off on both sides and only the colours are
    // compared.
    const QRgb red = QColor(Qt::red).rgb() & 0xFFFFFF;
    const QRgb ink = ToQColor(settings.InkColour).rgb() & 0xFFFFFF;
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(picture.pixel(100, PreviewStaveTop(1) + 8 * k) & 0xFFFFFF, ink) << k;
        EXPECT_EQ(picture.pixel(100, PreviewStaveTop(2) + 8 * k) & 0xFFFFFF, red) << k;
    }
    EXPECT_EQ(picture.pixel(100, PreviewStaveTop(2) + 4) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SystemWizardDialog, PagesInStartingModeAndFromTheInputPage)
{
    {
        TSysWizform wizard(score, session, settings);
        // Starting mode is set before the wizard is shown. It opens on the Construction page,
        // where Next already finishes, so there is no way back to offer.
        wizard.SetStartingMode(true);
        wizard.show();
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
        EXPECT_EQ(wizard.nextButton()->text(), "Fi&nish");
        EXPECT_FALSE(wizard.backButton()->isVisible());
        EXPECT_EQ(wizard.replaceButton()->text(), "&Use this setup as your starting system");
        wizard.nextButton()->click();
        // Two results are kept: Result() is the wizard's own record of the choice made, result()
        // the code with which QDialog closed.
        EXPECT_EQ(wizard.Result(), wrStartingSystem);
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
        EXPECT_FALSE(wizard.isVisible());
    }
    {
        TSysWizform wizard(score, session, settings);
        wizard.show();
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::InputPage);
        EXPECT_FALSE(wizard.backButton()->isVisible());
        // Three staves and a name are set while the Input page is still showing, so that the fresh
        // start on leaving it can be seen: one stave with its reset definition.
        wizard.SetStaveCount(3);
        wizard.SetStaveName(2, "Kept?");
        wizard.nextButton()->click();   // the empty system starts again
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
        EXPECT_EQ(wizard.StaveCount(), 1);
        EXPECT_EQ(wizard.GetDefinition(1), SystemWizard::ResetDefinition(1, settings.Terminology));
        EXPECT_TRUE(wizard.backButton()->isVisible());
        wizard.nextButton()->click();
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::OutputPage);
        // Reaching the Output page decides nothing yet. Next is hidden there, as one of the page's
        // own buttons has to end the wizard.
        EXPECT_EQ(wizard.Result(), wrUndecided);
        EXPECT_FALSE(wizard.nextButton()->isVisible());
        EXPECT_TRUE(wizard.isVisible());
        wizard.reject();
    }
}

// Back from the Output page returns to the system as built: only coming on
// from the Input page starts the empty system again.
TEST_F(SystemWizardDialog, BackFromTheOutputPageKeepsTheSystemBuilt)
{
    TSysWizform wizard(score, session, settings);
    wizard.show();
    wizard.nextButton()->click();
    ASSERT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
    // Each insertion goes after the stave shown and then shows the new one, so two clicks give
    // staves 1, 2, 3.
    wizard.findChild<QPushButton*>("bbInsertAfter")->click();
    wizard.findChild<QPushButton*>("bbInsertAfter")->click();
    wizard.SetStaveName(2, "Piano");
    wizard.nextButton()->click();
    ASSERT_EQ(wizard.PageIndex(), TSysWizform::OutputPage);
    wizard.backButton()->click();
    EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
    ASSERT_EQ(wizard.StaveCount(), 3);
    EXPECT_EQ(wizard.GetStaveName(2), "Piano");
    EXPECT_EQ(wizard.staveTabs()->count(), 3);
    wizard.reject();
}

// A click on a page's tab turns to it as Back and Next do: the buttons
// follow, the empty system starts afresh as the Input page is left, and in
// starting mode the Output page finishes the wizard.
TEST_F(SystemWizardDialog, AClickOnAPageTabTurnsToItAsBackAndNextDo)
{
    // Through the window, as the user's click comes: the widget under the
    // point takes it.
    auto clickPage = [](TSysWizform& wizard, int page) {
        QTabBar* tabs = wizard.findChild<QTabWidget*>("PageControl1")->tabBar();
        // tabRect is in the tab bar's coordinates while the click goes to the window, hence the
        // mapping. The window handle exists only once the dialog has been shown, so the wizard
        // must be exposed before this is called.
        QTest::mouseClick(wizard.windowHandle(), Qt::LeftButton, {},
                          tabs->mapTo(&wizard, tabs->tabRect(page).center()));
    };
    {
        TSysWizform wizard(score, session, settings);
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        wizard.SetStaveCount(3);
        clickPage(wizard, TSysWizform::ConstructionPage);
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
        EXPECT_EQ(wizard.StaveCount(), 1) << "the empty system starts again";
        EXPECT_TRUE(wizard.backButton()->isVisible());
        clickPage(wizard, TSysWizform::OutputPage);
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::OutputPage);
        EXPECT_EQ(wizard.Result(), wrUndecided);
        EXPECT_FALSE(wizard.nextButton()->isVisible());
        clickPage(wizard, TSysWizform::InputPage);
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::InputPage);
        EXPECT_FALSE(wizard.backButton()->isVisible());
        EXPECT_TRUE(wizard.nextButton()->isVisible());
        // The system built on the empty one stays when the Input page is
        // only looked at on the way.
        clickPage(wizard, TSysWizform::ConstructionPage);
        // This count is set on the Construction page. Going back to the Input page and from there
        // straight to Output must leave it at 2, unlike the 3 set on the Input page above, which
        // fell to 1.
        wizard.SetStaveCount(2);
        clickPage(wizard, TSysWizform::InputPage);
        clickPage(wizard, TSysWizform::OutputPage);
        EXPECT_EQ(wizard.StaveCount(), 2);
        wizard.reject();
    }
    {
        TSysWizform wizard(score, session, settings);
        wizard.SetStartingMode(true);
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        clickPage(wizard, TSysWizform::InputPage);
        EXPECT_EQ(wizard.PageIndex(), TSysWizform::InputPage);
        // The caption belongs to the page, not to the mode: on the Input page Next leads on even
        // in starting mode, and it reads Finish again on the Construction page.
        EXPECT_EQ(wizard.nextButton()->text(), "&Next");
        clickPage(wizard, TSysWizform::ConstructionPage);
        EXPECT_EQ(wizard.nextButton()->text(), "Fi&nish");
        clickPage(wizard, TSysWizform::OutputPage);
        EXPECT_EQ(wizard.Result(), wrStartingSystem);
        EXPECT_FALSE(wizard.isVisible());
    }
}

// Choosing the empty system on the Input page shows its one stave at once,
// and that stave, the last, has no next stave to be braced to.
TEST_F(SystemWizardDialog, TheEmptySystemShowsItsLoneStaveAndNothingCarriesOnFromIt)
{
    TSysWizform wizard(score, session, settings);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    wizard.nextButton()->click();
    // Stave 3 of 4 may have a brace, as a stave follows it. When the system shrinks to one stave,
    // neither that brace nor its ticked box may be left on the stave then shown.
    wizard.SetStaveCount(4);
    wizard.ShowStave(3);
    wizard.braceBox()->click();
    ASSERT_TRUE(wizard.GetBrace(3));
    wizard.backButton()->click();
    // The empty system is already the choice, so another source is chosen first to make the second
    // click a change.
    wizard.sourceGroup()->Button(1)->click();
    wizard.sourceGroup()->Button(0)->click();
    auto expectLoneStave = [&] {
        EXPECT_EQ(wizard.StaveCount(), 1);
        EXPECT_EQ(wizard.titleLabel()->text(), "Stave 1 of 1");
        EXPECT_FALSE(wizard.GetBrace(1));
        EXPECT_FALSE(wizard.braceBox()->isChecked());
        EXPECT_FALSE(wizard.braceBox()->isEnabled());
    };
    // Checked while the Input page is still showing, then again after the page is turned, as both
    // steps may load the stave's controls.
    expectLoneStave();
    // Ctrl+Tab turns the pages of a QTabWidget. The key goes to the widget with the focus, where a
    // user's key would arrive, or to the dialog if none has it.
    QTest::keyClick(wizard.focusWidget() ? wizard.focusWidget() : &wizard, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
    expectLoneStave();

    // Whatever reaches the definitions, the system as used has no brace
    // off its last stave.
    TStaveDefinition braced = wizard.GetDefinition(1);
    // The four flags are set behind the controls' back on a lone stave. They need not be gone at
    // once, only by the time a choice on the Output page has ended the wizard.
    braced.brace = braced.squareBrace = braced.barlinesThrough = braced.bracketToNext = true;
    wizard.PutDefinition(1, braced);
    wizard.nextButton()->click();
    wizard.findChild<QPushButton*>("bbSavetemplate")->click();
    ASSERT_EQ(wizard.Result(), wrSaveTemplate);
    const TStaveDefinition& used = wizard.GetDefinition(1);
    EXPECT_FALSE(used.brace || used.squareBrace || used.barlinesThrough || used.bracketToNext);
}

// Coming back to the current system takes its staves as they are in the
// score again, not what the wizard last held.
TEST_F(SystemWizardDialog, TheCurrentSystemChosenAgainTakesItsStavesFromTheScore)
{
    // The current stave is 1, so the current system is staves 1 to 3. They get different names, a
    // brace and a different line count, so that a field not loaded from the score would show in
    // the comparison.
    MakeSystems({3, 2});
    score.Stave(1).sname = "Flute";
    score.Stave(2).sname = "Oboe";
    score.Stave(2).brace = 1;
    score.Stave(3).sname = "Horn";
    score.Stave(3).lines = 1;
    TSysWizform wizard(score, session, settings);
    wizard.show();
    wizard.sourceGroup()->Button(1)->click();
    // This changes the wizard's definition only. Choosing the empty system and then the current
    // one again must bring back Flute from the score.
    wizard.SetStaveName(1, "Edited");
    wizard.sourceGroup()->Button(0)->click();
    wizard.sourceGroup()->Button(1)->click();
    ASSERT_EQ(wizard.StaveCount(), 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(wizard.GetDefinition(k), StaveDefinitionOf(score.Stave(k))) << k;
    wizard.reject();
}

TEST_F(SystemWizardDialog, EachOutputChoiceEndsWithItsResult)
{
    MakeSystems({3, 2});
    struct Case {
        const char* button;
        int answer;   // to the fewer-staves question, -1 none asked
        int result;
        int modalResult;
        bool closes;
    };
    const Case cases[] = {
        {"bbSaveFile", -1, wrSaveScore, TSysWizform::mrSaveScore, true},
        {"bbcancel", -1, wrCancelled, QDialog::Rejected, true},
        {"bbAppend", -1, wrAppend, TSysWizform::mrAppend, true},
        {"bbSavetemplate", -1, wrSaveTemplate, TSysWizform::mrSaveTemplate, true},
        {"bbOverride", mrYes, wrReplace, TSysWizform::mrReplace, true},
        {"bbOverride", mrNo, wrUndecided, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.answer));
        boxes_.clear();
        TSysWizform wizard(score, session, settings);
        // The source is chosen before the count is set, because choosing the current system loads
        // its 3 staves and would overwrite the 2.
        wizard.SetSourceChoice(1);
        wizard.SetStaveCount(2);   // fewer than the current system's 3
        wizard.show();
        wizard.MovePage(+1);
        wizard.MovePage(+1);
        ASSERT_EQ(wizard.PageIndex(), TSysWizform::OutputPage);
        // The answer has to be queued before the click, which asks the question and goes on with
        // the reply before it returns. Only replacing asks, since appending or saving deletes no
        // staves.
        if (c.answer >= 0)
            boxes_.Answer(c.answer);
        QPushButton* button = wizard.findChild<QPushButton*>(c.button);
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        EXPECT_EQ(wizard.Result(), c.result);
        // With No the wizard stays open and undecided, so its dialog code is looked at only for
        // choices that close it.
        EXPECT_EQ(wizard.isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(wizard.result(), c.modalResult);
        }
        const auto questions = boxes_.texts(MessageKind::Question);
        if (c.answer >= 0) {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0], "The new system has fewer staves than the system it will replace, so one or "
                                    "more staves will be deleted\r\rIs this OK?");
        } else {
            EXPECT_TRUE(questions.empty());
        }
    }
}

TEST_F(SystemWizardDialog, ReplacingAndAppendingAreOfferedOnlyForAnExistingSystem)
{
    MakeSystems({3});
    TSysWizform wizard(score, session, settings);
    EXPECT_FALSE(wizard.replaceButton()->isEnabled());
    EXPECT_FALSE(wizard.appendButton()->isEnabled());
    // Replacing and appending need the current system as the source. With the empty system, the
    // choice at the start, both buttons are disabled although the score has staves.
    wizard.SetSourceChoice(1);
    EXPECT_TRUE(wizard.replaceButton()->isEnabled());
    EXPECT_TRUE(wizard.appendButton()->isEnabled());
    EXPECT_EQ(wizard.SourceChoice(), 1);

    // The one load button serves two sources and takes its caption from the choice: button 3 loads
    // a file, 2 a template. It is disabled for the empty system.
    wizard.sourceGroup()->Button(3)->click();
    EXPECT_EQ(wizard.loadButton()->text(), "&Load File");
    EXPECT_TRUE(wizard.loadButton()->isEnabled());
    wizard.sourceGroup()->Button(2)->click();
    EXPECT_EQ(wizard.loadButton()->text(), "&Load Template");
    wizard.sourceGroup()->Button(1)->click();   // the current system: its staves
    EXPECT_EQ(wizard.StaveCount(), 3);
    EXPECT_EQ(wizard.loadButton()->text(), "Load");
    wizard.sourceGroup()->Button(0)->click();
    EXPECT_EQ(wizard.StaveCount(), 1);
    EXPECT_FALSE(wizard.loadButton()->isEnabled());
}

// Answers the open dialog with one file.
class OneFileChooser : public FileNameChooser {
public:
    explicit OneFileChooser(std::string file) : file_(std::move(file)) {}
    bool ChooseSaveName(const SaveDialogRequest&, std::string&, int&) override { return false; }
    bool ChooseOpenName(const OpenDialogRequest& request, std::string& chosen) override
    {
        // The request is kept so that the test can check the dialog's title and filter; returning
        // true means that the user chose a file.
        requests.push_back(request);
        chosen = file_;
        return true;
    }
    std::vector<OpenDialogRequest> requests;

private:
    std::string file_;
};

TEST_F(SystemWizardDialog, AFileGivesItsFirstSystemOrFallsBackToAnEmptySystem)
{
    const fs::path folder = fs::path(platform::DataFolder()) / "system_wizard_dialog";
    // Anything left by a run that broke off is removed first, so the test starts with an empty
    // folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    MakeSystems({2, 1});
    score.PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0};
    score.StaveSize = 0.27;
    score.Stave(1).sname = "Flute";
    score.Stave(2).sname = "Harp";
    const std::string scoreFile = (folder / "two.scv").string();
    std::string error;
    // Staves 1 to 3 are written, which is both systems, so the count of 2 expected later shows
    // that only the first system is taken.
    ASSERT_EQ(WriteScoreFile(score, session, settings, scoreFile, 1, score.NStaves, -1, false, false, error), ScoreWriteResult::Written) << error;
    const std::string other = (folder / "notes.txt").string();
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the wizard opens the file.
    std::ofstream(other) << "some notes\n";

    for (const std::string& file : {scoreFile, other}) {
        SCOPED_TRACE(file);
        boxes_.clear();
        OneFileChooser chooser(file);
        SetFileNameChooser(&chooser);
        TSysWizform wizard(score, session, settings);
        wizard.show();
        wizard.sourceGroup()->Button(3)->click();
        wizard.loadButton()->click();
        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_EQ(chooser.requests[0].title, "Scorvane System Wizard");
        EXPECT_EQ(chooser.requests[0].filter, "Scorvane files|*.SCV|Scorvane backup files|*.SVB");
        if (file == scoreFile) {
            EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
            EXPECT_EQ(wizard.StaveCount(), 2);
            EXPECT_EQ(wizard.GetStaveName(1), "Flute");
            EXPECT_EQ(wizard.GetStaveName(2), "Harp");
            EXPECT_EQ(wizard.sourceFileLabel()->text().toStdString(), "Source filename: " + scoreFile);
            EXPECT_TRUE(boxes_.messages().empty());
        } else {
            // A file that is no score gives one error message, leaves the wizard on the Input page
            // and sets the source back to the empty system.
            EXPECT_EQ(wizard.PageIndex(), TSysWizform::InputPage);
            EXPECT_EQ(wizard.SourceChoice(), 0);
            EXPECT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
        }
        // The chooser ends with this pass of the loop, so the pointer to it is taken back first.
        SetFileNameChooser(nullptr);
    }
    fs::remove_all(folder);
}

TEST_F(SystemWizardDialog, ATemplateChosenWithoutTheWizardButtonGivesItsFirstSystem)
{
    const fs::path folder = fs::path(platform::DataFolder()) / "system_wizard_template";
    fs::remove_all(folder);
    fs::create_directories(folder / "TEMPLATE");
    // The resource folder is pointed at the test's own before ListTemplates runs, so the list
    // holds the one template written here. The variable holds for the whole process and is
    // therefore unset at the end.
    setenv("SCORVANE_RESOURCE_DIR", folder.c_str(), 1);
    MakeSystems({2});
    score.PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0};
    score.StaveSize = 0.27;
    score.Stave(1).sname = "Soprano";
    score.Stave(2).sname = "Bass";
    // Writing a template asks for its description, so the reply is queued before the file is
    // written. The same text later stands in the template list.
    boxes_.AnswerText("Two voices");
    std::string error;
    ASSERT_EQ(WriteScoreFile(score, session, settings, (folder / "TEMPLATE" / "voices.SVT").string(), 1, 2, -1, true, false, error),
              ScoreWriteResult::Written)
        << error;
    ListTemplates(settings);
    ASSERT_EQ(settings.TemplateList.size(), 1u);
    // The score is emptied after the template is written, so the names Soprano and Bass found
    // later can only have come from the file.
    FreshScore();

    TSysWizform wizard(score, session, settings);
    wizard.show();
    wizard.sourceGroup()->Button(2)->click();
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    // The click on the load button does not return while the modal template dialog is open. The
    // timer still fires in that dialog's event loop, finds it as the active modal widget and
    // presses OK. The seen flag makes it act once and shows afterwards that the dialog did appear.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<TTemplateSelect*>(QApplication::activeModalWidget());
        if (!chooser || seen)
            return;
        seen = true;
        EXPECT_FALSE(chooser->wizardButton()->isVisibleTo(chooser));
        EXPECT_EQ(chooser->listBox()->item(0)->text(), "Two voices");
        chooser->okButton()->click();
    });
    timer.start();
    wizard.loadButton()->click();
    timer.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(wizard.PageIndex(), TSysWizform::ConstructionPage);
    ASSERT_EQ(wizard.StaveCount(), 2);
    EXPECT_EQ(wizard.GetStaveName(1), "Soprano");
    EXPECT_EQ(wizard.GetStaveName(2), "Bass");
    EXPECT_EQ(wizard.GetSourceFile(), (folder / "TEMPLATE" / "voices.SVT").string());
    unsetenv("SCORVANE_RESOURCE_DIR");
    settings.TemplateList.clear();
    fs::remove_all(folder);
}

} // namespace
