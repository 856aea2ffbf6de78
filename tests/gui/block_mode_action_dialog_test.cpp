/*
 * Checks the dialog that asks what to do with a marked block: its captions, hints, result codes
 * and where it opens. Some tests click buttons on a dialog that is not running and read the result
 * directly; others run it modally, with a timer doing the clicking from inside its event loop. The
 * dialog and its settings object are linked both ways, since closing stores the window's place
 * there and the next opening reads it. Every way of cancelling tried here has to answer 2.
 */
#include "dialogs/block_mode_action_dialog.h"

#include "model/frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <set>
#include <string>
#include <vector>

namespace {

class BlockModeActionTest : public testing::Test {
protected:
    // Built afresh for each test, but shared by the dialogs within one test, so a place stored by
    // one is seen by the next.
    FrameSettings settings;
};

TEST_F(BlockModeActionTest, EveryButtonClosesWithItsOwnResult)
{
    struct Case {
        const char* name;
        const char* caption;
        int result;
        // True for the buttons whose click also turns the hints off, which empties the tooltips.
        bool hintsOff;
    };
    const Case cases[] = {
        {"bbcopy1", "&Copy Once", 6, false},
        {"bbcopymany", "Copy &Many", 940, false},
        {"bbMove", "Mo&ve", 7, false},
        {"bbDelete", "&Delete", 999, false},
        {"bbExport", "&Picture File", 900, true},
        {"bbClipbrd", "Pic to Clip&board", 901, true},
        {"bbattributes", "Alt&er Attributes", 910, true},
        {"bbAlignH", "Al&ign in a column", 920, false},
        {"bbAlighV", "Alig&n in a row", 930, false},
        {"bbCancel", "C&ancel", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new dialog, because a click settles the result and may clear the hints.
        Tblockmodeaction dialog(settings);
        QPushButton* button = dialog.button(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), c.caption);
        // The hint is looked at before the click, since three of the buttons blank it.
        EXPECT_FALSE(button->toolTip().isEmpty());
        button->click();
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_EQ(dialog.HintsShown(), !c.hintsOff);
        EXPECT_EQ(button->toolTip().isEmpty(), c.hintsOff);
    }
}

// Each button says what it does in words of its own: the two alignments
// line the objects up one above the other (on one x) or side by side (on
// one y).
TEST_F(BlockModeActionTest, NoTwoButtonsShareACaption)
{
    Tblockmodeaction dialog(settings);
    std::set<QString> captions;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        QString caption = button->text();
        // The shortcut marks are dropped before comparing, so captions that differ only in their
        // underlined letter count as the same: Al&ign and Alig&n both become Align.
        caption.remove('&');
        EXPECT_TRUE(captions.insert(caption).second) << caption.toStdString();
    }
}

TEST_F(BlockModeActionTest, EveryActionIsOffered)
{
    Tblockmodeaction dialog(settings);
    // The loop walks the dialog's own button table, so a button added there is checked as well.
    for (const BlockModeButton& b : BlockModeButtons)
        EXPECT_TRUE(dialog.button(b.name)->isEnabled()) << b.name;
}

TEST_F(BlockModeActionTest, TitleHeadingAndHints)
{
    Tblockmodeaction dialog(settings);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Block Mode Action");
    EXPECT_EQ(dialog.heading()->text().toStdString(), "Specify action on marked block");
    EXPECT_EQ(dialog.button("bbAlignH")->toolTip().toStdString(), "Align to same horizontal position");
    EXPECT_EQ(dialog.button("bbAlighV")->toolTip().toStdString(), "Align to same vertical position");
    EXPECT_EQ(dialog.button("bbHelp")->text().toStdString(), "Explain");
    EXPECT_EQ(dialog.button("bbHelp")->toolTip().toStdString(), "Press this button twice for help");
    // An unknown name answers null, which callers have to allow for.
    EXPECT_EQ(dialog.button("bbNone"), nullptr);
}

// Runs the dialog modally and does `act` once it shows; answers the result.
template <typename Act>
int RunAndAct(Tblockmodeaction& dialog, Act act)
{
    // The timer is set before exec, and its zero delay can only run out once exec is handling
    // events. The act has to close the dialog, as exec does not return until then.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    return dialog.exec();
}

