/*
 * Drives TFormPageNum through its buttons and its setters and checks that the two agree. Each test
 * builds its own dialog, so no state passes between them; the constructor takes the page shown,
 * the page count and the choice of wording. Choices travel as small integer codes while the
 * buttons are reached by item index, and for positions the two orders differ.
 */
#include "dialogs/page_numbering_dialog.h"

#include "model/score.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class PageNumberingDialog : public testing::Test {};

TEST_F(PageNumberingDialog, PositionCodesRunRowByRowAndItemsColumnByColumn)
{
    TFormPageNum dialog(1, 1, 0);
    // A disabled button ignores click(), and the position group is grey while numbering is off, so
    // numbering is switched on first.
    dialog.SetNumberingOn(true);
    // item -> code
    const int codes[] = {0, 3, 1, 4, 2, 5};
    // Items go down each column of two and codes go along each row of three, so code = (item % 2)
    // * 3 + item / 2; item 3 gives 3 + 1 = 4.
    for (int item = 0; item < 6; ++item) {
        dialog.positionButton(item)->click();
        EXPECT_EQ(dialog.GetPosition(), codes[item]) << item;
        dialog.SetPosition(codes[item]);
        EXPECT_TRUE(dialog.positionButton(item)->isChecked()) << item;
    }
    // The loop left item 5 checked, so this call has to move the check mark by itself.
    dialog.SetPosition(4);
    EXPECT_TRUE(dialog.positionButton(3)->isChecked());
    EXPECT_EQ(dialog.positionButton(3)->text(), "Bottom C&entre");
}

TEST_F(PageNumberingDialog, StylesShowThePageShownAndTheWordingFollowsTheUser)
{
    TFormPageNum dialog(3, 10, 1);
    const char* const examples[] = {"3", "p3.", "Page 3", "3 of 10", "p3/10", "Page 3 of 10"};
    for (int style = 0; style < 6; ++style)
        EXPECT_EQ(dialog.styleButton(style)->text(), examples[style]);
    EXPECT_EQ(dialog.positionButton(2)->text(), "To&p Center");
    EXPECT_TRUE(dialog.styleButton(0)->isChecked());
    EXPECT_TRUE(dialog.positionButton(3)->isChecked()) << "bottom centre by design";
}

TEST_F(PageNumberingDialog, SettersAndGettersCarryEveryValueAndOffGreysTheRest)
{
    TFormPageNum dialog(1, 4, 0);
    dialog.SetNumberingOn(true);
    dialog.SetPosition(2);
    dialog.SetFirstNumber(7);
    dialog.SetOnFirstPage(true);
    dialog.SetAlternating(true);
    dialog.SetStyle(5);
    // Bold counts 1 and italic 2, so 2 checks italic alone and the later click on bold makes 3.
    dialog.SetFontFlags(2);
    EXPECT_TRUE(dialog.firstNumberEdit()->isEnabled());
    EXPECT_EQ(dialog.positionGroup()->title(), " Position on first page ");
    EXPECT_FALSE(dialog.boldBox()->isChecked());
    EXPECT_TRUE(dialog.italicBox()->isChecked());

    dialog.boldBox()->click();
    EXPECT_EQ(dialog.GetFontFlags(), 3);
    EXPECT_TRUE(dialog.styleButton(0)->font().bold() && dialog.styleButton(0)->font().italic());

    dialog.onOffButton(false)->click();
    EXPECT_FALSE(dialog.GetNumberingOn());
    for (QWidget* control : std::initializer_list<QWidget*>{dialog.firstNumberEdit(), dialog.firstPageBox(),
                                                            dialog.positionGroup(), dialog.styleGroup(),
                                                            dialog.boldBox(), dialog.italicBox(),
                                                            dialog.locationButton(0)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // The values stay as shown.
    EXPECT_EQ(dialog.GetPosition(), 2);
    EXPECT_EQ(dialog.GetFirstNumber(), 7);
    EXPECT_TRUE(dialog.GetOnFirstPage());
    EXPECT_TRUE(dialog.GetAlternating());
    EXPECT_EQ(dialog.GetStyle(), 5);

    dialog.onOffButton(true)->click();
    EXPECT_TRUE(dialog.styleGroup()->isEnabled());
    dialog.locationButton(0)->click();
    EXPECT_EQ(dialog.positionGroup()->title(), " Position ");
    // The first number is kept in 16 bits.
    dialog.SetFirstNumber(70000);
    // The value stops at the limit and does not wrap, which would give 70000 - 65536 = 4464.
    EXPECT_EQ(dialog.GetFirstNumber(), 65535);
}

} // namespace
