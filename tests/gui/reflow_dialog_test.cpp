#include "dialogs/reflow_dialog.h"

#include "widgets/radio_group.h"
#include "window/gui/reflow_choice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Rows(int count, int marked)
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(std::to_string(30 + 5 * i) + "% (" + std::to_string(20 - i) + " systems)" +
                       (i == marked ? " [*]" : ""));
    return rows;
}

} // namespace

// The rows take one column while they are few, two from four on; the form
// grows by 20 for every two rows beyond five once there are seven.
TEST(ReflowDialog, ColumnsAndHeightFollowTheRowCount)
{
    struct Case {
        int rows;
        int columns;
        int height;
    };
    const Case cases[] = {{1, 1, 420}, {3, 1, 420}, {4, 2, 420}, {6, 2, 420},
                          {7, 2, 440}, {10, 2, 460}, {16, 2, 520}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(ReflowRowColumns(c.rows), c.columns);
        EXPECT_EQ(ReflowFormHeight(c.rows), c.height);

        TReflow dialog;
        dialog.SetChoices(Rows(c.rows, -1));
        dialog.Activate();
        EXPECT_EQ(dialog.rowGroup()->Count(), c.rows);
        EXPECT_EQ(dialog.rowGroup()->Columns(), c.columns);
        EXPECT_GE(dialog.height(), c.height);
    }
}

// Opening chooses the row of the current layout; without one the row the
// reflow preset stays chosen. OK answers the row from 1, Abort 0.
TEST(ReflowDialog, OpensOnTheCurrentLayoutAndAnswersTheRowFromOne)
{
    struct Case {
        int marked;     // -1: no row has the current system count
        int preset;
        int opened;
    };
    for (const Case& c : {Case{3, 0, 3}, Case{-1, 0, 0}, Case{0, 5, 0}}) {
        SCOPED_TRACE(c.marked);
        const std::vector<std::string> rows = Rows(8, c.marked);
        EXPECT_EQ(MarkedReflowRow(rows), c.marked);
        TReflow dialog;
        dialog.ShowSizes(false);
        dialog.SetInfo("Currently there are 17 systems");
        dialog.SetChoices(rows);
        dialog.SetChoice(c.preset);
        dialog.Activate();
        EXPECT_EQ(dialog.GetChoice(), c.opened);
        EXPECT_TRUE(dialog.sizesGroup()->isHidden());
        EXPECT_FALSE(dialog.timer()->isActive());
        EXPECT_EQ(dialog.infoLabel()->text(), "Currently there are 17 systems");

        dialog.rowGroup()->Button(6)->click();
        dialog.okButton()->click();
        EXPECT_EQ(dialog.Result(), 7);
        dialog.SetChoice(2);
        dialog.abortButton()->click();
        EXPECT_EQ(dialog.Result(), 0);
    }
}

// A second reflow fills the dialog anew: the old rows go.
TEST(ReflowDialog, NewRowsReplaceTheOldOnes)
{
    TReflow dialog;
    dialog.SetChoices(Rows(9, 4));
    dialog.Activate();
    dialog.SetChoices({"40% (3 systems)", "60% (2 systems) [*]"});
    dialog.Activate();
    ASSERT_EQ(dialog.rowGroup()->Count(), 2);
    EXPECT_EQ(dialog.rowGroup()->Item(0), "40% (3 systems)");
    EXPECT_EQ(dialog.rowGroup()->Columns(), 1);
    EXPECT_EQ(dialog.GetChoice(), 1);
}

// The reflow's question is answered through the dialog: what it shows comes
// from the request, and Abort is 0.
TEST(ReflowDialog, AnswersTheReflowsQuestion)
{
    ReflowChoiceRequest request;
    request.info = "Currently there are 4 systems";
    request.rows = {"30% (6 systems)", "45% (5 systems)", "60% (4 systems) [*]", "75% (3 systems)"};
    request.selected = 2;
    for (const bool ok : {true, false}) {
        std::string info;
        int opened = -2;
        bool sizesShown = true;
        const int row = ChooseReflowRow(request, nullptr, [&](QDialog& d) {
            auto& dialog = dynamic_cast<TReflow&>(d);
            dialog.Activate();
            info = dialog.infoLabel()->text().toStdString();
            opened = dialog.GetChoice();
            sizesShown = !dialog.sizesGroup()->isHidden();
            dialog.rowGroup()->Button(3)->click();
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
        EXPECT_EQ(row, ok ? 4 : 0);
        EXPECT_EQ(info, request.info);
        EXPECT_EQ(opened, 2);
        EXPECT_FALSE(sizesShown);
    }
}

// However tall the form, the rows stand one under the other at the top of
// their group, and the title has room.
TEST(ReflowDialog, TheRowsStandTogetherAtTheTop)
{
    for (int rows : {2, 3, 10}) {
        SCOPED_TRACE(rows);
        TReflow dialog;
        dialog.SetChoices(Rows(rows, -1));
        dialog.show();
        QCoreApplication::processEvents();
        const TRadioGroup& group = *dialog.rowGroup();
        const int step = group.Button(1)->y() - group.Button(0)->y();
        EXPECT_GT(step, 0);
        EXPECT_LE(step, group.Button(0)->sizeHint().height() + 4);
        EXPECT_LT(group.Button(0)->y(), 2 * group.Button(0)->sizeHint().height());
        EXPECT_GE(dialog.width(), 360);
        dialog.hide();
    }
}
