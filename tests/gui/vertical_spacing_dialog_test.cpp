/*
 * Checks the dialog that respaces the systems of a page: the texts and the choice it opens with,
 * and what follows OK and Cancel. The tests click a button and then call Apply, which hands the
 * page and the chosen type to a respacing function given by the caller. Here that function only
 * records its arguments, so no layout is needed.
 */
#include "dialogs/vertical_spacing_dialog.h"

#include "model/score.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <utility>
#include <vector>

namespace {

class VerticalSpacing : public testing::Test {
protected:
    
    

    // The function returned holds on to the fixture, so it must be used within the test.
    TVertJust::Respace Recorder()
    {
        return [this](std::uint16_t page, bool equalSystems) { calls_.emplace_back(page, equalSystems); };
    }

    Score score;
    EditSession session;
    // Built from session, which therefore has to be declared first; its Modified mark shows
    // whether Apply counted as a change.
    ScoreWindow window_{session};
    std::vector<std::pair<int, bool>> calls_;
};

TEST_F(VerticalSpacing, OpensWithEqualGapsChosen)
{
    TVertJust dialog;
    EXPECT_EQ(dialog.windowTitle(), "Vertical Spacing");
    EXPECT_EQ(dialog.spaceType(), TVertJust::EqualSizedGaps);
    EXPECT_FALSE(dialog.equalSystems());

    auto* group = dialog.findChild<QGroupBox*>("rgSpacetype");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), " Type of re-spacing ");
    QStringList items;
    for (auto* button : group->findChildren<QRadioButton*>())
        items << button->text();
    EXPECT_EQ(items, (QStringList{"Equal spaced &systems", "Equal sized &gaps"}));

    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.cancelButton()->text(), "&Cancel");
    EXPECT_EQ(dialog.explainButton()->text(), "Explain");
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Respace now?"));
    EXPECT_TRUE(labels.contains("Adjustment of vertical spacing of systems on the current page"));
}

TEST_F(VerticalSpacing, OkRespacesThePageWithTheChosenType)
{
    struct Case {
        TVertJust::SpaceType type;
        bool equalSystems;
    };
    for (const Case& c : {Case{TVertJust::EqualSpacedSystems, true}, Case{TVertJust::EqualSizedGaps, false}}) {
        // Both rounds share the fixture, so the calls and the mark are cleared; otherwise the
        // second round would see what the first left.
        calls_.clear();
        window_.SetModified(false);
        TVertJust dialog;
        dialog.setSpaceType(c.type);
        dialog.okButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.Apply(score, session, 4, Recorder()));
        EXPECT_EQ(calls_, (std::vector<std::pair<int, bool>>{{4, c.equalSystems}}));
        EXPECT_TRUE(window_.Modified());
    }
}

TEST_F(VerticalSpacing, CancelLeavesThePageAlone)
{
    TVertJust dialog;
    dialog.setSpaceType(TVertJust::EqualSpacedSystems);
    dialog.cancelButton()->click();
    // After Cancel, Apply returns false without calling the function or marking the score as
    // changed, even though a type was chosen.
    EXPECT_FALSE(dialog.Apply(score, session, 2, Recorder()));
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(window_.Modified());
}

} // namespace
