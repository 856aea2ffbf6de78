/*
 * Builds the page-fit dialog from one fixed question and checks what it shows and which answer it
 * leaves behind. Each test makes its own dialog and never runs it modally: buttons are clicked in
 * code and the outcome is read from result().
 */
#include "dialogs/page_fit_dialog.h"

#include "widgets/dialog_help.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace {

PageFitQuestion Question()
{
    PageFitQuestion q;
    q.landscapeFits = true;
    q.label1 = "The scanned document will not fit.";
    q.label2 = "You can either select Portrait mode or Landscape mode.";
    q.okText = "Reduce stave size by 42% to make it fit in &Portrait mode";
    q.otherText = "Select &Landscape orientation";
    return q;
}

TEST(PageFitDialog, ShowsTheQuestionsTexts)
{
    TLayoutconfirm4 dialog(Question());
    // The question carries no title or help number, so this value and the help context below come
    // from the dialog's side.
    EXPECT_EQ(dialog.windowTitle(), "SV Scan");
    EXPECT_EQ(dialog.label1()->text(), "The scanned document will not fit.");
    EXPECT_EQ(dialog.label2()->text(), "You can either select Portrait mode or Landscape mode.");
    // QPushButton::text() keeps the & that marks the shortcut letter, so the expected text has it
    // too.
    EXPECT_EQ(dialog.okButton()->text(), "Reduce stave size by 42% to make it fit in &Portrait mode");
    EXPECT_EQ(dialog.otherButton()->text(), "Select &Landscape orientation");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(DialogHelpContext(&dialog), 46800);
}

TEST(PageFitDialog, EachButtonAndEscGiveTheirAnswer)
{
    struct Case {
        const char* what;
        // Esc is expected to give the same answer as the other button, here with landscapeFits
        // true.
        int answer;
    } cases[] = {{"ok", pfOK}, {"other", pfOther}, {"esc", pfOther}};
    for (const Case& c : cases) {
        // A fresh dialog for each case keeps one case's result from passing for the next one's.
        TLayoutconfirm4 dialog(Question());
        // As a std::string, == compares the characters; on the bare const char* it would compare
        // addresses.
        const std::string what = c.what;
        if (what == "ok")
            dialog.okButton()->click();
        else if (what == "other")
            dialog.otherButton()->click();
        else
            dialog.reject();
        EXPECT_EQ(dialog.result(), c.answer) << c.what;
    }
}

} // namespace
