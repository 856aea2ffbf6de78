/*
 * Checks the dialog that asks for a stave size: its wording, the conversion between inches and
 * millimetres, the matching of a size to a standard size code, and what OK and Cancel give back.
 * Most tests drive a dialog that is never shown, set up by Open and typed into by Type. The last
 * one goes through AskStaveSize, which reaches the dialog by way of the installed question object
 * and blocks until it closes. That object is held in global state, so the fixture clears it after
 * each test.
 */
#include "dialogs/stave_size_dialog.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/tempo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// These serve both as the unit passed to the dialog and as the index of its unit button.
constexpr int Inches = 0;
constexpr int Millimetres = 1;

class StaveSizeDialog : public testing::Test {
protected:
    void TearDown() override
    {
        // The question a test installs is a local of its body, so the pointer must not stay set
        // for later tests.
        SetStaveSizeQuestion(nullptr);
    }

    // Sets the dialog up as the stave size question does before showing it.
    static void Open(Tstavesizedlg& dialog, int units, double inches)
    {
        // The size is given in inches whatever the unit. The unit is set first so that the size is
        // written in it, and matching comes last because it needs the size.
        dialog.SetUnits(units);
        dialog.SetSize(inches);
        dialog.MatchStandardSize();
    }
    static void Type(Tstavesizedlg& dialog, const QString& text)
    {
        // Sends real key events, so the edit reacts as it does to a user and the entry timer
        // starts.
        dialog.sizeEdit()->clear();
        QTest::keyClicks(dialog.sizeEdit(), text);
    }

    RecordingMessageBoxes boxes_;
};

TEST_F(StaveSizeDialog, ShowsTheStandardSizesUnitsAndAdviceInTheUsersWording)
{
    struct Case {
        int terminology;
        const char* group;
        const char* label;
    };
    for (const Case& c : {Case{0, " Standard music stave sizes ", "Stave size"},
                          Case{1, " Standard music staff sizes ", "Staff size"}}) {
        Tstavesizedlg dialog(std::uint8_t(c.terminology));
        EXPECT_EQ(dialog.windowTitle(), "Set Stave Size");
        EXPECT_EQ(dialog.sizeCodeGroup()->title(), c.group);
        EXPECT_EQ(dialog.sizeLabel()->text(), c.label);
    }
    Tstavesizedlg dialog(0);
    EXPECT_EQ(dialog.sizeCodeButton(0)->text(), "&0: Very large, eg children's instruction books.");
    EXPECT_EQ(dialog.sizeCodeButton(3)->text(), "&3: Normal: Standard sheet music");
    EXPECT_EQ(dialog.sizeCodeButton(8)->text(), "&8: Minuscule: virtually illegible");
    EXPECT_EQ(dialog.sizeCodeButton(9), nullptr);
    EXPECT_EQ(dialog.unitButton(Inches)->text(), "I&nch");
    EXPECT_EQ(dialog.unitButton(Millimetres)->text(), "&mm");
    EXPECT_EQ(dialog.findChild<QGroupBox*>("rgUnits")->title(), " Units ");
    EXPECT_EQ(dialog.sizeEdit()->text(), "0.321");
    EXPECT_EQ(dialog.GetUnits(), Inches);
    // -1 means that no standard size is selected.
    EXPECT_EQ(dialog.SizeCode(), -1);
    EXPECT_TRUE(dialog.infoMemo()->toPlainText().startsWith("Choose your stave size from the standard stave sizes"));
    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.cancelButton()->text(), "&Cancel");
    EXPECT_EQ(dialog.explainButton()->text(), "Explain");
}

TEST_F(StaveSizeDialog, ChangingUnitsRewritesTheSizeAndMatchesAgain)
{
    Tstavesizedlg dialog(0);
    // Inches show three decimals and millimetres one: 0.27 * 25.4 = 6.858 becomes 6.9 after the
    // switch.
    Open(dialog, Inches, 0.27);
    EXPECT_EQ(dialog.sizeEdit()->text(), "0.270");
    EXPECT_EQ(dialog.SizeCode(), 3);

    // 6.9 mm is 0.2717 inch, more than a thousandth away from 0.27.
    dialog.unitButton(Millimetres)->click();
    EXPECT_EQ(dialog.GetUnits(), Millimetres);
    EXPECT_EQ(dialog.sizeEdit()->text(), "6.9");
    EXPECT_EQ(dialog.SizeCode(), -1);

    // The way back starts from the shown 6.9, not from the first 0.27: 6.9 / 25.4 = 0.2717, shown
    // as 0.272, so the old code does not return.
    dialog.unitButton(Inches)->click();
    EXPECT_EQ(dialog.sizeEdit()->text(), "0.272");
    EXPECT_EQ(dialog.SizeCode(), -1);
}

TEST_F(StaveSizeDialog, ChoosingAStandardSizeWritesItInTheUnit)
{
    Tstavesizedlg dialog(0);
    Open(dialog, Millimetres, 0.27);
    dialog.sizeCodeButton(0)->click();
    EXPECT_EQ(dialog.sizeEdit()->text(), "9.1");
    EXPECT_EQ(dialog.SizeCode(), 0);
    // 9.1 / 25.4 = 0.3583, shown as 0.358.
    dialog.unitButton(Inches)->click();
    EXPECT_EQ(dialog.sizeEdit()->text(), "0.358");
}