TEST_F(BlockModeActionTest, EscAndTheCloseBoxAnswerCancel)
{
    {
        Tblockmodeaction dialog(settings);
        // Escape on a plain QDialog would answer 0, so the 2 shows that the dialog turns it into
        // the result of its own Cancel button.
        EXPECT_EQ(RunAndAct(dialog, [](Tblockmodeaction& d) { QTest::keyClick(&d, Qt::Key_Escape); }), 2);
    }
    {
        Tblockmodeaction dialog(settings);
        EXPECT_EQ(RunAndAct(dialog, [](Tblockmodeaction& d) { d.close(); }), 2);
    }
}

TEST_F(BlockModeActionTest, ExplainKeepsTheWindowOpenAndClosingKeepsItsPlace)
{
    Tblockmodeaction dialog(settings);
    bool stillOpen = false;
    const int result = RunAndAct(dialog, [&stillOpen](Tblockmodeaction& d) {
        d.move(40, 60);
        d.button("bbHelp")->click();
        // Pending events are handled first, so that a close set off by the button would already
        // have taken effect when visibility is read.
        QApplication::processEvents();
        stillOpen = d.isVisible();
        // What's This mode applies to the whole application, so it is left before the next button
        // is clicked.
        QWhatsThis::leaveWhatsThisMode();
        d.button("bbMove")->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 7);
    // The place is read from the dialog after it has closed, and the settings must hold the same
    // one.
    EXPECT_EQ(settings.BlockModeLeft, dialog.x());
    EXPECT_EQ(settings.BlockModeTop, dialog.y());
}

// Each block's dialog opens where the last one was closed; the first, or
// one whose place is off every screen, opens over the window.
TEST_F(BlockModeActionTest, TheDialogOpensWhereTheLastOneWasClosed)
{
    QWidget window;
    window.setGeometry(200, 150, 600, 400);
    window.show();
    // The window has to be really on the screen, because its centre in screen coordinates is what
    // the dialog's place is compared with.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    struct Case {
        const char* what;
        int left, top;
        bool kept;
    } const cases[] = {{"not placed yet", -1, -1, false}, {"placed", 30, 40, true}, {"off every screen", 90000, 90000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.BlockModeLeft = c.left;
        settings.BlockModeTop = c.top;
        QPoint shownAt;
        QSize shownSize;
        // RunBlockModeAction builds the dialog itself and returns only when it is closed, so the
        // timer is set beforehand and finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Tblockmodeaction*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownAt = dialog->pos();
            shownSize = dialog->size();
            // Moving it shows that the place stored is the one at closing, not the one where it
            // opened; Cancel stores it too.
            dialog->move(70, 80);
            dialog->button("bbCancel")->click();
        });
        EXPECT_EQ(RunBlockModeAction(&window, settings), 2);
        if (c.kept)
            EXPECT_EQ(shownAt, QPoint(c.left, c.top));
        else
            EXPECT_EQ(shownAt + QPoint(shownSize.width() / 2, shownSize.height() / 2),
                      window.mapToGlobal(window.rect().center()));
        // Where this one was closed is where the next opens.
        EXPECT_EQ(settings.BlockModeLeft, 70);
        EXPECT_EQ(settings.BlockModeTop, 80);
    }
}

TEST_F(BlockModeActionTest, ClicksWhileClosingAreNotASecondAnswer)
{
    Tblockmodeaction dialog(settings);
    std::vector<int> finished;
    // Each finished signal is kept, so a second answer would show up as a second entry even if the
    // result stayed the same.
    QObject::connect(&dialog, &QDialog::finished, [&finished](int r) { finished.push_back(r); });
    const int result = RunAndAct(dialog, [](Tblockmodeaction& d) {
        // The second click arrives during the quarter second the window
        // waits before it goes.
        QTimer::singleShot(50, &d, [&d] { d.button("bbDelete")->click(); });
        d.button("bbcopy1")->click();
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(finished, std::vector<int>{6});
}

} // namespace
