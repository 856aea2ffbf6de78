/*
 * Checks two dialogs on bar numbers, TBarform and Tbarnumberform, by finding their widgets by
 * object name, driving them through setters, clicks and keys, and reading back text, visibility
 * and results. The fixture supplies an empty score, a session and a window, and each test fills in
 * what it needs before building its dialog. For TBarform, values go from the score through a
 * preset into the widgets, and back into the score through Apply once OK has been clicked.
 * Tbarnumberform is checked for the number it answers, including the values that stand for no
 * forced number and for an unusable entry.
 */
#include "dialogs/bar_maintenance_dialog.h"
#include "dialogs/forced_bar_number_dialog.h"

#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <vector>

namespace {

// Both the object name and the widget type must match. A miss is reported with the name and
// answers null; EXPECT is used because ASSERT cannot stand in a function that returns a value.
template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Shown means not hidden by the dialog, whether or not the dialog itself
// is on the screen.
bool Shown(QWidget* w)
{
    return w && !w->isHidden();
}

class BarDialogs : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so session_ has to stay above
    // window_, which is built from it.
    Score score_;
    EditSession session_;
    ScoreWindow window_{session_};
};

TEST_F(BarDialogs, BarMaintenanceShowsTheWidgetsOfEachOperation)
{
    TBarform dialog(score_, session_);
    EXPECT_EQ(dialog.GetOperation(), 2);   // Refresh on creation
    auto* freq = Child<QComboBox>(dialog, "combfreq");
    auto* labfreq = Child<QLabel>(dialog, "labfreq");
    auto* label = Child<QLabel>(dialog, "labbarnum");
    auto* spin = Child<QSpinBox>(dialog, "sebarnum");
    auto* positions = Child<QGroupBox>(dialog, "rgHownumber");
    auto* bevel1 = Child<QFrame>(dialog, "bevel1");
    auto* bevel2 = Child<QFrame>(dialog, "bevel2");
    auto* bevel3 = Child<QFrame>(dialog, "bevel3");

    // One row sets an operation and a number position and says what must then show. Position 3
    // alone does not bring up the frequency: row {1, 3} expects it hidden, and only {2, 3} expects
    // it shown.
    struct Case {
        int op, position;
        bool frequency;
        const char* label;
    };
    const Case cases[] = {
        {1, 3, false, "Target bar &number"},
        {2, 0, false, "First bar &number"},
        {2, 3, true, "First bar &number"},
        {3, 3, false, ""},
        {4, 1, false, ""},
    };
    for (const Case& c : cases) {
        // The position goes in first, so that what ShowOperation leaves on view reflects both
        // values of the row.
        dialog.SetNumberPosition(c.position);
        dialog.ShowOperation(c.op);
        EXPECT_EQ(dialog.GetOperation(), c.op);
        EXPECT_EQ(Shown(bevel3), c.op == 1) << c.op;
        EXPECT_EQ(Shown(bevel2), c.op == 2) << c.op;
        EXPECT_EQ(Shown(positions), c.op == 2) << c.op;
        EXPECT_EQ(Shown(freq) && Shown(labfreq) && Shown(bevel1), c.frequency) << c.op << "/" << c.position;
        EXPECT_EQ(label->text().toStdString(), c.label);
        // Operations 1 and 2 take a bar number. For 3 and 4 the spin box may be hidden or
        // disabled, either will do, while the label has to be both blank and disabled.
        EXPECT_EQ(Shown(spin) && spin->isEnabled(), c.op <= 2);
        EXPECT_EQ(label->isEnabled(), c.op <= 2);
    }

    // Choosing the position shows the frequency exactly for position 3.
    dialog.ShowOperation(2);
    // The radio buttons are indexed from 0 in position order, so [3] is position 3, the fourth
    // button.
    positions->findChildren<QRadioButton*>()[3]->click();
    EXPECT_TRUE(Shown(freq) && freq->isEnabled());
    positions->findChildren<QRadioButton*>()[1]->click();
    // The negated OR needs all three widgets hidden; a single one left showing fails it.
    EXPECT_FALSE(Shown(freq) || Shown(labfreq) || Shown(bevel1));
    // Clicking an operation shows its widgets.
    Child<QRadioButton>(dialog, "rbGotobarnumber")->click();
    EXPECT_EQ(label->text().toStdString(), "Target bar &number");
}

TEST_F(BarDialogs, BarMaintenanceTextsFollowTheWording)
{
    // The wording is chosen before the dialog is built. With 1 the captions say measure where the
    // test above reads bar.
    window_.ownOptions.Terminology = 1;
    TBarform dialog(score_, session_);
    // The first flag governs the move to the previous system and the second the move to the next,
    // so just the first button is greyed.
    dialog.SetMoveCommandsEnabled(false, true);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Measure Maintenance");
    EXPECT_EQ(Child<QRadioButton>(dialog, "rbmovebarup")->text().toStdString(),
              "&Move first measure to previous system");
    EXPECT_FALSE(Child<QRadioButton>(dialog, "rbmovebarup")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "rbmovebardown")->isEnabled());
    EXPECT_EQ(Child<QRadioButton>(dialog, "rbmovebardown")->text().toStdString(), "Mo&ve last measure to next system");
    EXPECT_EQ(Child<QRadioButton>(dialog, "rbGotobarnumber")->text().toStdString(), "&Go to measure number");
    EXPECT_EQ(Child<QRadioButton>(dialog, "rbRenumberbars")->text().toStdString(), "&Refresh measure numbers");
    EXPECT_EQ(Child<QGroupBox>(dialog, "gbFont")->title().toStdString(), " Measure numbering font ");
    // ShowOperation has not been called here, so the label reads neither First nor Target as it
    // does in the test above.
    EXPECT_EQ(Child<QLabel>(dialog, "labbarnum")->text().toStdString(), "Measure &number");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "rbcheckbar")->isHidden());
    QStringList items;
    for (auto* b : Child<QGroupBox>(dialog, "rgHownumber")->findChildren<QRadioButton*>())
        items << b->text();
    // The order matters as well as the words, since a button's place in this list is its position
    // number: 0 is None and 3 is Above barline.
    EXPECT_EQ(items, (QStringList{"Non&e", "&Staff upper left", "&Left of staff", "&Above barline"}));
    dialog.close();
}