TEST_F(StaveSizeDialog, TypedSizeIsMatchedWhenTheEntryTimerFires)
{
    Tstavesizedlg dialog(0);
    Open(dialog, Inches, 0.27);
    // A fraction is accepted as a size: 7/25 = 0.28, which is code 2. Until the timer fires, code
    // 3 from the opening 0.27 stays selected.
    Type(dialog, "7/25");
    EXPECT_EQ(dialog.SizeCode(), 3) << "nothing is matched while the user types";
    ASSERT_TRUE(dialog.userEntryTimer()->isActive());
    EXPECT_EQ(dialog.userEntryTimer()->interval(), 1000);

    // Shortens the running timer so that the test need not wait the full second; the next line
    // runs the event loop until it has fired.
    dialog.userEntryTimer()->setInterval(1);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.userEntryTimer()->isActive(), 60000);
    EXPECT_EQ(dialog.SizeCode(), 2);
    EXPECT_EQ(dialog.sizeEdit()->text(), "7/25") << "matching leaves the typed text alone";
    EXPECT_NEAR(dialog.GetSize(), 0.28, 1e-12);
}

TEST_F(StaveSizeDialog, ChangingUnitsRightAfterTypingConvertsTheTypedSize)
{
    Tstavesizedlg dialog(0);
    Open(dialog, Inches, 0.27);
    Type(dialog, "0.3");
    // The click comes before the timer can fire, so the typed text itself must be converted: 0.3 *
    // 25.4 = 7.62, shown as 7.6. The opening size would give 6.9.
    dialog.unitButton(Millimetres)->click();
    EXPECT_EQ(dialog.sizeEdit()->text(), "7.6");
}

TEST_F(StaveSizeDialog, OkAcceptsOnlyASizeAboveZero)
{
    struct Case {
        int units;
        const char* text;
        bool accepted;
        double inches;
    };
    for (const Case& c : {Case{Inches, "0.3", true, 0.3}, Case{Millimetres, "7.5", true, 7.5 / 25.4},
                          Case{Inches, "1/4", true, 0.25}, Case{Inches, "1/0", false, 0},
                          Case{Inches, "0", false, 0}, Case{Millimetres, "-1", false, 0},
                          Case{Inches, "abc", false, 0}}) {
        SCOPED_TRACE(c.text);
        // The recorder is shared by all the cases, so an earlier error would otherwise count
        // against an accepted size.
        boxes_.clear();
        Tstavesizedlg dialog(0);
        Open(dialog, c.units, 0.27);
        Type(dialog, c.text);
        dialog.okButton()->click();
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(boxes_.messages().empty());
        } else {
            // Rejected is also the result of a dialog that was never closed, so the error message
            // and the untouched text are what show that OK was refused.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(boxes_.texts(MessageKind::Error), (std::vector<std::string>{"Bad number format in Size box"}));
            EXPECT_EQ(dialog.sizeEdit()->text(), c.text);
        }
        // For refused text the size reads as 0, even for -1.
        EXPECT_NEAR(dialog.GetSize(), c.inches, 1e-12);
    }
}

// Runs the action on the dialog once it is shown modally; a dialog left open
// is cancelled, so that no test waits for a user.
void WhenModal(std::function<void(Tstavesizedlg&)> action)
{
    // Must be called before AskStaveSize, which blocks: the zero timer waits in the queue and runs
    // inside the dialog's own event loop. The action is captured by value because this function
    // has returned by then.
    QTimer::singleShot(0, [action] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 60000);
        auto* dialog = qobject_cast<Tstavesizedlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
}

TEST_F(StaveSizeDialog, TheStaveSizeQuestionShowsTheDialogInTheUsersUnit)
{
    StaveSizeDialogQuestion question;
    // The question object has to outlive both AskStaveSize calls below.
    SetStaveSizeQuestion(&question);
    const std::uint8_t standardUser = 2;

    QString shown;
    WhenModal([&shown](Tstavesizedlg& dialog) {
        shown = dialog.sizeEdit()->text();
        dialog.sizeEdit()->setText("7.5");
        dialog.okButton()->click();
    });
    // The answer is in inches although the user typed millimetres: 7.5 / 25.4 is about 0.295.
    EXPECT_NEAR(AskStaveSize(0.27, Millimetres, standardUser, 0), 7.5 / 25.4, 1e-12);
    EXPECT_EQ(shown, "6.9");

    WhenModal([](Tstavesizedlg& dialog) {
        dialog.sizeEdit()->setText("9");
        dialog.cancelButton()->click();
    });
    // Cancel gives back the size passed in, not the 9 in the edit. The strict comparison also
    // shows that it was not rounded through the dialog's one-decimal text.
    EXPECT_DOUBLE_EQ(AskStaveSize(0.25, Millimetres, standardUser, 0), 0.25);
}

} // namespace
