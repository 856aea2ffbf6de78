/*
 * Runs a list dialog through its ways of closing and checks the one number it leaves as its
 * result. A table pairs an action with the result expected from it, and a single loop builds the
 * dialog, fills its title, label and items, shows it, performs the action and reads the result.
 * ChosenItem then turns that number back into an item index, so the coding and the decoding are
 * checked together.
 */
#include "dialogs/select_choice_dialog.h"

#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

// A click on the item's button, where its round mark is.
void ClickItem(TselectRG& dialog, int item)
{
    QRadioButton* button = dialog.group()->Button(item);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

// The list as the favourite-font commands would fill it: a click on an item
// answers at once with 1000 + its index; every way out without a choice
// answers 2.
TEST(SelectChoiceDialog, AClickAnswersTheItemAndEveryOtherWayOutCancels)
{
    struct Case {
        const char* what;
        std::function<void(TselectRG&)> act;
        // Esc and the close box must give 2 as well, not the 0 that QDialog itself stores on a
        // rejection.
        int result;
    };
    const Case cases[] = {
        {"the third item clicked", [](TselectRG& d) { ClickItem(d, 2); }, 1002},
        {"the first item clicked", [](TselectRG& d) { ClickItem(d, 0); }, 1000},
        {"Cancel", [](TselectRG& d) { QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton); }, 2},
        {"Esc", [](TselectRG& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
        {"the close box", [](TselectRG& d) { d.close(); }, 2},
        {"OK with nothing chosen", [](TselectRG& d) { d.OKBtnClick(); }, 2},
        {"OK with the second chosen", [](TselectRG& d) {
             d.group()->SetItemIndex(1);
             d.OKBtnClick();
         }, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so that no choice or result is left over from the case
        // before.
        TselectRG dialog;
        EXPECT_EQ(dialog.windowTitle(), "Dialog");
        dialog.setWindowTitle("Use as current font");
        dialog.SetChoices("Choose a favourite font", " Favourite fonts ", {"1 Arial", "2 Times New Roman", "3 Courier"});
        EXPECT_EQ(dialog.label()->text(), "Choose a favourite font");
        EXPECT_EQ(dialog.group()->Items(), (QStringList{"1 Arial", "2 Times New Roman", "3 Courier"}));
        EXPECT_EQ(dialog.group()->ItemIndex(), -1);
        EXPECT_FALSE(dialog.findChild<QPushButton*>("OKBtn")->isVisible());
        dialog.show();
        // The clicks and keys are sent to a window on screen, so the action waits until it is
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
        // Worked through: 1002 gives item 2, 1000 gives item 0, and the cancelling 2 gives -1, the
        // index that also means nothing chosen.
        EXPECT_EQ(TselectRG::ChosenItem(dialog.result()), c.result >= 1000 ? c.result - 1000 : -1);
    }
}