TEST_F(BarDialogs, BarMaintenancePresetGettersAndOk)
{
    // Staves are numbered from 1, and each is allocated before its fields are set.
    for (int n = 1; n <= 2; ++n) {
        AllocateStave(score_, n).pagen = 1;
        score_.Stave(n).maxx = 500;
    }
    score_.NStaves = 2;
    // The preset takes its bar number from here, which is why GetBarNumber answers 7 below.
    score_.Stave(1).sbarn = 7;
    score_.ScoreSettings.barNumberFont = TFont{"Arial", 10, fsBold, 1};
    score_.ScoreSettings.barnumtype = 3;
    score_.ScoreSettings.barnumfreq = 5;
    score_.ScoreSettings.boxedbarnums = true;

    TBarform dialog(score_, session_);
    dialog.Preset(BarMaintenancePreset(score_));
    EXPECT_EQ(dialog.GetBarNumber(), 7);
    EXPECT_EQ(dialog.GetNumberPosition(), 3);
    EXPECT_EQ(dialog.GetFrequency(), 5);
    EXPECT_TRUE(dialog.GetBoxed());
    EXPECT_EQ(dialog.GetFontName(), "Arial");
    EXPECT_EQ(dialog.GetFontSize(), 10);
    EXPECT_EQ(dialog.GetFontStyle(), fsBold);
    EXPECT_TRUE(Child<QLabel>(dialog, "labfont")->text().startsWith("Arial"));

    dialog.SetFrequency(3);   // not listed: no item
    // With no item chosen the getter answers 0; it does not keep the earlier 5.
    EXPECT_EQ(dialog.GetFrequency(), 0);
    dialog.SetFrequency(10);
    dialog.SetBoxed(false);
    dialog.SetFontSize(14);
    dialog.SetBarNumber(30);

    int gone = 0;
    // Only the first callback is filled in. It is the one operation 1 calls, with the bar number
    // to go to, and the other two stay empty because that operation is the one applied.
    BarMaintenanceCommands commands{[&](int n) { gone = n; }, {}, {}};
    EXPECT_FALSE(dialog.Apply(commands));   // not accepted
    // The dialog already holds 10, yet the score keeps its 5: the setters touch the widgets alone,
    // and Apply writes nothing before OK.
    EXPECT_EQ(score_.ScoreSettings.barnumfreq, 5);

    dialog.ShowOperation(1);
    dialog.okButton()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Apply(commands));
    EXPECT_EQ(gone, 30);
    // The numbering settings are written along with the jump, although the chosen operation is
    // only to go to bar 30.
    EXPECT_EQ(score_.ScoreSettings.barnumfreq, 10);
    EXPECT_FALSE(score_.ScoreSettings.boxedbarnums);
    EXPECT_EQ(score_.ScoreSettings.barNumberFont.size, 14);
}

TEST_F(BarDialogs, ForcedNumberDialog)
{
    Tbarnumberform dialog(0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Forced bar Number");
    auto* edit = dialog.numberEdit();

    dialog.SetCurrentNumber(17);
    // Zero means the number is not forced: the getter answers 0 while the disabled field shows the
    // current number, 17.
    dialog.SetForcedNumber(0);
    EXPECT_EQ(dialog.GetForcedNumber(), 0);
    EXPECT_EQ(edit->text().toStdString(), "17");
    EXPECT_FALSE(edit->isEnabled());

    dialog.SetForcedNumber(50);
    EXPECT_EQ(dialog.GetForcedNumber(), 50);
    EXPECT_TRUE(edit->isEnabled());

    edit->clear();
    // Real key presses are sent so that the field can turn the letter away, leaving 12. The
    // setText call below does not go through typing, which is how an out-of-range number gets in.
    QTest::keyClicks(edit, "1a2");
    EXPECT_EQ(edit->text().toStdString(), "12");
    EXPECT_EQ(dialog.GetForcedNumber(), 12);
    edit->setText("99999");   // beyond the 16-bit bar numbers
    EXPECT_EQ(dialog.GetForcedNumber(), -1);

    // An empty number is refused and the dialog stays open.
    edit->clear();
    EXPECT_EQ(dialog.GetForcedNumber(), -1);
    {
        // The recorder lives for this block only and keeps the error text, so the test can read it
        // after the click.
        RecordingMessageBoxes boxes;
        dialog.okButton()->click();
        EXPECT_EQ(boxes.texts(MessageKind::Error),
                  (std::vector<std::string>{"Bar Number is impossible, please correct."}));
        EXPECT_TRUE(dialog.isVisible());
    }
    // Cancel always closes, choosing to follow the sequence.
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The field is still empty, which answered -1 before; after Cancel the answer is 0, the value
    // for a number that is not forced.
    EXPECT_EQ(dialog.GetForcedNumber(), 0);
}

} // namespace
